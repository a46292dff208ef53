/*
 * Reads and writes JSON text for nlohmann::json values and words the errors of command arguments.
 * The Lexer methods scan the text by byte position, and the first failure they record becomes the
 * error, with its line and column. GenericReader builds a whole value from them by recursive
 * descent, with a limit on how many objects and lists may be open at once. skip_value passes over
 * a value of any depth without building it. The writers produce compact text with no whitespace,
 * and describe and the *_from_value helpers word a value that was not what a command expected.
 */
#include "platform/json/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/hex.hpp"
#include "platform/text/text.hpp"

namespace kivo::json {

namespace {

// Takes an int so that the -1 that peek and read_number's byte give at the end of the text is
// simply not a digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Length of the valid UTF-8 sequence at p (at most `left` bytes), or 0 when it is not one.
// The reader only copies the bytes, so it checks them without decoding: on non-ASCII text this
// keeps it about twice as fast as text::decode_at would.
std::size_t utf8_sequence_length(const unsigned char* p, std::size_t left) {
    const unsigned char c = p[0];
    // ASCII is one byte. Every other lead byte needs continuation bytes, each of the form
    // 10xxxxxx.
    if (c < 0x80) return 1;
    // Bounded by `left`, so a sequence cut short by the end of the text answers 0 rather than
    // reading past it.
    auto cont = [&](std::size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
    // The range starts at 0xC2 because C0 and C1 could only spell ASCII in two bytes (overlong).
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        // For example, E0 80 80 would spell U+0000 in three bytes.
        if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
        // ED A0..BF would encode U+D800..U+DFFF, which UTF-8 may not carry.
        if (c == 0xED && p[1] > 0x9F) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        // F0 below 90 is an overlong four-byte form, and F4 above 8F would pass U+10FFFF.
        if (c == 0xF0 && p[1] < 0x90) return 0;
        if (c == 0xF4 && p[1] > 0x8F) return 0;
        return 4;
    }
    // Stray continuation bytes (80..BF), C0, C1 and F5..FF never start a sequence.
    return 0;
}

// Builds the generic value; the recursion is bounded by `max_open`.
class GenericReader {
public:
    // `max_open` counts objects and lists open at once. With 2, [[1]] is read but [[[1]]] fails at
    // the third bracket, and 0 refuses any container.
    GenericReader(std::string_view text, std::size_t max_open) : lex_(text), max_open_(max_open) {}

    // The whole text must be one value: anything at_end does not accept after it fails as trailing
    // characters.
    std::expected<nlohmann::json, std::string> run() {
        nlohmann::json value;
        if (!read_value(value, 0)) return std::unexpected(lex_.error());
        if (!lex_.at_end()) {
            lex_.fail_here("trailing characters");
            return std::unexpected(lex_.error());
        }
        return value;
    }

private:
    bool read_value(nlohmann::json& out, std::size_t open) {
        const int c = lex_.peek();
        if (c == '{' || c == '[') {
            // Checked before the bracket is consumed, so the error's column points at the bracket
            // that went too deep.
            if (open >= max_open_) return lex_.fail_here("recursion limit exceeded");
            lex_.advance();
            return c == '{' ? read_object(out, open + 1) : read_array(out, open + 1);
        }
        if (c == '"') {
            // The string is read straight into the value's own storage, so it is not copied
            // afterwards.
            out = nlohmann::json::value_t::string;
            return lex_.read_string(*out.get_ptr<nlohmann::json::string_t*>());
        }
        return lex_.read_scalar(out);
    }

    bool read_object(nlohmann::json& out, std::size_t open) {
        out = nlohmann::json::value_t::object;
        auto& members = *out.get_ptr<nlohmann::json::object_t*>();
        int c = lex_.peek();
        if (c == '}') {
            lex_.advance();
            return true;
        }
        // One buffer serves every key. It is cleared before each use because a moved-from string
        // is left unspecified.
        std::string key;
        for (;;) {
            if (c < 0) return lex_.fail_here("EOF while parsing an object");
            if (c != '"') return lex_.fail_here("key must be a string");
            key.clear();
            if (!lex_.read_string(key)) return false;
            c = lex_.peek();
            if (c < 0) return lex_.fail_here("EOF while parsing an object");
            if (c != ':') return lex_.fail_here("expected `:`");
            lex_.advance();
            // The last of repeated keys wins.
            auto [slot, inserted] = members.try_emplace(std::move(key));
            // read_value assigns over the slot whether try_emplace made it or found it, so
            // {"a":1,"a":2} gives a = 2.
            if (!read_value(slot->second, open)) return false;
            // On `closed`, the closing bracket is still unread, and the advance below consumes it.
            const auto next = lex_.after_element('}');
            if (next == Lexer::Next::failed) return false;
            if (next == Lexer::Next::closed) {
                lex_.advance();
                return true;
            }
            c = lex_.peek();
        }
    }

