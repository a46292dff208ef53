// What a page sets beside the play's own lines and where it sets them: right-to-left
// lines read in their own order, columns read one after the other, and the furniture that
// is known by its place and form (margin line numbers, footnote marks and their notes).

#include <unicode/ubidi.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/text/text.hpp"
#include "shell/page_layout.hpp"

namespace kivo {

namespace {

// A column gutter is at least this many line heights wide, and no more than this share of
// the lines (and at least two: a title over both columns, a page number under them) cross it.
constexpr double GUTTER_MIN_WIDTH = 1.0;
constexpr double GUTTER_MAX_CROSSING = 0.1;
// Each column holds at least this many lines, and is at least this share of the width
// that the page's text takes.
constexpr std::size_t COLUMN_MIN_LINES = 5;
constexpr double COLUMN_MIN_SHARE = 0.3;
// A column is text set beside the gutter: it holds at least this share of the lines that
// stand beside it, or (a short last column) most of its lines start at its left edge, within
// this share of a line height.
constexpr double COLUMN_LINE_SHARE = 0.35;
constexpr double COLUMN_EDGE_TOLERANCE = 0.5;
constexpr double COLUMN_EDGE_SHARE = 0.5;
// A column's last line that stops this share of its width short of its right edge ends its
// paragraph; a fuller one runs on into the next column.
constexpr double COLUMN_SHORT_LINE = 0.1;

// A number in the margin stands at least this many line heights beyond the text's edge
// and away from the words of its line, and the document sets such numbers on this many lines.
constexpr double MARGIN_GAP = 1.5;
constexpr std::size_t MARGIN_MIN_NUMBERS = 3;

// A footnote mark is at most this share of the height of the word it follows, its foot
// stands at least this share of that height above the word's foot, and it touches the word.
constexpr double MARK_MAX_HEIGHT = 0.85;
constexpr double MARK_MIN_RAISE = 0.2;
constexpr double MARK_MAX_GAP = 0.25;
// The notes at the foot are set smaller than the body text: at most this share of its height.
constexpr double NOTE_MAX_HEIGHT = 0.92;

double height_of(const PageWord& w) { return w.bottom - w.top; }

bool is_right_to_left(char32_t c) {
    const auto direction = u_charDirection(static_cast<UChar32>(c));
    return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
}

bool holds_right_to_left(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        const auto d = text::decode_at(s, pos);
        if (is_right_to_left(d.value)) return true;
        pos += d.length;
    }
    return false;
}

// A text set from left to right on the page, in the order it is read: the inverse of the
// bidirectional algorithm, so that right-to-left runs turn round and numbers and Latin
// words inside them keep their own order. Unchanged when ICU cannot say.
std::string in_reading_order(const std::string& visual, bool right_to_left) {
    if (!holds_right_to_left(visual)) return visual;
    UErrorCode status = U_ZERO_ERROR;
    std::u16string units(visual.size() + 1, u'\0');
    int32_t length = 0;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, visual.data(),
                  static_cast<int32_t>(visual.size()), &status);
    if (U_FAILURE(status)) return visual;
    units.resize(static_cast<std::size_t>(length));
    std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_open(), ubidi_close);
    if (!bidi) return visual;
    ubidi_setReorderingMode(bidi.get(), UBIDI_REORDER_INVERSE_LIKE_DIRECT);
    ubidi_setPara(bidi.get(), units.data(), length, right_to_left ? 1 : 0, nullptr, &status);
    if (U_FAILURE(status)) return visual;
    std::u16string logical(units.size() + 1, u'\0');
    const int32_t written = ubidi_writeReordered(bidi.get(), logical.data(), static_cast<int32_t>(logical.size()),
                                                 UBIDI_DO_MIRRORING, &status);
    if (U_FAILURE(status)) return visual;
    std::string out(static_cast<std::size_t>(written) * 3 + 1, '\0');
    int32_t out_length = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, logical.data(), written, &status);
    if (U_FAILURE(status)) return visual;
    out.resize(static_cast<std::size_t>(out_length));
    return out;
}

void rebuild(PageLine& line, bool right_to_left) {
    line.text = line_text_of(line.words, right_to_left);
    if (line.words.empty()) return;
    line.left = line.words.front().left;
    line.right = line.words.back().right;
    line.top = line.words.front().top;
    line.bottom = line.words.front().bottom;
    for (const auto& w : line.words) {
        line.top = std::min(line.top, w.top);
        line.bottom = std::max(line.bottom, w.bottom);
    }
    line.baseline = line.bottom;
}

