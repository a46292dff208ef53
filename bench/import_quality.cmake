# bench_import_quality: the import on real play scripts against pdftotext and plain Tesseract,
# scored by the plays folder's measure.py. Run: bench_import_quality PLAYS_FOLDER
pkg_check_modules(KIVO_BENCH_QUALITY_TESSERACT REQUIRED IMPORTED_TARGET tesseract)
add_executable(bench_import_quality ${CMAKE_CURRENT_LIST_DIR}/import_quality.cpp)
target_link_libraries(bench_import_quality PRIVATE kivo_import kivo_ocr kivo_show kivo_parse
  PkgConfig::KIVO_BENCH_QUALITY_TESSERACT nlohmann_json::nlohmann_json fmt::fmt)
