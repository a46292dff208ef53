// Show-file throughput: for shows of about 1,000, 100,000 and 1,000,000 cues, the file size,
// write_show_file and load_show in MB/s, and each as a ratio to one nlohmann::json::parse of
// the same text measured in the same run. Aim: load_show (two parses and a validation)
// within 1.5 times one nlohmann::json::parse.
//
//   show_file [MAX_CUES]   (default 1000000)

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/dialogs/scripted.hpp"
#include "platform/json/json.hpp"
#include "show/commands.hpp"
#include "show/schema.hpp"
#include "show/show_json.hpp"
#include "show/writer.hpp"

namespace {

std::string fake_id(std::size_t n) {
    return fmt::format("{:08x}-{:04x}-4{:03x}-a{:03x}-{:012x}", n * 2654435761u & 0xFFFFFFFF, n & 0xFFFF,
                       (n >> 4) & 0xFFF, (n >> 8) & 0xFFF, n * 11400714819323198485ull & 0xFFFFFFFFFFFF);
}

kivo::Show make_show(std::size_t cues) {
    static const char* lines[] = {
        "Who's there?", "Nay, answer me: stand, and unfold yourself.", "Long live the king!",
        "You come most carefully upon your hour.", "\"Tis now struck twelve; get thee to bed, Francisco.\"",
        "For this relief much thanks: 'tis bitter cold,\nAnd I am sick at heart.", "Été — à la française, naïve café"};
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

double best_seconds(int runs, const std::function<void()>& body) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

[[noreturn]] void die(const std::string& message) {
    fmt::print(stderr, "show_file: {}\n", message);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t max_cues = argc > 1 ? std::stoul(argv[1]) : 1'000'000;
    std::string folder = (std::filesystem::temp_directory_path() / "kivo-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) die("cannot make a scratch folder");
    const std::string path = folder + "/bench.kivo";
    kivo::dialogs::ScriptedDialogs dialogs;

    fmt::print("{:>9} {:>9} {:>11} {:>11} {:>7} {:>11} {:>7} | {:>8} {:>8} {:>8}\n", "cues", "MB", "nlohmann", "write",
               "ratio", "load", "ratio", "parse", "validate", "typed");
    fmt::print("{:>9} {:>9} {:>11} {:>11} {:>7} {:>11} {:>7} | {:>8} {:>8} {:>8}\n", "", "", "MB/s", "MB/s", "×parse",
               "MB/s", "×parse", "×parse", "×parse", "×parse");
    for (const std::size_t cues : {std::size_t{1'000}, std::size_t{100'000}, std::size_t{1'000'000}}) {
        if (cues > max_cues) break;
        const int runs = cues <= 1'000 ? 200 : cues <= 100'000 ? 7 : 3;
        const kivo::Show show = make_show(cues);
        if (auto written = kivo::write_show_file(path, show); !written) die(written.error());
        const auto text = kivo::read_text_file(path, path);
        if (!text) die(text.error());
        const double mb = static_cast<double>(text->size()) / 1e6;

        const double reference = best_seconds(runs, [&] { [[maybe_unused]] auto v = nlohmann::json::parse(*text); });
        const double write = best_seconds(runs, [&] {
            if (auto w = kivo::write_show_file(path, show); !w) die(w.error());
        });
        const double load = best_seconds(runs, [&] {
            auto loaded = kivo::load_show(dialogs, path);
            if (!loaded) die(loaded.error());
        });
        const double generic = best_seconds(runs, [&] { (void)kivo::json::parse(*text); });
        const auto value = kivo::json::parse(*text);
        const double validate = best_seconds(runs, [&] { (void)kivo::validate_show_file(*value); });
        const double typed = best_seconds(runs, [&] { (void)kivo::parse_show_file(*text); });

        fmt::print("{:>9} {:>9.2f} {:>11.1f} {:>11.1f} {:>7.2f} {:>11.1f} {:>7.2f} | {:>8.2f} {:>8.2f} {:>8.2f}\n", cues,
                   mb, mb / reference, mb / write, write / reference, mb / load, load / reference, generic / reference,
                   validate / reference, typed / reference);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
