find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_TEST_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf)

# PDF fixtures drawn with cairo, shared by the import tests and the import benchmark.
add_library(kivo_import_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/import_fixtures.cpp)
target_include_directories(kivo_import_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kivo_import_fixtures PUBLIC PkgConfig::KIVO_TEST_CAIRO fmt::fmt)

kivo_add_test(ocr_engine_test SOURCES ocr_engine.cpp LIBS kivo_ocr kivo_import_fixtures)
kivo_add_test(ocr_pdfium_test SOURCES ocr_pdfium.cpp LIBS kivo_ocr fmt::fmt)
target_compile_definitions(ocr_pdfium_test PRIVATE KIVO_TEST_PDFIUM_LIBRARY="${KIVO_PDFIUM_LIBRARY}")