    bool read_array(nlohmann::json& out, std::size_t open) {
        out = nlohmann::json::value_t::array;
        auto& elements = *out.get_ptr<nlohmann::json::array_t*>();
        int c = lex_.peek();
        if (c == ']') {
            lex_.advance();
            return true;
        }
        for (;;) {
            if (c < 0) return lex_.fail_here("EOF while parsing a list");
            // The element is made first and read in place; on failure the whole parse fails, so
            // the partial element is never seen.
            elements.emplace_back();
            if (!read_value(elements.back(), open)) return false;
            const auto next = lex_.after_element(']');
            if (next == Lexer::Next::failed) return false;
            if (next == Lexer::Next::closed) {
                lex_.advance();
                return true;
            }
            c = lex_.peek();
        }
    }

    Lexer lex_;
    std::size_t max_open_;
};

}  // namespace

// Keeps only the first error and always answers false, so callers can `return fail(...)`. For
// "[1,\n x]" failing at x (byte 5), the line is 2 and the column is 5 - 4 + 1 = 2, counted in
// bytes.
bool Lexer::fail(std::string_view message, std::size_t at) {
    if (!error_.empty()) return false;
    std::size_t line = 1;
    std::size_t line_start = 0;
    // Also bounded by the text's size, so a failure at the end of the text (at == size) counts
    // every line.
    for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    error_ = fmt::format("{} at line {} column {}", message, line, at - line_start + 1);
    return false;
}

// Exactly four digits of either case, leaving pos_ just past them; "00e9" gives 233.
bool Lexer::read_hex_escape(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos_ >= text_.size()) return fail_here("EOF while parsing a string");
        const int h = hex::digit_value(text_[pos_]);
        if (h < 0) return fail_here("invalid escape");
        out = out * 16 + static_cast<std::uint32_t>(h);
        ++pos_;
    }
    return true;
}

// pos_ must be on the opening quotation mark. Plain bytes are checked and appended a whole run at
// a time, and only escapes are decoded.
bool Lexer::read_string(std::string& out) {
    ++pos_;  // the opening quotation mark
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t size = text_.size();
    for (;;) {
        const std::size_t run_start = pos_;
        while (pos_ < size) {
            const unsigned char c = bytes[pos_];
            // Stops at a quotation mark, at a backslash or at a control byte, which must be
            // escaped in JSON.
            if (c == '"' || c == '\\' || c < 0x20) break;
            if (c < 0x80) {
                ++pos_;
                continue;
            }
            const std::size_t n = utf8_sequence_length(bytes + pos_, size - pos_);
            if (n == 0) {
                // The valid part of the run is kept before failing, so `out` holds the text up to
                // the bad byte.
                out.append(text_.data() + run_start, pos_ - run_start);
                return fail_here("invalid unicode code point");
            }
            pos_ += n;
        }
        out.append(text_.data() + run_start, pos_ - run_start);
        if (pos_ >= size) return fail_here("EOF while parsing a string");
        const unsigned char c = bytes[pos_];
        if (c == '"') {
            ++pos_;
            return true;
        }
        if (c < 0x20) return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
        ++pos_;  // the backslash
        if (pos_ >= size) return fail_here("EOF while parsing a string");
        const char e = text_[pos_];
        switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            // Points at the backslash, so a bad code point is reported where its escape begins.
            const std::size_t escape_start = pos_ - 1;
            ++pos_;
            std::uint32_t code = 0;
            if (!read_hex_escape(code)) return false;
            // A low surrogate may only follow a high one.
            if (code >= 0xDC00 && code <= 0xDFFF) return fail("invalid unicode code point", escape_start);
            if (code >= 0xD800 && code <= 0xDBFF) {
                if (pos_ >= size || (text_[pos_] == '\\' && pos_ + 1 >= size))
                    return fail("EOF while parsing a string", size);
                if (text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                    return fail_here("lone leading surrogate in hex escape");
                pos_ += 2;
                std::uint32_t low = 0;
                // The second escape's backslash, where its failure is reported.
                const std::size_t low_start = pos_ - 2;
                if (!read_hex_escape(low)) return false;
                if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape", low_start);
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            text::append_utf8(out, code);
            // read_hex_escape already moved pos_ past the digits, so the step past a one-letter
            // escape is skipped.
            continue;
        }
        default: return fail_here("invalid escape");
        }
        ++pos_;
    }
}

