#pragma once

// Rows of a parameterised table are named after one of their fields, so ctest names stay
// the same from build to build and `ctest -R` finds a row. GoogleTest takes only letters,
// digits and underscores: a space becomes an underscore, other punctuation an underscore
// and its code in hex, and bytes past ASCII their hex, so rows that differ only in those
// keep distinct names. A name that would start with a digit starts with an underscore, so
// that it never reads as the row's number.
#include <string>
#include <string_view>

namespace kivo::testing_support {

inline std::string test_name(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string name;
    if (!text.empty() && text.front() >= '0' && text.front() <= '9') name += '_';
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool ascii_alnum =
            (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        if (ascii_alnum) {
            name += ch;
        } else if (byte >= 0x80) {
            name += HEX[byte >> 4];
            name += HEX[byte & 0xF];
        } else if (byte == ' ') {
            name += '_';
        } else {
            name += '_';
            name += HEX[byte >> 4];
            name += HEX[byte & 0xF];
        }
    }
    return name.empty() ? "empty" : name;
}

}  // namespace kivo::testing_support
