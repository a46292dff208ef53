// Import quality. First the layout set: every page layout of the layout fixtures, drawn with a
// text layer and, where the row says so, as a scan, imported, and held against the exact show
// it must give: the headings and spoken words lost, the words that are in no cue of that show.
// Then the real play scripts: imports every PDF that the folder's expected/index.json names,
// scores the show with the folder's measure.py against the reference play, counts with its
// audit.py the spoken words of speeches that reach no cue and the reference's headings missing
// from the show, and prints the figures beside those of the same run for pdftotext followed by
// the same parser (and, for a scan, plain Tesseract on the same page images followed by the same
// parser). For a scan it also compares the words the two recognisers read against the reference.
// Usage: bench_import_quality [PLAYS_FOLDER] [--keep FOLDER]

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <tesseract/baseapi.h>

#include "layout_fixtures.hpp"
#include "ocr/engine.hpp"
#include "ocr/pdfium.hpp"
#include "shell/import.hpp"
#include "show/parse.hpp"
#include "show/show_json.hpp"
#include "test_files.hpp"

namespace {

namespace fs = std::filesystem;

// A file that cannot be read or written ends the run with its path, not with a figure for
// nothing.
using kivo::testing_support::read_file;
using kivo::testing_support::write_file;

// Wraps the path in single quotes for /bin/sh and turns each quote inside it into '\'' (close,
// escaped quote, reopen), so it's.pdf becomes 'it'\''s.pdf' and reaches the command as one
// argument.
std::string quoted(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Runs the command through popen and returns all its standard output. A failed popen gives an
// empty string, and the status pclose returns is dropped, so a failing command shows only as
// little or no text.
std::string run_output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    // Reads 64 KiB at a time until fread returns 0, which happens at the end of the stream or on
    // an error.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Turns plain text into a show the way the comparison readers need it: the import's parser with
// its default config, then each top-level section cleaned. Noise cues are dropped but empty
// sections are kept, so they still count in the empty-sections column.
kivo::Show show_of_text(const std::string& text, const std::string& title) {
    auto sections = kivo::parse_script_text(text, kivo::TextParseConfig{});
    for (auto& section : sections) {
        section = kivo::clean_section(std::move(section),
                                      kivo::CleanOptions{.drop_empty_sections = false, .drop_noise_cues = true});
    }
    return kivo::Show{title, "Imported via OCR from " + title, std::move(sections)};
}

// The figures of measure.py for one show.
nlohmann::json measure(const fs::path& plays, const fs::path& work, const std::string& name, const kivo::Show& show,
                       const std::string& reference) {
    // measure.py is handed paths, so the show is written as NAME.json in the work folder. Its
    // figures come back through the file named after --json, and its standard output is discarded.
    std::string json;
    kivo::serialize_show_file("kivo", 0, show, json);
    const auto show_path = work / (name + ".json");
    const auto figures_path = work / (name + ".measure.json");
    write_file(show_path, json);
    const auto command = fmt::format("python3 {} {} {} --json {} > /dev/null", quoted(plays / "measure.py"),
                                     quoted(show_path), quoted(plays / reference), quoted(figures_path));
    // A non-zero exit from python or the script ends the whole run, because no row can be printed
    // without its figures.
    if (std::system(command.c_str()) != 0) {
        fmt::print(stderr, "measure.py failed for {}\n", name);
        std::exit(1);
    }
    return nlohmann::json::parse(read_file(figures_path));
}

// The figures of audit.py for one show (already written by `measure`): the speeches that reach
// no cue.
nlohmann::json audit(const fs::path& plays, const fs::path& work, const std::string& name,
                     const std::string& reference) {
    // Reads the NAME.json that measure wrote, so measure must run first for the same name. The
    // fourth argument is the name's stem: "hamlet.kivo" gives "hamlet".
    const auto figures_path = work / (name + ".audit.json");
    const auto command = fmt::format("python3 {} {} {} {} --json {} > /dev/null", quoted(plays / "audit.py"),
                                     quoted(work / (name + ".json")), quoted(plays / reference),
                                     quoted(fs::path(name).stem()), quoted(figures_path));
    if (std::system(command.c_str()) != 0) {
        fmt::print(stderr, "audit.py failed for {}\n", name);
        std::exit(1);
    }
    return nlohmann::json::parse(read_file(figures_path));
}

// Words as measure.py counts them: lower case, one apostrophe, dashes and underscores split.
std::vector<std::string> words_of(std::string s) {
    // Curly quotes and backticks become a plain apostrophe, and en dash, em dash, hyphen and
    // underscore become a space, so "well-known" counts as two words.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"\u2019", "'"},
                                                                                   {"\u2018", "'"},
                                                                                   {"`", "'"},
                                                                                   {"\u2013", " "},
                                                                                   {"\u2014", " "},
                                                                                   {"-", " "},
                                                                                   {"_", " "}}) {
        // Searches again from the start after each replacement. The loop ends because no
        // replacement contains the text it replaces.
        for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
    }
    // Only ASCII letters are lowered, byte by byte. Other UTF-8 bytes stay as they are and, since
    // they match no [a-z0-9], they split words.
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // A word is a run of letters and digits, with apostrophes kept only between such runs. "don't"
    // stays whole, while "'tis" gives "tis" and a trailing apostrophe is dropped.
    static const std::regex word("[a-z0-9]+(?:'[a-z0-9]+)*");
    std::vector<std::string> out;
    for (std::sregex_iterator it(s.begin(), s.end(), word), end; it != end; ++it) out.push_back(it->str());
    return out;
}

