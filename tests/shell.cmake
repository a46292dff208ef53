# The desktop shell without a display: dispatch, routing and the bridge, permissions and the
# hosting configuration with the page's asset table.
kivo_add_test(shell_dispatch_test SOURCES shell_dispatch.cpp LIBS kivo_shell_app kivo_import_fixtures)
kivo_add_test(shell_bridge_test SOURCES shell_bridge.cpp LIBS kivo_shell_app)
kivo_add_test(shell_permissions_test SOURCES shell_permissions.cpp LIBS kivo_shell_app)
kivo_add_test(shell_hosting_test SOURCES shell_hosting.cpp LIBS kivo_shell_app kivo_page_assets)

# The real program under Xvfb through WebKitWebDriver; the harness starts and stops both.
find_program(KIVO_NODE node REQUIRED)
add_test(NAME shell_e2e
         COMMAND ${KIVO_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run.mjs $<TARGET_FILE:kivo-e2e>
                 ${CMAKE_BINARY_DIR}/e2e-artifacts)
set_tests_properties(shell_e2e PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)

# Start-up failing before any window: the application cannot be built without a display.
add_test(NAME shell_startup_without_display
         COMMAND sh -c "env -u DISPLAY -u WAYLAND_DISPLAY \"$0\" 2>&1; echo \"exit $?\"" $<TARGET_FILE:kivo>)
set_tests_properties(shell_startup_without_display PROPERTIES
                     PASS_REGULAR_EXPRESSION "error while running kivo application: \"cannot open a display for GTK\"\nexit 101\n$")

# The runtime's pool with thread starts refused (the test program replaces pthread_create).
kivo_add_test(runtime_pool_test SOURCES runtime_pool.cpp LIBS kivo_runtime ${CMAKE_DL_LIBS})

# The web processes end with the program, also when a page is caught in a busy loop.
add_test(NAME shell_lifecycle_e2e
         COMMAND ${KIVO_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/lifecycle.mjs $<TARGET_FILE:kivo-e2e>)
set_tests_properties(shell_lifecycle_e2e PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)

# The hand-off to the GLib main thread, with a main loop of the test's own.
kivo_add_test(glib_main_thread_test SOURCES glib_main_thread.cpp LIBS kivo_main_thread)
