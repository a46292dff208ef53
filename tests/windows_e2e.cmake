# The windows as the operator meets them, under a real window manager (openbox) inside Xvfb:
# no light flash from a new window, the keyboard staying with the main window when a display
# opens, and the question before closing the main window drops unsaved edits.
find_package(X11 REQUIRED)
add_executable(kivo_e2e_x11 ${CMAKE_CURRENT_LIST_DIR}/e2e/x11_probe.cpp)
target_link_libraries(kivo_e2e_x11 PRIVATE X11::X11 X11::Xtst)

find_program(KIVO_NODE node REQUIRED)
add_test(NAME windows_e2e
         COMMAND ${KIVO_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows.mjs $<TARGET_FILE:kivo-e2e>
                 $<TARGET_FILE:kivo_e2e_x11> ${CMAKE_BINARY_DIR}/e2e-artifacts/windows)
set_tests_properties(windows_e2e PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
