#include "shell/page_layout.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "classify/rules.hpp"
#include "platform/text/text.hpp"

namespace kivo {

namespace {

// Running heads and feet sit in the outer eighth of the page, at the same height on every
// page, give or take a small share of the page, and come back as the same line on at least
// three pages, each no more than two pages after the one before (a book may head its left and
// right pages differently); one that reads like a heading, on consecutive pages.
constexpr double HEAD_BAND = 0.12;
constexpr double HEAD_POSITION_TOLERANCE = 0.02;
constexpr std::size_t HEAD_MIN_PAGES = 3;
constexpr std::size_t HEAD_MAX_STEP = 2;
// A page numbered in roman numerals has another so numbered within this many pages of it.
constexpr std::size_t ROMAN_SEQUENCE_REACH = 3;
// A speech's first line stands within this many line pitches of its speaker's name.
constexpr double SPEECH_LINE_DISTANCE = 1.5;
// Two lines further apart than this many body line pitches stand in two paragraphs.
constexpr double PARAGRAPH_GAP = 1.2;
// Pitches within this ratio of each other count as one line spacing.
constexpr double PITCH_CLUSTER = 1.08;
// A page's last line that stops this share of the text width short of the right margin
// ends its paragraph; a fuller one runs on over the page.
constexpr double SHORT_LINE = 0.1;
// A contents page: at least three entries, making up most of the lines from its first entry
// to its last.
constexpr std::size_t CONTENTS_MIN_ENTRIES = 3;
constexpr double CONTENTS_MIN_SHARE = 0.6;
// A page number stands apart from its entry's title when this many text heights of white
// space lie between them.
constexpr double CONTENTS_NUMBER_APART = 3;

bool is_dash(char32_t c) { return c == U'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212; }

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = ascii_lower(c);
    return out;
}

std::vector<std::string_view> words_of(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    for (std::size_t pos = 0; pos < s.size();) {
        const auto d = text::decode_next(s, pos);
        if (text::is_white_space(d.value)) {
            if (start != std::string_view::npos) words.push_back(s.substr(start, pos - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = pos;
        }
        pos += d.length;
    }
    if (start != std::string_view::npos) words.push_back(s.substr(start));
    return words;
}

// The last scalar value of a valid UTF-8 text and where it starts.
std::pair<char32_t, std::size_t> last_char(std::string_view s) {
    std::size_t pos = s.size();
    while (pos > 0 && (static_cast<unsigned char>(s[pos - 1]) & 0xC0) == 0x80) --pos;
    if (pos > 0) --pos;
    return {text::decode_at(s, pos).value, pos};
}

// Where a word's letters and digits begin and end, without the punctuation around them.
std::pair<std::size_t, std::size_t> core_bounds(std::string_view word) {
    std::size_t begin = 0;
    std::size_t end = word.size();
    while (begin < end) {
        const auto d = text::decode_at(word, begin);
        if (text::is_alphanumeric(d.value)) break;
        begin += d.length;
    }
    while (end > begin) {
        const auto [c, at] = last_char(word.substr(0, end));
        if (text::is_alphanumeric(c)) break;
        end = at;
    }
    return {begin, end};
}

bool all_ascii_digits(std::string_view w) {
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a roman numeral in capitals or small letters, read by the subtractive rule.
int roman_value(std::string_view w) {
    auto value_of = [](char c) {
        switch (ascii_lower(c)) {
        case 'i': return 1;
        case 'v': return 5;
        case 'x': return 10;
        case 'l': return 50;
        case 'c': return 100;
        case 'd': return 500;
        default: return 1000;
        }
    };
    int value = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const int v = value_of(w[i]);
        if (i + 1 < w.size() && v < value_of(w[i + 1])) value -= v;
        else value += v;
    }
    return value;
}

// A roman numeral written in canonical form, all capitals or all small letters.
bool is_roman_numeral(std::string_view w) {
    if (w.empty() || w.size() > 15) return false;
    const bool upper = std::all_of(w.begin(), w.end(), [](char c) {
        return std::string_view("IVXLCDM").find(c) != std::string_view::npos;
    });
    const bool lower = std::all_of(w.begin(), w.end(), [](char c) {
        return std::string_view("ivxlcdm").find(c) != std::string_view::npos;
    });
    if (!upper && !lower) return false;
    int value = roman_value(w);
    if (value <= 0 || value >= 4000) return false;
    static constexpr std::array<std::pair<int, std::string_view>, 13> steps{{{1000, "m"},
                                                                             {900, "cm"},
                                                                             {500, "d"},
                                                                             {400, "cd"},
                                                                             {100, "c"},
                                                                             {90, "xc"},
                                                                             {50, "l"},
                                                                             {40, "xl"},
                                                                             {10, "x"},
                                                                             {9, "ix"},
                                                                             {5, "v"},
                                                                             {4, "iv"},
                                                                             {1, "i"}}};
    std::string canonical;
    for (const auto& [step, letters] : steps) {
        while (value >= step) {
            canonical += letters;
            value -= step;
        }
    }
    return canonical == lower_ascii(w);
}

bool is_page_number(std::string_view w) { return (all_ascii_digits(w) && w.size() <= 4) || is_roman_numeral(w); }

// Strips what a page number is dressed in: dashes, brackets, rules and dots around it.
std::string_view strip_number_dress(std::string_view s) {
    auto dress = [](char32_t c) {
        return text::is_white_space(c) || is_dash(c) || c == 0x00B7 || c == 0x2022 ||
               std::u32string_view(U"()[]{}<>|~*.:").find(c) != std::u32string_view::npos;
    };
    std::size_t begin = 0;
    while (begin < s.size()) {
        const auto d = text::decode_at(s, begin);
        if (!dress(d.value)) break;
        begin += d.length;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const auto [c, at] = last_char(s.substr(0, end));
        if (!dress(c)) break;
        end = at;
    }
    return s.substr(begin, end - begin);
}

bool is_page_word(std::string_view w) {
    const auto lower = lower_ascii(w);
    return lower == "page" || lower == "p." || lower == "p" || lower == "pg." || lower == "pg" || lower == "pp.";
}

// The number of a page-number line that is a roman numeral («iv», «– XII –», «Page iv of x»).
std::optional<int> roman_page_number(std::string_view text_line) {
    if (!is_page_number_line(text_line)) return std::nullopt;
    const auto words = words_of(strip_number_dress(text_line));
    const std::size_t at = !words.empty() && is_page_word(words.front()) ? 1 : 0;
    if (at >= words.size() || !is_roman_numeral(words[at])) return std::nullopt;
    return roman_value(words[at]);
}

bool is_heading(std::string_view text) { return classify::heading_kind(text).has_value(); }

std::string comparable(std::string_view s) {
    std::string out;
    for (auto word : words_of(s)) {
        if (!out.empty()) out.push_back(' ');
        out += lower_ascii(word);
    }
    return out;
}

// A numeral as a recogniser may read it: the strokes of I, V and X, with the letters and
// signs that it takes a stroke for.
bool is_misread_numeral(std::string_view w) {
    return !w.empty() && w.size() <= 6 && std::all_of(w.begin(), w.end(), [](char c) {
        return std::string_view("IVXivxl1|!").find(c) != std::string_view::npos;
    }) && std::any_of(w.begin(), w.end(), [](char c) {
        return std::string_view("IVXivx").find(c) != std::string_view::npos;
    });
}

// A line of a page's outer band as running heads are told apart: its words, its shape (the
// words with every number written #, and on a recognised page every numeral-like word %),
// the numbers in order, and which of them may be the page number.
struct HeadLine {
    std::string text;
    std::string shape;
    std::vector<long> numbers;
    std::vector<std::size_t> page_number_at;
    bool heading = false;
    bool speech = false;  // reads as a speaker's name and words
};

HeadLine head_line(std::string_view line, bool recognised) {
    HeadLine head;
    head.text = comparable(line);
    head.heading = is_heading(text::trim(line));
    head.speech = classify::speaker_dialogue(text::trim(line)).has_value();
    const auto words = words_of(line);
    for (std::size_t w = 0; w < words.size(); ++w) {
        const auto word = words[w];
        if (!head.shape.empty()) head.shape.push_back(' ');
        const auto [begin, end] = core_bounds(word);
        const auto core = word.substr(begin, end - begin);
        head.shape += word.substr(0, begin);
        const bool after_page_word = w > 0 && is_page_word(words[w - 1]);
        if (recognised && !head.heading && is_misread_numeral(core)) {
            head.shape += "%";
        } else if (all_ascii_digits(core) && core.size() <= 4 && (w == 0 || w + 1 == words.size() || after_page_word)) {
            head.page_number_at.push_back(head.numbers.size());
            head.numbers.push_back(std::stol(std::string(core)));
            head.shape += '#';
        } else {
            for (std::size_t pos = 0; pos < core.size();) {
                std::size_t digits = pos;
                while (digits < core.size() && is_ascii_digit(static_cast<unsigned char>(core[digits]))) ++digits;
                if (digits > pos) {
                    head.numbers.push_back(digits - pos <= 9 ? std::stol(std::string(core.substr(pos, digits - pos)))
                                                             : -1);
                    head.shape += '#';
                    pos = digits;
                    continue;
                }
                const auto d = text::decode_at(core, pos);
                head.shape += ascii_lower(core[pos]);
                head.shape.append(core.substr(pos + 1, d.length - 1));
                pos += d.length;
            }
        }
        head.shape += word.substr(end);
    }
    return head;
}

// Two lines are one running head when they read the same, or differ only in the numbers of a
// line that carries the page number (at its start or end) and that number goes up as the
// page does: «MACBETH Act 1, Scene 4 5» then «MACBETH Act 1, Scene 5 6» on the next page. A
// line that reads like a heading is one running head only with a line that reads exactly as
// it does; lines that read like a speech only by their page number («A DOLL'S HOUSE —
// Act I 12»), since a refrain is spoken again word for word.
bool same_head(const HeadLine& a, std::size_t page_a, const HeadLine& b, std::size_t page_b) {
    if (a.heading || b.heading) return a.heading && b.heading && a.text == b.text;
    if (a.shape != b.shape || a.numbers.size() != b.numbers.size()) return false;
    bool by_page_number = false;
    if (page_b > page_a) {
        const auto step = static_cast<long>(page_b - page_a);
        by_page_number = std::any_of(a.page_number_at.begin(), a.page_number_at.end(),
                                     [&](std::size_t k) { return b.numbers[k] - a.numbers[k] == step; });
    }
    if (a.speech || b.speech) return by_page_number;
    return a.numbers == b.numbers || by_page_number;
}

// A contents entry that ends in its page number: the title, leaders (dots, ellipses) or white
// space, and the number («Act 1 ........ p. 5», «Scene 1 . . . . 4», «Preface   vii»).
// Answers the title and whether leaders, a page word or a wide space before the number
// (`number_apart`) mark it as an entry beyond doubt.
struct NumberedEntry {
    std::string_view title;
    bool marked;
};
bool is_leader_dot(char32_t c) { return c == U'.' || c == 0x00B7 || c == 0x2024 || c == 0x2026; }

// On a recognised page the recogniser may read a leader as dots and then letters («Scene 1...
// ee eee eee») and lose the page number: a title, a run of three dots or more, then short
// scraps only (letters and the leader's dots: «0... ee»).
std::optional<NumberedEntry> entry_with_misread_leader(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        const auto d = text::decode_at(s, pos);
        if (is_leader_dot(d.value)) break;
        pos += d.length;
    }
    const auto title = text::trim_end(s.substr(0, pos));
    std::size_t dots = 0;
    std::size_t after = pos;
    while (after < s.size()) {
        const auto d = text::decode_at(s, after);
        if (d.value == 0x2026) dots += 3;
        else if (is_leader_dot(d.value)) ++dots;
        else if (!text::is_white_space(d.value)) break;
        after += d.length;
    }
    if (title.empty() || dots < 3) return std::nullopt;
    for (const auto word : words_of(s.substr(after))) {
        std::size_t letters = 0;
        for (std::size_t at = 0; at < word.size();) {
            const auto d = text::decode_at(word, at);
            if (!is_leader_dot(d.value)) ++letters;
            at += d.length;
        }
        if (letters > 3) return std::nullopt;
    }
    return NumberedEntry{title, true};
}

std::optional<NumberedEntry> numbered_entry(std::string_view line, bool number_apart, bool recognised) {
    std::string_view s = text::trim(line);
    std::size_t end = s.size();
    while (end > 0 && s[end - 1] != ' ' && s[end - 1] != '\t' && s[end - 1] != '.') --end;
    const auto number = s.substr(end);
    const bool roman = number.size() <= 6 && is_roman_numeral(number) &&
                       std::all_of(number.begin(), number.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (!(all_ascii_digits(number) && number.size() <= 4) && !roman) {
        if (recognised) return entry_with_misread_leader(s);
        return std::nullopt;
    }
    if (end == 0) return std::nullopt;
    s = text::trim_end(s.substr(0, end));
    bool marked = number_apart;
    for (std::string_view word : {"page", "p.", "pg.", "pp."}) {
        if (s.size() > word.size() && lower_ascii(s.substr(s.size() - word.size())) == word) {
            const char before = s[s.size() - word.size() - 1];
            if (before == ' ' || before == '.') {
                s = text::trim_end(s.substr(0, s.size() - word.size()));
                marked = true;
                break;
            }
        }
    }
    std::size_t dots = 0;
    while (!s.empty()) {
        const auto [c, at] = last_char(s);
        if (c == U'.' || c == 0x00B7 || c == 0x2024) {
            ++dots;
        } else if (c == 0x2026) {
            dots += 3;
        } else if (!text::is_white_space(c)) {
            break;
        }
        s = s.substr(0, at);
    }
    if (dots >= 2) marked = true;
    bool has_letter = false;
    for (std::size_t pos = 0; pos < s.size();) {
        const auto d = text::decode_at(s, pos);
        if (text::is_alphabetic(d.value)) has_letter = true;
        pos += d.length;
    }
    if (!has_letter) return std::nullopt;
    return NumberedEntry{s, marked};
}

// The lines of a page that share one baseline, left to right: a contents entry whose page
// number the reader took for a column of its own is one row again.
struct Row {
    std::vector<std::size_t> lines;
    std::string text;
    bool number_apart = false;  // white space of several text heights before the last word
};

std::vector<Row> rows_of(const PageLayout& page) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        if (!text::is_blank(page.lines[i].text)) order.push_back(i);
    }
    const auto& lines = page.lines;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return lines[a].bottom != lines[b].bottom ? lines[a].bottom < lines[b].bottom : lines[a].left < lines[b].left;
    });
    std::vector<Row> rows;
    for (const auto i : order) {
        const auto& line = lines[i];
        bool joined = false;
        if (!rows.empty()) {
            const auto& other = lines[rows.back().lines.front()];
            const double overlap = std::min(other.bottom, line.bottom) - std::max(other.top, line.top);
            const double height = std::min(other.bottom - other.top, line.bottom - line.top);
            const double taller = std::max(other.bottom - other.top, line.bottom - line.top);
            if (height > 0 && overlap >= height / 2 && taller <= 1.5 * height) {
                rows.back().lines.push_back(i);
                joined = true;
            }
        }
        if (!joined) rows.push_back(Row{{i}, {}, false});
    }
    for (auto& row : rows) {
        std::sort(row.lines.begin(), row.lines.end(),
                  [&](std::size_t a, std::size_t b) { return lines[a].left < lines[b].left; });
        for (const auto i : row.lines) {
            if (!row.text.empty()) row.text.push_back(' ');
            row.text += text::trim(lines[i].text);
        }
        const auto& last = lines[row.lines.back()];
        const double height = last.bottom - last.top;
        if (row.lines.size() > 1) {
            const auto& before = lines[row.lines[row.lines.size() - 2]];
            row.number_apart = last.left - before.right >= CONTENTS_NUMBER_APART * height;
        } else {
            // One line from the title to the number: far wider than its characters need.
            std::size_t chars = 0;
            for (std::size_t pos = 0; pos < row.text.size(); pos += text::decode_at(row.text, pos).length) ++chars;
            row.number_apart = last.right - last.left >= (static_cast<double>(chars) + CONTENTS_NUMBER_APART) * height;
        }
    }
    return rows;
}

