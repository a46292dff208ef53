/*
 * Tests the script line classifier. classify_line returns a line's trimmed text, a confidence and
 * a kind. The tables show that recognised headings, stage directions and speaker lines, and lines
 * ignored as bare names, blank or wordless, score 1.0, while a line that matches no rule falls
 * back to dialogue at 0.5. Further tests cover heading_kind and speaker_dialogue, whole-text
 * classification through LineReader, Unicode whitespace, case folding and invalid bytes, very long
 * lines, concurrent calls, and the pattern helper that spells out `\s` and rejects a pattern that
 * does not compile.
 */
#include "classify/rules.hpp"

#include "classify/pattern.hpp"
#include "platform/text/text.hpp"

#include <gtest/gtest.h>

#include "test_names.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using kivo::testing_support::test_name;

using kivo::classify::ClassifiedLine;
using kivo::classify::classify_line;
using kivo::classify::heading_kind;
using kivo::classify::HeadingKind;
using kivo::classify::LineKind;
using kivo::classify::speaker_dialogue;

// Each short name stands for one LineKind so the case tables stay readable.
constexpr LineKind H = LineKind::Heading;
constexpr LineKind S = LineKind::StageDirection;
constexpr LineKind D = LineKind::Dialogue;
constexpr LineKind I = LineKind::Ignored;

// A text's lines classified one by one, as the script parser reads them.
std::vector<ClassifiedLine> classify_lines(std::string_view text) {
    std::vector<ClassifiedLine> lines;
    kivo::text::LineReader reader(text);
    for (std::string_view line; reader.next(line);) lines.push_back(classify_line(line));
    return lines;
}

// line is the input; text, confidence and kind are the expected ClassifiedLine.
struct LineCase {
    std::string line;
    std::string text;
    float confidence;
    LineKind kind;
};

// gtest prints the parameter through this overload, so failure output shows the raw input line.
void PrintTo(const LineCase& c, std::ostream* os) { *os << "\"" << c.line << "\""; }

class ClassifyLine : public testing::TestWithParam<LineCase> {};

TEST_P(ClassifyLine, GivesKindTextAndConfidence) {
    const auto& c = GetParam();
    // Comparing whole ClassifiedLine values checks the trimmed text, the exact confidence and the
    // kind together.
    EXPECT_EQ(classify_line(c.line), (ClassifiedLine{c.text, c.confidence, c.kind}));
}

// Only a lone ACT or SCENE heading or a division name counts as a heading. "ACT I, SCENE 2" and a
// title after a colon fall to dialogue at 0.5. A bare ACT, SCENE or PROLOGUE. in capitals is
// ignored, while "Prologue." is dialogue. Surrounding spaces and a carriage return are trimmed
// from the text.
INSTANTIATE_TEST_SUITE_P(
    Headings, ClassifyLine,
    testing::Values(LineCase{"ACT I", "ACT I", 1.0F, H}, LineCase{"Act 2.", "Act 2.", 1.0F, H},
                    LineCase{"act iv", "act iv", 1.0F, H}, LineCase{"ACT ONE", "ACT ONE", 1.0F, H},
                    LineCase{"SCENE 1A", "SCENE 1A", 1.0F, H}, LineCase{"Scene 3.", "Scene 3.", 1.0F, H},
                    LineCase{"  ACT I  \r", "ACT I", 1.0F, H},
                    LineCase{"Act O\u2019Neill", "Act O\u2019Neill", 1.0F, H},
                    LineCase{"ACT I, SCENE 2", "ACT I, SCENE 2", 0.5F, D},
                    LineCase{"ACT 1: The Beginning", "ACT 1: The Beginning", 0.5F, D}, LineCase{"ACT", "ACT", 1.0F, I},
                    LineCase{"SCENE", "SCENE", 1.0F, I}, LineCase{"INTERMISSION", "INTERMISSION", 1.0F, H},
                    LineCase{"Prologue", "Prologue", 1.0F, H}, LineCase{"Curtain  Call", "Curtain  Call", 1.0F, H},
                    LineCase{"PROLOGUE.", "PROLOGUE.", 1.0F, I}, LineCase{"Prologue.", "Prologue.", 0.5F, D},
                    LineCase{"scene 2", "scene 2", 1.0F, H}, LineCase{"epilogue", "epilogue", 1.0F, H},
                    LineCase{"interlude", "interlude", 1.0F, H}, LineCase{"curtain call", "curtain call", 1.0F, H},
                    LineCase{"Xact I", "Xact I", 0.5F, D}),
    [](const auto& info) { return test_name(info.param.line); });

