/*
 * Checks that trim removes Unicode White_Space from both ends of UTF-8 text and nothing else:
 * neighbours such as U+180E, U+200B and U+2060 stay, as do stray or cut-short bytes. A second test
 * checks that decode_next and decode_at agree at each scalar start.
 */
#include "platform/text/text.hpp"

#include <gtest/gtest.h>

#include "test_names.hpp"

#include <string>

namespace {

using kivo::testing_support::test_name;

struct TrimCase {
    std::string text;
    std::string trimmed;
};

class Trim : public testing::TestWithParam<TrimCase> {};

TEST_P(Trim, RemovesWhiteSpaceAtBothEnds) { EXPECT_EQ(kivo::text::trim(GetParam().text), GetParam().trimmed); }

// Rows have no name field, so test_name builds one from the input text; the empty row becomes
// "empty".
INSTANTIATE_TEST_SUITE_P(Text, Trim,
                         testing::Values(TrimCase{"", ""}, TrimCase{"   ", ""}, TrimCase{"abc", "abc"},
                                         TrimCase{" abc. ", "abc."}, TrimCase{"abc\u3000", "abc"},
                                         TrimCase{"\u2003x\u00A0", "x"}, TrimCase{"x \u2029\r\n", "x"},
                                         TrimCase{"caf\u00E9 ", "caf\u00E9"}, TrimCase{"x\u180E", "x\u180E"},
                                         // Every other member of White_Space, and the neighbours that are not in it.
                                         TrimCase{"\v\f\u0085\u1680x\u2000\u200A\u2028\u202F\u205F", "x"},
                                         TrimCase{"\u200Bx\u1FFF", "\u200Bx\u1FFF"},
                                         TrimCase{"\u0084x\u2060", "\u0084x\u2060"},
                                         // A stray continuation byte is no whitespace, even after a space.
                                         TrimCase{"x \xA0", "x \xA0"}, TrimCase{"x\xC2", "x\xC2"}),
                         [](const auto& info) { return test_name(info.param.text); });

TEST(DecodeNext, AgreesWithDecodeAt) {
    const std::string s = "a\u00E9\u2014\U0001F3AD\xFF";
    for (std::size_t i = 0; i < s.size();) {
        const auto slow = kivo::text::decode_at(s, i);
        const auto fast = kivo::text::decode_next(s, i);
        EXPECT_EQ(fast.value, slow.value) << i;
        EXPECT_EQ(fast.length, slow.length) << i;
        // Stepping by slow.length reaches each scalar start, including the lone 0xFF at the end,
        // and the loop only ends if that length is never zero.
        i += slow.length;
    }
}

}  // namespace
