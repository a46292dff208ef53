#include "text.hpp"

#include <unicode/uchar.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace kivo::text {

Decoded decode_at(std::string_view s, std::size_t pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) return {b0, 1};

    std::size_t len;
    char32_t value;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, value = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, value = b0 & 0x07;
    } else {
        return {U'\uFFFD', 1};
    }
    // The second byte's range rules out overlong forms, surrogates and values past
    // U+10FFFF, so a broken sequence ends at the first byte that cannot continue it: the
    // whole maximal prefix of a valid sequence becomes one U+FFFD.
    unsigned char low = 0x80, high = 0xBF;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
    for (std::size_t i = 1; i < len; ++i) {
        if (pos + i >= s.size()) return {U'\uFFFD', i};
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if (b < low || b > high) return {U'\uFFFD', i};
        low = 0x80, high = 0xBF;
        value = (value << 6) | (b & 0x3F);
    }
    return {value, len};
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

namespace {
// True when the sequence at `pos` really encodes U+FFFD rather than decoding to it
// because it is broken.
bool is_genuine(std::string_view s, std::size_t pos, const Decoded& d) {
    return d.value != U'\uFFFD' || s.substr(pos, d.length) == "\xEF\xBF\xBD";
}
}  // namespace

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // Runs of ASCII, most of any script, are passed eight bytes at a time, up to the
        // first byte with its high bit set.
        if (i + 8 <= s.size()) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, sizeof word);
            if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
            const std::uint64_t high = word & 0x8080808080808080ULL;
            if (high == 0) {
                i += 8;
                continue;
            }
            i += static_cast<std::size_t>(std::countr_zero(high) / 8);
        } else if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        // Two-byte sequences (accented Latin letters) are checked here; the rest by decoding.
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0xC2 && b <= 0xDF && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            i += 2;
            continue;
        }
        const auto d = decode_at(s, i);
        if (!is_genuine(s, i, d)) return false;
        i += d.length;
    }
    return true;
}

std::string to_utf8_lossy(std::string_view s) {
    if (is_valid_utf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        const auto d = decode_at(s, i);
        append_utf8(out, d.value);
        i += d.length;
    }
    return out;
}

std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += decode_at(s, i).length) ++n;
    return n;
}

bool is_white_space(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_ascii_punctuation(char32_t c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_numeric(char32_t c) {
    const auto cat = u_charType(static_cast<UChar32>(c));
    return cat == U_DECIMAL_DIGIT_NUMBER || cat == U_LETTER_NUMBER || cat == U_OTHER_NUMBER;
}

bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

bool is_lowercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }

std::string_view trim_start(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto d = decode_next(s, i);
        if (!is_white_space(d.value)) break;
        i += d.length;
    }
    return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
    // Most text ends in a visible ASCII character: then there is nothing to walk.
    if (!s.empty()) {
        const auto last = static_cast<unsigned char>(s.back());
        if (last < 0x80 && !is_white_space(last)) return s;
    }
    // Walk forward so multi-byte whitespace at the end is found without decoding backwards.
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto d = decode_next(s, i);
        i += d.length;
        if (!is_white_space(d.value)) end = i;
    }
    return s.substr(0, end);
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

bool is_blank(std::string_view s) { return trim_start(s).empty(); }

bool LineReader::next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const auto feed = text_.find('\n', pos_);
    const auto end = feed == std::string_view::npos ? text_.size() : feed;
    line = text_.substr(pos_, end - pos_);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = feed == std::string_view::npos ? text_.size() : feed + 1;
    return true;
}

}  // namespace kivo::text
