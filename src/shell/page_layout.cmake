add_library(kivo_page_layout STATIC ${CMAKE_CURRENT_LIST_DIR}/page_layout.cpp)
target_include_directories(kivo_page_layout PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kivo_page_layout PRIVATE kivo_classify kivo_text)
