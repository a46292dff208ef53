# kivo_commands: argument reading and the command table, shared by the desktop shell and
# kivo-invoke. No GTK here.
add_library(kivo_commands STATIC
  ${CMAKE_CURRENT_LIST_DIR}/args.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
)
target_include_directories(kivo_commands PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kivo_commands PUBLIC kivo_import kivo_show kivo_dialogs kivo_json nlohmann_json::nlohmann_json fmt::fmt)
