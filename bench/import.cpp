// Import benchmark. Every figure stands beside its reference from the same run, with the
// 1-minute load average and the CPU seconds of each side:
//   1. text layer, 300 pages: kivo's import against the poppler call it is built on (every
//      page's words with their boxes, text_list) and against poppler's plain text extraction
//      of the same pages, in this process (runs interleaved, medians), and against pdftotext
//      with its start-up (timed on a one-page file) subtracted;
//   2. OCR, 24 scanned pages, warm against warm (this process, every engine built): the
//      import against the same rendering read by one Tesseract engine page after page;
//   3. OCR, cold against cold (a fresh process each, so the import builds one engine per
//      thread): the import against that sequential reference, and against the route a user
//      would take by hand: pdftoppm -r 150, then tesseract per page under
//      xargs -P $(nproc) with OMP_THREAD_LIMIT=1 (and the same with pages 1650 pixels wide,
//      as the import renders them);
//   4. the OCR import's peak resident memory at 8, 24, 96 and 300 pages, each import in a
//      process of its own (ru_maxrss of that process).
// Beside each OCR figure: the cores that other processes left free while it ran (the system's
// busy time from /proc/stat less this run's own CPU time, over the wall time), the ceiling of
// any speed-up on a shared machine; the load average alone counts waiting threads too.
// usage: kivo_bench_import [ROUNDS]  (OCR rounds, default 3; the text layer takes two more;
//        internally: --child import|sequential FILE)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include "import_fixtures.hpp"
#include "ocr_text.hpp"
#include "test_files.hpp"
#include "ocr/engine.hpp"
#include "ocr/image.hpp"
#include "ocr/pdfium.hpp"
#include "shell/import.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file that cannot be read or written ends the run with its path, not with a figure for
// nothing.
using kivo::testing_support::read_file;
using kivo::testing_support::write_file;

double load_average() {
    double one = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &one) != 1) one = -1;
        std::fclose(f);
    }
    return one;
}

// The whole machine's busy CPU seconds so far, from the kernel's counters (idle and I/O wait
// left out).
double system_busy_seconds() {
    double busy = 0;
    if (FILE* f = std::fopen("/proc/stat", "r")) {
        unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        if (std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system, &idle, &iowait, &irq,
                        &softirq, &steal) == 8)
            busy = static_cast<double>(user + nice + system + irq + softirq + steal) /
                   static_cast<double>(::sysconf(_SC_CLK_TCK));
        std::fclose(f);
    }
    return busy;
}

double cpu_seconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One timed piece of work: wall and CPU seconds, the load average when it started and,
// for a process of its own, its peak resident memory.
struct Figure {
    double wall = 0;
    double cpu = 0;
    double load = 0;
    long peak_kib = 0;
    double others_busy = 0;  // CPU seconds the rest of the machine spent meanwhile
    double free_cores() const {
        const double cores = std::thread::hardware_concurrency();
        return wall > 0 ? std::clamp(cores - others_busy / wall, 0.0, cores) : cores;
    }
};

std::string show(const Figure& f) {
    // CPU over wall: how many cores the work kept busy, which a loaded machine limits.
    return fmt::format("{:.3f} s wall, {:.2f} s CPU ({:.1f} cores busy), load {:.1f}, {:.1f} cores free of other work",
                       f.wall, f.cpu, f.cpu / f.wall, f.load, f.free_cores());
}

Figure median(std::vector<Figure> runs) {
    auto middle = [&](auto field) {
        std::vector<double> values;
        for (const auto& r : runs) values.push_back(r.*field);
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    return {middle(&Figure::wall), middle(&Figure::cpu), middle(&Figure::load), 0, middle(&Figure::others_busy)};
}

// Work done in this process: CPU time of all its threads.
template <class F>
Figure in_process(F&& work) {
    Figure f;
    f.load = load_average();
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const double busy_before = system_busy_seconds();
    const auto start = Clock::now();
    work();
    f.wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double busy = system_busy_seconds() - busy_before;
    ::getrusage(RUSAGE_SELF, &after);
    f.cpu = cpu_seconds(after) - cpu_seconds(before);
    f.others_busy = std::max(0.0, busy - f.cpu);
    return f;
}

// A process of its own (and everything it waits for): its CPU time and peak memory.
Figure in_child(const std::vector<std::string>& args) {
    Figure f;
    f.load = load_average();
    const double busy_before = system_busy_seconds();
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    f.wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double busy = system_busy_seconds() - busy_before;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fmt::print(stderr, "{} failed\n", fmt::join(args, " "));
        std::exit(1);
    }
    f.cpu = cpu_seconds(usage);
    f.others_busy = std::max(0.0, busy - f.cpu);
    f.peak_kib = usage.ru_maxrss;
    return f;
}