struct Drops {
    explicit Drops(const std::vector<PageLayout>& pages) {
        marks.reserve(pages.size());
        for (const auto& page : pages) marks.emplace_back(page.lines.size(), false);
    }
    std::vector<std::vector<bool>> marks;
};

void erase_marked(std::vector<PageLayout>& pages, const Drops& drops) {
    for (std::size_t p = 0; p < pages.size(); ++p) {
        auto& lines = pages[p].lines;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (drops.marks[p][i]) continue;
            if (kept != i) lines[kept] = std::move(lines[i]);
            ++kept;
        }
        lines.resize(kept);
    }
}

// A line in capitals that the parser takes for a speaker's name (no heading).
bool is_name_line(std::string_view trimmed) {
    const auto kind = classify::classify_line(trimmed).kind;
    return kind == classify::LineKind::Ignored &&
           std::any_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

double body_line_pitch(const std::vector<PageLayout>& pages);

// Stage text is the play's own, wherever it stands and however often it comes back.
bool is_stage_text(std::string_view trimmed) {
    return classify::classify_line(trimmed).kind == classify::LineKind::StageDirection;
}

void union_join(std::vector<std::size_t>& parent, std::size_t a, std::size_t b) {
    auto root = [&](std::size_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    parent[root(a)] = root(b);
}

std::size_t union_root(std::vector<std::size_t>& parent, std::size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
}

// Page numbers in the outer bands, and running heads and feet: lines of the bands that come
// back as the same line at the same place on pages close together (`same_running_head`).
// Only what stands between the page's edge and its first line of the play goes: a heading
// under an act heading at the top of every page stays. A running head that reads like a
// heading («ACT 2») stays once when no page it heads prints that heading in its body, so
// the act survives on the page where it starts.
void drop_running_heads(std::vector<PageLayout>& pages) {
    struct Candidate {
        std::size_t page;
        std::vector<std::size_t> lines;
        bool top;
        double y;  // as a share of the page height
        HeadLine head;
    };
    // A roman numeral alone on its line may be the play's own «I» («I.», «I —»): it is a page
    // number only when the numbers of pages close by follow it in sequence.
    struct RomanNumber {
        std::size_t page;
        std::vector<std::size_t> lines;
        int value;
    };
    const double pitch = body_line_pitch(pages);
    Drops outer(pages);  // page numbers and running heads, wherever they stand in the band
    std::vector<RomanNumber> romans;
    std::vector<Candidate> candidates;
    std::vector<std::vector<std::size_t>> on_page(pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto& page = pages[p];
        if (page.height <= 0) continue;
        // A head is read as the row it prints: its title and its page number may come as two
        // lines of the reader's.
        const auto rows = rows_of(page);
        auto close = [&](const Row& a, const Row& b) {
            const double d = page.lines[b.lines.front()].baseline - page.lines[a.lines.front()].baseline;
            return pitch > 0 && std::abs(d) <= SPEECH_LINE_DISTANCE * pitch;
        };
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& row = rows[r];
            const auto& first = page.lines[row.lines.front()];
            const double middle = (first.top + first.bottom) / 2 / page.height;
            const bool top = middle < HEAD_BAND;
            if (!top && middle <= 1 - HEAD_BAND) continue;
            bool numbers_only = true;
            for (const auto i : row.lines) {
                if (!is_page_number_line(page.lines[i].text)) {
                    numbers_only = false;
                } else if (const auto roman = roman_page_number(page.lines[i].text)) {
                    romans.push_back({p, {i}, *roman});
                } else {
                    outer.marks[p][i] = true;
                }
            }
            if (numbers_only) continue;
            if (is_page_number_line(row.text)) {
                if (const auto roman = roman_page_number(row.text)) {
                    romans.push_back({p, row.lines, *roman});
                } else {
                    for (const auto i : row.lines) outer.marks[p][i] = true;
                }
                continue;
            }
            if (is_stage_text(row.text)) continue;
            // A speaker's name alone on its line, with the speech right under it.
            const bool name = is_name_line(row.text);
            if (!name && r > 0 && is_name_line(rows[r - 1].text) && close(rows[r - 1], row)) continue;
            if (name && r + 1 < rows.size() && close(row, rows[r + 1]) && !is_name_line(rows[r + 1].text) &&
                !is_page_number_line(rows[r + 1].text)) {
                continue;
            }
            on_page[p].push_back(candidates.size());
            candidates.push_back({p, row.lines, top, middle, head_line(row.text, page.recognised)});
        }
    }
    for (const auto& here : romans) {
        const bool in_sequence = std::any_of(romans.begin(), romans.end(), [&](const RomanNumber& other) {
            const auto pages_apart = static_cast<long>(other.page) - static_cast<long>(here.page);
            if (pages_apart == 0 || std::abs(pages_apart) > static_cast<long>(ROMAN_SEQUENCE_REACH)) return false;
            // One page to a page, or two on a sheet of two pages.
            const long apart = other.value - here.value;
            return apart == pages_apart || apart == 2 * pages_apart;
        });
        if (!in_sequence) continue;
        for (const auto i : here.lines) outer.marks[here.page][i] = true;
    }
    std::vector<std::size_t> parent(candidates.size());
    for (std::size_t c = 0; c < candidates.size(); ++c) parent[c] = c;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const auto& here = candidates[c];
        for (std::size_t step = 1; step <= HEAD_MAX_STEP && step <= here.page; ++step) {
            for (const auto d : on_page[here.page - step]) {
                const auto& before = candidates[d];
                // A heading is a running head only when it heads page after page: the same
                // «SCENE 2» on every other page heads a scene of one page in each act.
                if (step > 1 && (before.head.heading || here.head.heading)) continue;
                if (before.top == here.top && std::abs(before.y - here.y) <= HEAD_POSITION_TOLERANCE &&
                    same_head(before.head, before.page, here.head, here.page)) {
                    union_join(parent, c, d);
                }
            }
        }
    }
    std::map<std::size_t, std::vector<std::size_t>> runs;
    for (std::size_t c = 0; c < candidates.size(); ++c) runs[union_root(parent, c)].push_back(c);
    for (const auto& [root, members] : runs) {
        std::set<std::size_t> distinct;
        for (const auto m : members) distinct.insert(candidates[m].page);
        if (distinct.size() < HEAD_MIN_PAGES) continue;
        std::size_t first = members.front();
        for (const auto m : members) {
            if (candidates[m].page < candidates[first].page) first = m;
        }
        bool keep_first = false;
        if (candidates[first].head.heading) {
            keep_first = true;
            for (const auto page : distinct) {
                for (std::size_t i = 0; i < pages[page].lines.size(); ++i) {
                    const bool member = std::any_of(members.begin(), members.end(), [&](std::size_t m) {
                        const auto& lines = candidates[m].lines;
                        return candidates[m].page == page && std::find(lines.begin(), lines.end(), i) != lines.end();
                    });
                    if (!member && comparable(pages[page].lines[i].text) == candidates[first].head.text) {
                        keep_first = false;
                    }
                }
            }
        }
        for (const auto m : members) {
            if (keep_first && m == first) continue;
            for (const auto i : candidates[m].lines) outer.marks[candidates[m].page][i] = true;
        }
    }
    // From each edge inwards, up to the first line that is neither.
    Drops drops(pages);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto& lines = pages[p].lines;
        std::vector<std::size_t> order(lines.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        auto middle = [&](std::size_t i) { return lines[i].top + lines[i].bottom; };
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return middle(a) < middle(b); });
        for (auto it = order.begin(); it != order.end() && outer.marks[p][*it]; ++it) drops.marks[p][*it] = true;
        for (auto it = order.rbegin(); it != order.rend() && outer.marks[p][*it]; ++it) drops.marks[p][*it] = true;
    }
    erase_marked(pages, drops);
}