// Every printed word of the reference play: front matter, headings, speakers, speeches, directions.
std::vector<std::string> reference_words(const nlohmann::json& play) {
    std::vector<std::string> out;
    auto add = [&](const std::string& s) {
        auto w = words_of(s);
        out.insert(out.end(), w.begin(), w.end());
    };
    // Words are gathered in the play's order: front matter, then each act title, each scene title
    // and each item of every scene.
    for (const auto& f : play["front"]) add(f.get<std::string>());
    for (const auto& act : play["acts"]) {
        add(act["title"].get<std::string>());
        for (const auto& scene : act["scenes"]) {
            add(scene["title"].get<std::string>());
            for (const auto& item : scene["items"]) {
                if (item["t"] == "stage") {
                    add(item["text"].get<std::string>());
                    continue;
                }
                add(item["speaker"].get<std::string>());
                // A speech's raw text, when present and not null, is used in place of its text and
                // its dirs. A stage item adds only its text.
                if (item.contains("raw") && !item["raw"].is_null()) {
                    add(item["raw"].get<std::string>());
                } else {
                    add(item["text"].get<std::string>());
                    for (const auto& d : item["dirs"]) add(d.get<std::string>());
                }
            }
        }
    }
    return out;
}

struct WordScore {
    double accuracy;    // share of the reference's words read, as a multiset
    std::size_t glued;  // words that are two reference words run together
};

// Counts each reference word at most as often as it occurs there. With reference "to be or not to
// be" and text "to to to be", "to" gives min(2, 3) = 2 and "be" gives min(2, 1) = 1, so the score
// is 3 of 6 = 50 %.
WordScore score_words(const std::vector<std::string>& reference, const std::string& text) {
    std::map<std::string, long> wanted;
    for (const auto& w : reference) ++wanted[w];
    const std::set<std::string> vocabulary(reference.begin(), reference.end());
    std::map<std::string, long> read;
    std::size_t glued = 0;
    for (const auto& w : words_of(text)) {
        ++read[w];
        if (vocabulary.contains(w)) continue;
        // A read word outside the vocabulary counts as glued when some cut splits it into two
        // vocabulary words, for example "tobe" into "to" and "be". Each word is counted once, at
        // its first such cut.
        for (std::size_t cut = 1; cut < w.size(); ++cut) {
            if (vocabulary.contains(w.substr(0, cut)) && vocabulary.contains(w.substr(cut))) {
                ++glued;
                break;
            }
        }
    }
    long found = 0;
    // read[w] adds a zero entry for a word never read, which leaves its minimum at 0.
    for (const auto& [w, n] : wanted) found += std::min(n, read[w]);
    return {100.0 * static_cast<double>(found) / static_cast<double>(reference.size()), glued};
}

