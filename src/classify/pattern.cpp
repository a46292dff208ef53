#include "classify/pattern.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <stdexcept>

namespace kivo::classify::detail {
namespace {

// PCRE2's `\s` under UCP also takes U+180E, which left White_Space in Unicode 6.3; the
// rules mean exactly the White_Space set.
constexpr std::string_view WHITE_SPACE_CLASS_BODY =
    R"(\t-\r \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";

// Scratch space of one thread, shared by every pattern: none needs more than two pairs.
struct Scratch {
    pcre2_match_data* data = pcre2_match_data_create(4, nullptr);
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    Scratch() { pcre2_jit_stack_assign(context, nullptr, stack); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
        pcre2_match_data_free(data);
    }
};

pcre2_match_data* run(const pcre2_code* code, bool jit, std::string_view subject) {
    thread_local Scratch scratch;
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    // The JIT entry skips the checks pcre2_match repeats on every call; one call per rule
    // per line makes that overhead count.
    int rc = jit ? pcre2_jit_match(code, bytes, subject.size(), 0, PCRE2_NO_UTF_CHECK, scratch.data, scratch.context)
                 : pcre2_match(code, bytes, subject.size(), 0, PCRE2_NO_UTF_CHECK, scratch.data, scratch.context);
    // A line so long that the JIT stack runs out is tried again by the interpreter,
    // which keeps its backtracking frames on the heap.
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) {
        rc = pcre2_match(code, bytes, subject.size(), 0, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, scratch.data,
                         scratch.context);
    }
    return rc > 0 ? scratch.data : nullptr;
}

}  // namespace

std::string with_white_space_class(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size() + 64);
    bool in_class = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == 's') {
                if (!in_class) out += '[';
                out += WHITE_SPACE_CLASS_BODY;
                if (!in_class) out += ']';
            } else {
                out += c;
                out += pattern[i + 1];
            }
            ++i;
            continue;
        }
        out += c;
        if (!in_class && c == '[') {
            in_class = true;
            // A `]` first in a class (after an optional `^`) is a literal, not its end.
            if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == ']') out += pattern[++i];
        } else if (in_class && c == ']') {
            in_class = false;
        }
    }
    return out;
}

Pattern::Pattern(std::string_view text, std::string_view expectation) {
    const std::string source = with_white_space_class(text);
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                          PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY, &error, &offset, context);
    pcre2_compile_context_free(context);
    if (code_ == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::logic_error(std::string(expectation) + ": " + reinterpret_cast<const char*>(message));
    }
    // Without JIT support the interpreter runs the same pattern, only slower.
    jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
}

Pattern::~Pattern() { pcre2_code_free(code_); }

bool Pattern::matches(std::string_view subject) const { return run(code_, jit_, subject) != nullptr; }

std::optional<std::string_view> Pattern::capture(std::string_view subject, int group) const {
    pcre2_match_data* m = run(code_, jit_, subject);
    if (m == nullptr || group < 0 || static_cast<std::uint32_t>(group) >= pcre2_get_ovector_count(m))
        return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m);
    const auto start = ovector[2 * group];
    if (start == PCRE2_UNSET) return std::nullopt;
    return subject.substr(start, ovector[2 * group + 1] - start);
}

}  // namespace kivo::classify::detail
