# kivo_bench_import: the import's text-layer and OCR throughput against references run
# beside it, and the OCR import's peak memory. It draws its PDFs with the test fixtures,
# so it is built with the tests; the by-hand route needs pdftoppm, pdftotext and tesseract.
#   cmake --build build-rel --target kivo_bench_import && build-rel/bench/kivo_bench_import [ROUNDS]
if(TARGET kivo_import_fixtures)
  pkg_check_modules(KIVO_BENCH_POPPLER REQUIRED IMPORTED_TARGET poppler-cpp)
  add_executable(kivo_bench_import ${CMAKE_CURRENT_LIST_DIR}/import.cpp)
  target_link_libraries(kivo_bench_import PRIVATE kivo_import kivo_ocr kivo_import_fixtures
    PkgConfig::KIVO_BENCH_POPPLER fmt::fmt)
endif()
