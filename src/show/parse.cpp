#include "show/parse.hpp"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <utility>

#include "classify/rules.hpp"
#include "platform/ids/ids.hpp"
#include "platform/text/text.hpp"

namespace kivo {
namespace {

using classify::HeadingKind;
using classify::LineKind;

Section implicit_scene(std::uint64_t& scene_counter) {
    Section scene = new_section(fmt::format("Scene {}", scene_counter));
    ++scene_counter;
    return scene;
}

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;

// The eight bytes at `i`, the first of them in the lowest byte.
std::uint64_t word_at(std::string_view s, std::size_t i) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    return word;
}

// Eight ASCII bytes at `i`: eight characters of one byte each.
bool is_ascii_word(std::string_view s, std::size_t i) { return (word_at(s, i) & HIGH_BITS) == 0; }

// The high bit of every byte of `word` that equals `byte`; exact up to the first such byte.
std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (EVERY_BYTE * byte);
    return (x - EVERY_BYTE) & ~x & HIGH_BITS;
}

// The first ASCII full stop, exclamation mark or question mark at or after `from`, looked
// for eight bytes at a time; npos when there is none.
std::size_t find_sentence_end(std::string_view s, std::size_t from) {
    std::size_t i = from;
    for (; i + 8 <= s.size(); i += 8) {
        const std::uint64_t word = word_at(s, i);
        const std::uint64_t ends = bytes_equal(word, '.') | bytes_equal(word, '!') | bytes_equal(word, '?');
        if (ends != 0) return i + static_cast<std::size_t>(std::countr_zero(ends) / 8);
    }
    for (; i < s.size(); ++i) {
        if (s[i] == '.' || s[i] == '!' || s[i] == '?') return i;
    }
    return std::string_view::npos;
}

// Byte offset just after the first `count` characters of `s`, or none when `s` has no
// more than `count` characters. Walks at most `count` + 1 characters.
std::optional<std::size_t> offset_after(std::string_view s, std::uint64_t count) {
    // A character takes at least one byte: a text of no more bytes than that is short enough.
    if (s.size() <= count) return std::nullopt;
    std::size_t i = 0;
    std::uint64_t n = 0;
    while (n < count) {
        if (i >= s.size()) return std::nullopt;
        if (count - n >= 8 && i + 8 <= s.size() && is_ascii_word(s, i)) {
            i += 8;
            n += 8;
            continue;
        }
        i += text::decode_next(s, i).length;
        ++n;
    }
    if (i >= s.size()) return std::nullopt;
    return i;
}

// Bytes that begin a character: all but UTF-8 continuation bytes. A walk by decode_next
// takes at least that many characters, and exactly that many in valid UTF-8.
std::size_t leading_bytes(std::string_view s) {
    std::size_t continuations = 0;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        const std::uint64_t word = word_at(s, i);
        // One bit per continuation byte, summed into the top byte.
        const std::uint64_t marks = (word & ~(word << 1) & HIGH_BITS) >> 7;
        continuations += static_cast<std::size_t>((marks * EVERY_BYTE) >> 56);
    }
    for (; i < s.size(); ++i) continuations += (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    return s.size() - continuations;
}

bool has_at_least(std::string_view s, std::uint64_t count) {
    if (count == 0) return true;
    // A character takes one to four bytes.
    if (s.size() < count) return false;
    if (s.size() / 4 >= count || leading_bytes(s) >= count) return true;
    return offset_after(s, count - 1).has_value();
}

std::optional<std::size_t> last_white_space(std::string_view s) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < s.size();) {
        const auto d = text::decode_next(s, i);
        if (text::is_white_space(d.value)) found = i;
        i += d.length;
    }
    return found;
}

std::optional<std::size_t> first_white_space(std::string_view s, std::size_t from) {
    for (std::size_t i = from; i < s.size();) {
        const auto d = text::decode_next(s, i);
        if (text::is_white_space(d.value)) return i;
        i += d.length;
    }
    return std::nullopt;
}

// Where an over-long sentence is cut, given the byte length of its window: after the last
// occurrence of the first listed mark found in the window, else at the window's last
// whitespace, else at the first whitespace after it.
std::optional<std::size_t> cut_position(std::string_view s, std::size_t window_end,
                                        const std::vector<char32_t>& marks) {
    const std::string_view window = s.substr(0, window_end);
    std::string encoded;
    for (char32_t mark : marks) {
        encoded.clear();
        text::append_utf8(encoded, mark);
        const auto at = window.rfind(encoded);
        if (at != std::string_view::npos) return at + encoded.size();
    }
    if (auto at = last_white_space(window)) return at;
    return first_white_space(s, window_end);
}

