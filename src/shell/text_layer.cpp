// The text layer, read word by word with where each word stands, and the page's lines built
// from those positions as a reader sees them: a page shown turned is read turned upright, a
// line holds the words on one baseline from left to right, lines go from top to bottom and
// columns one after the other, and the words stay exactly as the page prints them (a hyphen
// at the end of a line stays where it is).

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <mutex>

#include <unicode/uchar.h>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include "platform/text/text.hpp"
#include "shell/import.hpp"

namespace kivo {

namespace {

// Poppler reports damaged input on its own error output; the program writes no log, and
// a damaged text layer only sends the import down the OCR path.
void silence_poppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// Words further apart than this share of their height are separate words even when poppler
// saw no space between them (two blocks that share a baseline).
constexpr double WORD_GAP = 0.15;

// A word with its box in the frame in which the page's text reads upright, from left to
// right and top to bottom: a page shown turned is read as a reader turns it.
struct Word {
    std::string text;  // letters from left to right
    double left;
    double top;
    double right;
    double bottom;
    bool space_after;  // poppler's: a space follows before its next word
    bool upright;      // set in the page's own direction
};

struct Frame {
    int rotation;  // poppler's text rotation that reads upright: 0, or quarter turns clockwise
    double width;  // of the page as shown
    double height;

    poppler::rectf upright(const poppler::rectf& r) const {
        double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
        switch (rotation) {
        case 1: return {t, width - rt, b - t, rt - l};
        case 2: return {width - rt, height - b, rt - l, b - t};
        case 3: return {height - b, l, b - t, rt - l};
        default: return {l, t, rt - l, b - t};
        }
    }
};

// The turn that most of the page's letters are set in.
int main_rotation(const std::vector<poppler::text_box>& boxes) {
    std::array<std::size_t, 4> letters{};
    for (const auto& box : boxes) letters[static_cast<std::size_t>(box.rotation() & 3)] += box.text().size();
    return static_cast<int>(std::max_element(letters.begin(), letters.end()) - letters.begin());
}

// The word's letters in the order they stand from left to right in the upright frame.
std::string letters_left_to_right(const poppler::text_box& box, const Frame& frame) {
    const auto utf8 = box.text().to_utf8();
    std::string text(utf8.begin(), utf8.end());
    const auto units = box.text();
    bool plain = true;
    for (auto u : units) plain = plain && u < 0x0590;
    if (plain) return text;
    std::vector<std::pair<double, char32_t>> letters;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDFFF) return text;
        const auto at = frame.upright(box.char_bbox(i));
        letters.emplace_back(at.left() + at.width() / 2, c);
    }
    std::stable_sort(letters.begin(), letters.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [x, c] : letters) text::append_utf8(out, c);
    return out;
}

// Two boxes share a line when they overlap for half the height of the smaller.
bool same_row(double top, double bottom, const Word& w) {
    const double overlap = std::min(bottom, w.bottom) - std::max(top, w.top);
    const double height = std::min(bottom - top, w.bottom - w.top);
    return height > 0 && overlap >= height / 2;
}

PageLayout layout_of(const poppler::page& page) {
    PageLayout layout;
    const auto box = page.page_rect();
    const bool turned = page.orientation() == poppler::page::landscape || page.orientation() == poppler::page::seascape;
    const double shown_width = turned ? box.height() : box.width();
    const double shown_height = turned ? box.width() : box.height();
    const auto boxes = page.text_list();
    const Frame frame{main_rotation(boxes), shown_width, shown_height};
    layout.width = frame.rotation % 2 ? shown_height : shown_width;
    layout.height = frame.rotation % 2 ? shown_width : shown_height;

    std::size_t left_to_right = 0;
    std::size_t right_to_left = 0;
    for (const auto& b : boxes) {
        for (const auto u : b.text()) {
            const auto direction = u_charDirection(static_cast<UChar32>(u));
            if (direction == U_LEFT_TO_RIGHT) ++left_to_right;
            if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC) ++right_to_left;
        }
    }
    layout.right_to_left = right_to_left > left_to_right;

    std::vector<Word> words;
    words.reserve(boxes.size());
    for (const auto& b : boxes) {
        auto text = letters_left_to_right(b, frame);
        if (text.empty()) continue;
        const auto at = frame.upright(b.bbox());
        words.push_back(Word{std::move(text), at.left(), at.top(), at.right(), at.bottom(), b.has_space_after(),
                             b.rotation() == frame.rotation});
    }

    // Rows: the words on one baseline, from top to bottom; a word set in another direction
    // (a note up the margin) stands on a line of its own.
    struct Row {
        double top;
        double bottom;
        std::vector<std::size_t> words;
    };
    std::vector<std::size_t> order(words.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return words[a].top + words[a].bottom < words[b].top + words[b].bottom;
    });
    std::vector<Row> rows;
    for (const auto i : order) {
        const auto& w = words[i];
        Row* row = nullptr;
        if (w.upright) {
            for (auto it = rows.rbegin(); it != rows.rend() && it->bottom > w.top; ++it) {
                if (!words[it->words.front()].upright) continue;
                if (same_row(it->top, it->bottom, w)) {
                    row = &*it;
                    break;
                }
            }
        }
        if (row) row->words.push_back(i);
        else rows.push_back(Row{w.top, w.bottom, {i}});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.top + a.bottom < b.top + b.bottom; });

    for (auto& row : rows) {
        std::stable_sort(row.words.begin(), row.words.end(),
                         [&](std::size_t a, std::size_t b) { return words[a].left < words[b].left; });
        PageLine line;
        for (std::size_t k = 0; k < row.words.size(); ++k) {
            const auto& w = words[row.words[k]];
            bool glued = false;
            if (k > 0) {
                const auto previous = row.words[k - 1];
                const auto& last = words[previous];
                const double gap = w.left - last.right;
                const bool poppler_space = row.words[k] == previous + 1 && last.space_after;
                glued = !poppler_space && gap <= WORD_GAP * std::min(last.bottom - last.top, w.bottom - w.top);
            }
            line.words.push_back(PageWord{w.text, w.left, w.top, w.right, w.bottom, glued});
        }
        line.text = line_text_of(line.words, layout.right_to_left);
        line.left = line.words.front().left;
        line.right = line.words.back().right;
        line.top = row.top;
        line.bottom = row.bottom;
        for (const auto& w : line.words) {
            line.top = std::min(line.top, w.top);
            line.bottom = std::max(line.bottom, w.bottom);
        }
        line.baseline = line.bottom;
        layout.lines.push_back(std::move(line));
    }
    read_columns(layout);
    return layout;
}

}  // namespace

std::optional<std::vector<PageLayout>> extract_text_layer(std::string_view bytes) {
    silence_poppler();
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document || document->is_locked()) return std::nullopt;
    const int count = document->pages();
    std::vector<PageLayout> pages;
    pages.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page) return std::nullopt;
        pages.push_back(layout_of(*page));
    }
    return pages;
}

}  // namespace kivo
