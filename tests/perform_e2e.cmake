# Perform mode, display windows and the import overlay in the real program, under Xvfb through
# WebKitWebDriver; the run starts and stops both itself.
add_executable(kivo_e2e_pdf_fixtures ${CMAKE_CURRENT_LIST_DIR}/e2e/pdf_fixtures.cpp)
target_link_libraries(kivo_e2e_pdf_fixtures PRIVATE kivo_import_fixtures)

find_program(KIVO_NODE node REQUIRED)
add_test(NAME perform_e2e
         COMMAND ${KIVO_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/perform.mjs $<TARGET_FILE:kivo-e2e>
                 $<TARGET_FILE:kivo_e2e_pdf_fixtures> ${CMAKE_BINARY_DIR}/e2e-artifacts/perform)
set_tests_properties(perform_e2e PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
