#pragma once
// The lines read off each page of a script, where they stand, and the text the script
// parser is handed for them: the page's own lines, a blank line where the page leaves a
// paragraph gap, and without what the page prints around the play (running heads and
// feet, page numbers, the entries of a contents page). The text layer and OCR both end here.

#include <string>
#include <string_view>
#include <vector>

namespace kivo {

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
};

struct PageLayout {
    double width = 0;
    double height = 0;
    std::vector<PageLine> lines;  // in reading order
    // Read off a rendered image by OCR, which may read a numeral differently on each page.
    bool recognised = false;
};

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
