#pragma once
// Reading the import's cue-cutting options from a command argument.

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "show/parse.hpp"

namespace kivo {

// Reads a `TextParseConfig` from an object {maxCueLength, minCueLength, splitPunctuation}
// or a three-element array in that order. All three fields are required; the failure is the
// reason text that the command layer puts into its argument message.
std::expected<TextParseConfig, std::string> text_parse_config_from_value(const nlohmann::json& value);

}  // namespace kivo
