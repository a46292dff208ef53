# kivo_bench_import: the import's text-layer and OCR throughput and its peak memory.
# It draws its PDFs with the test fixtures, so it is built with the tests.
if(TARGET kivo_import_fixtures)
  pkg_check_modules(KIVO_BENCH_TESSERACT REQUIRED IMPORTED_TARGET tesseract)
  add_executable(kivo_bench_import ${CMAKE_CURRENT_LIST_DIR}/import.cpp)
  target_link_libraries(kivo_bench_import PRIVATE kivo_import kivo_ocr kivo_import_fixtures
    PkgConfig::KIVO_BENCH_TESSERACT fmt::fmt)
endif()
