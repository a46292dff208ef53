/*
 * Tests the show parser's steps that turn gathered text into cues and tidy the cue tree.
 * flush_pending_text splits the pending text into sentences, cuts any too long for the configured
 * maximum at a listed mark or at whitespace, joins pieces below the minimum to what follows, and
 * appends the results as cues with fresh ids while emptying the buffer. clean_section then drops
 * cues that have no words, or sections left empty, as its two flags ask. All lengths are counted
 * in characters rather than bytes, and each broken UTF-8 sequence counts as one character. The
 * helpers flush, config_of and words set up the runs, and tree builds sections with fixed ids so
 * whole trees can be compared.
 */
#include "show/parse.hpp"

#include <gtest/gtest.h>

#include "test_names.hpp"

#include <string>
#include <vector>

#include "platform/text/text.hpp"

namespace {

using kivo::testing_support::test_name;

using kivo::CleanOptions;
using kivo::Cue;
using kivo::Section;
using kivo::TextParseConfig;

// Keeps the cues in order so whole lists can be compared with one EXPECT_EQ.
std::vector<std::string> cue_texts(const Section& s) {
    std::vector<std::string> out;
    for (const auto& c : s.cues) out.push_back(c.text);
    return out;
}

// `pending` is taken by value, so the caller's string is untouched. The check confirms that
// flush_pending_text empties the buffer it is given. An empty config uses the defaults, whose
// marks are exercised by DefaultMarks.
std::vector<std::string> flush(std::string pending, const TextParseConfig& config = {}) {
    Section section = kivo::new_section("S");
    kivo::flush_pending_text(section, pending, config);
    EXPECT_TRUE(pending.empty());
    return cue_texts(section);
}

// The values are maximum, minimum, then marks, and the marks become a list of code points. The
// list's order matters: FirstListedMarkWinsOverALaterOneNearerTheEnd shows the first listed mark
// is the one cut at.
TextParseConfig config_of(std::uint64_t max, std::uint64_t min, std::u32string marks = U";:\u2014,") {
    return TextParseConfig{max, min, std::vector<char32_t>(marks.begin(), marks.end())};
}

// `n` characters of words separated by single spaces, starting and ending with a letter.
std::string words(std::size_t n, char letter = 'w') {
    // Every sixth character is a space, so words(7) is "wwwww w". The last character is forced to
    // a letter so there is never a trailing space, and n = 0 gives an empty string.
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(i % 6 == 5 ? ' ' : letter);
    if (!out.empty()) out.back() = letter;
    return out;
}

TEST(CueCutting, ThreeHundredCharacterSentenceIsCutAfterItsSemicolons) {
    // Lengths are 60 + 2 + 138 + 2 + 98 = 300. The semicolons stand at indices 60 and 200, and
    // each is followed by a space that the cut drops.
    const std::string sentence = words(60, 'a') + "; " + words(138, 'b') + "; " + words(98, 'c');
    ASSERT_EQ(sentence.size(), 300U);
    ASSERT_EQ(sentence[60], ';');
    ASSERT_EQ(sentence[200], ';');
    const auto cues = flush(sentence);
    // Each cut keeps the semicolon with the piece before it and drops the following space, giving
    // pieces of 61, 139 and 98 characters.
    EXPECT_EQ(cues, (std::vector<std::string>{sentence.substr(0, 61), sentence.substr(62, 139), sentence.substr(202)}));
    EXPECT_EQ(cues[0].size(), 61U);
    EXPECT_EQ(cues[1].size(), 139U);
    EXPECT_EQ(cues[2].size(), 98U);
}

TEST(CueCutting, FirstListedMarkWinsOverALaterOneNearerTheEnd) {
    std::string sentence = words(60, 'a') + "; " + words(138, 'b') + "; " + words(98, 'c');
    // Index 99 lies inside the run of b's. A comma there is nearer the end of a cut window than
    // the semicolon at 60, but the semicolon comes first in the default marks, so the first cue
    // still ends after it.
    sentence[99] = ',';
    const auto cues = flush(sentence);
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues[0], sentence.substr(0, 61));
}

// One flush_pending_text run: its name, the pending text, the config, and the cues expected.
struct FlushCase {
    std::string name;
    std::string pending;
    TextParseConfig config;
    std::vector<std::string> cues;
};

class FlushCases : public testing::TestWithParam<FlushCase> {};

