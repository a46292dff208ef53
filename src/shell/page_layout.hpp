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
};

// The page's lines as read, joined with "\n": what the text-layer judgement counts.
std::string page_plain_text(const PageLayout& page);

// One text per page, in page order, for the script parser.
std::vector<std::string> script_page_texts(std::vector<PageLayout> pages);

// «12», «– 12 –», «-3-», «Page 3 of 58», «p. 7», «iv».
bool is_page_number_line(std::string_view text);
// A line's text with its numbers (digits, roman numerals, number words) set aside, so that
// a running head reads the same on every page.
std::string running_head_key(std::string_view text);

}  // namespace kivo