// Joins short pieces to the pieces after them and appends one cue per resulting text.
// A piece that stands alone is copied once, straight from the flushed text.
class CueMaker {
public:
    CueMaker(Section& section, std::uint64_t min_cue_length) : section_(section), min_(min_cue_length) {}

    void add_piece(std::string_view piece) {
        if (min_ == 0) {
            add_cue(std::string(piece));
            return;
        }
        const bool long_enough = has_at_least(piece, min_);
        if (!holding_) {
            if (long_enough) {
                add_cue(std::string(piece));
            } else {
                held_.assign(piece);
                holding_ = true;
            }
            return;
        }
        held_.push_back(' ');
        held_.append(piece);
        if (long_enough) {
            add_cue(std::exchange(held_, std::string()));
            holding_ = false;
        }
    }

    void finish() {
        if (holding_) add_cue(std::exchange(held_, std::string()));
        holding_ = false;
    }

private:
    void add_cue(std::string text) { section_.cues.push_back(Cue{ids::new_uuid_v4(), std::move(text)}); }

    Section& section_;
    std::uint64_t min_;
    std::string held_;
    bool holding_ = false;
};

void cut_sentence(std::string_view s, const TextParseConfig& config, CueMaker& cues) {
    while (!s.empty()) {
        const auto window_end = offset_after(s, config.max_cue_length);
        const auto cut = window_end ? cut_position(s, *window_end, config.split_punctuation) : std::nullopt;
        if (!cut) {
            cues.add_piece(s);
            return;
        }
        cues.add_piece(text::trim(s.substr(0, *cut)));
        s = text::trim_start(s.substr(*cut));
    }
}

// Cuts a text into cues: its sentences, each trimmed and cut to length, in one pass over
// views into the text. Sentences end after every ASCII full stop, exclamation mark and
// question mark; those bytes never occur inside a multi-byte character.
void cut_into_cues(Section& section, std::string_view pending, const TextParseConfig& config) {
    const std::string_view trimmed = text::trim(pending);
    if (trimmed.empty()) return;
    CueMaker cues(section, config.min_cue_length);
    std::size_t start = 0;
    for (std::size_t end; (end = find_sentence_end(trimmed, start)) != std::string_view::npos; start = end + 1) {
        cut_sentence(text::trim(trimmed.substr(start, end + 1 - start)), config, cues);
    }
    cut_sentence(text::trim(trimmed.substr(start)), config, cues);
    cues.finish();
}

// A cue whose text has nothing but whitespace, ASCII digits and ASCII punctuation.
bool is_noise(std::string_view cue_text) {
    for (std::size_t i = 0; i < cue_text.size();) {
        const auto d = text::decode_next(cue_text, i);
        const char32_t c = d.value;
        if (!(text::is_white_space(c) || (c >= U'0' && c <= U'9') || text::is_ascii_punctuation(c))) return false;
        i += d.length;
    }
    return true;
}

void append_dialogue(std::string& pending_text, std::string_view line) {
    if (!pending_text.empty()) pending_text.push_back(' ');
    pending_text.append(line);
}

std::vector<Section>& scene_home(std::optional<Section>& open_act, std::vector<Section>& top_sections) {
    return open_act ? open_act->sections : top_sections;
}

void flush_into_implicit_scene(std::string& pending_text, std::optional<Section>& open_act,
                               std::vector<Section>& top_sections, const TextParseConfig& config,
                               std::uint64_t& scene_counter) {
    Section scene = implicit_scene(scene_counter);
    flush_pending_text(scene, pending_text, config);
    scene_home(open_act, top_sections).push_back(std::move(scene));
}

}  // namespace

Section new_section(std::string title) { return Section{ids::new_uuid_v4(), std::move(title), {}, {}}; }

void push_sentence(std::vector<std::string>& sentences, std::string& buffer) {
    const std::string_view trimmed = text::trim(buffer);
    if (!trimmed.empty()) sentences.emplace_back(trimmed);
    buffer.clear();
}

void flush_pending_text(Section& section, std::string& pending_text, const TextParseConfig& config) {
    cut_into_cues(section, pending_text, config);
    // Emptied, not released: the parser fills the same buffer again for the next flush.
    pending_text.clear();
}