// The scan's pages rendered as the import renders them, then read twice on all cores: by the
// import's engine (lines with where they stand) and by plain Tesseract with its defaults.
struct ScanTexts {
    std::string import_text;
    std::string plain_text;
};

// Renders every page on this thread first, and the document is closed before recognition starts.
// Then one worker per core claims pages from a shared counter and writes each result at that
// page's own index, so page order holds without locks.
ScanTexts read_scan(const std::string& bytes) {
    using namespace kivo::ocr;
    // A PDFium that cannot be made ready ends the run with its error.
    if (const auto& ready = force_pdfium_ready(); !ready) {
        fmt::print(stderr, "{}\n", ready.error());
        std::exit(1);
    }
    std::vector<PageImage> images;
    {
        auto document = pdfium::Document::open(std::as_bytes(std::span(bytes)));
        if (!document) std::exit(1);
        for (int i = 0; i < document->page_count(); ++i) {
            auto page = document->load_page(i);
            const auto size = kivo::ocr_render_size(page->width(), page->height());
            auto bitmap = pdfium::Bitmap::create(size->width, size->height, pdfium::BITMAP_BGRA);
            // Fills the whole bitmap before rendering, so areas the page does not paint keep that
            // fill.
            bitmap->fill(0, 0, size->width, size->height, 0xFFFFFFFF);
            page->render(*bitmap, size->width, size->height, 0x11);
            const auto rows = bitmap->rows(size->width, size->height);
            images.push_back(
                compact_page_image(rows->data, std::uint32_t(size->width), std::uint32_t(size->height), rows->stride));
            // Records on the image the resolution the page was rendered at, derived from the
            // page's width before and after rendering.
            images.back().dots_per_inch = kivo::ocr_render_resolution(page->width(), size->width);
        }
    }
    std::vector<kivo::PageLayout> layouts(images.size());
    std::vector<std::string> plain(images.size());
    // Each fetch-and-increment claims one index, so no page is read twice and threads that finish
    // early take more pages.
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> threads;
    // hardware_concurrency may report 0, in which case one thread is still started.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < cores; ++t) {
        // Each thread builds its own plain Tesseract engine from the embedded English model, LSTM
        // only and otherwise default. On the same thread, recognize_page_lines gives the import's
        // reading of the same page.
        threads.emplace_back([&] {
            limit_tesseract_threads();
            tesseract::TessBaseAPI api;
            // Sends Tesseract's debug messages to /dev/null instead of the terminal.
            api.SetVariable("debug_file", "/dev/null");
            const auto model = kivo::embedded::eng_traineddata();
            api.Init(reinterpret_cast<const char*>(model.data()), int(model.size()), "eng", tesseract::OEM_LSTM_ONLY,
                     nullptr, 0, nullptr, nullptr, false, nullptr);
            for (std::size_t i; (i = next++) < images.size();) {
                auto page = recognize_page_lines(images[i]);
                if (!page) std::exit(1);
                auto& layout = layouts[i];
                layout.width = page->width;
                layout.height = page->height;
                layout.recognised = true;
                // Each recognised line keeps its box and baseline in pixels, as doubles, and
                // whether it starts a paragraph. The two fields after that are left false and
                // empty.
                for (auto& line : page->lines) {
                    layout.lines.push_back({std::move(line.text),
                                            double(line.left),
                                            double(line.top),
                                            double(line.right),
                                            double(line.bottom),
                                            double(line.baseline),
                                            line.starts_paragraph,
                                            false,
                                            {}});
                }
                // The very pixels the import's engine is handed.
                std::vector<std::uint8_t> converted;
                // The pixels returned may live in `converted`, which is declared per page and
                // outlives SetImage and GetUTF8Text. The bytes per row are passed as width times
                // bytes per pixel.
                const auto pixels = engine_pixels(images[i], converted);
                const int width = int(images[i].width);
                api.SetImage(pixels->data, width, int(images[i].height), pixels->bytes_per_pixel,
                             width * pixels->bytes_per_pixel);
                std::unique_ptr<char[]> text(api.GetUTF8Text());
                plain[i] = text.get();
                // Clear drops this page's image and results before the next page is claimed. End
                // frees the engine once the counter runs past the last page.
                api.Clear();
            }
            api.End();
        });
    }
    for (auto& t : threads) t.join();
    ScanTexts out;
    // The import's lines pass through script_page_texts, the same step applied to a usable text
    // layer in main. Plain Tesseract's text is joined as it stands. Each page ends with a newline.
    for (const auto& page : kivo::script_page_texts(std::move(layouts))) out.import_text += page + "\n";
    for (const auto& page : plain) out.plain_text += page + "\n";
    return out;
}