Figure shell(const std::string& command) { return in_child({"/bin/sh", "-c", command}); }

std::vector<kivo::fixtures::PageLines> play(int pages) {
    std::vector<kivo::fixtures::PageLines> out;
    for (int p = 0; p < pages; ++p) {
        kivo::fixtures::PageLines lines;
        if (p % 30 == 0) lines.push_back(fmt::format("ACT {}", p / 30 + 1));
        if (p % 6 == 0) lines.push_back(fmt::format("SCENE {}", p / 6 % 5 + 1));
        for (int l = 0; l < 12; ++l) {
            lines.push_back(l % 2 ? "HAMLET: To be, or not to be, that is the question:"
                                  : "OPHELIA: Good my lord, how does your honour for this many a day?");
            lines.push_back("Whether 'tis nobler in the mind to suffer the slings.");
        }
        out.push_back(std::move(lines));
    }
    return out;
}

void import_or_die(std::string bytes, const char* what) {
    auto show = kivo::pdf_import_worker(std::move(bytes), "bench", kivo::TextParseConfig{}, {});
    if (!show || show->sections.empty()) {
        fmt::print(stderr, "{} import failed: {}\n", what, show ? "no sections" : show.error());
        std::exit(1);
    }
}

// The text layer as the import reads it, and nothing more.
void poppler_extraction(const std::string& bytes) {
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    std::size_t characters = 0;
    for (int i = 0; i < document->pages(); ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        characters += page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8().size();
    }
    if (characters == 0) std::exit(1);
}

// The one poppler call the import's text layer is built on: every page's words with their boxes,
// each word's text in UTF-8 as the import takes it, and nothing more.
void poppler_text_list(const std::string& bytes) {
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    std::size_t characters = 0;
    double width = 0;
    for (int i = 0; i < document->pages(); ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        for (const auto& word : page->text_list()) {
            characters += word.text().to_utf8().size();
            width += word.bbox().width();
        }
    }
    if (characters == 0 || width <= 0) std::exit(1);
}

// The import's rendering, each page then read by the one engine of this thread.
void sequential_reference(const std::string& bytes) {
    using namespace kivo::ocr;
    if (!force_pdfium_ready()) std::exit(1);
    auto document = pdfium::Document::open(std::as_bytes(std::span(bytes)));
    std::size_t characters = 0;
    for (int i = 0; i < document->page_count(); ++i) {
        auto page = document->load_page(i);
        const auto size = kivo::ocr_render_size(page->width(), page->height());
        auto bitmap = pdfium::Bitmap::create(size->width, size->height, pdfium::BITMAP_BGRA);
        bitmap->fill(0, 0, size->width, size->height, 0xFFFFFFFF);
        page->render(*bitmap, size->width, size->height, pdfium::RENDER_ANNOT | pdfium::RENDER_REVERSE_BYTE_ORDER);
        const auto rows = bitmap->rows(size->width, size->height);
        const auto image =
            compact_page_image(rows->data, std::uint32_t(size->width), std::uint32_t(size->height), rows->stride);
        auto text = recognize_page_text(image);
        if (!text) std::exit(1);
        characters += text->size();
    }
    if (characters == 0) std::exit(1);
}

int child(const std::string& mode, const char* file) {
    auto bytes = read_file(file);
    // As the command does: the worker gets the bytes, and PDFium the one copy it keeps.
    if (mode == "import") import_or_die(std::move(bytes), "OCR");
    else if (mode == "sequential") sequential_reference(bytes);
    else return 2;
    return 0;
}

