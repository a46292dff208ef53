#pragma once
// Script pages laid out as editions of plays lay them out (running heads and feet, contents
// pages, scenes that start on a new page, manuscript marks at page breaks, ...), each with the
// exact show that its import must give. The layout import tests and the import-quality
// benchmark share the one table: a new layout is one more row of `layout_cases`.

#include <string>
#include <vector>

#include "show/records.hpp"

namespace kivo::fixtures {

// A run of text on a page. `y` is its baseline and `x` its left end (its right end, or its
// middle, by `align`), in points from the page's top left corner.
struct Placed {
    enum class Align { Left, Right, Centre };
    std::string text;
    double x = 0;
    double y = 0;
    double size = 12;
    Align align = Align::Left;
    bool sans = false;  // DejaVu Sans instead of DejaVu Serif
};

struct DrawnPage {
    std::vector<Placed> texts;
    double width = 612;
    double height = 792;
    // The page's /Rotate: the texts are drawn upright and the page is shown turned by this
    // many degrees clockwise (90, 180, 270 or -90).
    int rotate = 0;
    // With a /Rotate of 90: the texts are drawn a quarter turn the other way on a landscape
    // page, so that the page is shown upright, as a scanner stores a portrait page.
    bool drawn_turned = false;
};

// The pages with a text layer, and the same pages rendered at 200 dots per inch and painted
// as one image each, as a scanner gives them (no text layer).
std::string drawn_text_pdf(const std::vector<DrawnPage>& pages);
std::string drawn_scanned_pdf(const std::vector<DrawnPage>& pages);

// The width of `text` as `drawn_text_pdf` draws it.
double text_width(const std::string& text, double size, bool sans = false);

// The measures of a typeset page of 12-point text on US letter: the running head's and the
// foot's baselines, the first body baseline, the line pitch and the text block's edges.
inline constexpr double HEAD_Y = 36;
inline constexpr double FOOT_Y = 760;
inline constexpr double BODY_TOP = 72;
inline constexpr double PITCH = 18;
inline constexpr double LEFT = 72;
inline constexpr double RIGHT = 540;

// A typeset page: the head at the top edge, `body` from the top of the text block down (an
// empty line is a paragraph gap), `bottom` ending on the text block's last line, and the foot
// centred at the bottom edge. An empty head or foot is not drawn.
struct Typeset {
    std::string head;
    std::vector<std::string> body;
    std::string foot;
    std::vector<std::string> bottom = {};
};
DrawnPage typeset(const Typeset& page);

// How a case is read: from its text layer, and also as a scan through OCR.
enum class Reading { TextLayer, TextLayerAndScan, Scan };

struct LayoutCase {
    std::string name;
    std::vector<DrawnPage> pages;
    Reading reading;
    std::vector<Section> sections;  // the show the import must give, ids left empty
};

const std::vector<LayoutCase>& layout_cases();
// The cases of how a page is read (turned pages, columns, margin numbers, notes, broken
// words, right-to-left lines), also part of `layout_cases`.
const std::vector<LayoutCase>& reading_cases();

// The parts of an expected show.
Section act(std::string title, std::vector<Section> scenes);
Section scene(std::string title, std::vector<std::string> cues);

// The sections as `layout_cases` writes them: every id emptied.
std::vector<Section> without_ids(std::vector<Section> sections);
// An outline for a failure message: one line per section and cue, indented by depth.
std::string outline(const std::vector<Section>& sections);

}  // namespace kivo::fixtures
