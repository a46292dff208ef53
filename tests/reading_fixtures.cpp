// How a page is read, each with the exact show its import must give: pages shown turned,
// two columns and two pages on one sheet, verse line numbers in the margin, footnote marks
// and their notes, compounds broken at their own hyphen, and a right-to-left speech.

#include <fmt/format.h>

#include <utility>

#include "layout_fixtures.hpp"

namespace kivo::fixtures {

namespace {

Placed at(std::string text, double x, double y, double size = 12) { return Placed{std::move(text), x, y, size}; }

// A text of a right-to-left script as a page shows it: its letters from left to right.
std::string shown_left_to_right(const std::u32string& logical) {
    std::string out;
    for (auto it = logical.rbegin(); it != logical.rend(); ++it) {
        const char32_t c = *it;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

const std::string MORNING = "NURSE: Good morning, my lady, the tea is ready in the hall.";
const std::string WHO = "GUARD: Who goes there at this hour of the night, I ask you?";
const std::string BAKER = "NURSE: Only the baker's boy, with the bread for the morning.";
const std::string COLD = "LADY: The second act begins, and the tea has gone cold in the pot.";

std::vector<Section> teacup_show() {
    return {act("ACT I", {scene("SCENE 1", {"Good morning, my lady, the tea is ready in the hall.",
                                            "Who goes there at this hour of the night, I ask you?"}),
                          scene("SCENE 2", {"Only the baker's boy, with the bread for the morning."})}),
            act("ACT II", {scene("SCENE 1", {"The second act begins, and the tea has gone cold in the pot."})})};
}

std::vector<DrawnPage> teacup_pages(int rotate) {
    std::vector<DrawnPage> pages = {typeset({"", {"ACT I", "SCENE 1", MORNING, "", WHO, "SCENE 2", BAKER}, "1"}),
                                    typeset({"", {"ACT II", "SCENE 1", COLD}, "2"})};
    for (auto& page : pages) page.rotate = rotate;
    return pages;
}

// Two columns of 12-point text, 216 points wide, 36 points apart, on the one baseline grid.
constexpr double SECOND_COLUMN = 324;

// A line written with a leading «>» is a speech's turn-over line, set with a hanging indent.
constexpr double HANGING_INDENT = 12;

DrawnPage two_columns(const std::vector<std::string>& first, const std::vector<std::string>& second,
                      const std::string& title) {
    DrawnPage page;
    page.texts.push_back(Placed{title, page.width / 2, BODY_TOP, 12, Placed::Align::Centre});
    for (const auto& [lines, x] : {std::pair{&first, LEFT}, std::pair{&second, SECOND_COLUMN}}) {
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const auto& line = (*lines)[i];
            if (line.empty()) continue;
            const bool turn_over = line.front() == '>';
            page.texts.push_back(at(turn_over ? line.substr(1) : line, x + (turn_over ? HANGING_INDENT : 0),
                                    BODY_TOP + PITCH * static_cast<double>(i + 2)));
        }
    }
    page.texts.push_back(Placed{"1", page.width / 2, FOOT_Y, 12, Placed::Align::Centre});
    return page;
}

// A landscape sheet with two pages printed side by side, each with its number at its foot.
DrawnPage two_up(const std::vector<std::string>& left_page, const std::vector<std::string>& right_page,
                 int first_number) {
    DrawnPage sheet;
    sheet.width = 792;
    sheet.height = 612;
    const double half = sheet.width / 2;
    for (const auto& [lines, x] : {std::pair{&left_page, 54.0}, std::pair{&right_page, half + 54.0}}) {
        for (std::size_t i = 0; i < lines->size(); ++i) {
            if (!(*lines)[i].empty()) sheet.texts.push_back(at((*lines)[i], x, 72 + PITCH * static_cast<double>(i)));
        }
    }
    sheet.texts.push_back(Placed{std::to_string(first_number), half / 2, 580, 12, Placed::Align::Centre});
    sheet.texts.push_back(Placed{std::to_string(first_number + 1), half + half / 2, 580, 12, Placed::Align::Centre});
    return sheet;
}

// The margin of a page of verse, where an edition sets its line numbers: a little beyond
// the end of the longest line.
constexpr double NUMBER_X = 400;

// Verse under a centred act heading, with numbers in the right margin beside the lines that
// `numbers` names, as a scholarly edition sets them.
DrawnPage numbered_verse(const std::vector<std::string>& lines, int first_number,
                         const std::vector<std::pair<std::size_t, std::string>>& numbers) {
    DrawnPage page;
    // The act heading is centred over the text, as editions set it.
    page.texts.push_back(Placed{lines.front(), page.width / 2, BODY_TOP, 12, Placed::Align::Centre});
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].empty()) page.texts.push_back(at(lines[i], LEFT, BODY_TOP + PITCH * static_cast<double>(i)));
    }
    for (const auto& [line, number] : numbers) {
        page.texts.push_back(at(number, NUMBER_X, BODY_TOP + PITCH * static_cast<double>(line), 9));
    }
    page.texts.push_back(Placed{std::to_string(first_number), page.width / 2, FOOT_Y, 12, Placed::Align::Centre});
    return page;
}

