add_library(kivo_parse STATIC ${CMAKE_CURRENT_LIST_DIR}/parse.cpp)
target_include_directories(kivo_parse PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kivo_parse PUBLIC kivo_text PRIVATE kivo_classify kivo_ids fmt::fmt)
