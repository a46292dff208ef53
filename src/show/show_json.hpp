#pragma once
// The single JSON form of the show records: compact writing with keys in declared order and
// every field present, and two readers (from the text of a show file, and from a value that
// arrived as a command argument) that accept each record as an object or as an array.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "show/records.hpp"

namespace kivo {

void serialize_show_file(const ShowFile& show_file, std::string& out);
// The same text for a show that the caller only borrows.
void serialize_show_file(std::string_view format, std::uint32_t version, const Show& show, std::string& out);
// Appends `"sections":[...]`, each section with both of its lists.
void serialize_sections(const std::vector<Section>& sections, std::string& out);
// {"path":...,"showFile":...}
void serialize_loaded_show(const LoadedShow& loaded, std::string& out);

// Reads the whole text of a show file. Messages end with " at line {} column {}".
std::expected<ShowFile, std::string> parse_show_file(std::string_view text);

// Reads a show from a parsed value; object members are visited in sorted key order and
// messages carry no position.
std::expected<Show, std::string> show_from_value(const nlohmann::json& value);
std::expected<std::vector<Section>, std::string> sections_from_value(const nlohmann::json& value);
std::expected<std::vector<Cue>, std::string> cues_from_value(const nlohmann::json& value);

}  // namespace kivo