// The entries of a contents page: rows ending in page numbers, and a list of headings that
// the play prints again later. A run of rows made mostly of them, at least three, is the contents, and
// its rows go; what the page prints above or below it stays, and so does every heading of
// the play itself, later in the document.
void drop_contents_entries(std::vector<PageLayout>& pages) {
    std::unordered_map<std::string, std::size_t> last_page;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const auto& line : pages[p].lines) last_page[comparable(line.text)] = p;
    }
    auto comes_later = [&](std::string_view s, std::size_t p) {
        const auto found = last_page.find(comparable(s));
        return found != last_page.end() && found->second > p;
    };
    Drops drops(pages);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto rows = rows_of(pages[p]);
        std::vector<bool> entry(rows.size(), false);
        std::vector<bool> listed_heading(rows.size(), false);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto numbered = numbered_entry(rows[r].text, rows[r].number_apart, pages[p].recognised);
            entry[r] = numbered && (numbered->marked || comes_later(numbered->title, p));
            listed_heading[r] = !entry[r] && is_heading(rows[r].text) && comes_later(rows[r].text, p);
        }
        // A heading without a page number is an entry only in a list of entries with nothing
        // between them («ACT ONE», «ACT TWO», «ACT THREE» on a title page): a page of the play
        // sets its speeches and directions between its headings, whatever their form.
        for (std::size_t r = 0; r < rows.size();) {
            std::size_t end = r;
            while (end < rows.size() && (entry[end] || listed_heading[end])) ++end;
            if (end - r >= CONTENTS_MIN_ENTRIES) {
                for (std::size_t k = r; k < end; ++k) entry[k] = true;
            }
            r = std::max(end, r + 1);
        }
        const auto entries = static_cast<std::size_t>(std::count(entry.begin(), entry.end(), true));
        if (entries < CONTENTS_MIN_ENTRIES) continue;
        const auto first = static_cast<std::size_t>(std::find(entry.begin(), entry.end(), true) - entry.begin());
        const auto last =
            rows.size() - 1 - static_cast<std::size_t>(std::find(entry.rbegin(), entry.rend(), true) - entry.rbegin());
        const auto block = last - first + 1;
        if (static_cast<double>(entries) < CONTENTS_MIN_SHARE * static_cast<double>(block)) continue;
        // A speech among the entries makes it a page of the play.
        bool speech = false;
        for (std::size_t r = first; r <= last; ++r) {
            if (!entry[r] && classify::speaker_dialogue(rows[r].text)) speech = true;
        }
        if (speech) continue;
        for (std::size_t r = first; r <= last; ++r) {
            for (const auto i : rows[r].lines) drops.marks[p][i] = true;
        }
    }
    erase_marked(pages, drops);
}