// A line is a stage direction only when it is wrapped in one matching pair. A mismatched closer or
// words after the closer make it dialogue. A pair with no word inside, as in () or * * *, is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    StageDirections, ClassifyLine,
    testing::Values(LineCase{"(Exit.)", "(Exit.)", 1.0F, S}, LineCase{"[Thunder]", "[Thunder]", 1.0F, S},
                    LineCase{"*She laughs*", "*She laughs*", 1.0F, S},
                    LineCase{"(He exits) slowly", "(He exits) slowly", 0.5F, D}, LineCase{"()", "()", 1.0F, I},
                    LineCase{"* * *", "* * *", 1.0F, I}, LineCase{"(\u00E9)", "(\u00E9)", 1.0F, S},
                    LineCase{"(a) (b)", "(a) (b)", 1.0F, S}, LineCase{"(Exit.]", "(Exit.]", 0.5F, D},
                    LineCase{"[Thunder)", "[Thunder)", 0.5F, D}, LineCase{"*She laughs)", "*She laughs)", 0.5F, D}),
    [](const auto& info) { return test_name(info.param.line); });

// A capitals name on its own is ignored. With a colon, dash, full-width colon or parenthetical
// followed by words, the text becomes just the words. Lowercase letters, digits, or a period,
// semicolon or comma before the words keep the whole line as dialogue at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Speakers, ClassifyLine,
    testing::Values(
        LineCase{"MARTHA", "MARTHA", 1.0F, I}, LineCase{"MARTHA.", "MARTHA.", 1.0F, I},
        LineCase{"LADY GREY:", "LADY GREY:", 1.0F, I}, LineCase{"O'BRIEN", "O'BRIEN", 1.0F, I},
        LineCase{"I AM HERE", "I AM HERE", 1.0F, I},
        LineCase{"MARTHA: I waited, and you never came", "I waited, and you never came", 1.0F, D},
        LineCase{"MARTHA (aside): Words", "Words", 1.0F, D}, LineCase{"MARTHA \u2014 Words", "Words", 1.0F, D},
        LineCase{"MARTHA\uFF1AWords", "Words", 1.0F, D}, LineCase{"MR. SMITH: Hello", "Hello", 1.0F, D},
        LineCase{"Martha: Words", "Martha: Words", 0.5F, D}, LineCase{"MARTHA. Words", "MARTHA. Words", 0.5F, D},
        LineCase{"MARTHA:", "MARTHA:", 1.0F, I}, LineCase{"GUARD 2: Halt", "GUARD 2: Halt", 0.5F, D},
        LineCase{"2ND GUARD: Halt", "2ND GUARD: Halt", 0.5F, D},
        // The spoken words keep everything after the first separator.
        LineCase{"NURSE: Time: now", "Time: now", 1.0F, D}, LineCase{"LADY\tGREY:", "LADY\tGREY:", 1.0F, I},
        LineCase{"MARTHA\uFF1A", "MARTHA\uFF1A", 1.0F, I}, LineCase{"MARTHA \u2014", "MARTHA \u2014", 1.0F, I},
        LineCase{"O'BRIEN-SMITH.", "O'BRIEN-SMITH.", 1.0F, I}, LineCase{"MARTHA:x", "x", 1.0F, D},
        LineCase{"MARTHA; Words", "MARTHA; Words", 0.5F, D}, LineCase{"MARTHA2", "MARTHA2", 0.5F, D},
        LineCase{"MARTHa", "MARTHa", 0.5F, D}, LineCase{"MARTHA(aside): Words", "Words", 1.0F, D},
        LineCase{"MARTHA\u00A0: Words", "Words", 1.0F, D}, LineCase{"MARTHA-JANE: Hi", "Hi", 1.0F, D},
        LineCase{"O'BRIEN: Hi", "Hi", 1.0F, D}, LineCase{"MARTHA, come here: now", "MARTHA, come here: now", 0.5F, D},
        LineCase{"The night: cold", "The night: cold", 0.5F, D}),
    [](const auto& info) { return test_name(info.param.line); });

// Lines of only digits, punctuation or whitespace are ignored. Whitespace-only lines, including
// U+3000, U+00A0 and U+2028, trim to empty text.
INSTANTIATE_TEST_SUITE_P(NoWords, ClassifyLine,
                         testing::Values(LineCase{"12", "12", 1.0F, I},
                                         LineCase{"\u2014 3 \u2014", "\u2014 3 \u2014", 1.0F, I},
                                         LineCase{"...", "...", 1.0F, I}, LineCase{"1.", "1.", 1.0F, I},
                                         LineCase{"\u2013 \u2013", "\u2013 \u2013", 1.0F, I},
                                         LineCase{"     ", "", 1.0F, I}, LineCase{"\r", "", 1.0F, I},
                                         LineCase{"\u3000\u00A0\u2028", "", 1.0F, I}, LineCase{"", "", 1.0F, I}),
                         [](const auto& info) { return test_name(info.param.line); });