TEST_P(FlushCases, MakesTheseCues) { EXPECT_EQ(flush(GetParam().pending, GetParam().config), GetParam().cues); }

// A single 150-letter word with nowhere inside it to cut.
const std::string letters150(150, 'x');
// Ten 10-character sentences joined by single spaces: 10 × 10 + 9 = 109 characters.
const std::string ten_sentences = [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += (i ? " " : "") + std::string("Abcdefghi.");
    return s;
}();
// Every seventh character is a space, and the last is turned back into an "é". That gives 121 "é"
// and 19 spaces: 140 characters in 261 bytes.
const std::string accented140 = [] {
    std::string s;
    for (int i = 0; i < 140; ++i) s += (i % 7 == 6) ? " " : "\u00E9";
    s.replace(s.size() - 1, 1, "\u00E9");
    return s;
}();

// With the default config, words(200) has spaces at indices 131, 137 and 143. The last one inside
// the 140-character window is at 137, so the first cue is 137 characters long. When a window has
// no space, as with letters150 + " and more", the cut falls at the first whitespace after the
// word. A mark as the window's last character gives a piece of exactly the maximum: "abcdefghi;"
// for max 10. With max 0, every word is a piece, and a double space yields no empty piece.
INSTANTIATE_TEST_SUITE_P(
    Flush, FlushCases,
    testing::Values(
        FlushCase{"white_space_only", " \t\u3000 ", {}, {}},
        FlushCase{"two_hundred_characters_without_marks_cut_at_last_space_in_window",
                  words(200),
                  {},
                  {words(200).substr(0, 137), words(200).substr(138)}},
        FlushCase{"long_word_is_cut_at_the_space_after_it", letters150 + " and more", {}, {letters150, "and more"}},
        FlushCase{"short_sentences_join_the_next_long_one",
                  "Yes. No. I think that this is the right moment to speak plainly. Go.",
                  {},
                  {"Yes. No. I think that this is the right moment to speak plainly.", "Go."}},
        FlushCase{"ellipsis_merged", "Wait... what?", {}, {"Wait. . . what?"}},
        FlushCase{"ellipsis_unmerged", "Wait... what?", config_of(140, 0), {"Wait.", ".", ".", "what?"}},
        FlushCase{"no_terminator_is_one_sentence", "and so it goes on", config_of(140, 0), {"and so it goes on"}},
        FlushCase{"no_abbreviation_handling",
                  "Mr. Smith paid 3.50 dollars",
                  config_of(140, 0),
                  {"Mr.", "Smith paid 3.", "50 dollars"}},
        FlushCase{"exactly_max_is_one_piece", "abcde fghi", config_of(10, 0), {"abcde fghi"}},
        FlushCase{"one_more_than_max_is_cut", "abcde fghij", config_of(10, 0), {"abcde", "fghij"}},
        FlushCase{"mark_at_last_window_position_gives_max_length_piece",
                  "abcdefghi;jk",
                  config_of(10, 0),
                  {"abcdefghi;", "jk"}},
        FlushCase{"accented_letters_counted_as_characters", accented140, {}, {accented140}},
        FlushCase{"cut_after_mark_following_multibyte_characters",
                  "\u00E9\u00E9\u00E9;\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
                  config_of(10, 0),
                  {"\u00E9\u00E9\u00E9;", "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"}},
        FlushCase{"em_dash_is_a_mark",
                  "one two\u2014three four five",
                  config_of(12, 0),
                  {"one two\u2014", "three four", "five"}},
        FlushCase{"default_marks_cut_at_semicolon", "ab;cd efg", config_of(5, 0), {"ab;", "cd", "efg"}},
        FlushCase{"empty_marks_leave_the_whitespace_rules", "ab;cd efg", config_of(5, 0, U""), {"ab;cd", "efg"}},
        FlushCase{"max_zero_makes_every_word_a_piece", "To be, or  not", config_of(0, 0), {"To", "be,", "or", "not"}},
        FlushCase{"max_zero_pieces_are_merged_again", "To be, or not", config_of(0, 40), {"To be, or not"}},
        FlushCase{"uncuttable_word_stays_whole", letters150, {}, {letters150}},
        FlushCase{"ten_short_sentences_make_one_cue", ten_sentences, {}, {ten_sentences}},
        FlushCase{"merged_cue_may_exceed_max", "Hi. " + words(140), config_of(140, 40), {"Hi. " + words(140)}},
        FlushCase{"min_above_max", "Ab. Cd. Ef.", config_of(2, 100), {"Ab. Cd. Ef."}},
        FlushCase{"piece_of_exactly_min_is_not_held", "Abc. Ab.", config_of(140, 4), {"Abc.", "Ab."}},
        FlushCase{"short_pieces_join_up_to_the_next_long_one",
                  "A. Ab. Abc. Abcd. A.",
                  config_of(140, 5),
                  {"A. Ab. Abc. Abcd.", "A."}},
        FlushCase{"min_counts_characters_not_bytes", "\u00E9\u00E9. Abcd.", config_of(140, 4), {"\u00E9\u00E9. Abcd."}},
        FlushCase{"first_white_space_after_a_window_of_multibyte_letters",
                  "\u00E9\u00E9\u00E9\u00E9\u00E9 ab",
                  config_of(3, 0),
                  {"\u00E9\u00E9\u00E9\u00E9\u00E9", "ab"}},
        FlushCase{"ideographic_space_is_a_cut_point", "ab\u3000cd", config_of(3, 0), {"ab", "cd"}},
        FlushCase{"mongolian_vowel_separator_is_no_cut_point", "ab\u180Ecd", config_of(3, 0), {"ab\u180Ecd"}},
        FlushCase{"repeated_marks_are_harmless", "ab;cd;ef", config_of(4, 0, U";;"), {"ab;", "cd;", "ef"}},
        // Sentence ends anywhere in a run of eight bytes, and side by side.
        FlushCase{"sentence_ends_at_every_offset",
                  "abcdefg?hijklmno!pqrstuvw.xyz",
                  config_of(140, 0),
                  {"abcdefg?", "hijklmno!", "pqrstuvw.", "xyz"}},
        FlushCase{"sentence_ends_side_by_side", "a?!b.?", config_of(140, 0), {"a?", "!", "b.", "?"}},
        FlushCase{"sentences_trimmed_of_wide_white_space",
                  "Yes.\u3000No!\u00A0 Maybe?\u2003\u0085 so",
                  config_of(140, 0),
                  {"Yes.", "No!", "Maybe?", "so"}},
        FlushCase{"mark_inside_a_multibyte_text_ends_no_sentence",
                  "\u00E9\u2014\u3002\u00E9",
                  config_of(140, 0),
                  {"\u00E9\u2014\u3002\u00E9"}},
        // A piece of 39 characters in 59 bytes is short; one of 11 four-byte characters and
        // a full stop is long enough for 11 but not for 12.
        FlushCase{"piece_short_in_characters_though_long_in_bytes",
                  "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                  "\u00E9\u00E9\u00E9\u00E9abcdefghijklmnopqr. "
                  "Then a sentence long enough to stand on its own.",
                  {},
                  {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                   "\u00E9\u00E9\u00E9\u00E9abcdefghijklmnopqr. "
                   "Then a sentence long enough to stand on its own."}},
        FlushCase{
            "four_byte_characters_reach_the_minimum",
            "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600. Ab.",
            config_of(140, 11),
            {"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600.",
             "Ab."}},
        FlushCase{
            "four_byte_characters_short_of_the_minimum",
            "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600. Ab.",
            config_of(140, 12),
            {"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600. "
             "Ab."}},
        // Broken bytes each count as one character, as a walk through the text reads them.
        FlushCase{
            "broken_bytes_count_one_character_each", "\x80\x80\x80. Ab.", config_of(140, 4), {"\x80\x80\x80.", "Ab."}},
        // A sequence cut short is one broken character, however many of its bytes are there.
        FlushCase{"truncated_sequence_counts_one_character",
                  "\xE2\x80"
                  "a. Ab.",
                  config_of(140, 4),
                  {"\xE2\x80"
                   "a. Ab."}},
        FlushCase{"truncated_sequence_and_enough_letters",
                  "\xE2\x80"
                  "ab. Ab.",
                  config_of(140, 4),
                  {"\xE2\x80"
                   "ab.",
                   "Ab."}},
        FlushCase{"window_of_ascii_and_multibyte_letters",
                  "abcdefgh\u00E9 ijklmnop qrstuvwx",
                  config_of(10, 0),
                  {"abcdefgh\u00E9", "ijklmnop", "qrstuvwx"}},
        FlushCase{"window_ends_in_a_long_ascii_run",
                  "abcdefghijklmnopqrstuvwxyz, abcdefghijklmnopq rest",
                  config_of(40, 0),
                  {"abcdefghijklmnopqrstuvwxyz,", "abcdefghijklmnopq rest"}}),
    [](const auto& info) { return info.param.name; });