// «(MORE)»: a stage manuscript's mark under the last line of a page whose speech goes on over
// the page.
bool is_more_mark(std::string_view line) { return comparable(line) == "(more)"; }

// «NORA (CONT'D)»: the name of a speaker whose speech goes on after a page break (or after
// a line of stage business), with the manuscript's mark. Answers the name alone.
std::optional<std::string_view> continued_speaker(std::string_view line) {
    const auto s = text::trim(line);
    const auto open = s.rfind('(');
    if (open == std::string_view::npos || s.back() != ')') return std::nullopt;
    std::string mark = comparable(s.substr(open + 1, s.size() - open - 2));
    for (std::size_t at; (at = mark.find("\u2019")) != std::string::npos;) mark.replace(at, 3, 1, '\'');
    static const std::set<std::string, std::less<>> marks{"cont'd", "cont'd.", "contd",     "contd.",
                                                          "cont.",  "cont",    "continued", "continuing"};
    if (!marks.contains(mark)) return std::nullopt;
    const auto name = text::trim(s.substr(0, open));
    if (name.empty() || !(name.front() >= 'A' && name.front() <= 'Z') || !(name.back() >= 'A' && name.back() <= 'Z')) {
        return std::nullopt;
    }
    const bool in_capitals = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || c == ' ' || c == '\'' || c == '.' || c == '-';
    });
    if (!in_capitals) return std::nullopt;
    return name;
}

