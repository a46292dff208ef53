// Throughput of the script parser on a synthetic script of about 10 MB, against a plain pass
// over the same text that only splits lines and counts characters, and the import's whole
// structuring step: the parse, then the clean-up the import runs on every top-level section.
// The three run in rounds, in turns (each round starts with the next one), so that a burst of
// load from other processes reaches all of them alike; medians over the rounds, in wall-clock
// time and in the CPU time of this thread, with the load average before and after.
//   build-*/bench/bench_structuring [megabytes] [rounds]

#include <fmt/format.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/text.hpp"
#include "show/parse.hpp"
#include "timing.hpp"

namespace {

// Xorshift generator with a fixed starting state, so the same size asked for always yields the
// same script and runs can be compared.
struct Random {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Reduces by modulo, so n must not be zero; every caller passes a nonempty list's size or a
    // positive constant.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

// The accented words put multi-byte UTF-8 into the text, so the character count and the parser
// both meet it; "the" appears twice and is drawn twice as often.
const std::vector<std::string> WORDS = {"the",    "night", "is",    "cold",   "and",     "I",     "have",
                                        "waited", "for",   "you",   "since",  "morning", "where", "were",
                                        "we",     "when",  "the",   "lamps",  "went",    "out",   "café",
                                        "déjà",   "über",  "naïve", "never",  "again",   "shall", "this",
                                        "house",  "stand", "empty", "listen", "to",      "me",    "now"};
const std::vector<std::string> SPEAKERS = {"MARTHA", "GEORGE", "LADY GREY", "O'BRIEN", "NURSE", "GUARD"};
const std::vector<std::string> MARKS = {",", ";", ":", " —", ""};
const std::vector<std::string> ENDS = {".", "?", "!", "...", "."};

// Builds 3 to 24 words (3 plus 0..21), with a mark after any word but the last one time in six,
// then an end mark.
std::string sentence(Random& r) {
    std::string s;
    const std::size_t n = 3 + r.below(22);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += WORDS[r.below(WORDS.size())];
        if (i + 1 < n && r.below(6) == 0) s += MARKS[r.below(MARKS.size())];
    }
    // Safe to index since there are at least three words; only an ASCII first byte is raised, so a
    // sentence opening with "über" keeps its lowercase letter under the default C locale.
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s + ENDS[r.below(ENDS.size())];
}

// Grows whole scenes until the size is reached, so the result overshoots `bytes` by up to one
// scene; a size of zero returns only the title and cast block.
std::string synthetic_script(std::size_t bytes) {
    Random r;
    std::string text = "THE LONG NIGHT\nA play in five acts\n\nCAST\nMARTHA\nGEORGE\n\n";
    int act = 0;
    int scene = 0;
    int page = 1;
    while (text.size() < bytes) {
        // Checked before the increment: scene 0 gives ACT 1 before SCENE 1, and scene 4 gives ACT
        // 2 before SCENE 5.
        if (scene % 4 == 0) {
            text += fmt::format("\nACT {}\n\n", ++act);
        }
        text += fmt::format("SCENE {}\n", ++scene);
        text += "(A room. Night. A lamp burns low.)\n\n";
        for (int speech = 0; speech < 60; ++speech) {
            const bool bare_name = r.below(3) == 0;
            const std::string& speaker = SPEAKERS[r.below(SPEAKERS.size())];
            if (bare_name) text += speaker + "\n";
            // The inner draw comes first: one speech in ten gets 1 to 30 lines, the rest 1 to 4.
            const std::size_t lines = 1 + r.below(r.below(10) == 0 ? 30 : 4);
            for (std::size_t l = 0; l < lines; ++l) {
                // Only a speaker not already on a line of its own gets the "NAME: " prefix, one
                // time in four as an aside.
                if (l == 0 && !bare_name) text += speaker + (r.below(4) == 0 ? " (aside): " : ": ");
                text += sentence(r);
                if (r.below(2)) text += " " + sentence(r);
                text += '\n';
            }
            if (r.below(5) == 0) text += "[" + sentence(r) + "]\n";
            if (r.below(15) == 0) text += fmt::format("\n{}\n", page++);
            text += '\n';
        }
        if (scene % 9 == 0) text += "\nINTERMISSION\n\n";
    }
    return text;
}

using namespace kivo::bench;

// Counts cues at every depth by recursing into nested sections.
std::size_t count_cues(const std::vector<kivo::Section>& sections) {
    std::size_t cues = 0;
    for (const auto& s : sections) cues += s.cues.size() + count_cues(s.sections);
    return cues;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric size reads as 0 and yields only the header text; rounds are clamped to at
    // least one.
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const std::string text = synthetic_script(static_cast<std::size_t>(megabytes * 1e6));
    // Taken from the real length, not the request, because the generator overshoots.
    const double mb = static_cast<double>(text.size()) / 1e6;

    std::size_t characters = 0;
    std::size_t lines = 0;
    std::size_t sections = 0;
    std::size_t cues = 0;
    std::size_t cleaned_cues = 0;
    std::vector<Step> steps;
    // Each body overwrites the counters it shares with main by reference, so the values printed
    // are those of the last round; the plain pass resets its counters because it adds to them.
    steps.push_back({"plain pass (split lines, count characters)", [&] {
                         characters = 0;
                         lines = 0;
                         kivo::text::LineReader reader(text);
                         std::string_view line;
                         while (reader.next(line)) {
                             characters += kivo::text::char_count(line);
                             ++lines;
                         }
                     }});
    steps.push_back({"parse_script_text", [&] {
                         const auto top = kivo::parse_script_text(text, kivo::TextParseConfig{});
                         sections = top.size();
                         cues = count_cues(top);
                     }});
    steps.push_back({"parse, then the import's clean-up", [&] {
                         auto top = kivo::parse_script_text(text, kivo::TextParseConfig{});
                         for (auto& section : top) {
                             section = kivo::clean_section(std::move(section),
                                                           kivo::CleanOptions{.drop_empty_sections = false,
                                                                              .drop_noise_cues = true});
                         }
                         cleaned_cues = count_cues(top);
                     }});

    const std::string load_before = load_average();
    for (int round = 0; round < rounds; ++round) {
        std::vector<Took> took(steps.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // Rotates the starting step: round 0 runs 0,1,2, round 1 runs 1,2,0, round 2 runs
            // 2,0,1, so each step takes each position equally often.
            const std::size_t at = (static_cast<std::size_t>(round) + i) % steps.size();
            took[at] = time_once(steps[at].body);
        }
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps[i].runs.push_back(took[i]);
            // Ratios are taken within one round against step 0, the plain pass, and their median
            // is printed, which need not equal the ratio of the medians.
            steps[i].wall_ratio.push_back(took[i].wall / took[0].wall);
            steps[i].cpu_ratio.push_back(took[i].cpu / took[0].cpu);
        }
    }