// The default marks, each alone in a sentence too long for one cue of the default length.
struct MarkCase {
    // The test's name.
    std::string name;
    // One of the default marks, placed alone in the sentence.
    std::string mark;
};

class DefaultMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(DefaultMarks, CutALongSentenceAfterThem) {
    // The sentence is 60 letters, the mark, a space and 100 letters, too long for one default cue.
    // The mark is its only cut point besides spaces, so it must be the one taken.
    const std::string sentence = words(60, 'a') + GetParam().mark + " " + words(100, 'b');
    EXPECT_EQ(flush(sentence), (std::vector<std::string>{words(60, 'a') + GetParam().mark, words(100, 'b')}));
}

INSTANTIATE_TEST_SUITE_P(Marks, DefaultMarks,
                         testing::Values(MarkCase{"semicolon", ";"}, MarkCase{"colon", ":"},
                                         MarkCase{"em_dash", "\u2014"}, MarkCase{"comma", ","}),
                         [](const auto& info) { return info.param.name; });

TEST(CueCutting, TenShortSentencesMakeOneCueOf109Characters) {
    // Each sentence is too short to stand alone under the default minimum, so all ten are joined
    // by single spaces into one cue of 109 characters.
    const auto cues = flush(ten_sentences);
    ASSERT_EQ(cues.size(), 1U);
    EXPECT_EQ(kivo::text::char_count(cues[0]), 109U);
}

