#pragma once
// The script parser and cue cutter: turns the text of a play script into acts, scenes and
// divisions holding cues, and cleans a finished section tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "show/records.hpp"

namespace kivo {

// How dialogue is cut into cues. Lengths count characters (Unicode scalar values).
struct TextParseConfig {
    // A sentence longer than this is cut into pieces.
    std::uint64_t max_cue_length = 140;
    // A piece shorter than this is joined with the pieces after it; 0 joins nothing.
    std::uint64_t min_cue_length = 40;
    // Cut marks, in order of priority.
    std::vector<char32_t> split_punctuation{U';', U':', U'\u2014', U','};
    bool operator==(const TextParseConfig&) const = default;
};

struct CleanOptions {
    bool drop_empty_sections = false;
    bool drop_noise_cues = false;
};

// Classifies every line and answers the top-level sections (acts, and scenes or divisions
// outside acts). Never fails; ids come from the system's random source, whose failure
// throws (see ids::new_uuid_v4).
std::vector<Section> parse_script_text(std::string_view text, const TextParseConfig& config);

// Closes the open scene, if any: flushes the pending text into it and places it in the
// open act, or at the top level when no act is open.
void finish_scene(std::optional<Section>& open_scene, std::string& pending_text, std::optional<Section>& open_act,
                  std::vector<Section>& top_sections, const TextParseConfig& config);

// Closes the open act, if any: an act without scenes gets the pending text as one implicit
// scene; the pending text is emptied and the act goes to the top level.
void finish_act(std::optional<Section>& open_act, std::string& pending_text, std::vector<Section>& top_sections,
                const TextParseConfig& config, std::uint64_t& scene_counter);

// A section with a fresh id, the given title, and no children or cues.
Section new_section(std::string title);

// Cuts the pending text into cues appended to `section`; `pending_text` is left empty.
void flush_pending_text(Section& section, std::string& pending_text, const TextParseConfig& config);

// Appends the trimmed buffer to `sentences` unless it is empty; the buffer is emptied.
void push_sentence(std::vector<std::string>& sentences, std::string& buffer);

// Drops noise cues and, when asked, descendants left with neither cues nor sections.
// The given section itself is always kept.
Section clean_section(Section section, const CleanOptions& options);

}  // namespace kivo
