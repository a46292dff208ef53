#pragma once
// A record as the readers know it (its name in messages, its keys in declared order, how many
// of them are required) and the walk that reads one from a parsed value in object or array
// form. The show records use it, and so does every other record read from a command argument.

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/json/json.hpp"

namespace kivo {

template <std::size_t N>
struct RecordShape {
    std::string_view name;         // "struct Show"
    std::string_view length_text;  // "struct Show with 3 elements"
    std::array<std::string_view, N> keys;
    std::size_t required;

    int index_of(std::string_view key) const {
        for (std::size_t i = 0; i < N; ++i)
            if (keys[i] == key) return static_cast<int>(i);
        return -1;
    }

    // "missing field `key`" for the first required key not in `seen`.
    std::optional<std::string> missing_field(const std::array<bool, N>& seen) const {
        for (std::size_t i = 0; i < required; ++i)
            if (!seen[i]) return fmt::format("missing field `{}`", keys[i]);
        return std::nullopt;
    }
    std::string too_short(std::size_t length) const {
        return fmt::format("invalid length {}, expected {}", length, length_text);
    }
};

// Reads a record from `value`: `read_field(i, member)` reads field i, object members in
// sorted key order (unknown keys are passed over) or array elements in order. The first
// failure is the answer; messages carry no position.
template <std::size_t N, class ReadField>
std::expected<void, std::string> record_from_value(const nlohmann::json& value, const RecordShape<N>& shape,
                                                   ReadField&& read_field) {
    if (value.is_object()) {
        std::array<bool, N> seen{};
        for (const auto& [key, member] : value.items()) {
            const int index = shape.index_of(key);
            if (index < 0) continue;
            if (auto ok = read_field(static_cast<std::size_t>(index), member); !ok) return ok;
            seen[static_cast<std::size_t>(index)] = true;
        }
        if (auto missing = shape.missing_field(seen)) return std::unexpected(std::move(*missing));
        return {};
    }
    if (value.is_array()) {
        const std::size_t length = value.size();
        for (std::size_t i = 0; i < N && i < length; ++i)
            if (auto ok = read_field(i, value[i]); !ok) return ok;
        if (length < shape.required) return std::unexpected(shape.too_short(length));
        if (length > N)
            return std::unexpected(fmt::format("invalid length {}, expected fewer elements in array", length));
        return {};
    }
    return std::unexpected(json::invalid_type(value, shape.name));
}

}  // namespace kivo
