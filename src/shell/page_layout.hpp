#pragma once
// The lines read off each page of a script, where they stand, and the text the script
// parser is handed for them: the page's own lines, a blank line where the page leaves a
// paragraph gap, and without what the page prints around the play (running heads and
// feet, page numbers, the entries of a contents page). The text layer and OCR both end here.

#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// One word as the page sets it: its box, and whether it follows the word before it on the
// line with no space between them (a raised mark after its word, a word split by a font change).
struct PageWord {
    std::string text;  // its letters from left to right, as they stand on the page
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool glued = false;
};

// One line as the page writes it. Positions are in the page's own units (points for the
// text layer, pixels for a rendered page), y growing downwards.
struct PageLine {
    std::string text;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double baseline = 0;
    // The reader itself starts a new paragraph or block here (OCR's layout analysis).
    bool starts_paragraph = false;
    // The first line of a column that carries on the column before it: the step back up
    // the page is no paragraph gap.
    bool opens_column = false;
    // Its words from left to right, when the reader gives them (the text layer does).
    std::vector<PageWord> words;
};

struct PageLayout {
    double width = 0;
    double height = 0;
    std::vector<PageLine> lines;  // in reading order
    // Read off a rendered image by OCR, which may read a numeral differently on each page.
    bool recognised = false;
    // Its lines run from right to left (most of its letters are of a right-to-left script).
    bool right_to_left = false;
};

// The middle one of some measurements (the upper middle of an even count), 0 when there are none.
double median(std::vector<double> values);

// The text of a line of words in reading order: right-to-left runs (Hebrew, Arabic) set on
// the page from left to right come back in the order they are read, in a line that runs
// from right to left or from left to right as its page does.
std::string line_text_of(const std::vector<PageWord>& words, bool right_to_left);

// Two columns, or two pages printed side by side on one sheet, read one after the other:
// the lines of the left one from top to bottom, then those of the right one. Lines that
// cross the gap between them (a title over both) stay where they stand.
void read_columns(PageLayout& page);
// Whether the last line of a column fills it, so that the text runs on into the next column.
bool fills_column(const PageLine& line, double column_left, double column_right);

// Furniture that the page sets by its place and form: numbers alone in the margin beside
// the text (verse line numbers), small raised numbers after a word (footnote marks) and the
// notes those marks point to at the foot of the page. A line is left alone when in doubt.
void drop_margin_numbers(std::vector<PageLayout>& pages);
void drop_footnotes(std::vector<PageLayout>& pages);

// A heading whose number a reader (OCR) ran into its word, set apart again as printed:
// «ACTI» is «ACT I», «Scene4.» is «Scene 4.». Any other line is answered unchanged.
std::string heading_spaced(std::string_view line);

// The page's lines as read, joined with "\n": what the text-layer judgement counts.
std::string page_plain_text(const PageLayout& page);

// One text per page, in page order, for the script parser.
std::vector<std::string> script_page_texts(std::vector<PageLayout> pages);

// «12», «– 12 –», «-3-», «Page 3 of 58», «p. 7», «iv».
bool is_page_number_line(std::string_view text);
// Whether line `a` on page `page_a` (from 0) and line `b` at the same place on a later page
// `page_b` are one running head: the same text, where only a page number at the line's start
// or end may go up with the page (and then the act and scene numbers beside it may change).
// A heading is the same head only as the very same text, a line that reads as a speech only
// by its page number, and a stage direction never. On `recognised` pages a numeral may read
// differently on each page.
bool same_running_head(std::string_view a, std::size_t page_a, std::string_view b, std::size_t page_b,
                       bool recognised = false);

}  // namespace kivo
