# Cue latency in the real program: Space, pressed through the X server as a keyboard would, in
# the main window to the text in three display windows, timed in the pages.
# Run with: ninja bench_cue_latency
find_package(X11)
if(TARGET X11::Xtst)
  find_program(KIVO_NODE node REQUIRED)
  add_custom_target(bench_cue_latency
    COMMAND ${KIVO_NODE} ${CMAKE_CURRENT_LIST_DIR}/cue_latency.mjs $<TARGET_FILE:kivo-e2e>
            $<TARGET_FILE:bench_keys>
    DEPENDS kivo-e2e bench_keys
    USES_TERMINAL
    VERBATIM)
else()
  message(STATUS "No XTEST library (libxtst-dev, which GTK's development files bring): no bench_cue_latency")
endif()