TEST(CueCutting, AccentedSentenceIsMeasuredInCharactersNotBytes) {
    // 140 characters in 261 bytes fit in one cue. Adding "é é" makes 143 characters, and that is
    // cut in two. So the limit is counted in characters, not bytes.
    ASSERT_EQ(kivo::text::char_count(accented140), 140U);
    ASSERT_GT(accented140.size(), 140U);
    EXPECT_EQ(flush(accented140 + "\u00E9 \u00E9").size(), 2U);
}

TEST(CueCutting, FlushesAppendAfterExistingCuesAndNeverMergeAcross) {
    Section section = kivo::new_section("S");
    std::string pending = "Yes.";
    // Each flush appends to the cues already in the section. The second flush trims "  No.  " and,
    // though both pieces are short, does not join "No." to the earlier "Yes.".
    kivo::flush_pending_text(section, pending, {});
    pending = "  No.  ";
    kivo::flush_pending_text(section, pending, {});
    EXPECT_EQ(cue_texts(section), (std::vector<std::string>{"Yes.", "No."}));
    EXPECT_NE(section.cues[0].id, section.cues[1].id);
    // Ids are 36 characters long, and each cue gets its own.
    EXPECT_EQ(section.cues[0].id.size(), 36U);
}

// push_sentence trims whitespace, including the em space, appends only text that is not empty, and
// clears the buffer either way.
TEST(PushSentence, AppendsTrimmedNonEmptyTextAndEmptiesTheBuffer) {
    std::vector<std::string> sentences;
    std::string buffer = "  Hello.\t";
    kivo::push_sentence(sentences, buffer);
    EXPECT_TRUE(buffer.empty());
    buffer = " \u2003 ";
    kivo::push_sentence(sentences, buffer);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(sentences, (std::vector<std::string>{"Hello."}));
}

// Two sections with the same title still get different 36-character ids, and a new section starts
// with no children and no cues.
TEST(NewSection, HasAFreshIdTheTitleAndNothingElse) {
    const Section a = kivo::new_section("ACT I");
    const Section b = kivo::new_section("ACT I");
    EXPECT_EQ(a.title, "ACT I");
    EXPECT_TRUE(a.sections.empty());
    EXPECT_TRUE(a.cues.empty());
    EXPECT_EQ(a.id.size(), 36U);
    EXPECT_NE(a.id, b.id);
}

// Ids here are fixed rather than fresh: "id-" plus the title for the section, and "c" plus the
// position for each cue, so expected trees can be compared with ==. A cue keeps its id when others
// around it are removed, which is why "Hello" stays "c1" below.
Section tree(std::string title, std::vector<std::string> cues, std::vector<Section> children = {}) {
    Section s{"id-" + title, std::move(title), std::move(children), {}};
    for (std::size_t i = 0; i < cues.size(); ++i) s.cues.push_back(Cue{"c" + std::to_string(i), cues[i]});
    return s;
}

