#pragma once
// Text as the native side counts it: a character is a Unicode scalar value, whitespace is
// the White_Space property, and every length is a count of characters, never of bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace kivo::text {

// Decodes one scalar value starting at `pos`. A broken or truncated sequence decodes as
// one U+FFFD and consumes its maximal valid prefix (at least one byte), so the walk
// always advances.
struct Decoded {
    char32_t value;
    std::size_t length;
};
Decoded decode_at(std::string_view s, std::size_t pos);
// decode_at with the ASCII and two-byte cases inline, for loops over long texts.
inline Decoded decode_next(std::string_view s, std::size_t pos) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) return {b, 1};
    if (b >= 0xC2 && b <= 0xDF && pos + 1 < s.size()) {
        const auto next = static_cast<unsigned char>(s[pos + 1]);
        if ((next & 0xC0) == 0x80) return {static_cast<char32_t>(((b & 0x1F) << 6) | (next & 0x3F)), 2};
    }
    return decode_at(s, pos);
}

void append_utf8(std::string& out, char32_t c);

bool is_valid_utf8(std::string_view s);
// Replaces each maximal byte sequence that is not valid UTF-8 with one U+FFFD.
std::string to_utf8_lossy(std::string_view s);

std::size_t char_count(std::string_view s);

// U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);
// U+0021..U+002F, U+003A..U+0040, U+005B..U+0060, U+007B..U+007E.
bool is_ascii_punctuation(char32_t c);
bool is_alphabetic(char32_t c);
bool is_alphanumeric(char32_t c);
bool is_numeric(char32_t c);
bool is_lowercase(char32_t c);

bool is_blank(std::string_view s);  // empty or whitespace only
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// The lines of a text, one at a time: each ends at a line feed, which is dropped together
// with one carriage return directly before it. A text ending in a line feed has no empty
// line after it; an empty text has no lines.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(std::string_view& line);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace kivo::text
