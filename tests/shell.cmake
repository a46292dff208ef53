# The desktop shell without a display: dispatch, routing and the bridge, permissions and the
# hosting configuration with the page's asset table.
kivo_add_test(shell_dispatch_test SOURCES shell_dispatch.cpp LIBS kivo_shell_app)
kivo_add_test(shell_bridge_test SOURCES shell_bridge.cpp LIBS kivo_shell_app)
kivo_add_test(shell_permissions_test SOURCES shell_permissions.cpp LIBS kivo_shell_app)
kivo_add_test(shell_hosting_test SOURCES shell_hosting.cpp LIBS kivo_shell_app kivo_page_assets)
