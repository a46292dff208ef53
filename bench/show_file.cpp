// Show-file throughput: for shows of about 1,000, 100,000 and 1,000,000 cues, the file size,
// write_show_file and load_show in MB/s, and each as a ratio to one nlohmann::json::parse of
// the same text. Aim: load_show (two parses and a validation) within 1.5 times one
// nlohmann::json::parse. Beside them, simdjson's parse of the same text into its document
// (a fresh parser each time, the padded copy of the text made beforehand): what a fast JSON
// parser takes, the limit of what reading a show file could cost.
//
// Every run does the reference and each step back to back, so a burst of load from other
// processes hits both sides of a ratio alike; each run starts at the next step in turn, so that
// no step always follows the same one and works in the memory it has just freed. The figures
// are medians over the runs (at least five at every size), in wall-clock time and in the CPU
// time of this thread. write_show_file
// is timed twice: as shipped, and with its flushes to disk skipped (fsync and fdatasync
// answered at once by this program, see below), so that the small sizes measure the writer's
// own work and not the disk. ext4 still starts the write-back of a file renamed over another
// (its auto_da_alloc), so where /dev/shm is a memory file system the writer is also timed
// there, with no disk at all.
//
//   show_file [MAX_CUES]   (default 1000000)

#include <stdlib.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "platform/dialogs/scripted.hpp"
#include "platform/json/json.hpp"
#include "show/commands.hpp"
#include "show/schema.hpp"
#include "show/show_json.hpp"
#include "show/writer.hpp"
#include "timing.hpp"

