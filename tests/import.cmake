include(${CMAKE_SOURCE_DIR}/tools/embed.cmake)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_TEST_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf)

# PDF fixtures drawn with cairo, shared by the import tests and the import benchmark.
add_library(kivo_import_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/import_fixtures.cpp)
target_include_directories(kivo_import_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kivo_import_fixtures PUBLIC PkgConfig::KIVO_TEST_CAIRO fmt::fmt)

kivo_add_test(ocr_engine_test SOURCES ocr_engine.cpp LIBS kivo_ocr kivo_import_fixtures)
kivo_add_test(page_layout_test SOURCES page_layout.cpp LIBS kivo_page_layout)
kivo_add_test(ocr_pdfium_test SOURCES ocr_pdfium.cpp LIBS kivo_ocr fmt::fmt)
target_compile_definitions(ocr_pdfium_test PRIVATE KIVO_TEST_PDFIUM_LIBRARY="${KIVO_PDFIUM_LIBRARY}")
kivo_add_test(import_command_test SOURCES import_command.cpp
  LIBS kivo_commands kivo_import kivo_dialogs kivo_runtime kivo_import_fixtures)

# One program per scenario of the process-wide OCR and PDFium cells.
set(kivo_import_state_libs kivo_commands kivo_import kivo_ocr kivo_dialogs kivo_import_fixtures)
foreach(scenario unwritable_cache:1 unloadable_library:2 text_layer_only:4 library_others_can_change:5)
  string(REPLACE ":" ";" parts ${scenario})
  list(GET parts 0 name)
  list(GET parts 1 number)
  kivo_add_test(import_${name}_test SOURCES import_process_state.cpp LIBS ${kivo_import_state_libs})
  target_compile_definitions(import_${name}_test PRIVATE KIVO_SCENARIO=${number}
    KIVO_TEST_PDFIUM_LIBRARY="${KIVO_PDFIUM_LIBRARY}")
endforeach()

# A model that Tesseract cannot read, carried in place of eng.traineddata: the test
# program's own definition is linked instead of the library's.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/broken.traineddata "not a Tesseract model, only its name")
kivo_embed_blob(kivo_broken_model_blob NAME eng_traineddata FILE ${CMAKE_CURRENT_BINARY_DIR}/broken.traineddata)
kivo_add_test(import_broken_model_test SOURCES import_process_state.cpp ${kivo_broken_model_blob}
  LIBS ${kivo_import_state_libs})
target_compile_definitions(import_broken_model_test PRIVATE KIVO_SCENARIO=3
  KIVO_TEST_PDFIUM_LIBRARY="${KIVO_PDFIUM_LIBRARY}")

# The libFuzzer target over the worker's text-layer path; scripts/fuzz builds it with clang.
if(KIVO_FUZZ)
  add_executable(import_text_fuzz ${CMAKE_CURRENT_LIST_DIR}/import_text_fuzz.cpp)
  target_link_libraries(import_text_fuzz PRIVATE kivo_import kivo_show)
  target_link_options(import_text_fuzz PRIVATE -fsanitize=fuzzer)
endif()

kivo_add_test(import_invoke_test SOURCES import_invoke.cpp LIBS kivo_import_fixtures nlohmann_json::nlohmann_json)
target_compile_definitions(import_invoke_test PRIVATE KIVO_INVOKE_PATH="$<TARGET_FILE:kivo-invoke>")
add_dependencies(import_invoke_test kivo-invoke)

# Allocation failures, made by the test program's own operator new.
kivo_add_test(import_out_of_memory_test SOURCES import_out_of_memory.cpp
  LIBS kivo_commands kivo_import kivo_dialogs kivo_import_fixtures)
