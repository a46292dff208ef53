#include "classify/rules.hpp"

#include "classify/pattern.hpp"

#include <string>

namespace kivo::classify {
namespace {

using detail::Pattern;

std::string after_name(std::string_view tail) {
    return "^" + std::string(NAME_PATTERN) + std::string(tail);
}

// Built on first use, shared by every thread, and kept until the process ends (never
// destroyed, so a thread still classifying during exit is safe).
const Pattern& act_header() {
    static const Pattern& p = *new Pattern(ACT_HEADER, "act header regex is valid");
    return p;
}
const Pattern& scene_header() {
    static const Pattern& p = *new Pattern(SCENE_HEADER, "scene header regex is valid");
    return p;
}
const Pattern& division_header() {
    static const Pattern& p = *new Pattern(DIVISION_HEADER, "division header regex is valid");
    return p;
}
const Pattern& stage_direction() {
    static const Pattern& p = *new Pattern(STAGE_DIRECTION, "stage direction regex is valid");
    return p;
}
const Pattern& character_name() {
    static const Pattern& p = *new Pattern(after_name(CHARACTER_NAME_TAIL), "character name regex is valid");
    return p;
}
const Pattern& speaker_prefix() {
    static const Pattern& p = *new Pattern(after_name(SPEAKER_PREFIX_TAIL), "speaker prefix regex is valid");
    return p;
}

// Whitespace, ASCII digits, ASCII punctuation, en and em dashes: page numbers, rules of
// asterisks or dots. The text is trimmed and valid UTF-8.
bool has_no_words(std::string_view t) {
    for (std::size_t i = 0; i < t.size();) {
        const auto b = static_cast<unsigned char>(t[i]);
        if (b < 0x80) {
            const char32_t c = b;
            if (!(text::is_white_space(c) || (c >= '0' && c <= '9') || text::is_ascii_punctuation(c)))
                return false;
            ++i;
            continue;
        }
        const auto d = text::decode_at(t, i);
        if (!(text::is_white_space(d.value) || d.value == U'\u2013' || d.value == U'\u2014'))
            return false;
        i += d.length;
    }
    return true;
}

std::optional<HeadingKind> heading_kind_of_trimmed(std::string_view t) {
    if (act_header().matches(t)) return HeadingKind::Act;
    if (scene_header().matches(t)) return HeadingKind::Scene;
    if (division_header().matches(t)) return HeadingKind::Division;
    return std::nullopt;
}

std::optional<std::string> speaker_dialogue_of_valid(std::string_view t) {
    const auto group = speaker_prefix().capture(t, 1);
    if (!group) return std::nullopt;
    const auto spoken = text::trim(*group);
    if (spoken.empty()) return std::nullopt;
    return std::string(spoken);
}

// The patterns run without PCRE2's own UTF check, so broken bytes are mended first.
struct ValidText {
    explicit ValidText(std::string_view s) : view(s) {
        if (!text::is_valid_utf8(s)) {
            repaired = text::to_utf8_lossy(s);
            view = repaired;
        }
    }
    std::string repaired;
    std::string_view view;
};

}  // namespace

std::optional<HeadingKind> heading_kind(std::string_view text) {
    const ValidText valid(text);
    return heading_kind_of_trimmed(text::trim(valid.view));
}

std::optional<std::string> speaker_dialogue(std::string_view trimmed_line) {
    const ValidText valid(trimmed_line);
    return speaker_dialogue_of_valid(valid.view);
}

ClassifiedLine uncertain_dialogue(std::string_view trimmed_line) {
    return {std::string(trimmed_line), 0.5F, LineKind::Dialogue};
}

ClassifiedLine classify_line(std::string_view line) {
    const ValidText valid(line);
    const std::string_view t = text::trim(valid.view);
    if (t.empty()) return {std::string(), 1.0F, LineKind::Ignored};
    if (has_no_words(t)) return {std::string(t), 1.0F, LineKind::Ignored};
    if (heading_kind_of_trimmed(t)) return {std::string(t), 1.0F, LineKind::Heading};
    if (stage_direction().matches(t)) return {std::string(t), 1.0F, LineKind::StageDirection};
    if (character_name().matches(t)) return {std::string(t), 1.0F, LineKind::Ignored};
    if (auto spoken = speaker_dialogue_of_valid(t)) return {std::move(*spoken), 1.0F, LineKind::Dialogue};
    return uncertain_dialogue(t);
}

void ClassifiedLines::iterator::advance() {
    std::string_view line;
    if (reader_.next(line)) {
        current_ = classify_line(line);
    } else {
        done_ = true;
    }
}

}  // namespace kivo::classify
