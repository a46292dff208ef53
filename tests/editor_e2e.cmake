# The start dialog, the editor, the sidebar and the licences and about sheets in the real
# program, under Xvfb through WebKitWebDriver; the saved show is read back with kivo-invoke.
find_program(KIVO_NODE node REQUIRED)
add_test(NAME editor_e2e
         COMMAND ${KIVO_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/editor.mjs $<TARGET_FILE:kivo-e2e>
                 $<TARGET_FILE:kivo-invoke> ${CMAKE_BINARY_DIR}/e2e-artifacts/editor)
set_tests_properties(editor_e2e PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
