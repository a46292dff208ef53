find_package(TBB REQUIRED)
pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)

add_library(kivo_import STATIC
  ${CMAKE_CURRENT_LIST_DIR}/import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_worker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_layer.cpp)
target_include_directories(kivo_import PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kivo_import
  PUBLIC kivo_parse kivo_page_layout nlohmann_json::nlohmann_json
  PRIVATE kivo_commands kivo_fs kivo_ocr kivo_import_options kivo_show kivo_dialogs kivo_runtime kivo_text
          PkgConfig::POPPLER_CPP TBB::tbb fmt::fmt)
