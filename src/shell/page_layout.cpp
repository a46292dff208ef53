#include "shell/page_layout.hpp"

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
// page, give or take a small share of the page, and come back on many pages: at least
// three, and at least a tenth of the document.
constexpr double HEAD_BAND = 0.12;
constexpr double HEAD_POSITION_TOLERANCE = 0.02;
constexpr std::size_t HEAD_MIN_PAGES = 3;
constexpr double HEAD_MIN_SHARE = 0.1;
// Two lines further apart than this many body line pitches stand in two paragraphs.
constexpr double PARAGRAPH_GAP = 1.2;
// Pitches within this ratio of each other count as one line spacing.
constexpr double PITCH_CLUSTER = 1.08;
// A page's last line that stops this share of the text width short of the right margin
// ends its paragraph; a fuller one runs on over the page.
constexpr double SHORT_LINE = 0.1;
// A contents page: at least three entries, making up most of the page's lines.
constexpr std::size_t CONTENTS_MIN_ENTRIES = 3;
constexpr double CONTENTS_MIN_SHARE = 0.6;

bool is_dash(char32_t c) {
    return c == U'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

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

bool all_ascii_digits(std::string_view w) {
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A roman numeral written in canonical form, all capitals or all small letters.
bool is_roman_numeral(std::string_view w) {
    if (w.empty() || w.size() > 15) return false;
    const bool upper = std::all_of(w.begin(), w.end(), [](char c) { return std::string_view("IVXLCDM").find(c) != std::string_view::npos; });
    const bool lower = std::all_of(w.begin(), w.end(), [](char c) { return std::string_view("ivxlcdm").find(c) != std::string_view::npos; });
    if (!upper && !lower) return false;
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
    if (value <= 0 || value >= 4000) return false;
    static constexpr std::array<std::pair<int, std::string_view>, 13> steps{{{1000, "m"}, {900, "cm"}, {500, "d"},
                                                                             {400, "cd"}, {100, "c"}, {90, "xc"},
                                                                             {50, "l"}, {40, "xl"}, {10, "x"},
                                                                             {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}}};
    std::string canonical;
    for (const auto& [step, letters] : steps) {
        while (value >= step) {
            canonical += letters;
            value -= step;
        }
    }
    return canonical == lower_ascii(w);
}

bool is_number_word(std::string_view w) {
    static const std::set<std::string, std::less<>> words{
        "one",    "two",     "three",   "four",     "five",     "six",     "seven",    "eight",
        "nine",   "ten",     "eleven",  "twelve",   "thirteen", "fourteen", "fifteen", "sixteen",
        "seventeen", "eighteen", "nineteen", "twenty", "first", "second", "third", "fourth",
        "fifth",  "sixth",   "seventh", "eighth",   "ninth",    "tenth"};
    return words.contains(lower_ascii(w));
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

bool is_heading(std::string_view text) { return classify::heading_kind(text).has_value(); }

// A contents entry that ends in its page number: the title, leader dots or space, and the
// number («Act 1 ........ p. 5»). Answers the title and whether leaders or a page word
// mark it as an entry beyond doubt.
struct NumberedEntry {
    std::string_view title;
    bool marked;
};
std::optional<NumberedEntry> numbered_entry(std::string_view line) {
    std::string_view s = text::trim(line);
    std::size_t end = s.size();
    while (end > 0 && s[end - 1] >= '0' && s[end - 1] <= '9') --end;
    if (end == s.size() || s.size() - end > 4 || end == 0) return std::nullopt;
    if (s[end - 1] != '.' && s[end - 1] != ' ' && s[end - 1] != '\t') return std::nullopt;
    s = text::trim_end(s.substr(0, end));
    bool marked = false;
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
    while (!s.empty() && (s.back() == '.' || s.back() == ' ' || s.back() == '\t')) {
        if (s.back() == '.') ++dots;
        s.remove_suffix(1);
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

std::string comparable(std::string_view s) { return lower_ascii(text::trim(s)); }

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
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

// Page numbers in the outer bands, and lines of the bands that come back at the same place
// on many pages once their numbers are set aside. Only what stands between the page's edge
// and its first line of the play goes: a heading under an act heading at the top of every
// page stays. A running head that reads like a heading («ACT 2») stays once when the play
// prints that heading nowhere else, so the act survives on the page where it starts.
void drop_running_heads(std::vector<PageLayout>& pages) {
    struct Candidate {
        std::size_t page;
        std::size_t line;
        double y;  // as a share of the page height
    };
    Drops outer(pages);  // page numbers and running heads, wherever they stand in the band
    std::map<std::pair<bool, std::string>, std::vector<Candidate>> groups;
    std::unordered_map<std::string, std::size_t> occurrences;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto& page = pages[p];
        for (std::size_t i = 0; i < page.lines.size(); ++i) {
            const auto& line = page.lines[i];
            ++occurrences[std::string(text::trim(line.text))];
            if (page.height <= 0) continue;
            const double middle = (line.top + line.bottom) / 2 / page.height;
            const bool top = middle < HEAD_BAND;
            if (!top && middle <= 1 - HEAD_BAND) continue;
            if (is_page_number_line(line.text)) {
                outer.marks[p][i] = true;
                continue;
            }
            auto key = running_head_key(line.text);
            if (key.empty()) continue;
            groups[{top, std::move(key)}].push_back({p, i, middle});
        }
    }
    const auto needed = std::max<std::size_t>(
        HEAD_MIN_PAGES, static_cast<std::size_t>(std::ceil(static_cast<double>(pages.size()) * HEAD_MIN_SHARE)));
    auto pages_of = [](const std::vector<Candidate>& members) {
        std::set<std::size_t> distinct;
        for (const auto& m : members) distinct.insert(m.page);
        return distinct.size();
    };
    for (const auto& [key, candidates] : groups) {
        if (pages_of(candidates) < needed) continue;
        std::vector<double> ys;
        for (const auto& c : candidates) ys.push_back(c.y);
        const double at = median(ys);
        std::vector<Candidate> members;
        for (const auto& c : candidates) {
            if (std::abs(c.y - at) <= HEAD_POSITION_TOLERANCE) members.push_back(c);
        }
        if (pages_of(members) < needed) continue;
        std::unordered_map<std::string, std::size_t> in_group;
        for (const auto& m : members) ++in_group[std::string(text::trim(pages[m.page].lines[m.line].text))];
        std::set<std::string> kept_once;
        for (const auto& m : members) {
            const std::string text(text::trim(pages[m.page].lines[m.line].text));
            const bool heading_printed_only_here = is_heading(text) && occurrences[text] == in_group[text];
            if (heading_printed_only_here && kept_once.insert(text).second) continue;
            outer.marks[m.page][m.line] = true;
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

// The entries of a contents page: lines ending in page numbers, and headings that the play
// prints again later. A page made mostly of them is a contents page, and its entries go.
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
        const auto& lines = pages[p].lines;
        std::size_t entries = 0;
        std::size_t written = 0;
        std::vector<bool> entry(lines.size(), false);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (text::is_blank(lines[i].text)) continue;
            ++written;
            const auto numbered = numbered_entry(lines[i].text);
            if (numbered && (numbered->marked || comes_later(numbered->title, p))) {
                entry[i] = true;
            } else if (is_heading(text::trim(lines[i].text)) && comes_later(lines[i].text, p)) {
                entry[i] = true;
            }
            if (entry[i]) ++entries;
        }
        if (entries < CONTENTS_MIN_ENTRIES || static_cast<double>(entries) < CONTENTS_MIN_SHARE * static_cast<double>(written)) {
            continue;
        }
        drops.marks[p] = std::move(entry);
    }
    erase_marked(pages, drops);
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

bool starts_in_lower_case(std::string_view s) {
    s = text::trim_start(s);
    return !s.empty() && text::is_lowercase(text::decode_at(s, 0).value);
}

struct OutLine {
    std::string text;
    bool blank_before = false;
    bool gone = false;
};

// Mends a word broken at the end of a line inside a paragraph: the rest of the word moves up
// to its first part, and the lines stay the page's lines. A line that starts in capitals
// (a heading, a speaker) is never touched.
void mend_broken_words(std::vector<std::vector<OutLine>>& pages, const std::vector<bool>& paragraph_ends_page) {
    OutLine* previous = nullptr;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (auto& line : pages[p]) {
            if (previous && !line.blank_before && ends_in_broken_word(previous->text) &&
                starts_in_lower_case(line.text)) {
                std::string_view rest = text::trim_start(line.text);
                std::size_t word_end = 0;
                while (word_end < rest.size()) {
                    const auto d = text::decode_at(rest, word_end);
                    if (text::is_white_space(d.value)) break;
                    word_end += d.length;
                }
                std::string& first = previous->text;
                first.resize(text::trim_end(first).size());
                first.resize(last_char(first).second);
                first.append(rest.substr(0, word_end));
                line.text = std::string(text::trim_start(rest.substr(word_end)));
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

std::string running_head_key(std::string_view line) {
    std::string key;
    for (auto word : words_of(line)) {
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
        const auto core = word.substr(begin, end - begin);
        std::string piece(word.substr(0, begin));
        if (!core.empty() && (is_roman_numeral(core) || is_number_word(core))) {
            piece += '#';
        } else {
            bool in_number = false;
            for (std::size_t pos = 0; pos < core.size();) {
                const auto d = text::decode_at(core, pos);
                if (is_ascii_digit(d.value)) {
                    if (!in_number) piece += '#';
                    in_number = true;
                } else {
                    in_number = false;
                    piece += ascii_lower(core[pos]);
                    piece.append(core.substr(pos + 1, d.length - 1));
                }
                pos += d.length;
            }
        }
        piece += word.substr(end);
        if (!key.empty()) key += ' ';
        key += piece;
    }
    return key;
}

std::vector<std::string> script_page_texts(std::vector<PageLayout> pages) {
    drop_running_heads(pages);
    drop_contents_entries(pages);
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
                blank = lines[i].starts_paragraph || d <= 0 || (pitch > 0 && d > pitch * PARAGRAPH_GAP);
            }
            out[p].push_back(OutLine{lines[i].text, blank});
        }
        if (!lines.empty() && right_margin > left_margin) {
            const auto& last = lines.back();
            paragraph_ends_page[p] = last.right < right_margin - SHORT_LINE * (right_margin - left_margin) &&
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
