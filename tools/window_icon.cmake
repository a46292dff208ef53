# The default window icon, decoded at build time from the shell's 32 x 32 bundle icon, so
# the window and the bundle show the same artwork (kivo_window_icon).
pkg_check_modules(KIVO_GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
add_executable(kivo-window-icon ${CMAKE_CURRENT_LIST_DIR}/window_icon.cpp)
target_link_libraries(kivo-window-icon PRIVATE fmt::fmt PkgConfig::KIVO_GDK_PIXBUF)

set(kivo_window_icon_png ${PROJECT_SOURCE_DIR}/src/shell/icons/32x32.png)
set(kivo_window_icon_cpp ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
add_custom_command(
  OUTPUT ${kivo_window_icon_cpp}
  COMMAND kivo-window-icon ${kivo_window_icon_png} ${kivo_window_icon_cpp}
  DEPENDS kivo-window-icon ${kivo_window_icon_png}
  COMMENT "Decoding the window icon"
  VERBATIM)
add_library(kivo_window_icon STATIC ${kivo_window_icon_cpp})
