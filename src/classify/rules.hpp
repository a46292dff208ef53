#pragma once
// The line classifier: gives every line of a play script a kind (heading, stage direction,
// dialogue, ignored) and separates spoken words from a leading speaker name. Classifying a
// line depends on that line alone; the only shared state is the compiled patterns.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::classify {

enum class LineKind : std::uint8_t { Heading = 0, StageDirection = 1, Dialogue = 2, Ignored = 3 };

enum class HeadingKind { Act = 0, Scene = 1, Division = 2 };

struct ClassifiedLine {
    std::string text;
    float confidence = 1.0F;
    LineKind kind = LineKind::Ignored;
    bool operator==(const ClassifiedLine&) const = default;
};

// The pattern texts exactly as the rules state them; `\s` means the White_Space set.
inline constexpr std::string_view NAME_PATTERN = R"([A-Z]+(?:[\s'.-]+[A-Z]+)*)";
inline constexpr std::string_view ACT_HEADER = "(?i)^ACT\\s+[A-Z0-9.'\u2019]+\\.?$";
inline constexpr std::string_view SCENE_HEADER = "(?i)^SCENE\\s+[A-Z0-9.'\u2019]+\\.?$";
inline constexpr std::string_view DIVISION_HEADER =
    R"((?i)^(?:PROLOGUE|EPILOGUE|INTERMISSION|INTERLUDE|CURTAIN\s+CALL)$)";
inline constexpr std::string_view STAGE_DIRECTION = R"(^(?:\(.+\)|\[.+\]|\*.+\*)$)";
inline constexpr std::string_view CHARACTER_NAME_TAIL = "\\s*[:\uFF1A\u2014.]?$";
inline constexpr std::string_view SPEAKER_PREFIX_TAIL = "(?:\\s*\\([^)]*\\))?\\s*[:\uFF1A\u2014]\\s*(.+)$";

// One classified line whose text points into the line it was made from (the trimmed line,
// or the spoken words within it), for callers that keep the text alive themselves.
struct ClassifiedView {
    std::string_view text;
    float confidence = 1.0F;
    LineKind kind = LineKind::Ignored;
};

std::optional<HeadingKind> heading_kind(std::string_view text);
std::optional<std::string> speaker_dialogue(std::string_view trimmed_line);
ClassifiedLine uncertain_dialogue(std::string_view trimmed_line);
ClassifiedLine classify_line(std::string_view line);
// classify_line for a line already known to be valid UTF-8: no check, no copy.
ClassifiedView classify_valid_line(std::string_view line);

}  // namespace kivo::classify