// Integers are kept exact, as unsigned or negative 64-bit values; anything with a fraction, an
// exponent or too many digits becomes a double.
bool Lexer::read_number(Number& out) {
    const std::size_t start = pos_;
    const std::size_t size = text_.size();
    auto byte = [&](std::size_t i) -> int { return i < size ? static_cast<unsigned char>(text_[i]) : -1; };
    const bool negative = byte(pos_) == '-';
    if (negative) ++pos_;
    if (byte(pos_) < 0) return fail_here("EOF while parsing a value");
    if (!is_digit(byte(pos_))) return fail_here("invalid number");

    std::uint64_t magnitude = 0;
    bool overflow = false;
    if (byte(pos_) == '0') {
        ++pos_;
        // A leading zero may not be followed by digits: "01" fails, while "0" and "0.5" are read.
        if (is_digit(byte(pos_))) return fail_here("invalid number");
    } else {
        while (is_digit(byte(pos_))) {
            const auto d = static_cast<std::uint64_t>(byte(pos_) - '0');
            // Sets overflow when magnitude * 10 + d would pass the maximum. The digits are still
            // consumed, so 18446744073709551616 (2^64) becomes a double.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
            if (!overflow) magnitude = magnitude * 10 + d;
            ++pos_;
        }
    }
    bool integral = true;
    if (byte(pos_) == '.') {
        integral = false;
        ++pos_;
        if (byte(pos_) < 0) return fail_here("EOF while parsing a value");
        if (!is_digit(byte(pos_))) return fail_here("invalid number");
        while (is_digit(byte(pos_))) ++pos_;
    }
    if (byte(pos_) == 'e' || byte(pos_) == 'E') {
        integral = false;
        ++pos_;
        if (byte(pos_) == '+' || byte(pos_) == '-') ++pos_;
        if (byte(pos_) < 0) return fail_here("EOF while parsing a value");
        if (!is_digit(byte(pos_))) return fail_here("invalid number");
        while (is_digit(byte(pos_))) ++pos_;
    }

    if (integral && !overflow) {
        if (!negative) {
            out.kind = Number::Kind::unsigned_integer;
            out.u = magnitude;
            return true;
        }
        // As the show file's reference reader does, "-0" is the floating-point -0.0.
        if (magnitude != 0 && magnitude <= std::uint64_t{1} << 63) {
            out.kind = Number::Kind::negative_integer;
            out.i = static_cast<std::int64_t>(0 - magnitude);
            return true;
        }
    }
    // Parses the whole span, sign included, so from_chars sees the same text as the checks above.
    out.kind = Number::Kind::floating;
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    const auto result = std::from_chars(first, last, out.d);
    if (result.ec == std::errc::result_out_of_range) {
        // Tell overflow from underflow by the decimal exponent of the leading digit.
        long integer_digits = -1;
        long first_nonzero = -1;
        long digits = 0;
        std::size_t i = start + (negative ? 1 : 0);
        for (; i < pos_ && text_[i] != 'e' && text_[i] != 'E'; ++i) {
            if (text_[i] == '.') {
                integer_digits = digits;
                continue;
            }
            if (first_nonzero < 0 && text_[i] != '0') first_nonzero = digits;
            ++digits;
        }
        if (integer_digits < 0) integer_digits = digits;
        long exponent = 0;
        if (i < pos_) {
            const char* e = text_.data() + i + 1;
            const bool negative_exponent = *e == '-';
            if (*e == '+' || *e == '-') ++e;
            // An exponent too long for a long is taken as 2^40, far beyond the length of any
            // mantissa.
            if (std::from_chars(e, last, exponent).ec != std::errc()) exponent = 1L << 40;
            // Far beyond any digit count, and small enough that adding the digits cannot overflow.
            exponent = std::min(exponent, 1L << 40);
            if (negative_exponent) exponent = -exponent;
        }
        // A leading digit at 10^0 or above means overflow; below that, the value underflowed to a
        // zero that keeps its sign.
        if (first_nonzero >= 0 && integer_digits - first_nonzero + exponent > 0)
            return fail("number out of range", start);
        out.d = negative ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || !std::isfinite(out.d)) {
        // Any other conversion failure, or a non-finite result, is also reported from the number's
        // start.
        return fail("number out of range", start);
    }
    return true;
}

