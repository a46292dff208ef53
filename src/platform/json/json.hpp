#pragma once
// The program's JSON reader and writer. The generic value is nlohmann::json (objects are
// std::map: keys in byte order, the last of repeated keys wins), but it is produced by our
// own reader so that the nesting limit, the messages and the positions are ours. The typed
// readers of the show records read from the same `Lexer`.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kivo::json {

// At most this many arrays and objects may be open at once; opening one more fails with
// "recursion limit exceeded".
inline constexpr std::size_t MAX_OPEN_CONTAINERS = 127;
// The bound for command arguments: far above any show file, low enough that deep input
// cannot exhaust the stack.
inline constexpr std::size_t ARGUMENT_MAX_OPEN_CONTAINERS = 4096;

// Parses one JSON text; only space, tab, line feed and carriage return may surround the value.
// Every message ends with " at line {} column {}" (1-based; the column of the offending byte,
// or one past the last byte when the text ends too early).
std::expected<nlohmann::json, std::string> parse(std::string_view text, std::size_t max_open = MAX_OPEN_CONTAINERS);

// How messages name a value that was found: null, boolean `true`, integer `5`,
// floating point `1.5`, string "abc", sequence, map.
std::string describe(const nlohmann::json& value);
// "invalid type: {found}, expected {expected}".
std::string invalid_type(const nlohmann::json& found, std::string_view expected);

// The failures of a command's arguments, worded alike by the shell's commands and the web
// view's own: "invalid args `{key}` for command `{command}`: {reason}" for one argument,
// "invalid args for command `{command}`: {reason}" for arguments unreadable as a whole.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
std::string invalid_args(std::string_view command, std::string_view reason);
// The reason when a required argument is absent: "command {command} missing required key {key}".
std::string missing_required_key(std::string_view command, std::string_view key);

// Appends a quoted JSON string with the show file's escaping.
void write_string(std::string& out, std::string_view s);
// Appends compact JSON: no white space, object keys in the value's (sorted) order,
// floating-point numbers always with a fraction or exponent (0.0).
void write_value(std::string& out, const nlohmann::json& value);
std::string to_compact(const nlohmann::json& value);
// Shortest text that reads back as the same double, with ".0" when it would look integral.
void write_double(std::string& out, double d);

// Typed readers of plain values, with the reader's own messages ("invalid type: ...").
std::expected<std::string, std::string> string_from_value(const nlohmann::json& value);
std::expected<bool, std::string> bool_from_value(const nlohmann::json& value);
std::expected<std::uint32_t, std::string> u32_from_value(const nlohmann::json& value);
// An integer from 0 to `max`; `expectation` names the type in messages ("u32", "usize").
std::expected<std::uint64_t, std::string> unsigned_from_value(const nlohmann::json& value, std::uint64_t max,
                                                              std::string_view expectation);

// The tokenizer shared by every reader of JSON text. It works on a byte view that must
// outlive it; failures are recorded once (the first wins) and read with `error()`.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // Skips JSON white space and answers the next byte, or -1 at the end of the text.
    int peek() {
        skip_white_space();
        return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
    }
    void advance() { ++pos_; }
    std::size_t offset() const { return pos_; }
    bool at_end() { return peek() < 0; }

    // At an opening quotation mark: reads the string, unescaped, into `out`.
    bool read_string(std::string& out);
    // At a number's first byte: reads it as an unsigned or negative integer when it fits
    // 64 bits, else as a double.
    struct Number {
        enum class Kind { unsigned_integer, negative_integer, floating } kind;
        std::uint64_t u = 0;
        std::int64_t i = 0;
        double d = 0;
    };
    bool read_number(Number& out);
    // At 't', 'f' or 'n': reads the literal and stores its value.
    bool read_literal(nlohmann::json& out);
    // Reads any scalar (string, number, literal) as a generic value; fails on '{', '['.
    bool read_scalar(nlohmann::json& out);
    // Reads through one well-formed value of any depth without building it.
    bool skip_value();

    // After a member or element of the container that `close` ends: `closed` at the closing
    // byte (left unread), `more` past a comma, `failed` (recorded) on anything else,
    // a trailing comma included.
    enum class Next { more, closed, failed };
    Next after_element(char close) {
        const bool object = close == '}';
        const int c = peek();
        if (c == close) return Next::closed;
        if (c < 0) {
            fail_here(object ? "EOF while parsing an object" : "EOF while parsing a list");
            return Next::failed;
        }
        if (c != ',') {
            fail_here(object ? "expected `,` or `}`" : "expected `,` or `]`");
            return Next::failed;
        }
        advance();
        if (peek() == close) {
            fail_here("trailing comma");
            return Next::failed;
        }
        return Next::more;
    }

    // Records a failure at a byte offset (message without the position) and answers false.
    bool fail(std::string_view message, std::size_t at);
    bool fail_here(std::string_view message) { return fail(message, pos_); }
    // The failure with " at line {} column {}" appended.
    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }

private:
    void skip_white_space() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
            ++pos_;
        }
    }
    bool read_hex_escape(std::uint32_t& out);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace kivo::json
