// The text handed to the parser for pages whose lines are laid out in code: what the page
// prints around the play (page numbers, running heads, contents) stays out, paragraph gaps
// and the ends of paragraphs at a page break become blank lines.

#include "shell/page_layout.hpp"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// One row for is_page_number_line: the test's name, the line as printed, and whether that line
// should be taken for a page number and so kept out of the page's text.
struct NumberCase {
    const char* name;
    const char* line;
    bool page_number;
};

// Each NumberCase becomes its own test, named by the row's `name` through the lambda at the end of
// the instantiation below.
class PageNumberLine : public ::testing::TestWithParam<NumberCase> {};

// Only the line's text goes in, so page numbers are told from their form alone, with no position
// on the page.
TEST_P(PageNumberLine, IsTold) { EXPECT_EQ(is_page_number_line(GetParam().line), GetParam().page_number); }

// The rows that should pass are numbers with decoration around them (dashes, hyphens, brackets),
// "Page N of M", "p. N", a small roman numeral and "N / M". The rows that should fail are a number
// that starts a title, an act heading with a capital numeral, the bare word "Page", a speech and
// an empty line.
INSTANTIATE_TEST_SUITE_P(
    Forms, PageNumberLine,
    ::testing::Values(NumberCase{"bare_number", "12", true},
                      NumberCase{"number_between_dashes", "\u2013 12 \u2013", true},
                      NumberCase{"number_between_hyphens", "-3-", true},
                      NumberCase{"page_of_pages", "Page 3 of 58", true}, NumberCase{"abbreviated_page", "p. 7", true},
                      NumberCase{"roman_numeral", "iv", true}, NumberCase{"number_over_total", "3 / 58", true},
                      NumberCase{"number_in_brackets", "[12]", true},
                      NumberCase{"title_starting_with_a_number", "12 Angry Men", false},
                      NumberCase{"act_heading", "ACT IV", false}, NumberCase{"the_word_page", "Page", false},
                      NumberCase{"speech", "Yes.", false}, NumberCase{"empty_line", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One row for same_running_head: two lines, each with the index of the page it stands on, the flag
// passed as its last argument, and the expected answer.
struct HeadCase {
    const char* name;
    const char* a;
    std::size_t page_a;
    const char* b;
    std::size_t page_b;
    // Set for pages read by the recogniser. The rows show that with it set, "Il" and "lil" match
    // as the same numeral, while with it clear "II" and "III" differ. A changed word still fails
    // either way.
    bool recognised;
    bool same;
};

class SameRunningHead : public ::testing::TestWithParam<HeadCase> {};

// The two page indices let a page number inside the head be checked against the distance between
// the pages.
TEST_P(SameRunningHead, IsTheSameTextOnPagesCloseTogether) {
    const auto& c = GetParam();
    EXPECT_EQ(same_running_head(c.a, c.page_a, c.b, c.page_b, c.recognised), c.same);
}

// Accepted are a case difference, and a number that rises with the page index: 3 to 4 over one
// page, or 17 to 19 over two pages (16 to 18). The act and scene beside it may change too.
// Rejected are a number out of step (3 to 14 over one page), another act or title, numbers in
// words, numbers inside or ending speeches, and changed letters. Also rejected are "SCENE 2" to
// "SCENE 3" though they step with the page, and speeches or stage directions even when repeated
// word for word.
INSTANTIATE_TEST_SUITE_P(
    Heads, SameRunningHead,
    ::testing::Values(
        HeadCase{"same_text", "HAMLET - Act I", 3, "HAMLET - Act I", 4, false, true},
        HeadCase{"another_case", "A DOLL'S HOUSE", 3, "A Doll's House", 4, false, true},
        HeadCase{"page_number_going_up_with_the_page", "Page 3 of 58 The Importance of Being Earnest", 2,
                 "Page 4 of 58 The Importance of Being Earnest", 3, false, true},
        HeadCase{"page_number_over_two_pages", "HAMLET 1.2 17", 16, "HAMLET 1.2 19", 18, false, true},
        // The act and scene beside the page number follow the play.
        HeadCase{"scene_changing_beside_the_page_number", "MACBETH \u00b7 Act 1, Scene 4 \u00b7 5", 4,
                 "MACBETH \u00b7 Act 1, Scene 5 \u00b7 6", 5, false, true},
        HeadCase{"page_number_not_going_with_the_page", "Page 3 of 58 The Importance of Being Earnest", 2,
                 "Page 14 of 58 The Importance of Being Earnest", 3, false, false},
        HeadCase{"another_act", "HAMLET - Act I", 30, "HAMLET - Act II", 31, false, false},
        HeadCase{"another_title", "HAMLET - Act I", 3, "OTHELLO - Act I", 4, false, false},
        HeadCase{"numbers_in_words", "Act One, Scene Two", 3, "Act Three, Scene First", 4, false, false},
        HeadCase{"number_in_a_speech", "I owe you 3", 1, "I owe you 5", 2, false, false},
        HeadCase{"number_inside_a_line", "A second page of act 1 goes on", 1, "A second page of act 2 goes on", 2,
                 false, false},
        HeadCase{"another_letter", "The room, moment c", 1, "The room, moment d", 2, false, false},
        HeadCase{"headings_numbered_like_pages", "SCENE 2", 4, "SCENE 3", 5, false, false},
        HeadCase{"the_same_heading", "ACT 2", 4, "ACT 2", 5, false, true},
        HeadCase{"speech", "HAMLET: Ay, my lord.", 1, "HAMLET: Ay, my lord.", 2, false, false},
        HeadCase{"speakers_numbered_in_words", "FIRST CITIZEN: We are poor.", 1, "SECOND CITIZEN: We are poor.", 2,
                 false, false},
        HeadCase{"stage_direction", "(A room.)", 1, "(A room.)", 2, false, false},
        HeadCase{"like_a_speech_with_a_page_number", "A DOLL'S HOUSE \u2014 Act I 12", 11,
                 "A DOLL'S HOUSE \u2014 Act I 13", 12, false, true},
        HeadCase{"numeral_read_differently", "A Doll's House Act Il", 1, "A Doll's House Act lil", 2, true, true},
        HeadCase{"numeral_on_a_text_layer", "A Doll's House Act II", 1, "A Doll's House Act III", 2, false, false},
        HeadCase{"word_read_differently", "A Doll's House Act II", 1, "A Dolls House Act II", 2, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A line of body text 10 points high whose baseline stands at `y`.
PageLine line(const std::string& text, double y, double right = 540) {
    // The left edge is fixed at 72; the top is 10 above `y`, and both bottom and baseline sit at
    // `y`. With the default right of 540 the line is full width, so passing a smaller `right`
    // makes a short line, as "E" at 300 does below. The two flags stay false and the word list
    // stays empty.
    return PageLine{text, 72, y - 10, right, y, y, false, false, {}};
}

// This three-value form leaves the layout's fourth value at its default; recognised_page sets it
// true. The case text_layer_prints_what_it_prints shows that pages built here get no numeral
// mending.
PageLayout page(std::vector<PageLine> lines) { return PageLayout{612, 792, std::move(lines)}; }

// A number 10 points high whose right end stands at `right` and whose baseline is at `y`.
PageLine number(const std::string& text, double y, double right = 540) {
    // The box starts 12 points left of `right`, so the number sits flush with the end of
    // full-width lines. It stands for a page number, or for a contents entry's number read as a
    // line of its own.
    return PageLine{text, right - 12, y - 10, right, y, y, false, false, {}};
}

// One run of script_page_texts: the pages in reading order and the text expected for each, one
// string per page, so `texts` has as many entries as `pages` in every row.
struct LayoutCase {
    const char* name;
    std::vector<PageLayout> pages;
    std::vector<std::string> texts;
};

// Shared by the Pages, MisreadNumerals, LoneNumerals and BrokenWords instantiations; only the rows
// differ.
class ScriptPageTexts : public ::testing::TestWithParam<LayoutCase> {};

// All pages go in at once. Running heads, page numbers in sequence and paragraphs that end at a
// page break are judged across pages, so a page's text depends on its neighbours.
TEST_P(ScriptPageTexts, AreThePlaysLines) { EXPECT_EQ(script_page_texts(GetParam().pages), GetParam().texts); }

// Baselines 15 apart are consecutive lines. The 25-point step before "GUARD: Halt." is a gap and
// becomes a blank line. A contents page keeps only its "Contents" title. In the case whose head's
// number is read apart, the second head is a short "HAMLET 1.2" plus "10" on the same baseline,
// yet it still goes as a head between pages 9 and 11. In the MORE case, "(MORE)" goes, "NORA
// (CONT'D)" becomes "NORA", and "shall do" gets no trailing blank line.
INSTANTIATE_TEST_SUITE_P(
    Pages, ScriptPageTexts,
    ::testing::Values(
        LayoutCase{"numbered_contents_entries_go",
                   {page({line("Contents", 100), line("Act 1 ........ p. 5", 115), line("Scene 1 ........ 5", 130),
                          line("Scene 2 ........ 11", 145)}),
                    page({line("ACT I", 100), line("NURSE: Good morning.", 115)})},
                   {"Contents", "ACT I\nNURSE: Good morning."}},
        // The head reads like a heading: it stays on the page where the act starts, since the
        // play prints that heading nowhere else.
        LayoutCase{"heading_as_running_head_stays_once",
                   {page({line("ACT 2", 40), line("NURSE: Good morning.", 100)}),
                    page({line("ACT 2", 40), line("GUARD: Who goes there?", 100)}),
                    page({line("ACT 2", 40), line("NURSE: Farewell.", 100)})},
                   {"ACT 2\nNURSE: Good morning.", "GUARD: Who goes there?", "NURSE: Farewell."}},
        LayoutCase{"heading_below_its_running_head_stays",
                   {page({line("ACT 2", 40), line("ACT 2", 100), line("NURSE: Good morning.", 115)}),
                    page({line("ACT 2", 40), line("GUARD: Who goes there?", 100)}),
                    page({line("ACT 2", 40), line("NURSE: Farewell.", 100)})},
                   {"ACT 2\nNURSE: Good morning.", "GUARD: Who goes there?", "NURSE: Farewell."}},
        LayoutCase{"heading_under_an_act_heading_on_every_page_stays",
                   {page({line("ACT ONE", 40), line("SCENE 1", 55), line("NURSE: Good morning.", 70)}),
                    page({line("ACT TWO", 40), line("SCENE 1", 55), line("GUARD: Who goes there?", 70)}),
                    page({line("ACT THREE", 40), line("SCENE 1", 55), line("NURSE: Farewell.", 70)})},
                   {"ACT ONE\nSCENE 1\nNURSE: Good morning.", "ACT TWO\nSCENE 1\nGUARD: Who goes there?",
                    "ACT THREE\nSCENE 1\nNURSE: Farewell."}},
        // Five full lines set the margins; a short last line ends its paragraph at the page break.
        LayoutCase{"short_last_line_ends_its_paragraph",
                   {page({line("A", 300), line("B", 315), line("C", 330), line("D", 345), line("E", 360, 300)}),
                    page({line("F", 300), line("G", 315), line("H", 330), line("I", 345), line("J", 360)}),
                    page({line("K", 300)})},
                   {"A\nB\nC\nD\nE\n", "F\nG\nH\nI\nJ", "K"}},
        // The reader takes a head's page number for a line of its own on one page.
        LayoutCase{"running_head_whose_page_number_is_read_apart",
                   {page({line("HAMLET 1.2 9", 40), line("KING: Take thy fair hour, Laertes.", 100)}),
                    page({line("HAMLET 1.2", 40, 150), line("HAMLET: A little more than kin.", 100), number("10", 40)}),
                    page({line("HAMLET 1.3 11", 40), line("LAERTES: My necessaries are embarked.", 100)})},
                   {"KING: Take thy fair hour, Laertes.", "HAMLET: A little more than kin.",
                    "LAERTES: My necessaries are embarked."}},
        LayoutCase{"contents_entries_whose_page_numbers_are_read_apart",
                   {page({line("Contents", 100), line("Act 1", 130, 110), line("Scene 1", 145, 130),
                          line("Scene 2", 160, 130), number("3", 130), number("3", 145), number("7", 160)}),
                    page({line("ACT 1", 100), line("SCENE 1", 115), line("NURSE: Good morning.", 130)})},
                   {"Contents", "ACT 1\nSCENE 1\nNURSE: Good morning."}},
        // Without the mark the short last line would end the speech at the page break.
        LayoutCase{"more_mark_runs_the_speech_on_over_the_page",
                   {page({line("The kettle is on the hob.", 300), line("The cups are on the tray.", 315),
                          line("NORA", 330), line("I have been thinking all day", 345),
                          line("about the money, and what we", 360), line("shall do", 375, 200),
                          line("(MORE)", 390, 150)}),
                    page({line("NORA (CONT'D)", 300), line("with it.", 315)})},
                   {"The kettle is on the hob.\nThe cups are on the tray.\nNORA\nI have been thinking all day\n"
                    "about the money, and what we\nshall do",
                    "NORA\nwith it."}},
        LayoutCase{"gap_between_lines_is_a_blank_line",
                   {page({line("NURSE: Is the tea ready?", 100), line("It is.", 115), line("GUARD: Halt.", 140)})},
                   {"NURSE: Is the tea ready?\nIt is.\n\nGUARD: Halt."}}),
    [](const auto& info) { return std::string(info.param.name); });

// One row for heading_spaced: the heading as read and the text it should become.
struct SpacingCase {
    const char* name;
    const char* line;
    const char* text;
};

class HeadingSpaced : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(HeadingSpaced, SetsTheNumberApart) { EXPECT_EQ(heading_spaced(GetParam().line), GetParam().text); }

// A space goes between "ACT", "Act" or "Scene" and a digit or roman numeral that follows with no
// space, when the numeral's case matches the word's: capitals after capitals, small after small.
// Words that only begin with those letters ("ACTIVE", "Actual", "SCENERY") stay as they are, and
// so does a capital numeral after small letters ("ActI").
INSTANTIATE_TEST_SUITE_P(
    Headings, HeadingSpaced,
    ::testing::Values(SpacingCase{"roman_numeral", "ACTI", "ACT I"}, SpacingCase{"digit", "ACT4", "ACT 4"},
                      SpacingCase{"scene_with_full_stop", "Scene2.", "Scene 2."},
                      SpacingCase{"small_roman_numeral", "Actiii", "Act iii"},
                      SpacingCase{"spaced_already", "ACT I", "ACT I"}, SpacingCase{"a_word", "ACTIVE", "ACTIVE"},
                      SpacingCase{"another_word", "Actual", "Actual"}, SpacingCase{"scenery", "SCENERY", "SCENERY"},
                      SpacingCase{"capital_numeral_after_small_letters", "ActI", "ActI"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same page size as page(), with the fourth value true, which marks the page as read by the
// recogniser. That turns on the mending seen in MisreadNumerals, where "Il" becomes "II" in
// headings while "Ill met." in a speech is untouched.
PageLayout recognised_page(std::vector<PageLine> lines) { return PageLayout{612, 792, std::move(lines), true}; }

// A heading's roman numeral as a recogniser reads its strokes, mended on recognised pages only.
INSTANTIATE_TEST_SUITE_P(
    MisreadNumerals, ScriptPageTexts,
    ::testing::Values(LayoutCase{"small_l_for_a_stroke",
                                 {recognised_page({line("ACT Il", 100), line("Scene lII.", 115),
                                                   line("NURSE: Ill met.", 130)})},
                                 {"ACT II\nScene III.\nNURSE: Ill met."}},
                      LayoutCase{"forty_in_small_letters_stays", {recognised_page({line("Act xl", 100)})}, {"Act xl"}},
                      LayoutCase{"arabic_number_stays", {recognised_page({line("ACT 1", 100)})}, {"ACT 1"}},
                      LayoutCase{"text_layer_prints_what_it_prints", {page({line("ACT Il", 100)})}, {"ACT Il"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A lone «I» at a page's edge is the play's own word unless the pages close by number
// themselves in roman numerals in sequence with it.
INSTANTIATE_TEST_SUITE_P(
    LoneNumerals, ScriptPageTexts,
    ::testing::Values(
        LayoutCase{"spoken_i_under_arabic_page_numbers",
                   {page({line("GUARD", 100), line("Who broke it?", 115), line("I...", 740), number("1", 780)}),
                    page({line("I \u2014", 40), line("Then you did.", 100), number("2", 780)}),
                    page({line("NURSE", 100), line("Say it again.", 115), line("I.", 740), number("3", 780)})},
                   {"GUARD\nWho broke it?\n\nI...", "I \u2014\n\nThen you did.", "NURSE\nSay it again.\n\nI."}},
        LayoutCase{"spoken_i_alone",
                   {page({line("GUARD", 100), line("Who broke it?", 115), line("I", 780)})},
                   {"GUARD\nWho broke it?\n\nI"}},
        LayoutCase{"roman_page_numbers_in_sequence",
                   {page({line("GUARD", 100), line("Who broke it?", 115), number("i", 780)}),
                    page({line("NURSE", 100), line("Then you did.", 115), number("ii", 780)}),
                    page({line("GUARD", 100), line("I.", 115), number("iii", 780)})},
                   {"GUARD\nWho broke it?", "NURSE\nThen you did.", "GUARD\nI."}}),
    [](const auto& info) { return std::string(info.param.name); });

// A word broken at the end of a line: the hyphen goes only when the typesetter added it.
INSTANTIATE_TEST_SUITE_P(
    BrokenWords, ScriptPageTexts,
    ::testing::Values(
        LayoutCase{"compound_broken_at_one_of_its_hyphens",
                   {page({line("My mother-in-", 100), line("law is here.", 115)})},
                   {"My mother-in-law\nis here."}},
        LayoutCase{"word_broken_by_the_typesetter",
                   {page({line("The cakes are won-", 100), line("derful today.", 115)})},
                   {"The cakes are wonderful\ntoday."}},
        LayoutCase{"compound_printed_whole_elsewhere",
                   {page({line("A woman of great self-", 100), line("respect came in.", 115),
                          line("And self-respect is all she has.", 130)})},
                   {"A woman of great self-respect\ncame in.\nAnd self-respect is all she has."}},
        LayoutCase{"both_halves_printed_as_words",
                   {page({line("She is twenty-", 100), line("four today.", 115), line("Not four, nor twenty.", 130)})},
                   {"She is twenty-four\ntoday.\nNot four, nor twenty."}},
        LayoutCase{"word_printed_whole_elsewhere",
                   {page({line("I come to-", 100), line("morrow at noon.", 115), line("Tomorrow, then.", 130)})},
                   {"I come tomorrow\nat noon.\nTomorrow, then."}},
        LayoutCase{"compound_broken_at_its_first_hyphen",
                   {page({line("An up-", 100), line("to-date mother-", 115), line("in-law.", 130)})},
                   {"An up-to-date\nmother-in-law."}},
        LayoutCase{"pieces_shorter_than_a_typesetter_leaves",
                   {page({line("Send an e-", 100), line("mail from the lay-", 115), line("by.", 130)})},
                   {"Send an e-mail\nfrom the lay-by."}},
        LayoutCase{"short_piece_printed_whole_elsewhere",
                   {page({line("Send an e-", 100), line("mail today.", 115), line("An email came.", 130)})},
                   {"Send an email\ntoday.\nAn email came."}},
        LayoutCase{"compound_broken_by_the_typesetter_printed_whole_elsewhere",
                   {page({line("So narrow-minded. Nar-", 100), line("row-minded! Very well.", 115)})},
                   {"So narrow-minded. Narrow-minded!\nVery well."}},
        LayoutCase{"capital_after_the_break",
                   {page({line("The Anglo-", 100), line("Saxon kings.", 115)})},
                   {"The Anglo-Saxon\nkings."}},
        LayoutCase{"speaker_after_a_hyphen_is_no_second_half",
                   {page({line("Ask the Anglo-", 100), line("NORA: Yes.", 115)})},
                   {"Ask the Anglo-\nNORA: Yes."}},
        LayoutCase{"soft_hyphen_is_the_typesetters",
                   {page({line("It was beauti\u00AD", 100), line("ful to see.", 115), line("Beauty, and full.", 130)})},
                   {"It was beautiful\nto see.\nBeauty, and full."}}),
    [](const auto& info) { return std::string(info.param.name); });

// A line of 10-point words, each given by its text and its left end; a word is as wide as
// five points a letter.
PageLine words_line(std::vector<std::pair<std::string, double>> words, double y) {
    // Text and horizontal extent start empty and are filled in from the words once they are
    // placed. Top, bottom and baseline follow `y` as in line().
    PageLine out{"", 0, y - 10, 0, y, y, false, false, {}};
    for (const auto& [text, left] : words) {
        // Each word is 5 points wide per byte of its text, so "cold." at 155 reaches 180 and "41"
        // at 477 reaches 487. The last value is a word flag left false.
        out.words.push_back(PageWord{text, left, y - 10, left + 5.0 * static_cast<double>(text.size()), y, false});
    }
    // The line's text is built from its words. The first test expects the words "HAMLET", "3.1"
    // and "41" to read "HAMLET 3.1 41".
    out.text = line_text_of(out.words, false);
    // The extent comes from the first and last words, so words must be listed left to right and
    // the list must not be empty.
    out.left = out.words.front().left;
    out.right = out.words.back().right;
    return out;
}

// The text starts at 90. The numbers "5", "10" and "15" stand at 528, beside every fifth verse
// line, forming a column, and all three go. The head's "41", ending at 487, stays. So do the
// directions set to the right, which hold no number.
TEST(MarginNumbers, GoFromBesideTheTextAndThePageNumberOfTheHeadStays) {
    // A running head over the text block (its page number flush right), directions set flush
    // right, short verse lines, and a number beside every fifth line in the margin.
    std::vector<PageLayout> pages = {page({
        words_line({{"HAMLET", 90}, {"3.1", 125}, {"41", 477}}, 50),
        words_line({{"[Aside]", 452}}, 80),
        words_line({{"The", 90}, {"night", 110}, {"is", 140}, {"cold.", 155}, {"5", 528}}, 95),
        words_line({{"[Exit]", 457}}, 110),
        words_line({{"The", 90}, {"ghost", 110}, {"walks.", 140}, {"10", 528}}, 125),
        words_line({{"I", 90}, {"saw", 100}, {"it", 120}, {"once.", 135}}, 140),
        words_line({{"[Thunder]", 442}}, 155),
        words_line({{"It", 90}, {"beckons.", 105}, {"15", 528}}, 170),
    })};
    // This works on the pages in place, so the texts are read back from pages[0].lines afterwards.
    drop_margin_numbers(pages);
    std::vector<std::string> texts;
    for (const auto& l : pages[0].lines) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"HAMLET 3.1 41", "[Aside]", "The night is cold.", "[Exit]",
                                               "The ghost walks.", "I saw it once.", "[Thunder]", "It beckons."}));
}

// A single number beside the text, on a page of two lines, is not a column of margin numbers. It
// stays, joined to its line by a single space.
TEST(MarginNumbers, AFewNumbersBesideTheTextAreNoColumnOfThem) {
    std::vector<PageLayout> pages = {page({
        words_line({{"The", 90}, {"night", 110}, {"is", 140}, {"cold.", 155}, {"5", 528}}, 95),
        words_line(
            {{"The", 90}, {"ghost", 110}, {"walks", 140}, {"here,", 170}, {"past", 200}, {"the", 230}, {"wall.", 260}},
            110),
    })};
    drop_margin_numbers(pages);
    EXPECT_EQ(pages[0].lines[0].text, "The night is cold. 5");
}

}  // namespace
}  // namespace kivo
