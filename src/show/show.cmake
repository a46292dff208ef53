# kivo_show: the show records, their JSON form, the schema and validator, the show-file
# writer and the show-file commands.
add_library(kivo_show STATIC
  ${CMAKE_CURRENT_LIST_DIR}/records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/show_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
)
target_include_directories(kivo_show PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kivo_show PUBLIC kivo_json kivo_text kivo_dialogs fmt::fmt PRIVATE kivo_fs)
