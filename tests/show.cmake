# The JSON reader and writer, the show records and their JSON form, the schema, the writer,
# the show-file commands, the argument reader and kivo-invoke.
kivo_add_test(json_reader_test SOURCES json_reader.cpp LIBS kivo_json)
kivo_add_test(show_json_test SOURCES show_json.cpp LIBS kivo_show)
kivo_add_test(show_schema_test SOURCES show_schema.cpp LIBS kivo_show)
kivo_add_test(show_writer_test SOURCES show_writer.cpp LIBS kivo_show)
# Killed saves: this program replaces fsync to kill itself at the last moment before the rename.
kivo_add_test(show_writer_kill_test SOURCES show_writer_kill.cpp LIBS kivo_show ${CMAKE_DL_LIBS})
kivo_add_test(show_commands_test SOURCES show_commands.cpp LIBS kivo_show kivo_dialogs)
kivo_add_test(commands_table_test SOURCES commands_table.cpp LIBS kivo_commands)
kivo_add_test(invoke_tool_test SOURCES invoke_tool.cpp LIBS)
target_compile_definitions(invoke_tool_test PRIVATE KIVO_INVOKE_PATH="$<TARGET_FILE:kivo-invoke>")
add_dependencies(invoke_tool_test kivo-invoke)

# The libFuzzer target over the show-file load path; scripts/fuzz builds it with clang.
option(KIVO_FUZZ "Build the libFuzzer targets (clang, sanitizers)" OFF)
if(KIVO_FUZZ)
  add_executable(show_load_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/show_load_fuzz.cpp)
  target_link_libraries(show_load_fuzz PRIVATE kivo_show kivo_json)
  target_link_options(show_load_fuzz PRIVATE -fsanitize=fuzzer)
endif()

# Whole files read and written, and the staged replace under the show-file writer.
kivo_add_test(platform_fs_test SOURCES platform_fs.cpp LIBS kivo_fs)