namespace {

// This program's own fsync and fdatasync take the place of the C library's for the writer
// linked into it: the program's normal path is untouched, and the bench counts the flushes it
// skipped, to show that the writer did ask for them.
std::atomic<bool> flushes_to_disk{true};
std::atomic<unsigned long> flushes_skipped{0};

int flush_or_skip(long call, int fd) {
    if (flushes_to_disk.load(std::memory_order_relaxed)) return static_cast<int>(::syscall(call, fd));
    flushes_skipped.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

}  // namespace

extern "C" int fsync(int fd) { return flush_or_skip(SYS_fsync, fd); }
extern "C" int fdatasync(int fd) { return flush_or_skip(SYS_fdatasync, fd); }

namespace {

[[noreturn]] void die(const std::string& message) {
    fmt::print(stderr, "show_file: {}\n", message);
    std::exit(1);
}

std::string fake_id(std::size_t n) {
    return fmt::format("{:08x}-{:04x}-4{:03x}-a{:03x}-{:012x}", n * 2654435761u & 0xFFFFFFFF, n & 0xFFFF,
                       (n >> 4) & 0xFFF, (n >> 8) & 0xFFF, n * 11400714819323198485ull & 0xFFFFFFFFFFFF);
}

kivo::Show make_show(std::size_t cues) {
    static const char* lines[] = {"Who's there?",
                                  "Nay, answer me: stand, and unfold yourself.",
                                  "Long live the king!",
                                  "You come most carefully upon your hour.",
                                  "\"Tis now struck twelve; get thee to bed, Francisco.\"",
                                  "For this relief much thanks: 'tis bitter cold,\nAnd I am sick at heart.",
                                  "Été — à la française, naïve café"};
    kivo::Show show{"Benchmark", "Generated show", {}};
    const std::size_t per_scene = 50;
    const std::size_t scenes_per_act = 20;
    std::size_t made = 0;
    for (std::size_t act = 0; made < cues; ++act) {
        kivo::Section a{fake_id(1'000'000'000 + act), fmt::format("Act {}", act + 1), {}, {}};
        for (std::size_t s = 0; s < scenes_per_act && made < cues; ++s) {
            kivo::Section scene{fake_id(2'000'000'000 + act * 100 + s), fmt::format("Scene {}", s + 1), {}, {}};
            for (std::size_t c = 0; c < per_scene && made < cues; ++c, ++made)
                scene.cues.push_back({fake_id(made), lines[made % std::size(lines)]});
            a.sections.push_back(std::move(scene));
        }
        show.sections.push_back(std::move(a));
    }
    return show;
}

using namespace kivo::bench;

// simdjson's document of the text, from a parser made for it; fails loudly on text it refuses.
void simdjson_parse(const simdjson::padded_string& text) {
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (const auto error = parser.parse(text).get(document); error)
        die(fmt::format("simdjson refused the show file: {}", simdjson::error_message(error)));
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t max_cues = argc > 1 ? std::stoul(argv[1]) : 1'000'000;
    std::string folder = (std::filesystem::temp_directory_path() / "kivo-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) die("cannot make a scratch folder");
    const std::string path = folder + "/bench.kivo";
    // A memory file system for the writer's disk-free figure, when there is one.
    std::string memory_folder = "/dev/shm/kivo-bench-XXXXXX";
    struct statfs shm {};
    constexpr long tmpfs_magic = 0x01021994;
    if (::statfs("/dev/shm", &shm) != 0 || static_cast<long>(shm.f_type) != tmpfs_magic ||
        ::mkdtemp(memory_folder.data()) == nullptr)
        memory_folder.clear();
    const std::string memory_path = memory_folder.empty() ? "" : memory_folder + "/bench.kivo";
    kivo::dialogs::ScriptedDialogs dialogs;

    fmt::print(
        "show_file: medians over runs that each time the reference and every step back to back, each run "
        "starting at the next step in turn\n");
    fmt::print(
        "  ×parse: the step's time over nlohmann::json::parse of the same text in the same run (median of the "
        "runs' ratios)\n");
    fmt::print("  aim: load_show within 1.5 × parse\n");
    for (const std::size_t cues : {std::size_t{1'000}, std::size_t{100'000}, std::size_t{1'000'000}}) {
        if (cues > max_cues) break;
        const int runs = cues <= 1'000 ? 41 : cues <= 100'000 ? 9 : 5;
        const kivo::Show show = make_show(cues);
        if (auto written = kivo::write_show_file(path, show); !written) die(written.error());
        const auto text = kivo::read_text_file(path, path);
        if (!text) die(text.error());
        const double mb = static_cast<double>(text->size()) / 1e6;
        const auto value = kivo::json::parse(*text);
        if (!value) die(value.error());

        auto write = [&] {
            if (auto w = kivo::write_show_file(path, show); !w) die(w.error());
        };
        Step reference{"nlohmann::json::parse", [&] { [[maybe_unused]] auto v = nlohmann::json::parse(*text); }};
        const simdjson::padded_string padded(*text);
        std::vector<Step> steps;
        steps.push_back({"simdjson parse (the limit)", [&] { simdjson_parse(padded); }});
        steps.push_back({"write_show_file", write});
        steps.push_back({"write_show_file, no flushes", [&] {
                             flushes_to_disk = false;
                             write();
                             flushes_to_disk = true;
                         }});
        if (!memory_path.empty())
            steps.push_back({"write_show_file, to tmpfs", [&] {
                                 if (auto w = kivo::write_show_file(memory_path, show); !w) die(w.error());
                             }});
        steps.push_back({"load_show", [&] {
                             if (auto loaded = kivo::load_show(dialogs, path); !loaded) die(loaded.error());
                         }});
        steps.push_back({"  parse (generic value)", [&] { (void)kivo::json::parse(*text); }});
        steps.push_back({"  validate_show_file", [&] { (void)kivo::validate_show_file(*value); }});
        steps.push_back({"  parse_show_file (typed)", [&] { (void)kivo::parse_show_file(*text); }});

        const std::string load_before = load_average();
        flushes_skipped = 0;
        for (int run = 0; run < runs; ++run) {
            // The reference is step 0 of the turn; run r starts at step r.
            const std::size_t turn = steps.size() + 1;
            std::vector<Took> took(turn);
            for (std::size_t i = 0; i < turn; ++i) {
                const std::size_t at = (static_cast<std::size_t>(run) + i) % turn;
                took[at] = time_once(at == 0 ? reference.body : steps[at - 1].body);
            }
            reference.runs.push_back(took[0]);
            for (std::size_t i = 0; i < steps.size(); ++i) {
                steps[i].runs.push_back(took[i + 1]);
                steps[i].wall_ratio.push_back(took[i + 1].wall / took[0].wall);
                steps[i].cpu_ratio.push_back(took[i + 1].cpu / took[0].cpu);
            }
        }

        fmt::print(
            "\n{} cues, {:.2f} MB, {} runs (load average {} before, {} after; {:.1f} flushes skipped per "
            "write)\n",
            cues, mb, runs, load_before, load_average(), static_cast<double>(flushes_skipped) / runs);
        fmt::print("  {:<30} {:>10} {:>9} {:>8} {:>10} {:>8}\n", "", "wall ms", "MB/s", "×parse", "CPU ms", "×parse");
        auto row = [&](const Step& step, bool is_reference) {
            const auto [w, c] = median_of(step.runs);
            fmt::print("  {:<30} {:>10.3f} {:>9.1f} {:>8} {:>10.3f} {:>8}\n", step.name, w * 1e3, mb / w,
                       is_reference ? "1" : fmt::format("{:.2f}", median(step.wall_ratio)), c * 1e3,
                       is_reference ? "1" : fmt::format("{:.2f}", median(step.cpu_ratio)));
        };
        row(reference, true);
        for (const auto& step : steps) row(step, false);
        const auto load_step = std::find_if(steps.begin(), steps.end(),
                                            [](const Step& s) { return std::string_view(s.name) == "load_show"; });
        const double load_ratio = median(load_step->wall_ratio);
        fmt::print("  aim, load_show within 1.5 × parse: {} ({:.2f})\n", load_ratio <= 1.5 ? "met" : "not met",
                   load_ratio);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    if (!memory_folder.empty()) std::filesystem::remove_all(memory_folder);
    return 0;
}