bool all_digits(std::string_view s) {
    return !s.empty() && s.size() <= 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The height of the body text: the median height of the words of the document.
double body_height(const std::vector<PageLayout>& pages) {
    std::vector<double> heights;
    for (const auto& page : pages) {
        for (const auto& line : page.lines) {
            for (const auto& w : line.words) heights.push_back(height_of(w));
        }
    }
    return median(std::move(heights));
}

struct Gutter {
    double left;
    double right;
    double split;  // where the columns part: the middle of the widest strip inside that no line crosses
};

// The widest strip down the middle of the page that (almost) no line crosses, with enough
// lines on either side of it that start at one edge: the gap between two columns.
std::optional<Gutter> find_gutter(const PageLayout& page) {
    std::vector<const PageLine*> lines;
    std::vector<double> heights;
    double left = 0;
    double right = 0;
    for (const auto& line : page.lines) {
        if (line.words.empty()) continue;
        if (lines.empty()) {
            left = line.left;
            right = line.right;
        }
        lines.push_back(&line);
        left = std::min(left, line.left);
        right = std::max(right, line.right);
        for (const auto& w : line.words) heights.push_back(height_of(w));
    }
    const double width = right - left;
    const double height = median(heights);
    if (lines.size() < COLUMN_MIN_LINES || width <= 0 || height <= 0) return std::nullopt;
    // How many lines set a word over each point across the page.
    const auto bins = static_cast<std::size_t>(std::ceil(width)) + 1;
    std::vector<std::size_t> crossing(bins, 0);
    for (const auto* line : lines) {
        std::vector<bool> covered(bins, false);
        for (const auto& w : line->words) {
            const auto from = static_cast<std::size_t>(std::max(0.0, std::floor(w.left - left)));
            const auto to = std::min(bins - 1, static_cast<std::size_t>(std::max(0.0, std::ceil(w.right - left))));
            for (std::size_t x = from; x <= to; ++x) covered[x] = true;
        }
        for (std::size_t x = 0; x < bins; ++x) crossing[x] += covered[x] ? 1 : 0;
    }
    const auto allowed =
        std::max<std::size_t>(2, static_cast<std::size_t>(GUTTER_MAX_CROSSING * static_cast<double>(lines.size())));
    const auto first = static_cast<std::size_t>(COLUMN_MIN_SHARE * width);
    const auto last = bins - 1 - first;
    std::optional<Gutter> best;
    for (std::size_t x = first; x <= last && x < bins;) {
        if (crossing[x] > allowed) {
            ++x;
            continue;
        }
        std::size_t end = x;
        while (end + 1 < bins && crossing[end + 1] <= allowed) ++end;
        const double from = left + static_cast<double>(x);
        const double to = left + static_cast<double>(end);
        if (to - from >= GUTTER_MIN_WIDTH * height && (!best || to - from > best->right - best->left)) {
            best = Gutter{from, to, 0};
        }
        x = end + 1;
    }
    if (!best) return std::nullopt;
    best->split = (best->left + best->right) / 2;
    double widest = 0;
    const auto from = static_cast<std::size_t>(best->left - left);
    const auto to = static_cast<std::size_t>(best->right - left);
    for (std::size_t x = from; x <= to;) {
        if (crossing[x] > 0) {
            ++x;
            continue;
        }
        std::size_t end = x;
        while (end + 1 <= to && crossing[end + 1] == 0) ++end;
        if (static_cast<double>(end - x) > widest) {
            widest = static_cast<double>(end - x);
            best->split = left + static_cast<double>(x + end) / 2;
        }
        x = end + 1;
    }
    // Both sides are columns of text. A column is found by its gutter, not by where its lines
    // start: speeches with a hanging indent start most lines inside the column's edge. So a
    // side holds a fair share of the lines beside the gutter, or is a short column whose lines
    // start at one edge; a few indented verse lines or directions beside the page's own text
    // are neither.
    std::array<std::vector<double>, 2> starts;
    for (const auto* line : lines) {
        for (const bool right_side : {false, true}) {
            for (const auto& w : line->words) {
                const bool on_right = w.left >= best->right;
                const bool on_left = w.right <= best->left;
                if ((right_side && on_right) || (!right_side && on_left)) {
                    starts[right_side ? 1 : 0].push_back(w.left);
                    break;
                }
            }
        }
    }
    const auto beside = starts[0].size() + starts[1].size();
    auto column_holds_text = [&](bool right_side) {
        const auto& side = starts[right_side ? 1 : 0];
        if (side.size() < COLUMN_MIN_LINES) return false;
        if (static_cast<double>(side.size()) >= COLUMN_LINE_SHARE * static_cast<double>(beside)) return true;
        const double edge = *std::min_element(side.begin(), side.end());
        const auto at_edge = std::count_if(side.begin(), side.end(),
                                           [&](double x) { return x - edge <= COLUMN_EDGE_TOLERANCE * height; });
        return static_cast<double>(at_edge) >= COLUMN_EDGE_SHARE * static_cast<double>(side.size());
    };
    if (!column_holds_text(false) || !column_holds_text(true)) return std::nullopt;
    return best;
}

// The words of a line that stand on one side of the gutter, as a line of their own.
PageLine part_of(const PageLine& line, bool right_side, double gutter_middle, bool right_to_left) {
    PageLine part = line;
    part.words.clear();
    for (const auto& w : line.words) {
        const bool on_right = (w.left + w.right) / 2 >= gutter_middle;
        if (on_right == right_side) part.words.push_back(w);
    }
    if (!part.words.empty()) part.words.front().glued = false;
    rebuild(part, right_to_left);
    return part;
}

}  // namespace

