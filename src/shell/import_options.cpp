#include "shell/import_options.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "platform/json/json.hpp"
#include "platform/text/text.hpp"

namespace kivo {
namespace {

using Json = nlohmann::json;
using Reason = std::unexpected<std::string>;

constexpr std::string_view RECORD = "struct TextParseConfig";

std::string invalid_value(const Json& found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", json::describe(found), expected);
}

std::expected<std::uint64_t, std::string> read_length(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n >= 0) return static_cast<std::uint64_t>(n);
        return Reason(invalid_value(value, "usize"));
    }
    return Reason(json::invalid_type(value, "usize"));
}

std::expected<std::vector<char32_t>, std::string> read_marks(const Json& value) {
    if (!value.is_array()) return Reason(json::invalid_type(value, "a sequence"));
    std::vector<char32_t> marks;
    marks.reserve(value.size());
    for (const Json& element : value) {
        if (!element.is_string()) return Reason(json::invalid_type(element, "a character"));
        const auto& s = element.get_ref<const std::string&>();
        if (s.empty() || text::char_count(s) != 1) return Reason(invalid_value(element, "a character"));
        marks.push_back(text::decode_at(s, 0).value);
    }
    return marks;
}

// Reads field `index` (declaration order) into `config`.
std::expected<void, std::string> read_field(std::size_t index, const Json& value, TextParseConfig& config) {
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

// Declaration order; it is also the byte order of the keys, so reading the present keys in
// sorted order and reporting missing ones in declaration order walk the same list.
constexpr std::array<std::string_view, 3> KEYS = {"maxCueLength", "minCueLength", "splitPunctuation"};

std::expected<TextParseConfig, std::string> from_object(const Json& value) {
    TextParseConfig config;
    std::array<bool, 3> present{};
    for (std::size_t i = 0; i < KEYS.size(); ++i) {
        const auto found = value.find(KEYS[i]);
        if (found == value.end()) continue;
        present[i] = true;
        if (auto read = read_field(i, *found, config); !read) return Reason(std::move(read.error()));
    }
    for (std::size_t i = 0; i < KEYS.size(); ++i) {
        if (!present[i]) return Reason(fmt::format("missing field `{}`", KEYS[i]));
    }
    return config;
}

std::expected<TextParseConfig, std::string> from_array(const Json& value) {
    TextParseConfig config;
    for (std::size_t i = 0; i < KEYS.size(); ++i) {
        if (i >= value.size()) {
            return Reason(fmt::format("invalid length {}, expected {} with 3 elements", value.size(), RECORD));
        }
        if (auto read = read_field(i, value[i], config); !read) return Reason(std::move(read.error()));
    }
    if (value.size() > KEYS.size()) {
        return Reason(fmt::format("invalid length {}, expected fewer elements in array", value.size()));
    }
    return config;
}

}  // namespace

std::expected<TextParseConfig, std::string> text_parse_config_from_value(const Json& value) {
    if (value.is_object()) return from_object(value);
    if (value.is_array()) return from_array(value);
    return Reason(json::invalid_type(value, RECORD));
}

}  // namespace kivo