    fmt::print(
        "text: {:.2f} MB, {} lines, {} characters; parsed: {} top-level sections, {} cues ({} after the "
        "clean-up)\n",
        mb, lines, characters, sections, cues, cleaned_cues);
    fmt::print("medians of {} rounds in turns (load average {} before, {} after)\n", rounds, load_before,
               load_average());
    fmt::print("  {:<44} {:>9} {:>9} {:>8} {:>9} {:>8}\n", "", "wall ms", "MB/s", "×plain", "CPU ms", "×plain");
    for (const auto& step : steps) {
        // Wall and CPU medians are taken separately and may come from different rounds.
        const auto [w, c] = median_of(step.runs);
        // MB/s is the text size over the median wall time: 10 MB in 0.05 s prints 200.0.
        fmt::print("  {:<44} {:>9.1f} {:>9.1f} {:>8.2f} {:>9.1f} {:>8.2f}\n", step.name, w * 1e3, mb / w,
                   median(step.wall_ratio), c * 1e3, median(step.cpu_ratio));
    }
    // Index 1 is the parse alone and index 2 the parse with clean-up, following the order the
    // steps were pushed.
    const double parse_ratio = median(steps[1].wall_ratio);
    fmt::print("ratio parse / plain pass: {:.2f} (aim: at most 10); with the clean-up {:.2f}\n", parse_ratio,
               median(steps[2].wall_ratio));
}
