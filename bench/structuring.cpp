// Throughput of the script parser on a synthetic script of about 10 MB, against a plain pass
// over the same text that only splits lines and counts characters.
//   build-*/bench/bench_structuring [megabytes]

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/text.hpp"
#include "show/parse.hpp"

namespace {

struct Random {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

const std::vector<std::string> WORDS = {
    "the", "night", "is", "cold", "and", "I", "have", "waited", "for", "you", "since", "morning",
    "where", "were", "we", "when", "the", "lamps", "went", "out", "café", "déjà", "über", "naïve",
    "never", "again", "shall", "this", "house", "stand", "empty", "listen", "to", "me", "now"};
const std::vector<std::string> SPEAKERS = {"MARTHA", "GEORGE", "LADY GREY", "O'BRIEN", "NURSE", "GUARD"};
const std::vector<std::string> MARKS = {",", ";", ":", " —", ""};
const std::vector<std::string> ENDS = {".", "?", "!", "...", "."};

std::string sentence(Random& r) {
    std::string s;
    const std::size_t n = 3 + r.below(22);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += WORDS[r.below(WORDS.size())];
        if (i + 1 < n && r.below(6) == 0) s += MARKS[r.below(MARKS.size())];
    }
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s + ENDS[r.below(ENDS.size())];
}

std::string synthetic_script(std::size_t bytes) {
    Random r;
    std::string text = "THE LONG NIGHT\nA play in five acts\n\nCAST\nMARTHA\nGEORGE\n\n";
    int act = 0;
    int scene = 0;
    int page = 1;
    while (text.size() < bytes) {
        if (scene % 4 == 0) {
            text += fmt::format("\nACT {}\n\n", ++act);
        }
        text += fmt::format("SCENE {}\n", ++scene);
        text += "(A room. Night. A lamp burns low.)\n\n";
        for (int speech = 0; speech < 60; ++speech) {
            const bool bare_name = r.below(3) == 0;
            const std::string& speaker = SPEAKERS[r.below(SPEAKERS.size())];
            if (bare_name) text += speaker + "\n";
            const std::size_t lines = 1 + r.below(r.below(10) == 0 ? 30 : 4);
            for (std::size_t l = 0; l < lines; ++l) {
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

template <class F>
double best_seconds(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const std::string text = synthetic_script(static_cast<std::size_t>(megabytes * 1e6));
    const double mb = static_cast<double>(text.size()) / 1e6;

    std::size_t characters = 0;
    std::size_t lines = 0;
    const double plain = best_seconds(5, [&] {
        characters = 0;
        lines = 0;
        kivo::text::LineReader reader(text);
        std::string_view line;
        while (reader.next(line)) {
            characters += kivo::text::char_count(line);
            ++lines;
        }
    });

    std::size_t sections = 0;
    std::size_t cues = 0;
    const double parse = best_seconds(3, [&] {
        const auto top = kivo::parse_script_text(text, kivo::TextParseConfig{});
        sections = top.size();
        cues = 0;
        for (const auto& s : top) {
            cues += s.cues.size();
            for (const auto& child : s.sections) cues += child.cues.size();
        }
    });

    fmt::print("text: {:.2f} MB, {} lines, {} characters; parsed: {} top-level sections, {} cues\n", mb, lines,
               characters, sections, cues);
    fmt::print("plain pass (split lines, count characters): {:8.1f} MB/s\n", mb / plain);
    fmt::print("parse_script_text:                          {:8.1f} MB/s\n", mb / parse);
    fmt::print("ratio parse / plain pass: {:.2f} (aim: at most 10)\n", parse / plain);
}
