/*
 * Builds the PDF cases for the layout tests. Each case names a list of pages, the Reading mode it
 * runs under and the act and scene outline expected from them. Pages are lists of Placed text
 * runs, mostly set on a fixed grid by typeset. draw_pdf hands them to a paint function on a cairo
 * PDF surface that writes into a string: as text for drawn_text_pdf, or as a 200-dot-per-inch
 * image for drawn_scanned_pdf. It then rewrites the file when a page asks for a /Rotate key.
 * layout_cases builds the whole list once: the cases made here, followed by reading_cases().
 */
#include "layout_fixtures.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace kivo::fixtures {

namespace {

// This is cairo's write callback. closure is the std::string handed to
// cairo_pdf_surface_create_for_stream, and each chunk is appended in the order cairo writes it. It
// reports success on every call, so cairo never stops for a write error here.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Drawing and measuring both go through here, so text_width gets the same faces as the drawn text.
// size is in user units, which are points at scale 1.
void select_font(cairo_t* cr, bool sans, double size) {
    cairo_select_font_face(cr, sans ? "DejaVu Sans" : "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Draws each run in black, with its x as an anchor: Right moves the start left by the run's
// advance so the run ends at x, Centre moves it by half the advance, and any other alignment
// starts at x. y is the baseline. Coordinates and font size are multiplied by scale, so the same
// page draws at 1 for a text PDF and at 200/72 for an image.
void draw_page(cairo_t* cr, const DrawnPage& page, double scale) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const auto& placed : page.texts) {
        select_font(cr, placed.sans, placed.size * scale);
        cairo_text_extents_t extents;
        // Measured with the scaled font, so the shift is in the same units as the scaled x.
        cairo_text_extents(cr, placed.text.c_str(), &extents);
        double x = placed.x * scale;
        if (placed.align == Placed::Align::Right) x -= extents.x_advance;
        if (placed.align == Placed::Align::Centre) x -= extents.x_advance / 2;
        cairo_move_to(cr, x, placed.y * scale);
        cairo_show_text(cr, placed.text.c_str());
    }
}

// Each page object shown turned by its angle, and the cross-reference table written anew
// for the objects' new places. Cairo writes every page object as «/Type /Page» and one
// plain cross-reference table.
std::string shown_turned(std::string pdf, const std::vector<DrawnPage>& pages) {
    // The search resumes after each match, so the k-th "/Type /Page " found belongs to the k-th
    // drawn page. Pages with no turn still take their match, which keeps the count in step.
    std::size_t at = 0;
    for (const auto& page : pages) {
        at = pdf.find("/Type /Page ", at);
        if (at == std::string::npos) throw std::runtime_error("cairo wrote fewer pages than drawn");
        at += std::strlen("/Type /Page ");
        if (page.rotate == 0) continue;
        // For a rotate of 90 this writes "/Rotate 90 " right after the type key. Every byte after
        // it moves, which is why the object offsets are found again below.
        const auto key = fmt::format("/Rotate {} ", page.rotate);
        pdf.insert(at, key);
        at += key.size();
    }
    // Cairo's own table starts at the last "\nxref\n", and objects are only searched for before
    // it.
    const auto xref = pdf.rfind("\nxref\n");
    // Indexed by object number. Entry 0 is the head of the free list and keeps offset 0.
    std::vector<std::size_t> offsets(1, 0);
    // Matches an object header after a newline. As a function-local static, it is compiled once.
    static const std::regex object("\n([0-9]+) 0 obj");
    for (std::sregex_iterator it(pdf.begin(), pdf.begin() + static_cast<std::ptrdiff_t>(xref), object), end; it != end;
         ++it) {
        const auto number = std::stoul((*it)[1].str());
        // Numbers never found keep offset 0 in the grown table.
        if (offsets.size() <= number) offsets.resize(number + 1, 0);
        // position(1) is where the object number begins, which is the object's first byte in the
        // rewritten text.
        offsets[number] = static_cast<std::size_t>(it->position(1));
    }
    // One subsection from 0 with an entry per number. Each entry is 20 bytes, as a cross-reference
    // table needs: a 10-digit offset, a 5-digit generation (65535 for the free head), f or n, a
    // space and a newline.
    std::string table = fmt::format("\nxref\n0 {}\n0000000000 65535 f \n", offsets.size());
    for (std::size_t i = 1; i < offsets.size(); ++i) table += fmt::format("{:010} 00000 n \n", offsets[i]);
    // Cairo's trailer dictionary is kept and its startxref dropped. The new startxref points at
    // xref + 1, because the found position is the newline before the keyword: a table found at
    // 5000 has "xref" at 5001.
    const auto trailer = pdf.find("trailer", xref);
    const auto startxref = pdf.find("startxref", trailer);
    return pdf.substr(0, xref) + table + pdf.substr(trailer, startxref - trailer) +
           fmt::format("startxref\n{}\n%%EOF\n", xref + 1);
}

template <class Paint>
std::string draw_pdf(const std::vector<DrawnPage>& pages, Paint paint) {
    std::string out;
    // The surface needs a size before any page is drawn: the first page's size, or 612 by 792
    // points, a US Letter sheet, when there are no pages.
    const double width = pages.empty() ? 612 : pages.front().width;
    const double height = pages.empty() ? 792 : pages.front().height;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to_string, &out, width, height);
    cairo_t* cr = cairo_create(surface);
    for (const auto& page : pages) {
        // save and restore keep any turn to this page only. show_page comes after the restore and
        // ends the page.
        cairo_save(cr);
        // A page drawn turned gets a sheet of height by width. The drawing is then moved down by
        // the width and rotated by −π/2, so a point (x, y) lands at (y, width − x). The page's
        // usual coordinates still work, and the text runs up the sheet.
        if (page.drawn_turned) {
            cairo_pdf_surface_set_size(surface, page.height, page.width);
            cairo_translate(cr, 0, page.width);
            cairo_rotate(cr, -M_PI / 2);
        } else {
            cairo_pdf_surface_set_size(surface, page.width, page.height);
        }
        paint(cr, page);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // finish pushes the last bytes through append_to_string. The status is read before the surface
    // is destroyed.
    cairo_surface_finish(surface);
    const auto status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo could not write the PDF");
    // Only a page with a non-zero rotate makes the file be rewritten; otherwise cairo's bytes are
    // returned as written.
    const bool turned = std::any_of(pages.begin(), pages.end(), [](const DrawnPage& p) { return p.rotate != 0; });
    return turned ? shown_turned(std::move(out), pages) : out;
}

// 200 dots per inch, about what a script scanned for reading would have.
void paint_scan(cairo_t* cr, const DrawnPage& page) {
    // Converts points to pixels: a 612 by 792 point page becomes a 1700 by 2200 pixel image, with
    // the products truncated to whole pixels.
    constexpr double scale = 200.0 / 72.0;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(page.width * scale),
                                                        static_cast<int>(page.height * scale));
    cairo_t* on = cairo_create(image);
    // A new image surface is all zero, which RGB24 shows as black, so it is painted white before
    // the text is drawn.
    cairo_set_source_rgb(on, 1, 1, 1);
    cairo_paint(on);
    draw_page(on, page, scale);
    cairo_destroy(on);
    // flush finishes the drawing on the image before it is used as a source.
    cairo_surface_flush(image);
    cairo_save(cr);
    // Scaling by 1/scale makes the image cover the page exactly, so the PDF page holds only a
    // picture and no text to extract.
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

// A run anchored at its left edge, at the left margin unless x is given. Size and alignment keep
// Placed's defaults.
Placed left(std::string text, double y, double x = LEFT) { return Placed{std::move(text), x, y}; }

// A stage manuscript: the speaker's name and the manuscript marks stand in one column, the
// speech in a narrower one left of it.
constexpr double NAME_X = 252;
// The name column stands 72 points, one inch, to the right of where the speech lines start.
constexpr double SPEECH_X = 180;

}  // namespace