// A heading as the two word kinds of a play name it: its first word and its number, roman
// numerals and number words read as digits («SCENE I. Elsinore.» and «Scene 1» are one).
std::string heading_key(const std::string& title) {
    // A title with no words keys as an empty string, and a one-word title keys as that word.
    // "SCENE I. Elsinore." gives "scene 1", and so does "Scene 1".
    const auto words = words_of(title);
    if (words.empty()) return {};
    if (words.size() == 1) return words[0];
    static const std::map<std::string, int> numbers = {{"i", 1},     {"ii", 2},     {"iii", 3},   {"iv", 4},
                                                       {"v", 5},     {"vi", 6},     {"vii", 7},   {"viii", 8},
                                                       {"ix", 9},    {"x", 10},     {"one", 1},   {"two", 2},
                                                       {"three", 3}, {"four", 4},   {"five", 5},  {"six", 6},
                                                       {"first", 1}, {"second", 2}, {"third", 3}, {"fourth", 4},
                                                       {"fifth", 5}};
    auto number = [&](const std::string& w) {
        const auto found = numbers.find(w);
        return found != numbers.end() ? std::to_string(found->second) : w;
    };
    // «FIRST ACT» and «ACT I» name the same act.
    if (numbers.contains(words[0]) && !numbers.contains(words[1])) return words[1] + " " + number(words[0]);
    return words[0] + " " + number(words[1]);
}

