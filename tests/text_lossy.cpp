/*
 * Checks that to_utf8_lossy passes valid UTF-8 through and puts one U+FFFD for each maximal broken
 * sequence: a lead cut short counts once, while overlong, surrogate, past-U+10FFFF and never-lead
 * bytes each count alone.
 */
#include "platform/text/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LossyCase {
    const char* name;
    std::string bytes;
    std::string shown;
};

class Lossy : public testing::TestWithParam<LossyCase> {};

TEST_P(Lossy, OneReplacementPerMaximalBrokenSequence) {
    EXPECT_EQ(kivo::text::to_utf8_lossy(GetParam().bytes), GetParam().shown);
}

// Literals are split where a letter follows a hex escape, since the escape would otherwise take
// "B" as a hex digit; in cut_short_then_valid, E2 80 ends at the next lead E2, giving one U+FFFD
// before U+2026.
INSTANTIATE_TEST_SUITE_P(
    Text, Lossy,
    testing::Values(LossyCase{"valid_unchanged", "A\xc3\xa9\xe2\x80\x94\xf0\x9f\x8e\xad", "A\u00e9\u2014\U0001F3AD"},
                    LossyCase{"genuine_replacement_kept", "\xef\xbf\xbd", "\uFFFD"},
                    LossyCase{"three_byte_cut_short",
                              "A\xe2\x80"
                              "B",
                              "A\uFFFDB"},
                    LossyCase{"four_byte_cut_short",
                              "A\xf0\x9f\x8e"
                              "B",
                              "A\uFFFDB"},
                    LossyCase{"cut_short_at_the_end", "ab\xf0\x9f", "ab\uFFFD"},
                    LossyCase{"cut_short_then_valid", "\xe2\x80\xe2\x80\xa6", "\uFFFD\u2026"},
                    LossyCase{"latin1_byte", "caf\xe9", "caf\uFFFD"},
                    LossyCase{"stray_continuations", "\x80\xbf", "\uFFFD\uFFFD"},
                    LossyCase{"never_a_lead", "\xff\xfe\xc0\xaf", "\uFFFD\uFFFD\uFFFD\uFFFD"},
                    LossyCase{"overlong_three_byte", "\xe0\x80\xaf", "\uFFFD\uFFFD\uFFFD"},
                    LossyCase{"surrogate", "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
                    LossyCase{"past_the_last_scalar", "\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
                    LossyCase{"lead_before_ascii",
                              "\xc3"
                              "A",
                              "\uFFFDA"}),
    [](const auto& info) { return std::string(info.param.name); });

// "A", the cut-short E2 80 and "B" count as 3 characters; F0 9F BF lacks its fourth byte, while a
// genuine U+FFFD stays valid.
TEST(Lossy, BrokenSequenceIsOneCharacter) {
    EXPECT_EQ(kivo::text::char_count("A\xe2\x80"
                                     "B"),
              3u);
    EXPECT_FALSE(kivo::text::is_valid_utf8("\xf0\x9f\xbf"));
    EXPECT_TRUE(kivo::text::is_valid_utf8("x\xef\xbf\xbd"));
}

}  // namespace
