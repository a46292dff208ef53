# A show of 100,000 cues in the real program, under Xvfb through WebKitWebDriver: opened into the
# editor, its last cue edited after scrolling, and fired in perform mode.
find_program(KIVO_NODE node REQUIRED)
add_test(NAME large_show_e2e
         COMMAND ${KIVO_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/large_show.mjs $<TARGET_FILE:kivo-e2e>
                 ${CMAKE_BINARY_DIR}/e2e-artifacts/large-show)
set_tests_properties(large_show_e2e PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
