add_executable(bench_structuring ${CMAKE_CURRENT_LIST_DIR}/structuring.cpp)
target_link_libraries(bench_structuring PRIVATE kivo_parse kivo_text fmt::fmt)