// A line of text with a footnote mark set small and raised after `before`, and `after` right
// behind the mark.
void marked_line(DrawnPage& page, double y, const std::string& before, const std::string& mark,
                 const std::string& after) {
    page.texts.push_back(at(before, LEFT, y));
    const double mark_x = LEFT + text_width(before, 12);
    page.texts.push_back(at(mark, mark_x, y - 4, 8));
    page.texts.push_back(at(after, mark_x + text_width(mark, 8), y));
}

}  // namespace

const std::vector<LayoutCase>& reading_cases() {
    static const std::vector<LayoutCase> cases = [] {
        std::vector<LayoutCase> out;

        // Upright content on pages shown turned: read as a reader turns the page.
        for (const int rotate : {90, 180, 270, -90}) {
            out.push_back({fmt::format("page_shown_turned_{}", rotate < 0 ? "minus_90" : std::to_string(rotate)),
                           teacup_pages(rotate), Reading::TextLayerAndScan, teacup_show()});
        }

        // A scanner's landscape image of a portrait page, set upright by the page's /Rotate:
        // read as shown.
        {
            auto pages = teacup_pages(90);
            for (auto& page : pages) page.drawn_turned = true;
            out.push_back(
                {"page_drawn_turned_and_shown_upright", std::move(pages), Reading::TextLayerAndScan, teacup_show()});
        }

        // Two columns on one baseline grid; a speech runs on from the foot of the first column
        // to the head of the second, and the second scene starts in the second column.
        out.push_back(
            {"two_columns",
             {two_columns({"SCENE 1", "NURSE: The tea is ready, my", "lady, and the cakes are warm",
                           "upon the table in the hall.", "", "GUARD: Who goes there at this",
                           "late hour, with a lantern and", "a dog, and a basket of bread,"},
                          {"and a jug of milk for the cat?", "", "SCENE 2", "LADY: I come to see the garden",
                           "by the light of the moon, and", "to hear the birds in the trees.", "",
                           "NURSE: The birds are asleep,", "my lady, as you should be."},
                          "ACT I")},
             Reading::TextLayer,
             {act("ACT I",
                  {scene("SCENE 1", {"The tea is ready, my lady, and the cakes are warm upon the table in the hall.",
                                     "Who goes there at this late hour, with a lantern and a dog, and a basket of "
                                     "bread, and a jug of milk for the cat?"}),
                   scene("SCENE 2", {"I come to see the garden by the light of the moon, and to hear the birds in the "
                                     "trees.",
                                     "The birds are asleep, my lady, as you should be."})})}});

        // The same columns with the speeches set with a hanging indent: most lines of a
        // column start inside its edge.
        out.push_back(
            {"two_columns_with_hanging_indents",
             {two_columns({"SCENE 1", "NURSE: The tea is ready, my", ">lady, and the cakes are",
                           ">warm upon the table in", ">the hall.", "GUARD: Who goes there at",
                           ">this late hour, with a", ">lantern and a dog, and", ">a basket of fresh bread, and"},
                          {">a jug of milk for the cat?", "SCENE 2", "LADY: I come to see the",
                           ">garden by the light of", ">the moon, and to hear", ">the birds in the trees.",
                           "NURSE: The birds are", ">asleep, my lady, as you", ">should be."},
                          "ACT I")},
             Reading::TextLayer,
             {act("ACT I",
                  {scene("SCENE 1", {"The tea is ready, my lady, and the cakes are warm upon the table in the hall.",
                                     "Who goes there at this late hour, with a lantern and a dog, and a basket of "
                                     "fresh bread, and a jug of milk for the cat?"}),
                   scene("SCENE 2", {"I come to see the garden by the light of the moon, and to hear the birds in the "
                                     "trees.",
                                     "The birds are asleep, my lady, as you should be."})})}});

        // Two pages printed side by side on one sheet, each with its page number.
        out.push_back(
            {"two_pages_on_one_sheet",
             {two_up({"ACT I", "SCENE 1", "NURSE: Good morning, my lady, the tea",
                      "is ready in the hall, and the cakes", "are warm.", "", "GUARD: Who goes there at this hour?"},
                     {"SCENE 2", "LADY: I come to see the garden by the", "light of the moon, and to hear the",
                      "birds.", "", "NURSE: The birds are asleep, my lady.", ""},
                     1),
              two_up({"ACT II", "SCENE 1", "LADY: The second act begins, and the", "tea has gone cold in the pot.", "",
                      "NURSE: Then I shall make another pot.", ""},
                     {"SCENE 2", "GUARD: The night is over, and the", "baker's boy is at the gate with the", "bread.",
                      "", "LADY: Let him in, and let us eat.", ""},
                     3)},
             Reading::TextLayer,
             {act("ACT I",
                  {scene("SCENE 1", {"Good morning, my lady, the tea is ready in the hall, and the cakes are warm.",
                                     "Who goes there at this hour?"}),
                   scene("SCENE 2", {"I come to see the garden by the light of the moon, and to hear the birds.",
                                     "The birds are asleep, my lady."})}),
              act("ACT II", {scene("SCENE 1", {"The second act begins, and the tea has gone cold in the pot.",
                                               "Then I shall make another pot."}),
                             scene("SCENE 2", {"The night is over, and the baker's boy is at the gate with the bread.",
                                               "Let him in, and let us eat."})})}});

        // Verse line numbers in the right margin, and a stray one beside an act heading.
        out.push_back(
            {"verse_line_numbers_in_the_margin",
             {numbered_verse(
                  {"ACT 3", "SCENE 1", "HAMLET", "The night is cold, and all the watch is set.",
                   "The ghost walks out upon the castle wall.", "I saw it once, and I shall see it once again.",
                   "It beckons me to follow where it means to go.", "And I will follow it, whatever comes of it all.",
                   "HORATIO", "Do not, my lord, the night is full of harm.",
                   "Stay here with us, and let the morning come.", "The sea is loud below the battlements tonight.",
                   "Your father's ghost would never wish you there.", "Come in, my lord, and rest until the day."},
                  41, {{7, "5"}, {13, "10"}}),
              numbered_verse({"ACT 4", "SCENE 1", "GHOST", "Remember me, my son, when I am gone from here.",
                              "The serpent that did sting thy father's life",
                              "Now wears his crown and sits upon his throne.",
                              "Revenge his foul and most unnatural murder.", "Adieu, adieu, adieu, remember me."},
                             42, {{0, "230"}, {7, "235"}})},
             Reading::TextLayer,
             {act("ACT 3",
                  {scene(
                      "SCENE 1",
                      {"The night is cold, and all the watch is set.", "The ghost walks out upon the castle wall.",
                       "I saw it once, and I shall see it once again.", "It beckons me to follow where it means to go.",
                       "And I will follow it, whatever comes of it all.", "Do not, my lord, the night is full of harm.",
                       "Stay here with us, and let the morning come.", "The sea is loud below the battlements tonight.",
                       "Your father's ghost would never wish you there.",
                       "Come in, my lord, and rest until the day."})}),
              act("ACT 4", {scene("SCENE 1", {"Remember me, my son, when I am gone from here.",
                                              "The serpent that did sting thy father's life Now wears his crown and "
                                              "sits upon his throne.",
                                              "Revenge his foul and most unnatural murder.",
                                              "Adieu, adieu, adieu, remember me."})})}});

        // Footnote marks set small and raised after a word and after a comma, and the notes
        // set smaller at the foot of the page, under the text.
        {
            DrawnPage page;
            page.texts.push_back(at("ACT I", LEFT, BODY_TOP));
            page.texts.push_back(at("SCENE 1", LEFT, BODY_TOP + PITCH));
            marked_line(page, BODY_TOP + 2 * PITCH, "JACK: My dear Gwendolen", "4", " has come to town today.");
            marked_line(page, BODY_TOP + 4 * PITCH, "ALGERNON: Then I shall go to the country,", "5",
                        " for I hate a crowd.");
            page.texts.push_back(
                at("JACK: You will do nothing of the kind, my dear fellow.", LEFT, BODY_TOP + 6 * PITCH));
            page.texts.push_back(at("4", LEFT, FOOT_Y - 46, 6));
            page.texts.push_back(
                at("Gwendolen: the name was cut from the first licensing copy.", LEFT + 5, FOOT_Y - 42, 9));
            page.texts.push_back(at("5", LEFT, FOOT_Y - 32, 6));
            page.texts.push_back(
                at("country: so the first edition; the four-act version reads", LEFT + 5, FOOT_Y - 28, 9));
            page.texts.push_back(at("otherwise here.", LEFT + 5, FOOT_Y - 17, 9));
            page.texts.push_back(Placed{"7", page.width / 2, FOOT_Y, 12, Placed::Align::Centre});
            out.push_back({"footnote_marks_and_notes",
                           {page},
                           Reading::TextLayer,
                           {act("ACT I", {scene("SCENE 1", {"My dear Gwendolen has come to town today.",
                                                            "Then I shall go to the country, for I hate a crowd.",
                                                            "You will do nothing of the kind, my dear fellow."})})}});
        }

        // Compounds broken at their own hyphen keep it; a word the typesetter broke loses it.
        out.push_back(
            {"compounds_broken_at_their_own_hyphen",
             {typeset({"",
                       {"ACT I", "SCENE 1", "LADY: My mother-in-", "law comes to tea today, a woman of great self-",
                        "respect; she is twenty-", "four years older than I am, and won-", "derful company.", "",
                        "NURSE: A little self-respect would do us all good, my lady, at four or at twenty."},
                       "1"})},
             Reading::TextLayer,
             {act("ACT I", {scene("SCENE 1", {"My mother-in-law comes to tea today, a woman of great self-respect; she "
                                              "is twenty-four years older than I am, and wonderful company.",
                                              "A little self-respect would do us all good, my lady, at four or at "
                                              "twenty."})})}});

        // Compounds printed once, broken at their first hyphen, at a one-letter piece, or
        // before a capital: every hyphen is the word's own.
        out.push_back(
            {"compounds_broken_at_their_first_hyphen",
             {typeset({"",
                       {"ACT I", "SCENE 1", "LADY: My mother-", "in-law sent an e-", "mail about the Anglo-",
                        "Saxon kings, and I read it in a lay-", "by."},
                       "1"})},
             Reading::TextLayer,
             {act("ACT I", {scene("SCENE 1", {"My mother-in-law sent an e-mail about the Anglo-Saxon kings, and I "
                                              "read it in a lay-by."})})}});

        // A speech in Hebrew, set from right to left as the page shows it.
        out.push_back(
            {"right_to_left_speech",
             {typeset({"",
                       {"ACT I", "SCENE 1", "NURSE: Good morning, my lady, the tea is ready in the hall.", "",
                        "GUARD: " + shown_left_to_right(U"\u05E9\u05DC\u05D5\u05DD \u05DC\u05DB\u05DD, "
                                                        U"\u05D0\u05D3\u05D5\u05E0\u05D9")},
                       "1"})},
             Reading::TextLayer,
             {act("ACT I", {scene("SCENE 1",
                                  {"Good morning, my lady, the tea is ready in the hall.",
                                   "\u05E9\u05DC\u05D5\u05DD \u05DC\u05DB\u05DD, \u05D0\u05D3\u05D5\u05E0\u05D9"})})}});

        // Act headings whose numeral is set tight against the word, as a recogniser reads them.
        {
            DrawnPage first = typeset({"", {"", "SCENE 1", MORNING, "", WHO}, "1"});
            first.texts.push_back(at("ACT", LEFT, BODY_TOP));
            first.texts.push_back(at("I", LEFT + text_width("ACT", 12) + 0.5, BODY_TOP));
            DrawnPage second = typeset({"", {"", "SCENE 1", COLD}, "2"});
            second.texts.push_back(at("ACT4", LEFT, BODY_TOP));
            out.push_back({"act_numeral_set_tight",
                           {first, second},
                           Reading::TextLayerAndScan,
                           {act("ACT I", {scene("SCENE 1", {"Good morning, my lady, the tea is ready in the hall.",
                                                            "Who goes there at this hour of the night, I ask you?"})}),
                            act("ACT 4", {scene("SCENE 1", {"The second act begins, and the tea has gone cold in the "
                                                            "pot."})})}});
        }
        return out;
    }();
    return cases;
}

}  // namespace kivo::fixtures
