# Script structuring: ids, line splitting, the line classifier, the parser and cue cutter,
# and the import options.
kivo_add_test(ids_uuid_test SOURCES ids_uuid.cpp LIBS kivo_ids)
kivo_add_test(text_lines_test SOURCES text_lines.cpp text_trim.cpp text_lossy.cpp LIBS kivo_text)
kivo_add_test(classify_rules_test SOURCES classify_rules.cpp LIBS kivo_classify)
kivo_add_test(parse_script_test SOURCES parse_script.cpp LIBS kivo_parse)
kivo_add_test(parse_cues_test SOURCES parse_cues.cpp LIBS kivo_parse)
kivo_add_test(import_options_test SOURCES import_options_config.cpp LIBS kivo_import_options)
