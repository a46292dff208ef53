# The program: start-up, the dispatcher, display windows and the hosting configuration.
# kivo is what ships; kivo-e2e is the same program for the end-to-end tests.
set(kivo_app_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(kivo_shell_app STATIC ${kivo_app_dir}/lib.cpp ${kivo_app_dir}/hosting.cpp)
target_include_directories(kivo_shell_app PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kivo_shell_app PUBLIC kivo_webview kivo_webview_gtk kivo_page_assets kivo_commands kivo_json
                      kivo_runtime kivo_dialogs_gtk
                      fmt::fmt)

foreach(program kivo kivo-e2e)
  if(program STREQUAL kivo)
    add_executable(${program} ${kivo_app_dir}/main.cpp)
  else()
    add_executable(${program} ${kivo_app_dir}/main_e2e.cpp)
  endif()
  target_link_libraries(${program} PRIVATE kivo_shell_app)
endforeach()