std::string drawn_text_pdf(const std::vector<DrawnPage>& pages) {
    // At scale 1 the page's coordinates are PDF points.
    return draw_pdf(pages, [](cairo_t* cr, const DrawnPage& page) { draw_page(cr, page, 1.0); });
}

// The same pages, each painted as a single raster image.
std::string drawn_scanned_pdf(const std::vector<DrawnPage>& pages) { return draw_pdf(pages, paint_scan); }

double text_width(const std::string& text, double size, bool sans) {
    // A 1 by 1 surface is enough, as only the font's metrics are read from it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // As a PDF sets it: the advances are not rounded to the pixels of the scratch surface.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    select_font(cr, sans, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // The advance counts trailing spaces, which contents_page relies on when it measures a title
    // with a space after it.
    return extents.x_advance;
}

// Sets a page on the fixed grid. The head goes at HEAD_Y, body rows run from BODY_TOP one PITCH
// apart, bottom rows are stacked to end two pitches above the foot, and the foot is centred at
// FOOT_Y in 12-point type. An empty head or foot draws nothing.
DrawnPage typeset(const Typeset& page) {
    DrawnPage out;
    if (!page.head.empty()) out.texts.push_back(left(page.head, HEAD_Y));
    double y = BODY_TOP;
    for (const auto& line : page.body) {
        if (!line.empty()) out.texts.push_back(left(line, y));
        // y moves on even for an empty line, which is how a blank row between speeches is made.
        y += PITCH;
    }
    const double last = FOOT_Y - 2 * PITCH;
    for (std::size_t i = 0; i < page.bottom.size(); ++i) {
        const auto& line = page.bottom[i];
        if (!line.empty())
            out.texts.push_back(left(line, last - PITCH * static_cast<double>(page.bottom.size() - 1 - i)));
    }
    if (!page.foot.empty()) out.texts.push_back(Placed{page.foot, out.width / 2, FOOT_Y, 12, Placed::Align::Centre});
    return out;
}

Section act(std::string title, std::vector<Section> scenes) {
    // Ids stay empty, the form without_ids gives, and acts carry no cues of their own.
    return Section{"", std::move(title), std::move(scenes), {}};
}