fs::path scan(const fs::path& folder, int pages) {
    const auto path = folder / fmt::format("scan{}.pdf", pages);
    write_file(path, kivo::fixtures::scanned_pdf(play(pages)));
    return path;
}

// pdftoppm renders every page, then one tesseract per page, as many at once as there are
// cores, each on one thread; the text lands beside each page image.
std::string by_hand(const fs::path& pdf, const fs::path& pages, const std::string& size, unsigned cores) {
    return fmt::format(
        "pdftoppm {} '{}' '{}/p' && ls '{}'/p-*.ppm | OMP_THREAD_LIMIT=1 xargs -P {} -I{{}} "
        "tesseract {{}} {{}} 2>/dev/null",
        size, pdf.string(), pages.string(), pages.string(), cores);
}

std::size_t text_bytes_in(const fs::path& folder) {
    std::size_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".txt") total += entry.file_size();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child") return child(argv[2], argv[3]);
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 3;

    std::string pattern = (fs::temp_directory_path() / "kivo-bench-import-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path folder = pattern;
    if (!std::getenv("KIVO_PDFIUM_DIR")) ::setenv("KIVO_PDFIUM_DIR", (folder / "cache").c_str(), 1);
    const unsigned cores = std::thread::hardware_concurrency();
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    fmt::print("{} cores, load average {:.1f} at the start; medians of {} interleaved rounds\n", cores, load_average(),
               rounds);

    // 1. Text layer.
    const auto text_pdf = folder / "play300.pdf";
    write_file(text_pdf, kivo::fixtures::text_layer_pdf(play(300)));
    const auto one_page_pdf = folder / "play1.pdf";
    write_file(one_page_pdf, kivo::fixtures::text_layer_pdf(play(1)));
    const auto text_bytes = read_file(text_pdf);
    std::vector<Figure> imports, word_lists, extractions, pdftotext_all, pdftotext_one;
    for (int r = 0; r < rounds + 2; ++r) {
        imports.push_back(in_process([&] { import_or_die(text_bytes, "text-layer"); }));
        word_lists.push_back(in_process([&] { poppler_text_list(text_bytes); }));
        extractions.push_back(in_process([&] { poppler_extraction(text_bytes); }));
        pdftotext_all.push_back(shell(fmt::format("pdftotext '{}' /dev/null", text_pdf.string())));
        pdftotext_one.push_back(shell(fmt::format("pdftotext '{}' /dev/null", one_page_pdf.string())));
    }
    const auto import_text = median(imports);
    const auto word_list = median(word_lists);
    const auto extraction = median(extractions);
    const auto all = median(pdftotext_all);
    const auto one = median(pdftotext_one);
    fmt::print("text layer, 300 pages ({:.1f} MB):\n", text_bytes.size() / 1e6);
    fmt::print("  kivo import              {}\n", show(import_text));
    fmt::print("  poppler text_list alone  {}\n", show(word_list));
    fmt::print("  poppler extraction alone {}\n", show(extraction));
    fmt::print("  import / text_list {:.2f} (CPU {:.2f}); import / extraction {:.2f} (aim <= 1.2; CPU {:.2f})\n",
               import_text.wall / word_list.wall, import_text.cpu / word_list.cpu, import_text.wall / extraction.wall,
               import_text.cpu / extraction.cpu);
    fmt::print(
        "  pdftotext {:.3f} s wall, {:.2f} s CPU, less its start-up on one page {:.3f} s wall, {:.2f} s CPU "
        "(load {:.1f}): import / pdftotext {:.2f}\n",
        all.wall, all.cpu, one.wall, one.cpu, all.load, import_text.wall / (all.wall - one.wall));

    // 2. OCR, warm against warm.
    const auto scan24 = scan(folder, 24);
    const auto scan_bytes = read_file(scan24);
    import_or_die(scan_bytes, "OCR");                  // PDFium written and loaded, an engine on every pool thread
    sequential_reference(read_file(scan(folder, 1)));  // and one on this thread
    std::vector<Figure> warm_imports, warm_sequential;
    for (int r = 0; r < rounds; ++r) {
        warm_imports.push_back(in_process([&] { import_or_die(scan_bytes, "OCR"); }));
        warm_sequential.push_back(in_process([&] { sequential_reference(scan_bytes); }));
    }
    const auto warm_import = median(warm_imports);
    const auto warm_reference = median(warm_sequential);
    const double speedup = warm_reference.wall / warm_import.wall;
    fmt::print("OCR, 24 pages, warm (this process, engines built):\n");
    fmt::print("  kivo import              {}\n", show(warm_import));
    fmt::print("  one sequential engine    {}\n", show(warm_reference));
    fmt::print(
        "  speed-up {:.2f} on {} cores = {:.2f} x cores (aim >= 0.75); {:.1f} cores were free of other work "
        "during the import: {:.2f} x the free cores\n",
        speedup, cores, speedup / cores, warm_import.free_cores(), speedup / warm_import.free_cores());

    // 3. OCR, cold against cold.
    const std::string plain_size = "-r 150";
    const std::string import_size = "-scale-to-x 1650 -scale-to-y -1";
    std::vector<Figure> cold_imports, cold_sequential, plain, plain_wide;
    std::size_t plain_text = 0, wide_text = 0;
    for (int r = 0; r < rounds; ++r) {
        cold_imports.push_back(in_child({self, "--child", "import", scan24.string()}));
        cold_sequential.push_back(in_child({self, "--child", "sequential", scan24.string()}));
        const auto pages = folder / "pages";
        fs::create_directory(pages);
        plain.push_back(shell(by_hand(scan24, pages, plain_size, cores)));
        plain_text = text_bytes_in(pages);
        fs::remove_all(pages);
        fs::create_directory(pages);
        plain_wide.push_back(shell(by_hand(scan24, pages, import_size, cores)));
        wide_text = text_bytes_in(pages);
        fs::remove_all(pages);
    }
    if (plain_text == 0 || wide_text == 0) {
        fmt::print(stderr, "the by-hand route read no text\n");
        return 1;
    }
    const auto cold_import = median(cold_imports);
    const auto cold_reference = median(cold_sequential);
    const auto by_hand_plain = median(plain);
    const auto by_hand_wide = median(plain_wide);
    fmt::print("OCR, 24 pages, cold (a fresh process each):\n");
    fmt::print("  kivo import              {}\n", show(cold_import));
    const double cold_speedup = cold_reference.wall / cold_import.wall;
    fmt::print(
        "  one sequential engine    {}: speed-up {:.2f} = {:.2f} x cores = {:.2f} x the {:.1f} cores free "
        "during the import\n",
        show(cold_reference), cold_speedup, cold_speedup / cores, cold_speedup / cold_import.free_cores(),
        cold_import.free_cores());
    fmt::print("  by hand, pdftoppm {} + tesseract per page, xargs -P {}, OMP_THREAD_LIMIT=1:\n", plain_size, cores);
    fmt::print("                           {}: by hand / import {:.2f} (aim >= 1.3)\n", show(by_hand_plain),
               by_hand_plain.wall / cold_import.wall);
    fmt::print("  the same, pages 1650 pixels wide as the import renders them ({}):\n", import_size);
    fmt::print("                           {}: by hand / import {:.2f}\n", show(by_hand_wide),
               by_hand_wide.wall / cold_import.wall);

    // 4. Peak memory, one process per import.
    fmt::print("OCR import, peak resident memory (a fresh process each, ru_maxrss):\n");
    long first_peak = 0;
    for (int pages : {8, 24, 96, 300}) {
        const auto file = pages == 24 ? scan24 : scan(folder, pages);
        const auto f = in_child({self, "--child", "import", file.string()});
        if (first_peak == 0) first_peak = f.peak_kib;
        fmt::print("  {:3} pages: {:5.0f} MiB ({:.2f} x the 8-page peak; aim flat, < 600 MiB at 300), {}\n", pages,
                   f.peak_kib / 1024.0, double(f.peak_kib) / first_peak, show(f));
        if (pages != 24) fs::remove(file);
    }

    fs::remove_all(folder);
    return 0;
}