// How many of `wanted`, in order, the longest common subsequence with `found` leaves out.
std::size_t missing_in_order(const std::vector<std::string>& wanted, const std::vector<std::string>& found) {
    // Fills the table from the end, so common[i][j] is the common subsequence length of
    // wanted[i..] and found[j..]. Wanted "act 1, scene 1, scene 2" against found "act 1, scene 2"
    // gives 2, so 1 is missing. The table holds (wanted + 1) × (found + 1) counts.
    std::vector<std::vector<std::size_t>> common(wanted.size() + 1, std::vector<std::size_t>(found.size() + 1, 0));
    for (std::size_t i = wanted.size(); i-- > 0;) {
        for (std::size_t j = found.size(); j-- > 0;) {
            common[i][j] =
                wanted[i] == found[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    return wanted.size() - common[0][0];
}

// Appends titles depth first, each section before its subsections, either as written or keyed
// through heading_key.
void section_titles(const std::vector<kivo::Section>& sections, std::vector<std::string>& out, bool keyed) {
    for (const auto& section : sections) {
        out.push_back(keyed ? heading_key(section.title) : section.title);
        section_titles(section.sections, out, keyed);
    }
}

// The reference's act and scene headings (the scenes it leaves untitled aside) that the show
// does not hold, in the play's order.
std::size_t headings_lost(const nlohmann::json& play, const kivo::Show& show) {
    std::vector<std::string> wanted;
    for (const auto& act : play["acts"]) {
        wanted.push_back(heading_key(act["title"].get<std::string>()));
        for (const auto& scene : act["scenes"]) {
            const auto title = scene["title"].get<std::string>();
            // Only scenes are skipped when their title has no words. Every act adds its key.
            if (!words_of(title).empty()) wanted.push_back(heading_key(title));
        }
    }
    std::vector<std::string> found;
    section_titles(show.sections, found, true);
    return missing_in_order(wanted, found);
}

// The two header lines use the same column widths as print_row, so that labels sit over their
// figures.
void print_header() {
    fmt::print("{:<28} {:<22} {:>15} {:>11} {:>7} {:>8} {:>8} {:>10} {:>7} {:>5} {:>8} {:>8} {:>8}\n", "script",
               "read by", "acts/scenes", "(real)", "empty", "junk %", "front %", "2 spk %", "median", "p90", "recall %",
               "headings", "spoken");
    fmt::print("{:<28} {:<22} {:>15} {:>11} {:>7} {:>8} {:>8} {:>10} {:>7} {:>5} {:>8} {:>8} {:>8}\n", "", "",
               "(top-level)", "", "sections", "", "", "", "", "", "", "lost", "words lost");
}

void print_row(const std::string& script, const std::string& reader, const nlohmann::json& m, std::size_t lost_headings,
               const nlohmann::json& a) {
    const auto& s = m["structure"];
    // A null p90 in measure.py's figures prints as 0.
    const auto p90 = m["cue_len"]["p90"].is_null() ? 0 : m["cue_len"]["p90"].get<int>();
    // The acts/scenes column shows acts found/scenes found, then the top-level section count in
    // parentheses, then acts expected/scenes expected.
    fmt::print(
        "{:<28} {:<22} {:>6}/{:<3} ({:>3}) {:>5}/{:<5} {:>7} {:>8.1f} {:>8.1f} {:>10.1f} {:>7} {:>5} {:>8.1f} "
        "{:>8} {:>8}\n",
        script, reader, s["acts_found"].get<int>(), s["scenes_found"].get<int>(), s["top_sections"].get<int>(),
        s["acts_expected"].get<int>(), s["scenes_expected"].get<int>(), s["empty_sections"].get<int>(),
        m["cues_with_unaligned_pct"].get<double>(), m["cues_with_front_pct"].get<double>(),
        m["cues_joining_two_speakers_pct"].get<double>(), m["cue_len"]["median"].get<int>(), p90,
        m["recall_bag_pct"].get<double>(), lost_headings, a["lost_spoken_words"].get<int>());
}

// The words of every cue, as a bag.
std::map<std::string, long> cue_words(const std::vector<kivo::Section>& sections) {
    std::map<std::string, long> out;
    // A lambda cannot name itself, so it is passed itself as `self` and recurses into nested
    // sections, counting the words of every cue.
    auto walk = [&](auto& self, const std::vector<kivo::Section>& list) -> void {
        for (const auto& section : list) {
            for (const auto& cue : section.cues) {
                for (const auto& w : words_of(cue.text)) ++out[w];
            }
            self(self, section.sections);
        }
    };
    walk(walk, sections);
    return out;
}

bool is_act(const kivo::Section& section) {
    const auto words = words_of(section.title);
    // A section is an act when its first or last word is "act", so "ACT II" and "Second Act" both
    // count.
    return !words.empty() && (words.front() == "act" || words.back() == "act");
}

std::size_t acts_of(const std::vector<kivo::Section>& sections) {
    return static_cast<std::size_t>(std::count_if(sections.begin(), sections.end(), is_act));
}

// As measure.py counts them: the sections of the acts, and every other top-level section.
std::size_t scenes_of(const std::vector<kivo::Section>& sections) {
    std::size_t n = 0;
    // An act adds its direct subsections, and any other top-level section adds one. "ACT 1" with 3
    // scenes plus a top-level "Prologue" gives 4.
    for (const auto& s : sections) n += is_act(s) ? s.sections.size() : 1;
    return n;
}

// The layout set: each fixture imported as the program imports it, against its exact show.
void run_layout_set() {
    fmt::print("{:<50} {:<10} {:>11} {:>9} {:>9} {:>8} {:>8} {:>6}\n", "layout fixture", "read as", "acts/scenes",
               "(exact)", "headings", "spoken", "words in", "exact");
    fmt::print("{:<50} {:<10} {:>11} {:>9} {:>9} {:>8} {:>8} {:>6}\n", "", "", "", "", "lost", "words", "no cue of",
               "show");
    fmt::print("{:<50} {:<10} {:>11} {:>9} {:>9} {:>8} {:>8} {:>6}\n", "", "", "", "", "", "lost", "the show", "");
    std::size_t exact = 0;
    std::size_t runs = 0;
    for (const auto& c : kivo::fixtures::layout_cases()) {
        using kivo::fixtures::Reading;
        std::vector<std::pair<std::string, std::string>> readings;
        // A case marked Scan is read only as a scan, and one marked TextLayer only through its
        // text layer. Any other reading gives both rows.
        if (c.reading != Reading::Scan) readings.emplace_back("text layer", kivo::fixtures::drawn_text_pdf(c.pages));
        if (c.reading != Reading::TextLayer) readings.emplace_back("scan", kivo::fixtures::drawn_scanned_pdf(c.pages));
        for (const auto& [reader, bytes] : readings) {
            auto show = kivo::pdf_import_worker(bytes, c.name, kivo::TextParseConfig{}, {});
            if (!show) {
                fmt::print(stderr, "{} ({}): import failed: {}\n", c.name, reader, show.error());
                std::exit(1);
            }
            const auto sections = kivo::fixtures::without_ids(std::move(show->sections));
            std::vector<std::string> wanted_titles;
            std::vector<std::string> found_titles;
            section_titles(c.sections, wanted_titles, false);
            section_titles(sections, found_titles, false);
            const auto wanted = cue_words(c.sections);
            const auto found = cue_words(sections);
            long lost = 0;
            long junk = 0;
            // Lost counts each wanted word beyond what the show's cues hold: "lord" wanted 3 times
            // and found once adds 2. Junk counts the other way round.
            for (const auto& [w, n] : wanted) lost += std::max(0L, n - (found.contains(w) ? found.at(w) : 0));
            for (const auto& [w, n] : found) junk += std::max(0L, n - (wanted.contains(w) ? wanted.at(w) : 0));
            // Exact means the whole section tree equals the fixture's, not only the counts printed
            // beside it.
            const bool same = sections == c.sections;
            exact += same ? 1 : 0;
            ++runs;
            fmt::print("{:<50} {:<10} {:>5}/{:<5} {:>4}/{:<4} {:>9} {:>8} {:>8} {:>6}\n", c.name, reader,
                       acts_of(sections), scenes_of(sections), acts_of(c.sections), scenes_of(c.sections),
                       missing_in_order(wanted_titles, found_titles), lost, junk, same ? "yes" : "no");
        }
    }
    fmt::print("{} of {} readings give the exact show\n\n", exact, runs);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path work;
    bool keep = false;
    // --keep FOLDER may stand anywhere. The flag and its value are removed before the single
    // positional argument is checked, and the folder is left in place at the end.
    if (const auto at = std::find(args.begin(), args.end(), "--keep"); at != args.end()) {
        if (at + 1 == args.end()) {
            fmt::print(stderr, "usage: bench_import_quality [PLAYS_FOLDER] [--keep FOLDER]\n");
            return 2;
        }
        work = *(at + 1);
        fs::create_directories(work);
        keep = true;
        args.erase(at, at + 2);
    } else {
        std::string pattern = (fs::temp_directory_path() / "kivo-bench-quality-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return 1;
        work = pattern;
    }
    if (args.size() > 1) {
        fmt::print(stderr, "usage: bench_import_quality [PLAYS_FOLDER] [--keep FOLDER]\n");
        return 2;
    }
    // Sets KIVO_PDFIUM_DIR to work/cache only when it is unset, so a value from the environment
    // wins.
    if (!std::getenv("KIVO_PDFIUM_DIR")) ::setenv("KIVO_PDFIUM_DIR", (work / "cache").c_str(), 1);

    run_layout_set();
    // With no plays folder, only the layout set runs.
    if (args.empty()) {
        if (!keep) fs::remove_all(work);
        return 0;
    }
    const fs::path plays = args[0];
    const auto index = nlohmann::json::parse(read_file(plays / "expected" / "index.json"));
    print_header();
    for (const auto& [file, entry] : index.items()) {
        const auto pdf = plays / file;
        const auto name = pdf.stem().string();
        // The reference is looked up in expected/ by its file name alone, whatever folders the
        // index entry gives.
        const auto reference = "expected/" + fs::path(entry["reference"].get<std::string>()).filename().string();
        const auto play = nlohmann::json::parse(read_file(plays / reference));
        const auto bytes = read_file(pdf);
        // measure runs before audit because audit reads the show file measure wrote. The files for
        // each reader are named by its stem, for example hamlet.kivo.
        auto row = [&](const std::string& script, const std::string& reader, const std::string& stem,
                       const kivo::Show& show) {
            const auto m = measure(plays, work, stem, show, reference);
            print_row(script, reader, m, headings_lost(play, show), audit(plays, work, stem, reference));
        };

        auto show = kivo::pdf_import_worker(bytes, name, kivo::TextParseConfig{}, {});
        if (!show) {
            fmt::print(stderr, "{}: import failed: {}\n", file, show.error());
            return 1;
        }
        row(name, "kivo", name + ".kivo", *show);

        // The trailing "-" makes pdftotext write the text to standard output, which run_output
        // collects.
        const auto pdftotext = run_output(fmt::format("pdftotext -enc UTF-8 {} -", quoted(pdf)));
        row("", "pdftotext + parser", name + ".pdftotext", show_of_text(pdftotext, name));

        // A PDF with a usable text layer gets no OCR rows. Only its layer's text is written to the
        // work folder, and the loop moves on to the next PDF.
        if (auto layer = kivo::extract_text_layer(bytes); layer && kivo::text_layer_usable(*layer)) {
            std::string text;
            for (const auto& page : kivo::script_page_texts(std::move(*layer))) text += page + "\n";
            write_file(work / (name + ".kivo.txt"), text);
            continue;
        }
        // Otherwise the scan is read twice on the same page images. Plain Tesseract's text goes
        // through the same parser for its own row, and both texts are scored as words against the
        // reference.
        const auto texts = read_scan(bytes);
        row("", "tesseract + parser", name + ".tesseract", show_of_text(texts.plain_text, name));
        write_file(work / (name + ".kivo.txt"), texts.import_text);
        write_file(work / (name + ".tesseract.txt"), texts.plain_text);
        const auto words = reference_words(play);
        const auto ours = score_words(words, texts.import_text);
        const auto plain = score_words(words, texts.plain_text);
        fmt::print(
            "{:<28} OCR words read of {}: kivo {:.2f} % ({} glued), plain tesseract {:.2f} % ({} glued), "
            "same page images\n",
            "", words.size(), ours.accuracy, ours.glued, plain.accuracy, plain.glued);
    }
    fmt::print(
        "junk %: cues holding text that is in no speech (page heads, contents); front %: cues holding "
        "front matter; 2 spk %: cues joining two speakers; recall: spoken words that reach a cue; headings "
        "lost: the reference's act and scene headings that no section of the show holds; spoken words "
        "lost: words of speeches that reach no cue (audit.py)\n");
    // The work folder is removed only when it was not given with --keep.
    if (!keep) fs::remove_all(work);
    return 0;
}
