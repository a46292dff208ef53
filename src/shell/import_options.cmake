add_library(kivo_import_options STATIC ${CMAKE_CURRENT_LIST_DIR}/import_options.cpp)
target_include_directories(kivo_import_options PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kivo_import_options PUBLIC kivo_parse nlohmann_json::nlohmann_json
  PRIVATE kivo_json kivo_text fmt::fmt)