struct NoiseCase {
    std::string text;
    bool kept;
};

// Lets a failing case show its text in quotes instead of raw bytes.
void PrintTo(const NoiseCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class NoiseCues : public testing::TestWithParam<NoiseCase> {};

TEST_P(NoiseCues, ImportCleanUpKeepsOnlyCuesWithWords) {
    // From the tests below, CleanOptions' first flag drops empty sections and its second drops
    // cues with no words; only the second is set here.
    const Section cleaned = kivo::clean_section(tree("S", {GetParam().text}), {false, true});
    EXPECT_EQ(cleaned.cues.size(), GetParam().kept ? 1U : 0U);
}

// A dash or en dash alone, "a.", an inverted question mark with "?", and U+0663 are kept. A number
// with a full stop, dots, an empty string, whitespace, and "(#1) [~]" are dropped.
INSTANTIATE_TEST_SUITE_P(CleanUp, NoiseCues,
                         testing::Values(NoiseCase{"\u2014 \u2014", true}, NoiseCase{"\u2013", true},
                                         NoiseCase{"12.", false}, NoiseCase{"...", false}, NoiseCase{"", false},
                                         NoiseCase{" \u3000 ", false}, NoiseCase{"(#1) [~]", false},
                                         NoiseCase{"a.", true}, NoiseCase{"\u00BF?", true}, NoiseCase{"\u0663", true}),
                         [](const auto& info) { return test_name(info.param.text); });

TEST(CleanSection, BothFlagsRemoveTheNoiseCueAndThenItsChild) {
    // The "42" cue goes first, which leaves SCENE 1 empty, so it goes too. Cues are cleaned before
    // a section is judged empty.
    const Section cleaned = kivo::clean_section(tree("ACT I", {}, {tree("SCENE 1", {"42"})}), CleanOptions{true, true});
    EXPECT_EQ(cleaned, tree("ACT I", {}));
}

TEST(CleanSection, ImportOptionsNeverRemoveASection) {
    const Section cleaned =
        kivo::clean_section(tree("ACT I", {"42", "Hello", "..."}, {tree("SCENE 1", {"42"}), tree("SCENE 2", {})}),
                            CleanOptions{false, true});
    Section expected = tree("ACT I", {}, {tree("SCENE 1", {}), tree("SCENE 2", {})});
    expected.cues.push_back(Cue{"c1", "Hello"});
    EXPECT_EQ(cleaned, expected);
}

// A is dropped although it has a child, because A1 is empty and goes first. B keeps its "42" since
// the cue flag is clear. C loses C2 and keeps C1.
TEST(CleanSection, DroppingEmptySectionsWorksFromTheLeavesUp) {
    const Section given =
        tree("Top", {},
             {tree("A", {}, {tree("A1", {})}), tree("B", {"42"}), tree("C", {}, {tree("C1", {"Hi"}), tree("C2", {})})});
    const Section expected = tree("Top", {}, {tree("B", {"42"}), tree("C", {}, {tree("C1", {"Hi"})})});
    EXPECT_EQ(kivo::clean_section(given, CleanOptions{true, false}), expected);
}

TEST(CleanSection, NoFlagsChangeNothing) {
    const Section given = tree("Top", {"..."}, {tree("A", {})});
    EXPECT_EQ(kivo::clean_section(given, CleanOptions{false, false}), given);
}

// The section passed in stays even when cleaning leaves it with nothing; only sections below it
// can go.
TEST(CleanSection, KeepsTheSectionItIsGivenEvenWhenEmpty) {
    EXPECT_EQ(kivo::clean_section(tree("Top", {"1"}), CleanOptions{true, true}), tree("Top", {}));
}

TEST(CleanSection, ImportOfUnmergedEllipsisDropsTheLoneFullStops) {
    Section section = kivo::new_section("S");
    std::string pending = "Wait... what?";
    // A minimum of 0 leaves each full stop of the ellipsis as a cue of its own. The cue clean-up
    // then removes those as cues with no words.
    kivo::flush_pending_text(section, pending, config_of(140, 0));
    EXPECT_EQ(cue_texts(kivo::clean_section(section, {false, true})), (std::vector<std::string>{"Wait.", "what?"}));
}

}  // namespace