// A scene whose cues are the given texts in order, with empty ids.
Section scene(std::string title, std::vector<std::string> cues) {
    Section out{"", std::move(title), {}, {}};
    for (auto& cue : cues) out.cues.push_back(Cue{"", std::move(cue)});
    return out;
}

// Clears the id of every section and cue at any depth. It takes the list by value and passes each
// level's children through the same call.
std::vector<Section> without_ids(std::vector<Section> sections) {
    for (auto& section : sections) {
        section.id.clear();
        for (auto& cue : section.cues) cue.id.clear();
        section.sections = without_ids(std::move(section.sections));
    }
    return sections;
}

// Writes one line per section: "[title]" indented two spaces per depth, then its subsections, then
// its own cues as «text» one level deeper. An act holding a scene with the cue Hi gives "[ACT I]\n
// [SCENE 1]\n    «Hi»\n".
std::string outline(const std::vector<Section>& sections) {
    std::string out;
    // The lambda takes itself as its first argument so it can recurse.
    auto walk = [&](auto& self, const std::vector<Section>& list, int depth) -> void {
        for (const auto& section : list) {
            // {:{}} pads the empty string to depth × 2 spaces.
            out += fmt::format("{:{}}[{}]\n", "", depth * 2, section.title);
            self(self, section.sections, depth + 1);
            for (const auto& cue : section.cues) out += fmt::format("{:{}}«{}»\n", "", depth * 2 + 2, cue.text);
        }
    };
    walk(walk, sections, 0);
    return out;
}