// Chosen by the first character, and anything but t or f is taken as null. `out` is set before the
// word is checked, which only matters to a caller that ignores the failure.
bool Lexer::read_literal(nlohmann::json& out) {
    const int c = peek();
    std::string_view word;
    if (c == 't') {
        word = "true";
        out = true;
    } else if (c == 'f') {
        word = "false";
        out = false;
    } else {
        word = "null";
        out = nullptr;
    }
    for (const char w : word) {
        if (pos_ >= text_.size()) return fail_here("EOF while parsing a value");
        if (text_[pos_] != w) return fail_here("expected ident");
        ++pos_;
    }
    return true;
}

// Strings, numbers and the three literals; callers deal with brackets themselves, so '{' or '['
// here fails as "expected value".
bool Lexer::read_scalar(nlohmann::json& out) {
    const int c = peek();
    if (c < 0) return fail_here("EOF while parsing a value");
    if (c == '"') {
        out = nlohmann::json::value_t::string;
        return read_string(*out.get_ptr<nlohmann::json::string_t*>());
    }
    if (c == '-' || is_digit(c)) {
        Number n;
        if (!read_number(n)) return false;
        switch (n.kind) {
        case Number::Kind::unsigned_integer: out = n.u; break;
        case Number::Kind::negative_integer: out = n.i; break;
        case Number::Kind::floating: out = n.d; break;
        }
        return true;
    }
    if (c == 't' || c == 'f' || c == 'n') return read_literal(out);
    return fail_here("expected value");
}

// Checks the same syntax as the reader but builds nothing, and no open-container limit applies:
// depth costs one byte of `open` per level.
bool Lexer::skip_value() {
    // An explicit stack of open brackets, so that a skipped value of any depth costs no
    // native stack.
    std::string open;
    std::string scratch;
    auto read_key = [&]() {
        const int c = peek();
        if (c < 0) return fail_here("EOF while parsing an object");
        if (c != '"') return fail_here("key must be a string");
        scratch.clear();
        if (!read_string(scratch)) return false;
        const int colon = peek();
        if (colon < 0) return fail_here("EOF while parsing an object");
        if (colon != ':') return fail_here("expected `:`");
        advance();
        return true;
    };
    // True when a value is due next: at the start, after a key, after a comma in a list, or on
    // entering a non-empty container.
    bool want_value = true;
    for (;;) {
        if (want_value) {
            const int c = peek();
            if (c == '{' || c == '[') {
                advance();
                const int close = c == '{' ? '}' : ']';
                // An empty container is closed at once and counts as a finished value, without
                // pushing onto `open`.
                if (peek() == close) {
                    advance();
                } else {
                    open.push_back(static_cast<char>(c));
                    // Entering an object, its first key is read before its first value.
                    if (c == '{' && !read_key()) return false;
                    continue;
                }
            } else {
                // Strings go into the scratch buffer; only numbers and literals need a json to
                // read into.
                scratch.clear();
                nlohmann::json ignored;
                if (c == '"') {
                    if (!read_string(scratch)) return false;
                } else if (!read_scalar(ignored)) {
                    return false;
                }
            }
            want_value = false;
        }
        // With nothing open, the value just finished was the whole value.
        if (open.empty()) return true;
        const bool in_object = open.back() == '{';
        const auto next = after_element(in_object ? '}' : ']');
        if (next == Next::failed) return false;
        if (next == Next::closed) {
            advance();
            open.pop_back();
            continue;
        }
        // After a comma inside an object, a key comes before the next value.
        if (in_object && !read_key()) return false;
        want_value = true;
    }
}

std::expected<nlohmann::json, std::string> parse(std::string_view text, std::size_t max_open) {
    return GenericReader(text, max_open).run();
}

// The wording of a found value in error messages. For example, 3.0 is "floating point `3.0`" and
// the text x is "string \"x\"".
std::string describe(const nlohmann::json& value) {
    using T = nlohmann::json::value_t;
    switch (value.type()) {
    case T::null: return "null";
    case T::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case T::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case T::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case T::number_float: {
        std::string out = "floating point `";
        write_double(out, value.get<double>());
        out.push_back('`');
        return out;
    }
    case T::string: {
        std::string out = "string ";
        write_string(out, value.get_ref<const std::string&>());
        return out;
    }
    case T::array: return "sequence";
    case T::object: return "map";
    case T::binary: return "byte array";
    case T::discarded: break;
    }
    return "unit value";
}

// For example, a string "x" where a u32 was wanted gives: invalid type: string "x", expected u32.
std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", describe(found), expected);
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

std::string invalid_args(std::string_view command, std::string_view reason) {
    return fmt::format("invalid args for command `{}`: {}", command, reason);
}