// A stage manuscript's marks at a page break: «(MORE)» as the last line of a page goes, and the
// page is marked as running on into the next; «NAME (CONT'D)» keeps only the name, which the
// parser takes as a speaker's name, so the speech reads on as one.
std::vector<bool> drop_manuscript_marks(std::vector<PageLayout>& pages) {
    std::vector<bool> runs_on(pages.size(), false);
    Drops drops(pages);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        auto& lines = pages[p].lines;
        for (auto& line : lines) {
            if (const auto name = continued_speaker(line.text)) line.text = std::string(*name);
        }
        for (std::size_t i = lines.size(); i-- > 0;) {
            if (text::is_blank(lines[i].text)) continue;
            if (is_more_mark(lines[i].text)) {
                drops.marks[p][i] = true;
                runs_on[p] = true;
            }
            break;
        }
    }
    erase_marked(pages, drops);
    return runs_on;
}

// The distance between the baselines of two lines of one paragraph: the smallest pitch that
// many pairs of neighbouring lines share. Zero when the document has too few lines to say.
double body_line_pitch(const std::vector<PageLayout>& pages) {
    std::vector<double> pitches;
    for (const auto& page : pages) {
        for (std::size_t i = 1; i < page.lines.size(); ++i) {
            const auto& a = page.lines[i - 1];
            const auto& b = page.lines[i];
            const double d = b.baseline - a.baseline;
            const double height = std::max(a.bottom - a.top, b.bottom - b.top);
            if (d > 0 && d >= height / 2) pitches.push_back(d);
        }
    }
    if (pitches.empty()) return 0;
    std::sort(pitches.begin(), pitches.end());
    const std::size_t needed = std::max<std::size_t>(1, pitches.size() / 20);
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        const auto end = std::upper_bound(pitches.begin() + static_cast<std::ptrdiff_t>(i), pitches.end(),
                                          pitches[i] * PITCH_CLUSTER);
        const auto count = static_cast<std::size_t>(end - pitches.begin()) - i;
        if (count >= needed) return pitches[i + count / 2];
    }
    return pitches[pitches.size() / 2];
}

