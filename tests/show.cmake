# The JSON reader and writer, the show records and their JSON form, the schema, the writer,
# the show-file commands, the argument reader and kivo-invoke.
kivo_add_test(json_reader_test SOURCES json_reader.cpp LIBS kivo_json)
kivo_add_test(show_json_test SOURCES show_json.cpp LIBS kivo_show)
kivo_add_test(show_schema_test SOURCES show_schema.cpp LIBS kivo_show)
