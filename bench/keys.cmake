# The keyboard of the benches that drive the real program: keys pressed through the X server.
find_package(X11)
if(TARGET X11::Xtst)
  add_executable(bench_keys ${CMAKE_CURRENT_LIST_DIR}/keys.cpp)
  target_link_libraries(bench_keys PRIVATE X11::X11 X11::Xtst)
endif()
