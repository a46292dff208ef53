#pragma once
// A compiled regular expression of the classifier (PCRE2, UTF and UCP, JIT where the
// platform has it). Immutable once built; every thread matches with scratch space of its own.

#include <optional>
#include <string>
#include <string_view>

struct pcre2_real_code_8;

namespace kivo::classify::detail {

// Spells every `\s` of a pattern as the White_Space class, inside or outside brackets.
std::string with_white_space_class(std::string_view pattern);

class Pattern {
public:
    // A pattern that does not compile is a programming error: throws std::logic_error
    // whose text begins with `expectation`.
    Pattern(std::string_view text, std::string_view expectation);
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    ~Pattern();

    // Both take valid UTF-8; `^` and `$` hold only at the ends of the subject.
    bool matches(std::string_view subject) const;
    std::optional<std::string_view> capture(std::string_view subject, int group) const;

private:
    pcre2_real_code_8* code_ = nullptr;
    bool jit_ = false;
};

}  // namespace kivo::classify::detail