bool fills_column(const PageLine& line, double column_left, double column_right) {
    return column_right - line.right <= COLUMN_SHORT_LINE * (column_right - column_left);
}

namespace {}  // namespace

std::string heading_spaced(std::string_view line) {
    const auto trimmed = text::trim(line);
    for (std::string_view word : {"act", "scene"}) {
        if (trimmed.size() <= word.size()) continue;
        const auto head = trimmed.substr(0, word.size());
        bool same = true;
        for (std::size_t i = 0; i < word.size(); ++i) same = same && (head[i] | 0x20) == word[i];
        if (!same) continue;
        auto number = trimmed.substr(word.size());
        if (number.back() == '.') number.remove_suffix(1);
        if (number.empty()) continue;
        const bool digits = std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Roman numerals in the case of the word they follow: «ACTIV», «Actiii».
        const bool upper = head[0] >= 'A' && head[0] <= 'Z' && (head[1] >= 'A' && head[1] <= 'Z');
        const std::string_view numerals = upper ? "IVXLC" : "ivxlc";
        const bool roman = std::all_of(number.begin(), number.end(),
                                       [&](char c) { return numerals.find(c) != std::string_view::npos; });
        if (!digits && !roman) continue;
        return std::string(head) + " " + std::string(trimmed.substr(word.size()));
    }
    return std::string(line);
}

std::string line_text_of(const std::vector<PageWord>& words, bool right_to_left) {
    std::string visual;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0 && !words[i].glued) visual.push_back(' ');
        visual += words[i].text;
    }
    return in_reading_order(visual, right_to_left);
}

void read_columns(PageLayout& page) {
    const auto gutter = find_gutter(page);
    if (!gutter) return;
    const double middle = gutter->split;
    std::vector<PageLine> ordered;
    std::vector<PageLine> left;
    std::vector<PageLine> right;
    auto flush = [&] {
        double column_left = std::numeric_limits<double>::max();
        double column_right = std::numeric_limits<double>::lowest();
        // A page that runs from right to left reads its right column first.
        auto& first = page.right_to_left ? right : left;
        auto& second = page.right_to_left ? left : right;
        for (const auto& l : first) {
            column_left = std::min(column_left, l.left);
            column_right = std::max(column_right, l.right);
        }
        const bool runs_on = !first.empty() && !second.empty() && fills_column(first.back(), column_left, column_right);
        for (auto& l : first) ordered.push_back(std::move(l));
        for (std::size_t i = 0; i < second.size(); ++i) {
            if (i == 0 && !first.empty()) second[i].opens_column = runs_on;
            ordered.push_back(std::move(second[i]));
        }
        left.clear();
        right.clear();
    };
    for (auto& line : page.lines) {
        // A line over both columns: a word across the parting, or the whole line between the
        // columns (a title or a page number centred over them).
        const bool crosses =
            std::any_of(line.words.begin(), line.words.end(),
                        [&](const PageWord& w) { return w.left < gutter->split && w.right > gutter->split; }) ||
            (!line.words.empty() && line.left >= gutter->left - 1 && line.right <= gutter->right + 1);
        if (line.words.empty() || crosses) {
            flush();
            ordered.push_back(std::move(line));
            continue;
        }
        auto on_left = part_of(line, false, middle, page.right_to_left);
        auto on_right = part_of(line, true, middle, page.right_to_left);
        if (!on_left.words.empty()) left.push_back(std::move(on_left));
        if (!on_right.words.empty()) right.push_back(std::move(on_right));
    }
    flush();
    page.lines = std::move(ordered);
}

