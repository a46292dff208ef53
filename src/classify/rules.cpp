#include "classify/rules.hpp"

#include "classify/pattern.hpp"

#include <string>

#include "platform/text/text.hpp"

namespace kivo::classify {
namespace {

using detail::Pattern;

std::string after_name(std::string_view tail) { return "^" + std::string(NAME_PATTERN) + std::string(tail); }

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
            if (!(text::is_white_space(c) || (c >= '0' && c <= '9') || text::is_ascii_punctuation(c))) return false;
            ++i;
            continue;
        }
        const auto d = text::decode_at(t, i);
        if (!(text::is_white_space(d.value) || d.value == U'\u2013' || d.value == U'\u2014')) return false;
        i += d.length;
    }
    return true;
}

// Each pattern starts with a fixed ASCII letter or mark. A line whose first byte is some
// other ASCII character cannot match and is spared the engine; a first byte of a
// multi-byte character always goes to the engine, which knows the case foldings.
bool starts_with_one_of(std::string_view t, std::string_view firsts) {
    const auto first = static_cast<unsigned char>(t.front());
    return first >= 0x80 || firsts.find(static_cast<char>(first)) != std::string_view::npos;
}

bool starts_with_capital(std::string_view t) { return t.front() >= 'A' && t.front() <= 'Z'; }

// A bare name holds no ASCII byte but capitals, whitespace, the name's separators and the
// closing mark; any other ASCII byte rules CHARACTER_NAME out.
bool may_be_character_name(std::string_view t) {
    if (!starts_with_capital(t)) return false;
    for (const char c : t) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || (b >= 'A' && b <= 'Z') || (b >= '\t' && b <= '\r')) continue;
        if (b != ' ' && b != '\'' && b != '.' && b != '-' && b != ':') return false;
    }
    return true;
}

std::optional<HeadingKind> heading_kind_of_trimmed(std::string_view t) {
    if (t.empty()) return std::nullopt;
    if (starts_with_one_of(t, "Aa") && act_header().matches(t)) return HeadingKind::Act;
    if (starts_with_one_of(t, "Ss") && scene_header().matches(t)) return HeadingKind::Scene;
    if (starts_with_one_of(t, "PpEeIiCc") && division_header().matches(t)) return HeadingKind::Division;
    return std::nullopt;
}

bool is_stage_direction(std::string_view t) {
    const char first = t.front();
    const char last = t.back();
    const bool enclosed =
        (first == '(' && last == ')') || (first == '[' && last == ']') || (first == '*' && last == '*');
    return enclosed && stage_direction().matches(t);
}

// A speaker's name is a run of capitals followed by more of the name, a parenthetical or
// the separator. A shorter run would leave a capital next, which none of those begin
// with, so the byte after the whole run decides; a multi-byte character goes to the engine.
bool may_have_speaker_prefix(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] >= 'A' && t[i] <= 'Z') ++i;
    if (i == 0 || i == t.size()) return false;
    const auto b = static_cast<unsigned char>(t[i]);
    return b >= 0x80 || (b >= '\t' && b <= '\r') || b == ' ' || b == '\'' || b == '.' || b == '-' || b == '(' ||
           b == ':';
}

std::optional<std::string_view> speaker_dialogue_of_valid(std::string_view t) {
    if (!may_have_speaker_prefix(t)) return std::nullopt;
    const auto group = speaker_prefix().capture(t, 1);
    if (!group) return std::nullopt;
    const auto spoken = text::trim(*group);
    if (spoken.empty()) return std::nullopt;
    return spoken;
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
    const auto spoken = speaker_dialogue_of_valid(valid.view);
    if (!spoken) return std::nullopt;
    return std::string(*spoken);
}

ClassifiedLine uncertain_dialogue(std::string_view trimmed_line) {
    return {std::string(trimmed_line), 0.5F, LineKind::Dialogue};
}

ClassifiedView classify_valid_line(std::string_view line) {
    const std::string_view t = text::trim(line);
    if (t.empty()) return {{}, 1.0F, LineKind::Ignored};
    if (has_no_words(t)) return {t, 1.0F, LineKind::Ignored};
    if (heading_kind_of_trimmed(t)) return {t, 1.0F, LineKind::Heading};
    if (is_stage_direction(t)) return {t, 1.0F, LineKind::StageDirection};
    if (may_be_character_name(t) && character_name().matches(t)) return {t, 1.0F, LineKind::Ignored};
    if (auto spoken = speaker_dialogue_of_valid(t)) return {*spoken, 1.0F, LineKind::Dialogue};
    // What uncertain_dialogue answers, without the copy.
    return {t, 0.5F, LineKind::Dialogue};
}

ClassifiedLine classify_line(std::string_view line) {
    const ValidText valid(line);
    const ClassifiedView view = classify_valid_line(valid.view);
    return {std::string(view.text), view.confidence, view.kind};
}

}  // namespace kivo::classify
