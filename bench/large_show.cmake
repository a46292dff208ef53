# Long shows in the real program: for shows of 1,000, 10,000 and 100,000 cues, opening into the
# editor, the web process's memory, one cue edit, and Space to the text in three display
# windows, each beside the 1,000-cue figure of the same run.
# Run with: ninja bench_large_show
find_package(X11)
if(TARGET X11::Xtst)
  find_program(KIVO_NODE node REQUIRED)
  add_custom_target(bench_large_show
    COMMAND ${KIVO_NODE} ${CMAKE_CURRENT_LIST_DIR}/large_show.mjs $<TARGET_FILE:kivo-e2e>
            $<TARGET_FILE:bench_keys>
    DEPENDS kivo-e2e bench_keys
    USES_TERMINAL
    VERBATIM)
else()
  message(STATUS "No XTEST library (libxtst-dev, which GTK's development files bring): no bench_large_show")
endif()