void drop_margin_numbers(std::vector<PageLayout>& pages) {
    // The text's edges: where the lines start and end, leaving out a number set apart at either end.
    struct Candidate {
        std::size_t page;
        std::size_t line;
        bool at_end;
    };
    std::vector<Candidate> candidates;
    std::vector<double> starts;
    std::vector<double> ends;
    const double height = body_height(pages);
    if (height <= 0) return;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (std::size_t i = 0; i < pages[p].lines.size(); ++i) {
            const auto& words = pages[p].lines[i].words;
            if (words.empty()) continue;
            std::size_t first = 0;
            std::size_t last = words.size();
            const auto& back = words.back();
            if (all_digits(back.text) &&
                (words.size() == 1 || back.left - words[words.size() - 2].right >= MARGIN_GAP * height)) {
                candidates.push_back({p, i, true});
                --last;
            }
            const auto& front = words.front();
            if (words.size() > 1 && last > 1 && all_digits(front.text) &&
                words[1].left - front.right >= MARGIN_GAP * height) {
                candidates.push_back({p, i, false});
                ++first;
            }
            if (first < last) {
                starts.push_back(words[first].left);
                ends.push_back(words[last - 1].right);
            }
        }
    }
    if (starts.empty()) return;
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    // The text's edges: the outermost places where several lines start or end (a full line,
    // a running head, a direction set flush right); ragged verse reaches them seldom.
    const std::size_t several = std::min(starts.size() - 1, std::max<std::size_t>(2, starts.size() / 100));
    const double text_left = starts[several];
    const double text_right = ends[ends.size() - 1 - several];
    std::vector<Candidate> in_margin;
    for (const auto& c : candidates) {
        const auto& words = pages[c.page].lines[c.line].words;
        const auto& w = c.at_end ? words.back() : words.front();
        const bool beyond =
            c.at_end ? w.left >= text_right + MARGIN_GAP * height : w.right <= text_left - MARGIN_GAP * height;
        if (beyond) in_margin.push_back(c);
    }
    if (in_margin.size() < MARGIN_MIN_NUMBERS) return;
    // From the last candidate back, so that a line's two ends are taken in turn.
    for (auto it = in_margin.rbegin(); it != in_margin.rend(); ++it) {
        auto& line = pages[it->page].lines[it->line];
        if (it->at_end) line.words.pop_back();
        else line.words.erase(line.words.begin());
        if (!line.words.empty()) line.words.front().glued = false;
        rebuild(line, pages[it->page].right_to_left);
    }
    // A number that stood alone on its line leaves no line behind.
    for (auto& page : pages) {
        std::erase_if(page.lines, [](const PageLine& l) { return l.text.empty() && l.words.empty(); });
    }
}

void drop_footnotes(std::vector<PageLayout>& pages) {
    const double height = body_height(pages);
    if (height <= 0) return;
    for (auto& page : pages) {
        // The marks: small raised numbers glued to the word before them.
        std::set<std::string> marks;
        std::vector<std::pair<std::size_t, std::size_t>> mark_at;
        for (std::size_t i = 0; i < page.lines.size(); ++i) {
            const auto& words = page.lines[i].words;
            for (std::size_t k = 1; k < words.size(); ++k) {
                const auto& before = words[k - 1];
                const auto& w = words[k];
                const double h = height_of(before);
                if (!all_digits(w.text) || h <= 0) continue;
                if (height_of(w) <= MARK_MAX_HEIGHT * h && before.bottom - w.bottom >= MARK_MIN_RAISE * h &&
                    w.left - before.right <= MARK_MAX_GAP * h) {
                    marks.insert(w.text);
                    mark_at.emplace_back(i, k);
                }
            }
        }
        if (marks.empty()) continue;
        // The notes: the run of small lines at the foot of the page (under them only the
        // page number), from the first that starts with the number of a mark.
        auto small = [&](const PageLine& line) {
            if (line.words.empty()) return false;
            std::vector<double> hs;
            for (const auto& w : line.words) hs.push_back(height_of(w));
            return median(hs) <= NOTE_MAX_HEIGHT * height;
        };
        std::size_t end = page.lines.size();
        while (end > 0 && is_page_number_line(page.lines[end - 1].text)) --end;
        std::size_t begin = end;
        while (begin > 0 && small(page.lines[begin - 1])) --begin;
        std::size_t notes = end;
        for (std::size_t i = begin; i < end; ++i) {
            const auto& words = page.lines[i].words;
            if (!words.empty() && marks.contains(words.front().text)) {
                notes = i;
                break;
            }
        }
        // The marks go from the body, the notes from the foot.
        for (auto it = mark_at.rbegin(); it != mark_at.rend(); ++it) {
            if (it->first >= notes) continue;
            auto& line = page.lines[it->first];
            line.words.erase(line.words.begin() + static_cast<std::ptrdiff_t>(it->second));
            rebuild(line, page.right_to_left);
        }
        if (notes < end) {
            page.lines.erase(page.lines.begin() + static_cast<std::ptrdiff_t>(notes),
                             page.lines.begin() + static_cast<std::ptrdiff_t>(end));
        }
    }
}

}  // namespace kivo
