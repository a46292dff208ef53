add_executable(show_file ${CMAKE_CURRENT_LIST_DIR}/show_file.cpp)
target_link_libraries(show_file PRIVATE kivo_show kivo_dialogs kivo_json nlohmann_json::nlohmann_json fmt::fmt)
