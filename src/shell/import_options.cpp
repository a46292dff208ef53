/*
 * Turns a JSON command argument into a TextParseConfig. text_parse_config_from_value passes the
 * value to record_from_value with CONFIG_SHAPE, which calls back with each member's declaration
 * index. read_field sends indexes 0 and 1 to the length reader and index 2 to the character
 * reader, writing into one config captured by reference. Failure reasons are passed back
 * unchanged.
 */
#include "shell/import_options.hpp"

#include <fmt/format.h>

#include <string_view>

#include "platform/json/json.hpp"
#include "platform/text/text.hpp"
#include "show/record_shape.hpp"

namespace kivo {
namespace {

using Json = nlohmann::json;
using Reason = std::unexpected<std::string>;

// Used for a value of the right JSON type but outside the allowed set; a wrong type goes through
// json::invalid_type instead.
std::string invalid_value(const Json& found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", json::describe(found), expected);
}

// Unsigned values are taken as they are, and 5 passes too. -1 has the right type but fails as an
// invalid "usize" value, while 2.5 or "5" fail as the wrong type.
std::expected<std::uint64_t, std::string> read_length(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n >= 0) return static_cast<std::uint64_t>(n);
        return Reason(invalid_value(value, "usize"));
    }
    return Reason(json::invalid_type(value, "usize"));
}

// The first bad element ends the read. 3 fails as the wrong type, while "" and "ab" fail as
// invalid values.
std::expected<std::vector<char32_t>, std::string> read_marks(const Json& value) {
    if (!value.is_array()) return Reason(json::invalid_type(value, "a sequence"));
    std::vector<char32_t> marks;
    marks.reserve(value.size());
    for (const Json& element : value) {
        if (!element.is_string()) return Reason(json::invalid_type(element, "a character"));
        const auto& s = element.get_ref<const std::string&>();
        // Testing for empty first keeps decode_at from running at position 0 of an empty string.
        if (s.empty() || text::char_count(s) != 1) return Reason(invalid_value(element, "a character"));
        marks.push_back(text::decode_at(s, 0).value);
    }
    return marks;
}

// The keys in declaration order, which for these three is also their byte order: the order
// in which an object's members are read and the order in which missing ones are named agree.
constexpr RecordShape<3> CONFIG_SHAPE{"struct TextParseConfig",
                                      "struct TextParseConfig with 3 elements",
                                      {"maxCueLength", "minCueLength", "splitPunctuation"},
                                      3};

// Reads field `index` (declaration order) into `config`.
std::expected<void, std::string> read_field(std::size_t index, const Json& value, TextParseConfig& config) {
    // The indexes follow CONFIG_SHAPE's key order: 0 is maxCueLength, 1 is minCueLength and 2 is
    // splitPunctuation.
    if (index == 2) {
        auto marks = read_marks(value);
        if (!marks) return Reason(std::move(marks.error()));
        config.split_punctuation = std::move(*marks);
        return {};
    }
    auto length = read_length(value);
    if (!length) return Reason(std::move(length.error()));
    (index == 0 ? config.max_cue_length : config.min_cue_length) = *length;
    return {};
}

}  // namespace

// The config is returned only when every member has been read without failure.
std::expected<TextParseConfig, std::string> text_parse_config_from_value(const Json& value) {
    TextParseConfig config;
    auto read = record_from_value(value, CONFIG_SHAPE, [&](std::size_t index, const Json& member) {
        return read_field(index, member, config);
    });
    if (!read) return Reason(std::move(read.error()));
    return config;
}

}  // namespace kivo