// Names the command and key bare, without the backticks invalid_args puts around them.
std::string missing_required_key(std::string_view command, std::string_view key) {
    return fmt::format("command {} missing required key {}", command, key);
}

// Only the quotation mark, the backslash and bytes below 0x20 are escaped; DEL and non-ASCII bytes
// are copied as they are. Unescaped runs are appended in one piece.
void write_string(std::string& out, std::string_view s) {
    out.push_back('"');
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run_start, i - run_start);
        run_start = i + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '\f': out.append("\\f"); break;
        case '\r': out.append("\\r"); break;
        default: {
            const char escape[6] = {'\\', 'u', '0', '0', hex::DIGITS[c >> 4], hex::DIGITS[c & 0xF]};
            out.append(escape, 6);
        }
        }
    }
    out.append(s.data() + run_start, s.size() - run_start);
    out.push_back('"');
}

void write_double(std::string& out, double d) {
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(d)) {
        out.append("null");
        return;
    }
    // fmt gives the shortest text that reads back to the same value, but with a sign and at
    // least two digits in its exponent: 1e+16 and 1e-07 are written 1e16 and 1e-7.
    std::string text = fmt::format("{}", d);
    if (auto e = text.find('e'); e != std::string::npos) {
        ++e;
        if (text[e] == '+') text.erase(e, 1);
        else if (text[e] == '-') ++e;
        while (e + 1 < text.size() && text[e] == '0') text.erase(e, 1);
    }
    // Whole numbers get ".0", so 3.0 reads back as a float rather than an integer.
    if (text.find_first_of(".e") == std::string::npos) text.append(".0");
    out.append(text);
}

void write_value(std::string& out, const nlohmann::json& value) {
    using T = nlohmann::json::value_t;
    switch (value.type()) {
    case T::null:
    // A discarded value, left behind by a failed parse, is written as null.
    case T::discarded: out.append("null"); return;
    case T::boolean: out.append(value.get<bool>() ? "true" : "false"); return;
    case T::number_unsigned: out.append(fmt::format_int(value.get<std::uint64_t>()).c_str()); return;
    case T::number_integer: out.append(fmt::format_int(value.get<std::int64_t>()).c_str()); return;
    case T::number_float: write_double(out, value.get<double>()); return;
    case T::string: write_string(out, value.get_ref<const std::string&>()); return;
    // Binary data is written as a list of its byte values, such as [1,255].
    case T::binary: {
        out.push_back('[');
        bool first = true;
        for (const auto byte : value.get_binary()) {
            if (!first) out.push_back(',');
            first = false;
            out.append(fmt::format_int(byte).c_str());
        }
        out.push_back(']');
        return;
    }
    case T::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) out.push_back(',');
            first = false;
            write_value(out, element);
        }
        out.push_back(']');
        return;
    }
    case T::object: {
        out.push_back('{');
        bool first = true;
        // A default nlohmann::json object is a std::map, so keys come out sorted whatever order
        // they were read in.
        for (const auto& [key, member] : value.items()) {
            if (!first) out.push_back(',');
            first = false;
            write_string(out, key);
            out.push_back(':');
            write_value(out, member);
        }
        out.push_back('}');
        return;
    }
    }
}

// No whitespace at all; the scripted dialogs record their settings in this form.
std::string to_compact(const nlohmann::json& value) {
    std::string out;
    write_value(out, value);
    return out;
}

std::expected<std::string, std::string> string_from_value(const nlohmann::json& value) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
    return value.get<std::string>();
}

std::expected<bool, std::string> bool_from_value(const nlohmann::json& value) {
    if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
    return value.get<bool>();
}

// Only an unsigned number up to `max` passes. A signed integer (the reader makes one of every
// negative) or one above `max` is "invalid value", and any other type is "invalid type". For
// example, -1 gives: invalid value: integer `-1`, expected u32.
std::expected<std::uint64_t, std::string> unsigned_from_value(const nlohmann::json& value, std::uint64_t max,
                                                              std::string_view expectation) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= max) return n;
    } else if (!value.is_number_integer()) {
        return std::unexpected(invalid_type(value, expectation));
    }
    return std::unexpected(fmt::format("invalid value: {}, expected {}", describe(value), expectation));
}

std::expected<std::uint32_t, std::string> u32_from_value(const nlohmann::json& value) {
    auto n = unsigned_from_value(value, std::numeric_limits<std::uint32_t>::max(), "u32");
    if (!n) return std::unexpected(std::move(n.error()));
    // The value was checked against the u32 maximum, so the cast loses no bits.
    return static_cast<std::uint32_t>(*n);
}

}  // namespace kivo::json
