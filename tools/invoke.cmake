# kivo-invoke: runs one command headless with scripted dialog answers.
add_executable(kivo-invoke ${CMAKE_CURRENT_LIST_DIR}/kivo-invoke.cpp)
target_link_libraries(kivo-invoke PRIVATE kivo_commands kivo_dialogs kivo_json fmt::fmt)