// The left and right edges of the body text: the medians over the pages that hold enough lines.
std::pair<double, double> body_margins(const std::vector<PageLayout>& pages) {
    std::vector<double> lefts;
    std::vector<double> rights;
    for (const auto& page : pages) {
        if (page.lines.size() < 5) continue;
        double left = page.lines.front().left;
        double right = page.lines.front().right;
        for (const auto& line : page.lines) {
            left = std::min(left, line.left);
            right = std::max(right, line.right);
        }
        lefts.push_back(left);
        rights.push_back(right);
    }
    return {median(lefts), median(rights)};
}

// A word broken over two lines: the first line ends in a hyphen after a letter.
bool ends_in_broken_word(std::string_view s) {
    s = text::trim_end(s);
    if (s.empty()) return false;
    const auto [c, at] = last_char(s);
    if (c != U'-' && c != 0x00AD && c != 0x2010) return false;
    if (at == 0) return false;
    return text::is_alphabetic(last_char(s.substr(0, at)).first);
}

// A capital letter: a letter of a script with small letters that is none of them.
bool is_capital(char32_t c) { return u_isupper(static_cast<UChar32>(c)) != 0; }

// An act or scene heading as a recogniser may read its roman numeral, with a small l, a 1 or a
// bar for a stroke («ACT Il», «Scene lII.»), mended to the numeral printed. Any other line is
// answered as it is.
std::string heading_numeral_mended(std::string_view line) {
    const auto words = words_of(text::trim(line));
    if (words.size() != 2) return std::string(line);
    const auto word = lower_ascii(words[0]);
    if (word != "act" && word != "scene") return std::string(line);
    auto numeral = words[1];
    const bool stop = numeral.size() > 1 && numeral.back() == '.';
    if (stop) numeral.remove_suffix(1);
    const bool misread = std::any_of(numeral.begin(), numeral.end(), [](char c) { return c == 'l' || c == '|'; });
    if (!misread || !is_misread_numeral(numeral)) return std::string(line);
    std::string mended(numeral);
    for (auto& c : mended) {
        if (c == 'l' || c == '1' || c == '|' || c == '!') c = 'I';
    }
    // Read as strokes in capitals, the numeral must be one: «xl» (forty) stays as it is.
    if (!is_roman_numeral(mended)) return std::string(line);
    return std::string(words[0]) + " " + mended + (stop ? "." : "");
}

