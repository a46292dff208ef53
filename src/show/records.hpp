#pragma once
// The show tree and its envelope. Each record owns its strings and lists outright; there
// are no parent links and no shared sub-trees.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

inline constexpr std::string_view SHOW_FILE_FORMAT = "kivo";
inline constexpr std::uint32_t SHOW_FILE_VERSION = 0;
inline constexpr std::string_view SHOW_FILE_EXTENSION = "kivo";

struct Cue {
    std::string id;
    std::string text;
    bool operator==(const Cue&) const = default;
};

struct Section {
    std::string id;
    std::string title;
    std::vector<Section> sections;
    std::vector<Cue> cues;
    bool operator==(const Section&) const = default;
};

struct Show {
    std::string title;
    std::string description;
    std::vector<Section> sections;
    bool operator==(const Show&) const = default;
};

struct ShowFile {
    std::string format;
    std::uint32_t version = 0;
    Show show;
    bool operator==(const ShowFile&) const = default;
};

struct LoadedShow {
    std::string path;
    ShowFile show_file;
};

// A complete, independent copy: every id, title, child section and cue.
std::vector<Section> clone_sections(const std::vector<Section>& sections);

}  // namespace kivo
