# The program: start-up, the dispatcher, display windows and the hosting configuration.
# kivo is what ships; kivo-e2e is the same program for the end-to-end tests.
set(kivo_app_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(kivo_shell_app STATIC ${kivo_app_dir}/lib.cpp ${kivo_app_dir}/hosting.cpp)
target_include_directories(kivo_shell_app PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kivo_shell_app PUBLIC kivo_webview kivo_webview_gtk kivo_page_assets kivo_window_icon
                      kivo_commands kivo_json kivo_runtime kivo_dialogs_gtk
                      fmt::fmt)
target_compile_definitions(kivo_shell_app PUBLIC KIVO_SHELL_SOURCE_DIR="${kivo_app_dir}")

# Packaging takes the bundle icons that the hosting configuration names from this folder: each
# of them must be there, or the build stops here rather than the packaging later.
file(STRINGS ${kivo_app_dir}/hosting.cpp kivo_icon_lines REGEX "\"icons/[^\"]+\"")
string(REGEX MATCHALL "\"icons/[^\"]+\"" kivo_bundle_icons "${kivo_icon_lines}")
if(NOT kivo_bundle_icons)
  message(FATAL_ERROR "hosting.cpp names no bundle icon under icons/")
endif()
foreach(icon IN LISTS kivo_bundle_icons)
  string(REPLACE "\"" "" icon "${icon}")
  if(NOT EXISTS ${kivo_app_dir}/${icon})
    message(FATAL_ERROR "The bundle icon ${icon} is missing from ${kivo_app_dir} (node tools/bundle-icons.mjs makes it)")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kivo_app_dir}/${icon})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kivo_app_dir}/hosting.cpp)

foreach(program kivo kivo-e2e)
  if(program STREQUAL kivo)
    add_executable(${program} ${kivo_app_dir}/main.cpp)
  else()
    add_executable(${program} ${kivo_app_dir}/main_e2e.cpp)
  endif()
  target_link_libraries(${program} PRIVATE kivo_shell_app)
endforeach()
