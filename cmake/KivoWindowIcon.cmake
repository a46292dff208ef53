# kivo_add_window_icon(<target> PNG <file>)
# The default window icon, decoded at build time by kivo-window-icon from a bundle icon, so
# the window and the bundle show the same artwork; <target> is the static library that
# carries the pixels.
include_guard(GLOBAL)

function(kivo_add_window_icon target)
  cmake_parse_arguments(I "" "PNG" "" ${ARGN})
  if(NOT I_PNG)
    message(FATAL_ERROR "kivo_add_window_icon needs PNG")
  endif()
  set(icon_cpp ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
  add_custom_command(
    OUTPUT ${icon_cpp}
    COMMAND kivo-window-icon ${I_PNG} ${icon_cpp}
    DEPENDS kivo-window-icon ${I_PNG}
    COMMENT "Decoding the window icon"
    VERBATIM)
  add_library(${target} STATIC ${icon_cpp})
endfunction()
