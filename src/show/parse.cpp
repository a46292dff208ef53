#include "show/parse.hpp"

#include <fmt/format.h>

#include <utility>

#include "classify/rules.hpp"
#include "platform/ids/ids.hpp"
#include "platform/text/text.hpp"

namespace kivo {
namespace {

using classify::ClassifiedLine;
using classify::HeadingKind;
using classify::LineKind;

Section implicit_scene(std::uint64_t& scene_counter) {
    Section scene = new_section(fmt::format("Scene {}", scene_counter));
    ++scene_counter;
    return scene;
}

// Byte offset just after the first `count` characters of `s`, or none when `s` has no
// more than `count` characters. Walks at most `count` + 1 characters.
std::optional<std::size_t> offset_after(std::string_view s, std::uint64_t count) {
    std::size_t i = 0;
    for (std::uint64_t n = 0; n < count; ++n) {
        if (i >= s.size()) return std::nullopt;
        i += text::decode_next(s, i).length;
    }
    if (i >= s.size()) return std::nullopt;
    return i;
}

bool has_at_least(std::string_view s, std::uint64_t count) {
    return count == 0 || offset_after(s, count - 1).has_value();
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

void cut_sentence(std::string_view s, const TextParseConfig& config,
                  std::vector<std::string_view>& pieces) {
    while (!s.empty()) {
        const auto window_end = offset_after(s, config.max_cue_length);
        const auto cut = window_end ? cut_position(s, *window_end, config.split_punctuation)
                                    : std::nullopt;
        if (!cut) {
            pieces.push_back(s);
            return;
        }
        pieces.push_back(text::trim(s.substr(0, *cut)));
        s = text::trim_start(s.substr(*cut));
    }
}

std::vector<std::string> merge_pieces(const std::vector<std::string_view>& pieces,
                                      std::uint64_t min_cue_length) {
    std::vector<std::string> cues;
    if (min_cue_length == 0) {
        cues.assign(pieces.begin(), pieces.end());
        return cues;
    }
    std::optional<std::string> held;
    for (std::string_view piece : pieces) {
        const bool long_enough = has_at_least(piece, min_cue_length);
        if (!held) {
            if (long_enough) {
                cues.emplace_back(piece);
            } else {
                held.emplace(piece);
            }
            continue;
        }
        held->push_back(' ');
        held->append(piece);
        if (long_enough) {
            cues.push_back(std::move(*held));
            held.reset();
        }
    }
    if (held) cues.push_back(std::move(*held));
    return cues;
}

// A cue whose text has nothing but whitespace, ASCII digits and ASCII punctuation.
bool is_noise(std::string_view cue_text) {
    for (std::size_t i = 0; i < cue_text.size();) {
        const auto d = text::decode_next(cue_text, i);
        const char32_t c = d.value;
        if (!(text::is_white_space(c) || (c >= U'0' && c <= U'9') || text::is_ascii_punctuation(c)))
            return false;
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

Section new_section(std::string title) {
    return Section{ids::new_uuid_v4(), std::move(title), {}, {}};
}

void push_sentence(std::vector<std::string>& sentences, std::string& buffer) {
    const std::string_view trimmed = text::trim(buffer);
    if (!trimmed.empty()) sentences.emplace_back(trimmed);
    buffer.clear();
}

void flush_pending_text(Section& section, std::string& pending_text, const TextParseConfig& config) {
    const std::string pending = std::exchange(pending_text, std::string());
    const std::string_view trimmed = text::trim(pending);
    if (trimmed.empty()) return;

    // Sentences end after every ASCII full stop, exclamation mark and question mark; those
    // bytes never occur inside a multi-byte character, so the search can run on bytes.
    std::vector<std::string> sentences;
    std::string buffer;
    for (std::size_t start = 0; start < trimmed.size();) {
        const auto end = trimmed.find_first_of(".!?", start);
        if (end == std::string_view::npos) {
            buffer.append(trimmed.substr(start));
            break;
        }
        buffer.append(trimmed.substr(start, end + 1 - start));
        push_sentence(sentences, buffer);
        start = end + 1;
    }
    push_sentence(sentences, buffer);

    std::vector<std::string_view> pieces;
    for (const std::string& sentence : sentences) cut_sentence(sentence, config, pieces);

    for (std::string& cue_text : merge_pieces(pieces, config.min_cue_length)) {
        section.cues.push_back(Cue{ids::new_uuid_v4(), std::move(cue_text)});
    }
}

void finish_scene(std::optional<Section>& open_scene, std::string& pending_text,
                  std::optional<Section>& open_act, std::vector<Section>& top_sections,
                  const TextParseConfig& config) {
    if (!open_scene) return;
    Section scene = std::move(*open_scene);
    open_scene.reset();
    flush_pending_text(scene, pending_text, config);
    scene_home(open_act, top_sections).push_back(std::move(scene));
}

void finish_act(std::optional<Section>& open_act, std::string& pending_text,
                std::vector<Section>& top_sections, const TextParseConfig& config,
                std::uint64_t& scene_counter) {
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
    std::vector<ClassifiedLine> lines;
    bool has_structure = false;
    for (ClassifiedLine& line : classify::classify_lines(text)) {
        has_structure = has_structure || line.kind == LineKind::Heading ||
                        line.kind == LineKind::StageDirection;
        lines.push_back(std::move(line));
    }

    std::vector<Section> top_sections;
    std::optional<Section> open_act;
    std::optional<Section> open_scene;
    std::string pending_text;
    std::uint64_t scene_counter = 1;
    bool in_body = false;

    for (const ClassifiedLine& line : lines) {
        if (line.text.empty()) {
            if (open_scene) flush_pending_text(*open_scene, pending_text, config);
            continue;
        }
        switch (line.kind) {
            case LineKind::Ignored:
                break;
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
                    open_act = new_section(line.text);
                } else if (kind == HeadingKind::Scene) {
                    if (!open_scene && !text::is_blank(pending_text))
                        flush_into_implicit_scene(pending_text, open_act, top_sections, config, scene_counter);
                    finish_scene(open_scene, pending_text, open_act, top_sections, config);
                    open_scene = new_section(line.text);
                } else if (kind == HeadingKind::Division) {
                    finish_scene(open_scene, pending_text, open_act, top_sections, config);
                    finish_act(open_act, pending_text, top_sections, config, scene_counter);
                    open_scene = new_section(line.text);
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