// `\s` in the rules is exactly White_Space: U+2003 (em space) separates, U+180E does not,
// and U+180E is no whitespace for trimming either.
INSTANTIATE_TEST_SUITE_P(WhiteSpace, ClassifyLine,
                         testing::Values(LineCase{"ACT\u2003I", "ACT\u2003I", 1.0F, H},
                                         LineCase{"ACT\u180EI", "ACT\u180EI", 0.5F, D},
                                         LineCase{"CURTAIN\u00A0CALL", "CURTAIN\u00A0CALL", 1.0F, H},
                                         LineCase{"CURTAIN\u180ECALL", "CURTAIN\u180ECALL", 0.5F, D},
                                         LineCase{"LADY\u3000GREY: Come", "Come", 1.0F, D},
                                         LineCase{"\u180E", "\u180E", 0.5F, D}),
                         [](const auto& info) { return test_name(info.param.line); });

// "(?i)" is simple case folding: long s folds to s and the Kelvin sign to k; the Turkish
// dotted capital I has no simple folding to i. NAME_PATTERN stays A to Z only.
INSTANTIATE_TEST_SUITE_P(CaseFolding, ClassifyLine,
                         testing::Values(LineCase{"\u017Fcene 2", "\u017Fcene 2", 1.0F, H},
                                         LineCase{"ACT \u212A", "ACT \u212A", 1.0F, H},
                                         LineCase{"\u0130NTERMISSION", "\u0130NTERMISSION", 0.5F, D},
                                         LineCase{"\u00C9MILE: Bonjour", "\u00C9MILE: Bonjour", 0.5F, D}),
                         [](const auto& info) { return test_name(info.param.line); });

// `.` is any character but the line feed: a carriage return or a line separator inside a
// line is just another character.
INSTANTIATE_TEST_SUITE_P(AnyCharacter, ClassifyLine,
                         testing::Values(LineCase{"(A\rB)", "(A\rB)", 1.0F, S},
                                         LineCase{"[A\u2028B]", "[A\u2028B]", 1.0F, S},
                                         LineCase{"*A\u0085B*", "*A\u0085B*", 1.0F, S},
                                         LineCase{"NURSE: a\rb", "a\rb", 1.0F, D}),
                         [](const auto& info) { return test_name(info.param.line); });

// Invalid UTF-8 bytes come back as U+FFFD in the text. A lone 0xFF byte matches no rule and
// becomes dialogue at 0.5.
INSTANTIATE_TEST_SUITE_P(BrokenBytes, ClassifyLine,
                         testing::Values(LineCase{"NURSE: caf\xE9", "caf\uFFFD", 1.0F, D},
                                         LineCase{"\xFF", "\uFFFD", 0.5F, D}),
                         [](const auto& info) { return test_name(info.param.line); });

// text is passed to heading_kind; kind is the expected answer, or nullopt when the text is no
// heading.
struct HeadingCase {
    std::string text;
    std::optional<HeadingKind> kind;
};