struct OutLine {
    std::string text;
    bool blank_before = false;
    bool gone = false;
};

// The first word of a text and where it ends.
std::string_view first_word(std::string_view s) {
    std::size_t end = 0;
    while (end < s.size()) {
        const auto d = text::decode_at(s, end);
        if (text::is_white_space(d.value)) break;
        end += d.length;
    }
    return s.substr(0, end);
}

// A word as the document's vocabulary holds it: in small letters, without the punctuation
// around it.
std::string vocabulary_form(std::string_view word) {
    const auto [begin, end] = core_bounds(word);
    return lower_ascii(word.substr(begin, end - begin));
}

// The words that the document prints whole, on one line: what a broken word is checked against.
using Vocabulary = std::unordered_map<std::string, std::size_t>;

Vocabulary whole_words(const std::vector<std::vector<OutLine>>& pages) {
    Vocabulary words;
    bool after_break = false;
    for (const auto& page : pages) {
        for (const auto& line : page) {
            auto list = words_of(line.text);
            const bool breaks = ends_in_broken_word(line.text);
            for (std::size_t i = 0; i < list.size(); ++i) {
                if ((i == 0 && after_break) || (i + 1 == list.size() && breaks)) continue;
                const auto form = vocabulary_form(list[i]);
                if (form.empty()) continue;
                ++words[form];
                // The parts of a compound are words of their own.
                if (form.find('-') != std::string::npos) {
                    std::size_t from = 0;
                    for (std::size_t at; (at = form.find('-', from)) != std::string::npos; from = at + 1) {
                        if (at > from) ++words[form.substr(from, at - from)];
                    }
                    if (from < form.size()) ++words[form.substr(from)];
                }
            }
            after_break = breaks;
        }
    }
    return words;
}

// The letters of a word, without the punctuation around it.
std::size_t letter_count(std::string_view w) {
    std::size_t letters = 0;
    for (std::size_t at = 0; at < w.size();) {
        const auto d = text::decode_at(w, at);
        if (text::is_alphabetic(d.value)) ++letters;
        at += d.length;
    }
    return letters;
}

bool is_hyphen(char32_t c) { return c == U'-' || c == 0x2010; }

// Whether a word holds a hyphen between two letters, a compound's own. `from_end` reads the
// word from its end back (the first part of a broken word), else from its start (the rest):
// «mother-in», «in-law.», but not «servers.--From», where a dash follows the word.
bool holds_hyphen(std::string_view w, bool from_end) {
    std::vector<char32_t> chars;
    for (std::size_t at = 0; at < w.size();) {
        const auto d = text::decode_at(w, at);
        chars.push_back(d.value);
        at += d.length;
    }
    if (from_end) std::reverse(chars.begin(), chars.end());
    std::size_t i = 0;
    while (i < chars.size() && !text::is_alphabetic(chars[i])) ++i;
    for (; i < chars.size(); ++i) {
        if (text::is_alphabetic(chars[i])) continue;
        if (!is_hyphen(chars[i]) || i + 1 >= chars.size() || !text::is_alphabetic(chars[i + 1])) return false;
        return true;
    }
    return false;
}

// Whether the hyphen at the end of `first` belongs to the word that `rest` completes, or was
// added by the typesetter where it broke the word. Only a hyphen the typesetter added may go.
// A soft hyphen is the typesetter's. Then the document decides: the word printed whole
// elsewhere, with the hyphen or without («Nar-|row-minded» where «narrow-minded» is printed).
// Then the word's form: a compound that holds another hyphen before or after the break was
// broken at one of its own («mother-in-|law», «mother-|in-law»); a capital after the break
// («Anglo-|Saxon») or a piece shorter than a typesetter leaves (one letter before, two after:
// «e-|mail», «lay-|by») is the word's own; so is a break between two halves that the document
// prints as words of their own («self-|respect», «twenty-|four»). Otherwise the hyphen goes,
// as most line-end hyphens are added.
bool hyphen_is_the_words_own(std::string_view first, std::string_view rest, const Vocabulary& words) {
    const auto [hyphen, at] = last_char(first);
    if (hyphen == 0x00AD) return false;
    const std::string_view stem = first.substr(0, at);
    const auto head = vocabulary_form(stem);
    const auto tail = vocabulary_form(rest);
    auto printed = [&](const std::string& w) { return words.contains(w); };
    if (!head.empty() && !tail.empty()) {
        const bool joined = printed(head + tail);
        const bool hyphenated = printed(head + "-" + tail);
        if (joined != hyphenated) return hyphenated;
        if (joined) return false;
    }
    if (holds_hyphen(stem, true) || holds_hyphen(rest, false)) return true;
    if (head.empty() || tail.empty()) return false;
    const auto rest_start = text::trim_start(rest);
    if (!rest_start.empty() && is_capital(text::decode_at(rest_start, 0).value)) return true;
    if (letter_count(stem) <= 1 || letter_count(rest) <= 2) return true;
    // Both halves are words, and the second is no mere ending: «self-respect», «twenty-four».
    return head.size() >= 2 && tail.size() >= 3 && printed(head) && printed(tail);
}

