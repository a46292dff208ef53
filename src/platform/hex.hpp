#pragma once
// Hexadecimal digits, written and read: the one table behind every escape, id and byte string.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kivo::hex {

// Lower case, as everything kivo writes has them.
inline constexpr std::string_view DIGITS = "0123456789abcdef";

// The value of a digit of either case, or -1 for any other character.
constexpr int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes from two lower-case digits each, as the page's bridge writes them; nullopt for any
// other text.
inline std::optional<std::vector<std::uint8_t>> bytes_from_lower_case(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) { return c >= 'A' && c <= 'F' ? -1 : digit_value(c); };
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

}  // namespace kivo::hex