void finish_scene(std::optional<Section>& open_scene, std::string& pending_text, std::optional<Section>& open_act,
                  std::vector<Section>& top_sections, const TextParseConfig& config) {
    if (!open_scene) return;
    Section scene = std::move(*open_scene);
    open_scene.reset();
    flush_pending_text(scene, pending_text, config);
    scene_home(open_act, top_sections).push_back(std::move(scene));
}

void finish_act(std::optional<Section>& open_act, std::string& pending_text, std::vector<Section>& top_sections,
                const TextParseConfig& config, std::uint64_t& scene_counter) {
    if (!open_act) return;
    Section act = std::move(*open_act);
    open_act.reset();
    if (act.sections.empty() && !text::is_blank(pending_text)) {
        Section scene = implicit_scene(scene_counter);
        flush_pending_text(scene, pending_text, config);
        act.sections.push_back(std::move(scene));
    }
    pending_text.clear();
    top_sections.push_back(std::move(act));
}

std::vector<Section> parse_script_text(std::string_view text, const TextParseConfig& config) {
    // Checked once here, the lines need no check of their own and are classified as views
    // into the text; mending the whole text mends each line as classifying it alone would.
    std::string mended;
    if (!text::is_valid_utf8(text)) {
        mended = text::to_utf8_lossy(text);
        text = mended;
    }
    std::vector<classify::ClassifiedView> lines;
    bool has_structure = false;
    text::LineReader reader(text);
    for (std::string_view raw; reader.next(raw);) {
        const classify::ClassifiedView line = classify::classify_valid_line(raw);
        has_structure = has_structure || line.kind == LineKind::Heading || line.kind == LineKind::StageDirection;
        lines.push_back(line);
    }

    std::vector<Section> top_sections;
    std::optional<Section> open_act;
    std::optional<Section> open_scene;
    std::string pending_text;
    std::uint64_t scene_counter = 1;
    bool in_body = false;

    for (const classify::ClassifiedView& line : lines) {
        if (line.text.empty()) {
            if (open_scene) flush_pending_text(*open_scene, pending_text, config);
            continue;
        }
        switch (line.kind) {
        case LineKind::Ignored: break;
        case LineKind::Dialogue:
            if (!has_structure || in_body) append_dialogue(pending_text, line.text);
            break;
        case LineKind::StageDirection:
            // A stage direction starts the body as a heading does, so a script whose
            // only structure is stage directions keeps the dialogue that follows them.
            in_body = true;
            break;
        case LineKind::Heading: {
            const auto kind = classify::heading_kind(line.text);
            // Only a stage direction before the first heading leaves dialogue with no
            // section open; it must not run on into the act or division opened here.
            if (kind != HeadingKind::Scene && !open_act && !open_scene && !text::is_blank(pending_text))
                flush_into_implicit_scene(pending_text, open_act, top_sections, config, scene_counter);
            if (kind == HeadingKind::Act) {
                finish_scene(open_scene, pending_text, open_act, top_sections, config);
                finish_act(open_act, pending_text, top_sections, config, scene_counter);
                open_act = new_section(std::string(line.text));
            } else if (kind == HeadingKind::Scene) {
                if (!open_scene && !text::is_blank(pending_text))
                    flush_into_implicit_scene(pending_text, open_act, top_sections, config, scene_counter);
                finish_scene(open_scene, pending_text, open_act, top_sections, config);
                open_scene = new_section(std::string(line.text));
            } else if (kind == HeadingKind::Division) {
                finish_scene(open_scene, pending_text, open_act, top_sections, config);
                finish_act(open_act, pending_text, top_sections, config, scene_counter);
                open_scene = new_section(std::string(line.text));
            }
            in_body = true;
            break;
        }
        }
    }

    finish_scene(open_scene, pending_text, open_act, top_sections, config);
    finish_act(open_act, pending_text, top_sections, config, scene_counter);
    if (scene_counter == 1 && !text::is_blank(pending_text)) {
        Section scene = new_section("Scene 1");
        flush_pending_text(scene, pending_text, config);
        top_sections.push_back(std::move(scene));
    }
    return top_sections;
}

Section clean_section(Section section, const CleanOptions& options) {
    std::vector<Section> children;
    children.reserve(section.sections.size());
    for (Section& child : section.sections) {
        Section cleaned = clean_section(std::move(child), options);
        if (options.drop_empty_sections && cleaned.cues.empty() && cleaned.sections.empty()) continue;
        children.push_back(std::move(cleaned));
    }
    section.sections = std::move(children);
    if (options.drop_noise_cues) {
        std::erase_if(section.cues, [](const Cue& cue) { return is_noise(cue.text); });
    }
    return section;
}

}  // namespace kivo
