// The text layer, read word by word with where each word stands, and the page's lines built
// from those positions: a line holds the words on one baseline in poppler's reading order,
// exactly as the page prints them (a hyphen at the end of a line stays where it is).

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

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

// The next word carries on the line when it stands on the same baseline (the boxes overlap
// for half their height) and to the right of the word before.
bool carries_on(const poppler::rectf& last, const poppler::rectf& next) {
    const double overlap = std::min(last.bottom(), next.bottom()) - std::max(last.top(), next.top());
    const double height = std::min(last.height(), next.height());
    return height > 0 && overlap >= height / 2 && next.left() >= last.right() - height / 2;
}

PageLayout layout_of(const poppler::page& page) {
    PageLayout layout;
    const auto box = page.page_rect();
    const bool turned = page.orientation() == poppler::page::landscape || page.orientation() == poppler::page::seascape;
    layout.width = turned ? box.height() : box.width();
    layout.height = turned ? box.width() : box.height();

    poppler::rectf last;
    int last_rotation = 0;
    bool space_after_last = false;
    for (const auto& word : page.text_list()) {
        const auto utf8 = word.text().to_utf8();
        if (utf8.empty()) continue;
        const auto at = word.bbox();
        const bool same_line = !layout.lines.empty() && word.rotation() == last_rotation &&
                               (last_rotation == 0 ? carries_on(last, at) : space_after_last);
        if (same_line) {
            auto& line = layout.lines.back();
            const double gap = at.left() - last.right();
            if (space_after_last || gap > WORD_GAP * std::min(last.height(), at.height())) line.text.push_back(' ');
            line.text.append(utf8.begin(), utf8.end());
            line.left = std::min(line.left, at.left());
            line.top = std::min(line.top, at.top());
            line.right = std::max(line.right, at.right());
            line.bottom = std::max(line.bottom, at.bottom());
            line.baseline = line.bottom;
        } else {
            layout.lines.push_back(PageLine{std::string(utf8.begin(), utf8.end()), at.left(), at.top(), at.right(),
                                            at.bottom(), at.bottom(), false});
        }
        last = at;
        last_rotation = word.rotation();
        space_after_last = word.has_space_after();
    }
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
