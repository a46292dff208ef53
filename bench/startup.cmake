# Start-up benchmark: kivo's exec to the first frame of its start dialog, against a minimal
# WebKitGTK program's first frame of one line of text.
#   cmake --build build --target bench-startup && build/bench/bench-startup \
#     build/bench/kivo-startup-probe build/bench/blank-webview-probe
pkg_check_modules(KIVO_BENCH_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
add_executable(kivo-startup-probe ${CMAKE_CURRENT_LIST_DIR}/startup_probe.cpp)
target_link_libraries(kivo-startup-probe PRIVATE kivo_shell_app PkgConfig::KIVO_BENCH_WEBKIT)
add_executable(blank-webview-probe ${CMAKE_CURRENT_LIST_DIR}/startup_reference.cpp)
target_link_libraries(blank-webview-probe PRIVATE PkgConfig::KIVO_BENCH_WEBKIT)
add_executable(bench-startup ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
target_link_libraries(bench-startup PRIVATE fmt::fmt)
add_dependencies(bench-startup kivo-startup-probe blank-webview-probe)