namespace {

// The entries of a contents page: the title, its indent, the page number at the right margin
// and the leader that joins them: a run of text repeated, dots set one by one as TeX sets
// them, or white space only.
enum class Leader { None, Ellipses, Dots };
// One line of a contents page. indent is added to the left margin, and page is the text set flush
// with the right margin.
struct Entry {
    std::string title;
    double indent;
    std::string page;
    Leader leader;
};

DrawnPage contents_page(const std::vector<Entry>& entries, const std::string& foot) {
    DrawnPage out;
    // The heading is centred across the page in 14-point type, and entries start two rows below
    // it.
    out.texts.push_back(Placed{"Contents", out.width / 2, BODY_TOP, 14, Placed::Align::Centre});
    double y = BODY_TOP + 2 * PITCH;
    for (const auto& entry : entries) {
        const double x = LEFT + entry.indent;
        out.texts.push_back(left(entry.title, y, x));
        out.texts.push_back(Placed{entry.page, RIGHT, y, 12, Placed::Align::Right});
        // The leader's room runs from one space after the title to one space before the page
        // number, both measured at size 12.
        const double from = x + text_width(entry.title + " ", 12);
        const double to = RIGHT - text_width(" " + entry.page, 12);
        // Leader::None draws nothing between the title and the number.
        if (entry.leader == Leader::Ellipses) {
            std::string leader;
            while (text_width(leader + "\u2026", 12) < to - from) leader += "\u2026";
            out.texts.push_back(left(leader, y, from));
        } else if (entry.leader == Leader::Dots) {
            // Places one dot every 8 points from the start of the room, stopping once within 4
            // points of its end: a room from 150 to 500 gets 44 dots, the last at 494.
            for (double at = from; at < to - 4; at += 8) out.texts.push_back(left(".", y, at));
        }
        y += PITCH;
    }
    out.texts.push_back(Placed{foot, out.width / 2, FOOT_Y, 12, Placed::Align::Centre});
    return out;
}

// A page of a stage manuscript: lines at the top of the text block, each in the speech
// column, or in the name column when it is a name or a mark.
DrawnPage manuscript_page(const std::vector<std::pair<bool, std::string>>& lines, const std::string& foot) {
    DrawnPage out;
    double y = BODY_TOP;
    for (const auto& [name_column, text] : lines) {
        // The flag picks the name column, for names and marks such as (MORE), or else the speech
        // column. An empty text still takes a row.
        if (!text.empty()) out.texts.push_back(left(text, y, name_column ? NAME_X : SPEECH_X));
        y += PITCH;
    }
    // The foot, a page number such as "1.", stands at the top right on the head line, not at the
    // bottom.
    out.texts.push_back(Placed{foot, RIGHT, HEAD_Y, 12, Placed::Align::Right});
    return out;
}

// A running head for the cases that pass it, with a run of spaces between its two parts.
const std::string TEACUP_HEAD = "THE TEMPEST IN A TEACUP      Rehearsal script";

// Each case is its name, its pages, the Reading mode and the expected acts. Expected cues are
// mostly speeches without the speaker's name and colon, while running heads, page numbers and
// headings leave no cue.
std::vector<LayoutCase> build_cases() {
    std::vector<LayoutCase> cases;

    // Every scene starts on a new page, and the scenes are numbered again in each act.
    {
        // Makes nine pages, one per scene. The act heading stands only on an act's first scene
        // page, and each page carries TEACUP_HEAD and a page number from 1 to 9.
        const std::vector<std::pair<std::string, std::string>> acts = {{"I", "first"},
                                                                       {"II", "second"},
                                                                       {"III", "third"}};
        const std::vector<std::string> scenes = {"first", "second", "third"};
        std::vector<DrawnPage> pages;
        std::vector<Section> show;
        int number = 0;
        for (const auto& [numeral, act_word] : acts) {
            std::vector<Section> act_scenes;
            for (std::size_t s = 0; s < scenes.size(); ++s) {
                // number counts the pages made so far, so speakers alternate page by page with
                // NURSE on odd pages. The incremented number then becomes the page's own number.
                const std::string speaker = (number % 2 == 0) ? "NURSE" : "GUARD";
                const std::string speech =
                    fmt::format("The {} scene of the {} act begins on this page.", scenes[s], act_word);
                std::vector<std::string> body;
                if (s == 0) body.push_back("ACT " + numeral);
                body.push_back(fmt::format("SCENE {}", s + 1));
                body.push_back(speaker + ": " + speech);
                ++number;
                pages.push_back(typeset({TEACUP_HEAD, body, std::to_string(number)}));
                act_scenes.push_back(scene(fmt::format("SCENE {}", s + 1), {speech}));
            }
            show.push_back(act("ACT " + numeral, std::move(act_scenes)));
        }
        cases.push_back(
            {"scenes_numbered_again_in_each_act", std::move(pages), Reading::TextLayerAndScan, std::move(show)});
    }

    // One page to a scene, two scenes to an act: the same «SCENE 2» heads every other page.
    {
        // Makes six pages numbered 1 to 6, with no running head; SCENE 1 and SCENE 2 head
        // alternate pages.
        std::vector<DrawnPage> pages;
        std::vector<Section> show;
        int number = 0;
        for (const std::string numeral : {"ONE", "TWO", "THREE"}) {
            std::vector<Section> act_scenes;
            for (int s = 1; s <= 2; ++s) {
                const std::string speech = fmt::format("Scene {} of act {} fills this page and no more.", s, numeral);
                std::vector<std::string> body;
                if (s == 1) body.push_back("ACT " + numeral);
                body.push_back(fmt::format("SCENE {}", s));
                body.push_back((s == 1 ? "NURSE: " : "GUARD: ") + speech);
                // The page number is taken with ++number, so it runs from 1.
                pages.push_back(typeset({"", body, std::to_string(++number)}));
                act_scenes.push_back(scene(fmt::format("SCENE {}", s), {speech}));
            }
            show.push_back(act("ACT " + numeral, std::move(act_scenes)));
        }
        cases.push_back({"one_page_scenes_numbered_again_in_each_act", std::move(pages), Reading::TextLayerAndScan,
                         std::move(show)});
    }

    // One-word speeches under their speakers' names: a scan must read every short line.
    {
        // Each question is answered with Yes., giving ten short cues per scene, in order.
        const std::vector<std::string> questions = {"Is the tea ready?", "Is it hot?", "Did you warm the pot?",
                                                    "And the cups?", "Is the gate shut?"};
        std::vector<DrawnPage> pages;
        std::vector<Section> scenes;
        for (int s = 1; s <= 2; ++s) {
            std::vector<std::string> body;
            if (s == 1) body.push_back("ACT I");
            body.push_back(fmt::format("SCENE {}", s));
            std::vector<std::string> cues;
            for (const auto& question : questions) {
                for (const auto& [name, speech] :
                     {std::pair{"NURSE", question}, std::pair{"GUARD", std::string("Yes.")}}) {
                    // Each speech takes three rows: a blank row, the name on a line of its own,
                    // then the speech. The name does not appear in the cue.
                    body.insert(body.end(), {"", name, speech});
                    cues.push_back(speech);
                }
            }
            // Two pages, one per scene, numbered 1 and 2.
            pages.push_back(typeset({"", body, std::to_string(s)}));
            scenes.push_back(scene(fmt::format("SCENE {}", s), std::move(cues)));
        }
        cases.push_back({"one_word_speeches_under_their_speakers",
                         std::move(pages),
                         Reading::TextLayerAndScan,
                         {act("ACT I", std::move(scenes))}});
    }

    // The title page names the acts, and each act starts on a page of its own.
    cases.push_back(
        {"title_page_names_the_acts",
         {typeset({"",
                   {"THE TEMPEST IN A TEACUP", "", "A comedy in three acts", "", "ACT ONE", "ACT TWO", "ACT THREE", "",
                    "Written for the players of the village hall"},
                   ""}),
          typeset({"", {"ACT ONE", "NURSE: The first act stands on a page of its own, as the title says."}, ""}),
          typeset({"", {"ACT TWO", "GUARD: The second act stands on a page of its own, and so it goes on."}, ""}),
          typeset({"", {"ACT THREE", "NURSE: The third act ends the play, and the curtain falls upon us all."}, ""})},
         Reading::TextLayerAndScan,
         {act("ACT ONE", {scene("Scene 1", {"The first act stands on a page of its own, as the title says."})}),
          act("ACT TWO", {scene("Scene 2", {"The second act stands on a page of its own, and so it goes on."})}),
          act("ACT THREE", {scene("Scene 3", {"The third act ends the play, and the curtain falls upon us all."})})}});

    // Short scenes close together on a page, numbered again in each act: three headings that
    // come back later, with a speech or a direction between them, are no contents page. (A speaker's name
    // followed by a full stop stays in the cue: the classifier takes no such name.)
    cases.push_back({"short_scenes_close_together",
                     {typeset({"",
                               {"ACT I", "SCENE 1", "BORIS. The lamp needs oil and the stove needs wood.", "",
                                "CLARA. Ask your brother, he was there.", "SCENE 2", "BORIS. Stop.", "SCENE 3",
                                "(Morning. The same room.)", "SCENE 4", "CLARA. Go home, and take the lamp with you."},
                               "1"}),
                      typeset({"",
                               {"ACT II", "SCENE 1", "BORIS. The train was late again this morning.", "SCENE 2",
                                "CLARA. Go home.", "SCENE 3", "BORIS. Tomorrow we shall know everything."},
                               "2"}),
                      typeset({"",
                               {"ACT III", "SCENE 1", "CLARA. We sold the orchard in the spring.", "SCENE 2",
                                "BORIS. Listen, the clock has stopped.", "SCENE 3", "CLARA. Then we must wind it.",
                                "SCENE 4", "BORIS. There is no key."},
                               "3"})},
                     Reading::TextLayerAndScan,
                     {act("ACT I", {scene("SCENE 1", {"BORIS. The lamp needs oil and the stove needs wood.",
                                                      "CLARA. Ask your brother, he was there."}),
                                    scene("SCENE 2", {"BORIS. Stop."}), scene("SCENE 3", {}),
                                    scene("SCENE 4", {"CLARA. Go home, and take the lamp with you."})}),
                      act("ACT II", {scene("SCENE 1", {"BORIS. The train was late again this morning."}),
                                     scene("SCENE 2", {"CLARA. Go home."}),
                                     scene("SCENE 3", {"BORIS. Tomorrow we shall know everything."})}),
                      act("ACT III", {scene("SCENE 1", {"CLARA. We sold the orchard in the spring."}),
                                      scene("SCENE 2", {"BORIS. Listen, the clock has stopped."}),
                                      scene("SCENE 3", {"CLARA. Then we must wind it."}),
                                      scene("SCENE 4", {"BORIS. There is no key."})})}});

    // The first speech of three pages differs only by the act's number.
    cases.push_back(
        {"speeches_differing_by_a_number",
         {typeset({"",
                   {"ACT 1", "ANNA: The first page of act 1 starts the play off at a gallop.", "",
                    "BEN: And the page after it follows on at a trot, as is right."},
                   "1"}),
          typeset({"",
                   {"ANNA: A second page of act 1 goes on where the first page ends.", "",
                    "BEN: It does, and it ends the first act as a last page should."},
                   "2"}),
          typeset({"",
                   {"ACT 2", "ANNA: The second act opens on a new page with a view of the sea.", "",
                    "BEN: The sea is grey, and the boats are all drawn up on the shingle."},
                   "3"}),
          typeset({"",
                   {"ANNA: A second page of act 2 goes on where the first page ends.", "",
                    "BEN: The wind gets up, and the boats pull at their ropes all night."},
                   "4"}),
          typeset({"",
                   {"ACT 3", "ANNA: The third act opens on the morning after the storm.", "",
                    "BEN: The boats are safe, and the nets hang out to dry in the sun."},
                   "5"}),
          typeset({"",
                   {"ANNA: A second page of act 3 goes on where the first page ends.", "",
                    "BEN: And so the play ends, with the sun on the water and the gulls."},
                   "6"})},
         Reading::TextLayerAndScan,
         {act("ACT 1", {scene("Scene 1", {"The first page of act 1 starts the play off at a gallop.",
                                          "And the page after it follows on at a trot, as is right.",
                                          "A second page of act 1 goes on where the first page ends.",
                                          "It does, and it ends the first act as a last page should."})}),
          act("ACT 2", {scene("Scene 2", {"The second act opens on a new page with a view of the sea.",
                                          "The sea is grey, and the boats are all drawn up on the shingle.",
                                          "A second page of act 2 goes on where the first page ends.",
                                          "The wind gets up, and the boats pull at their ropes all night."})}),
          act("ACT 3", {scene("Scene 3", {"The third act opens on the morning after the storm.",
                                          "The boats are safe, and the nets hang out to dry in the sun.",
                                          "A second page of act 3 goes on where the first page ends.",
                                          "And so the play ends, with the sun on the water and the gulls."})})}});

    // A line of stage text heads every page and differs from page to page by one letter; the
    // act and scene headings stand under it, and the scenes are numbered again in each act.
    {
        // Makes six pages with no page numbers, each opened by a direction line that differs only
        // in its letter. The expected show holds nothing of that line.
        std::vector<DrawnPage> pages;
        std::vector<Section> show;
        const std::vector<std::string> moments = {"c", "d", "m", "x", "v", "l"};
        const std::vector<std::string> speeches = {
            "NURSE: The clock strikes, and the tea is still not on the table.",
            "GUARD: A minute later the kettle sings, and nobody comes to it.",
            "NURSE: At last the door opens, and the lady of the house walks in.",
            "GUARD: The lady sits down, and the tea is poured out into the cups.",
            "NURSE: She drinks it, and says it is the best tea in all the town.",
            "GUARD: And so the day ends, with the cups washed and put away again."};
        const std::vector<std::string> numerals = {"I", "II", "III"};
        for (std::size_t i = 0; i < moments.size(); ++i) {
            std::vector<std::string> body = {fmt::format("(A room, moment {}.)", moments[i])};
            // i / 2 picks the act: pages 0 and 1 belong to act I, 2 and 3 to act II, 4 and 5 to
            // act III. Even pages open an act with SCENE 1, and odd pages carry SCENE 2.
            if (i % 2 == 0) body.push_back("ACT " + numerals[i / 2]);
            body.push_back(fmt::format("SCENE {}", i % 2 + 1));
            body.push_back(speeches[i]);
            pages.push_back(typeset({"", body, ""}));
            // An act is added on its first page, so show.back() on the odd page is the act opened
            // just before it.
            if (i % 2 == 0) show.push_back(act("ACT " + numerals[i / 2], {}));
            show.back().sections.push_back(
                scene(fmt::format("SCENE {}", i % 2 + 1), {speeches[i].substr(speeches[i].find(": ") + 2)}));
        }
        cases.push_back(
            {"stage_direction_differing_by_a_letter", std::move(pages), Reading::TextLayerAndScan, std::move(show)});
    }

    // A short speech comes back at the top of three pages.
    cases.push_back(
        {"refrain_at_the_top_of_three_pages",
         {typeset({TEACUP_HEAD,
                   {"ACT ONE", "SCENE 1", "POLONIUS: My lord, the queen would speak with you, and presently."},
                   "1"}),
          typeset({TEACUP_HEAD,
                   {"HAMLET: Ay, my lord.", "", "POLONIUS: Will you walk out of the air, my lord, into the hall?"},
                   "2"}),
          typeset({TEACUP_HEAD,
                   {"HAMLET: Ay, my lord.", "", "POLONIUS: Shall we have the players in to play before the court?"},
                   "3"}),
          typeset({TEACUP_HEAD,
                   {"HAMLET: Ay, my lord.", "", "POLONIUS: Then I will leave you, my lord, and go about my business."},
                   "4"})},
         Reading::TextLayerAndScan,
         {act("ACT ONE", {scene("SCENE 1", {"My lord, the queen would speak with you, and presently.", "Ay, my lord.",
                                            "Will you walk out of the air, my lord, into the hall?", "Ay, my lord.",
                                            "Shall we have the players in to play before the court?", "Ay, my lord.",
                                            "Then I will leave you, my lord, and go about my business."})})}});

    // A speech ends three pages as their last line, just above the page number.
    cases.push_back(
        {"refrain_at_the_foot_of_three_pages",
         {typeset({"",
                   {"ACT ONE", "SCENE 1", "POLONIUS: My lord, the queen would speak with you, and presently."},
                   "1",
                   {"OPHELIA: He is gone, my lord, and left us here alone."}}),
          typeset({"",
                   {"POLONIUS: Will you walk out of the air, my lord, into the hall?"},
                   "2",
                   {"OPHELIA: He is gone, my lord, and left us here alone."}}),
          typeset({"",
                   {"POLONIUS: Shall we have the players in to play before the court?"},
                   "3",
                   {"OPHELIA: He is gone, my lord, and left us here alone."}}),
          typeset({"", {"POLONIUS: Then I will leave you, my lord, and go about my business."}, "4"})},
         Reading::TextLayerAndScan,
         {act("ACT ONE", {scene("SCENE 1", {"My lord, the queen would speak with you, and presently.",
                                            "He is gone, my lord, and left us here alone.",
                                            "Will you walk out of the air, my lord, into the hall?",
                                            "He is gone, my lord, and left us here alone.",
                                            "Shall we have the players in to play before the court?",
                                            "He is gone, my lord, and left us here alone.",
                                            "Then I will leave you, my lord, and go about my business."})})}});

    // The speaker's name stands alone over the speech, and the same speech ends three pages.
    cases.push_back(
        {"refrain_under_its_speakers_name_at_the_foot",
         {typeset({"",
                   {"ACT ONE", "SCENE 1", "POLONIUS", "My lord, the queen would speak with you, and presently."},
                   "1",
                   {"OPHELIA", "He is gone, my lord, and left us here alone."}}),
          typeset({"",
                   {"POLONIUS", "Will you walk out of the air, my lord, into the hall?"},
                   "2",
                   {"OPHELIA", "He is gone, my lord, and left us here alone."}}),
          typeset({"",
                   {"POLONIUS", "Shall we have the players in to play before the court?"},
                   "3",
                   {"OPHELIA", "He is gone, my lord, and left us here alone."}}),
          typeset({"", {"POLONIUS", "Then I will leave you, my lord, and go about my business."}, "4"})},
         Reading::TextLayerAndScan,
         {act("ACT ONE", {scene("SCENE 1", {"My lord, the queen would speak with you, and presently.",
                                            "He is gone, my lord, and left us here alone.",
                                            "Will you walk out of the air, my lord, into the hall?",
                                            "He is gone, my lord, and left us here alone.",
                                            "Shall we have the players in to play before the court?",
                                            "He is gone, my lord, and left us here alone.",
                                            "Then I will leave you, my lord, and go about my business."})})}});

    // The first line of three pages differs only by a number that is no page number.
    cases.push_back(
        {"numbers_in_a_line_at_the_top_of_three_pages",
         {typeset({TEACUP_HEAD,
                   {"ACT ONE", "SCENE 1", "MOLL: Count it out with me, then, and write down what I owe."},
                   "1"}),
          typeset({TEACUP_HEAD,
                   {"I owe you 3", "", "MOLL: That was the first week, and the second was worse again."},
                   "2"}),
          typeset({TEACUP_HEAD,
                   {"I owe you 5", "", "MOLL: And by the third week the slate was full from top to toe."},
                   "3"}),
          typeset({TEACUP_HEAD,
                   {"I owe you 12", "", "MOLL: So there it is, and I will pay it all back by the spring."},
                   "4"})},
         Reading::TextLayerAndScan,
         {act("ACT ONE", {scene("SCENE 1", {"Count it out with me, then, and write down what I owe.", "I owe you 3",
                                            "That was the first week, and the second was worse again.", "I owe you 5",
                                            "And by the third week the slate was full from top to toe.", "I owe you 12",
                                            "So there it is, and I will pay it all back by the spring."})})}});

    // Three speakers whose names differ by a number word open three pages.
    cases.push_back(
        {"numbered_speakers_at_the_top_of_three_pages",
         {typeset({TEACUP_HEAD,
                   {"ACT ONE", "SCENE 1", "MENENIUS: What work is afoot, my countrymen, with bats and clubs?"},
                   "1"}),
          typeset({TEACUP_HEAD,
                   {"FIRST CITIZEN: We are accounted poor citizens, the patricians good.", "",
                    "MENENIUS: I tell you, friends, most charitable care have the patricians."},
                   "2"}),
          typeset({TEACUP_HEAD,
                   {"SECOND CITIZEN: We are accounted poor citizens, the patricians good.", "",
                    "MENENIUS: Either you must confess yourselves wondrous malicious, or be accused."},
                   "3"}),
          typeset({TEACUP_HEAD,
                   {"THIRD CITIZEN: We are accounted poor citizens, the patricians good.", "",
                    "MENENIUS: Rome and her rats are at the point of battle, and one side must have bale."},
                   "4"})},
         Reading::TextLayerAndScan,
         {act("ACT ONE",
              {scene("SCENE 1", {"What work is afoot, my countrymen, with bats and clubs?",
                                 "We are accounted poor citizens, the patricians good.",
                                 "I tell you, friends, most charitable care have the patricians.",
                                 "We are accounted poor citizens, the patricians good.",
                                 "Either you must confess yourselves wondrous malicious, or be accused.",
                                 "We are accounted poor citizens, the patricians good.",
                                 "Rome and her rats are at the point of battle, and one side must have bale."})})}});

    // A typeset contents page, with dot leaders or without, then the cast list, then the play.
    // Set without leaders, the acts read as headings of their own when the page numbers are
    // read apart from them.
    const std::vector<std::tuple<std::string, Leader, Leader>> contents = {
        {"typeset_contents_page_with_leaders", Leader::Ellipses, Leader::Dots},
        {"typeset_contents_page_without_leaders", Leader::None, Leader::None},
        {"typeset_contents_page_with_leaders_for_the_scenes", Leader::None, Leader::Dots}};
    // dots sets the leader for act entries and spaced for scene entries. All three variants share
    // the pages after the contents page and the same expected show.
    for (const auto& [name, dots, spaced] : contents) {
        // Front matter is numbered i to iii and the play 3 to 6, matching the contents page.
        // Title, contents and cast list leave nothing in the expected show, whose act titles are
        // the play's ACT 1 and ACT 2, not the contents' Act 1.
        std::vector<DrawnPage> pages = {
            typeset({"",
                     {"THE TEMPEST IN A TEACUP", "", "A comedy in two acts", "", "by a friend of the village hall"},
                     "i"}),
            contents_page({{"Act 1", 0, "3", dots},
                           {"Scene 1", 24, "3", spaced},
                           {"Scene 2", 24, "4", spaced},
                           {"Act 2", 0, "5", dots},
                           {"Scene 1", 24, "5", spaced},
                           {"Scene 2", 24, "6", spaced}},
                          "ii"),
            typeset({"",
                     {"Dramatis Personae", "", "NURSE, a servant of the house", "GUARD, a watchman at the garden gate",
                      "LADY, the mistress of the house"},
                     "iii"}),
            typeset({"", {"ACT 1", "SCENE 1", "NURSE: Good morning, my lady, the tea is ready in the hall."}, "3"}),
            typeset({"", {"SCENE 2", "GUARD: Who goes there at this hour of the night, I ask you?"}, "4"}),
            typeset(
                {"", {"ACT 2", "SCENE 1", "LADY: The second act begins, and the tea has gone cold in the pot."}, "5"}),
            typeset({"", {"SCENE 2", "NURSE: Then I shall make another pot, my lady, and warm the cups."}, "6"})};
        cases.push_back(
            {name,
             std::move(pages),
             Reading::TextLayerAndScan,
             {act("ACT 1", {scene("SCENE 1", {"Good morning, my lady, the tea is ready in the hall."}),
                            scene("SCENE 2", {"Who goes there at this hour of the night, I ask you?"})}),
              act("ACT 2", {scene("SCENE 1", {"The second act begins, and the tea has gone cold in the pot."}),
                            scene("SCENE 2", {"Then I shall make another pot, my lady, and warm the cups."})})}});
    }

    // A stage manuscript carries a speech over the page break with «(MORE)» under it and the
    // speaker's name with «(CONT'D)» over its rest.
    cases.push_back(
        {"manuscript_speech_over_a_page_break",
         {manuscript_page({{false, "ACT ONE"},
                           {false, "SCENE 1"},
                           {false, ""},
                           {true, "NORA"},
                           {false, "I have been thinking all day about"},
                           {false, "the money, Torvald, and what we"},
                           {false, "shall do with it when the new year"},
                           {true, "(MORE)"}},
                          "1."),
          manuscript_page({{true, "NORA (CONT'D)"},
                           {false, "comes and the bank pays you at last."},
                           {false, ""},
                           {true, "HELMER"},
                           {false, "Then we shall spend it wisely, my"},
                           {false, "little squirrel, and not all at"},
                           {true, "(MORE)"}},
                          "2."),
          manuscript_page({{true, "HELMER (CONT\u2019D)"},
                           {false, "once, as you would have it spent."},
                           {false, ""},
                           {true, "NORA"},
                           {false, "You are always so sensible, Torvald."}},
                          "3.")},
         Reading::TextLayerAndScan,
         {act("ACT ONE",
              {scene("SCENE 1", {"I have been thinking all day about the money, Torvald, and what we shall do "
                                 "with it when the new year comes and the bank pays you at last.",
                                 "Then we shall spend it wisely, my little squirrel, and not all at once, as "
                                 "you would have it spent.",
                                 "You are always so sensible, Torvald."})})}});

    // A running head that reads like a speech, the page number after the dash.
    {
        // Makes three pages whose running head ends with page 7, 8 or 9 after a dash, with no
        // foot. Only the speeches, without their names, are expected.
        const std::vector<std::string> speeches = {
            "NORA: Hide the Christmas tree carefully, Helen, the children must not see it.",
            "HELMER: Is that my little lark twittering out there in the hall again?",
            "NORA: Yes, it is, and she has been buying a great many things today."};
        std::vector<DrawnPage> pages;
        std::vector<std::string> cues;
        for (std::size_t i = 0; i < speeches.size(); ++i) {
            std::vector<std::string> body;
            if (i == 0) body = {"ACT ONE", "SCENE 1"};
            body.push_back(speeches[i]);
            pages.push_back(typeset({fmt::format("A DOLL'S HOUSE \u2014 Act One, page {}", i + 7), body, ""}));
            cues.push_back(speeches[i].substr(speeches[i].find(": ") + 2));
        }
        cases.push_back({"running_head_that_reads_like_a_speech",
                         std::move(pages),
                         Reading::TextLayerAndScan,
                         {act("ACT ONE", {scene("SCENE 1", std::move(cues))})}});
    }

    // Running heads whose act numeral the recogniser reads differently on each page.
    {
        // The numerals are drawn as written, so each page's head differs. The case is marked
        // Reading::Scan, and its page numbers run from 40 to 43.
        const std::vector<std::string> numerals = {"Il", "Ill", "lil", "III"};
        const std::vector<std::string> speeches = {"NORA: The third act has come, and the letter is still in the box.",
                                                   "HELMER: I have read it, Nora, and I know now what you have done.",
                                                   "NORA: Then you know that I did it for you, and for no one else.",
                                                   "HELMER: I know it, and I forgive you, my little frightened bird."};
        std::vector<DrawnPage> pages;
        std::vector<std::string> cues;
        for (std::size_t i = 0; i < numerals.size(); ++i) {
            std::vector<std::string> body;
            if (i == 0) body = {"ACT III", "SCENE 1"};
            body.push_back(speeches[i]);
            pages.push_back(typeset({"A Doll's House      Act " + numerals[i], body, std::to_string(i + 40)}));
            cues.push_back(speeches[i].substr(speeches[i].find(": ") + 2));
        }
        cases.push_back({"scan_with_running_heads_read_differently",
                         std::move(pages),
                         Reading::Scan,
                         {act("ACT III", {scene("SCENE 1", std::move(cues))})}});
    }

    // The cases from reading_cases() are copied in after those made here.
    const auto& reading = reading_cases();
    cases.insert(cases.end(), reading.begin(), reading.end());
    return cases;
}

}  // namespace

// The list is built once, on the first call, as a function-local static, and the same list is
// returned by reference after that.
const std::vector<LayoutCase>& layout_cases() {
    static const std::vector<LayoutCase> cases = build_cases();
    return cases;
}

}  // namespace kivo::fixtures