void PrintTo(const HeadingCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class HeadingKindOf : public testing::TestWithParam<HeadingCase> {};

// heading_kind trims first, which is why " act iv \t" counts as an Act heading.
TEST_P(HeadingKindOf, TrimsAndTestsActSceneDivision) { EXPECT_EQ(heading_kind(GetParam().text), GetParam().kind); }

// Follows the same heading rules as classify_line. A lone heading gives Act, Scene or Division.
// Combined headings, a bare SCENE, the period-ended Prologue forms and the empty string give
// nullopt.
INSTANTIATE_TEST_SUITE_P(
    Classify, HeadingKindOf,
    testing::Values(HeadingCase{"ACT I", HeadingKind::Act}, HeadingCase{" act iv \t", HeadingKind::Act},
                    HeadingCase{"Act 2.", HeadingKind::Act}, HeadingCase{"SCENE 1A", HeadingKind::Scene},
                    HeadingCase{"Scene 3.", HeadingKind::Scene}, HeadingCase{"ACT ONE", HeadingKind::Act},
                    HeadingCase{"INTERMISSION", HeadingKind::Division}, HeadingCase{"Prologue", HeadingKind::Division},
                    HeadingCase{"Curtain  Call", HeadingKind::Division}, HeadingCase{"Prologue.", std::nullopt},
                    HeadingCase{"Epilogue", HeadingKind::Division}, HeadingCase{"interlude", HeadingKind::Division},
                    HeadingCase{"curtain call", HeadingKind::Division}, HeadingCase{"ACT I, SCENE 2", std::nullopt},
                    HeadingCase{"PROLOGUE.", std::nullopt}, HeadingCase{"SCENE", std::nullopt},
                    HeadingCase{"", std::nullopt}),
    [](const auto& info) { return test_name(info.param.text); });

// speaker_dialogue returns the trimmed words after a capitals speaker. It gives nullopt when
// nothing remains after trimming, U+3000 included, or when the name is not all capitals.
TEST(SpeakerDialogue, AnswersTheTrimmedWordsOrNothing) {
    EXPECT_EQ(speaker_dialogue("HAMLET:   To be  "), "To be");
    EXPECT_EQ(speaker_dialogue("HAMLET (to Horatio) \u2014 Look"), "Look");
    EXPECT_EQ(speaker_dialogue("HAMLET:"), std::nullopt);
    EXPECT_EQ(speaker_dialogue("HAMLET: \u3000"), std::nullopt);
    EXPECT_EQ(speaker_dialogue("Hamlet: To be"), std::nullopt);
}

// The trailing newline ends the last line without adding an empty one. The carriage return of the
// CRLF is trimmed, and the blank line is kept as an ignored entry.
TEST(ClassifyLines, YieldsOneResultPerLineInOrder) {
    std::vector<ClassifiedLine> lines;
    for (const auto& line : classify_lines("ACT I\r\n\nNURSE: Hello.\n12\nwell then\n")) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<ClassifiedLine>{{"ACT I", 1.0F, H},
                                                  {"", 1.0F, I},
                                                  {"Hello.", 1.0F, D},
                                                  {"12", 1.0F, I},
                                                  {"well then", 0.5F, D}}));
    int count = 0;
    // count runs on across both loops: the empty text adds nothing, and a lone "\n" adds exactly
    // one line.
    for ([[maybe_unused]] const auto& line : classify_lines("")) ++count;
    EXPECT_EQ(count, 0);
    for ([[maybe_unused]] const auto& line : classify_lines("\n")) ++count;
    EXPECT_EQ(count, 1);
}

// A very long line of capitals must still be classified, not lost to a matching limit.
TEST(ClassifyLine, LongLinesKeepTheirKind) {
    // 50000 repetitions of "AB " make a 150000-character line. Each assertion needs a complete
    // match or a complete failure on it.
    std::string names;
    for (int i = 0; i < 50000; ++i) names += "AB ";
    EXPECT_EQ(classify_line(names).kind, I);
    EXPECT_EQ(classify_line(names + "x").kind, D);
    EXPECT_EQ(classify_line(names + ": spoken").text, "spoken");
    EXPECT_EQ(classify_line("(" + names + ")").kind, S);
}

TEST(ClassifyLine, ThreadsClassifyAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    // Each thread counts only into its own slot of wrong, so the threads share no counter. Any
    // nonzero slot means a concurrent call returned a different answer.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                if (classify_line("MARTHA (aside): Words").text != "Words") ++wrong[t];
                if (classify_line("Scene 3.").kind != H) ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(Pattern, WhiteSpaceIsSpelledOutInAndOutsideClasses) {
    using kivo::classify::detail::with_white_space_class;
    // The expected expansion of `\s`: tab through carriage return, space, and the listed non-ASCII
    // White_Space code points.
    const std::string body = R"(\t-\r \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";
    // Outside a class, `\s` becomes a bracketed class. Inside an existing class, only the body is
    // inserted.
    EXPECT_EQ(with_white_space_class(R"(a\s+b)"), "a[" + body + "]+b");
    EXPECT_EQ(with_white_space_class(R"([\s'.-]+)"), "[" + body + "'.-]+");
    // An escaped backslash is no `\s`, and a `]` first in a class is a literal.
    EXPECT_EQ(with_white_space_class(R"(\(\\s[]\s])"), R"(\(\\s[])" + body + "]");
}

TEST(Pattern, APatternThatDoesNotCompileIsAProgrammingError) {
    try {
        // The unbalanced parenthesis makes compilation fail. The constructor must throw
        // std::logic_error with a message that starts with the given description and ": ", which
        // rfind at position 0 checks.
        kivo::classify::detail::Pattern broken("(?i)^ACT(", "act header regex is valid");
        FAIL() << "compiled";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("act header regex is valid: ", 0), 0U) << e.what();
    }
}

}  // namespace