// A line that goes on with the second half of a compound whose first half ends the line
// above: it starts in small letters, or with a capitalised word of small letters after it
// («Anglo-|Saxon») on a line the classifier reads as no heading and no speaker's line.
bool continues_broken_word(std::string_view s) {
    s = text::trim_start(s);
    if (s.empty()) return false;
    const auto first = text::decode_at(s, 0);
    if (text::is_lowercase(first.value)) return true;
    if (!is_capital(first.value)) return false;
    const auto word = first_word(s);
    bool small_after = false;
    for (std::size_t at = first.length; at < word.size();) {
        const auto d = text::decode_at(word, at);
        if (is_capital(d.value)) return false;
        if (text::is_lowercase(d.value)) small_after = true;
        at += d.length;
    }
    if (!small_after) return false;
    const auto line = classify::classify_line(text::trim(s));
    return line.kind == classify::LineKind::Dialogue && !classify::speaker_dialogue(text::trim(s));
}

// Mends a word broken at the end of a line inside a paragraph: the rest of the word moves up
// to its first part, and the lines stay the page's lines. A heading or a speaker's line is
// never touched. The hyphen goes only when the typesetter added it.
void mend_broken_words(std::vector<std::vector<OutLine>>& pages, const std::vector<bool>& paragraph_ends_page) {
    const auto words = whole_words(pages);
    OutLine* previous = nullptr;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (auto& line : pages[p]) {
            if (previous && !line.blank_before && ends_in_broken_word(previous->text) &&
                continues_broken_word(line.text)) {
                std::string_view rest = text::trim_start(line.text);
                const auto rest_word = first_word(rest);
                std::string& first = previous->text;
                first.resize(text::trim_end(first).size());
                const auto broken = words_of(first).back();
                if (!hyphen_is_the_words_own(broken, rest_word, words)) first.resize(last_char(first).second);
                first.append(rest_word);
                line.text = std::string(text::trim_start(rest.substr(rest_word.size())));
                if (line.text.empty()) {
                    line.gone = true;
                    continue;
                }
            }
            previous = &line;
        }
        if (paragraph_ends_page[p]) previous = nullptr;
    }
}

}  // namespace

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

std::string page_plain_text(const PageLayout& page) {
    std::string out;
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        if (i > 0) out.push_back('\n');
        out += page.lines[i].text;
    }
    return out;
}

bool is_page_number_line(std::string_view text_line) {
    std::string body;
    for (char c : strip_number_dress(text_line)) {
        if (c == '/') body += " of ";
        else body += c;
    }
    const auto words = words_of(body);
    std::size_t i = 0;
    if (i < words.size() && is_page_word(words[i])) ++i;
    if (i >= words.size() || !is_page_number(words[i])) return false;
    ++i;
    if (i == words.size()) return true;
    return words.size() == i + 2 && lower_ascii(words[i]) == "of" && is_page_number(words[i + 1]);
}

bool same_running_head(std::string_view a, std::size_t page_a, std::string_view b, std::size_t page_b,
                       bool recognised) {
    const auto ta = text::trim(a);
    const auto tb = text::trim(b);
    if (is_stage_text(ta) || is_stage_text(tb)) return false;
    return same_head(head_line(ta, recognised), page_a, head_line(tb, recognised), page_b);
}

std::vector<std::string> script_page_texts(std::vector<PageLayout> pages) {
    drop_margin_numbers(pages);
    drop_footnotes(pages);
    drop_running_heads(pages);
    drop_contents_entries(pages);
    const auto runs_on = drop_manuscript_marks(pages);
    const double pitch = body_line_pitch(pages);
    const auto [left_margin, right_margin] = body_margins(pages);

    std::vector<std::vector<OutLine>> out(pages.size());
    std::vector<bool> paragraph_ends_page(pages.size(), false);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto& lines = pages[p].lines;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            bool blank = false;
            if (i > 0) {
                const double d = lines[i].baseline - lines[i - 1].baseline;
                // Going back up, or along the same baseline, is a new block of the page.
                blank = lines[i].starts_paragraph ||
                        (!lines[i].opens_column && (d <= 0 || (pitch > 0 && d > pitch * PARAGRAPH_GAP)));
            }
            auto line = heading_spaced(lines[i].text);
            if (pages[p].recognised) line = heading_numeral_mended(line);
            out[p].push_back(OutLine{std::move(line), blank});
        }
        if (!lines.empty() && right_margin > left_margin) {
            const auto& last = lines.back();
            paragraph_ends_page[p] = !runs_on[p] &&
                                     last.right < right_margin - SHORT_LINE * (right_margin - left_margin) &&
                                     !ends_in_broken_word(last.text);
        }
    }
    mend_broken_words(out, paragraph_ends_page);

    std::vector<std::string> texts;
    texts.reserve(pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::string page_text;
        bool first = true;
        for (const auto& line : out[p]) {
            if (line.gone) continue;
            if (!first) {
                page_text.push_back('\n');
                if (line.blank_before) page_text.push_back('\n');
            }
            page_text += line.text;
            first = false;
        }
        if (!first && paragraph_ends_page[p]) page_text.push_back('\n');
        texts.push_back(std::move(page_text));
    }
    return texts;
}

}  // namespace kivo
