# The page's own tests (Vitest + Testing Library under jsdom).
find_program(NPM_EXECUTABLE npm REQUIRED)
add_test(NAME ui.vitest
  COMMAND ${NPM_EXECUTABLE} test --silent
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
set_tests_properties(ui.vitest PROPERTIES TIMEOUT 600)
