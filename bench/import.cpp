// Import benchmark: prints, in one run,
//   1. a text-layer import of a 300-page play, against pdftotext on the same file;
//   2. an OCR import of a 24-page scan, against the same rendering followed by one
//      Tesseract instance reading the pages one after another;
//   3. the OCR import's peak memory (measured in a child process of its own).
// Usage: kivo_bench_import [--ocr-child FILE]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <tesseract/baseapi.h>

#include "import_fixtures.hpp"
#include "ocr/engine.hpp"
#include "ocr/pdfium.hpp"
#include "shell/import.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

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

kivo::Show import_or_die(const std::string& bytes, const char* what) {
    auto show = kivo::pdf_import_worker(bytes, "bench", kivo::TextParseConfig{}, {});
    if (!show) {
        fmt::print(stderr, "{} import failed: {}\n", what, show.error());
        std::exit(1);
    }
    return std::move(*show);
}

template <class F>
double best_of(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

// The reference for OCR: the worker's rendering, then one Tesseract instance, page after page.
struct Reference {
    double total;
    double rendering;
};

Reference sequential_reference(const std::string& bytes) {
    using namespace kivo::ocr;
    const auto start = Clock::now();
    std::vector<PageImage> images;
    {
        auto document = pdfium::Document::open(std::as_bytes(std::span(bytes)));
        for (int i = 0; i < document->page_count(); ++i) {
            auto page = document->load_page(i);
            const auto size = kivo::ocr_render_size(page->width(), page->height());
            auto bitmap = pdfium::Bitmap::create(size->width, size->height, pdfium::BITMAP_BGRA);
            bitmap->fill(0, 0, size->width, size->height, 0xFFFFFFFF);
            page->render(*bitmap, size->width, size->height, 0x11);
            const auto rows = bitmap->rows(size->width, size->height);
            images.push_back(compact_page_image(rows->data, std::uint32_t(size->width), std::uint32_t(size->height),
                                                rows->stride));
        }
    }
    const double rendering = seconds_since(start);
    kivo::ocr::limit_tesseract_threads();
    tesseract::TessBaseAPI api;
    api.SetVariable("debug_file", "/dev/null");
    const auto model = kivo::embedded::eng_traineddata();
    api.Init(reinterpret_cast<const char*>(model.data()), int(model.size()), "eng", tesseract::OEM_LSTM_ONLY,
             nullptr, 0, nullptr, nullptr, false, nullptr);
    // The same settings as the import's engine: automatic page layout and the whitelist.
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetVariable("tessedit_char_whitelist", std::string(kivo::ocr::OCR_WHITELIST).c_str());
    std::size_t characters = 0;
    for (const auto& image : images) {
        auto rgb = to_rgb8(image);
        api.SetImage(rgb->data(), int(image.width), int(image.height), 3, int(image.width) * 3);
        std::unique_ptr<char[]> text(api.GetUTF8Text());
        characters += std::strlen(text.get());
        api.Clear();
    }
    api.End();
    if (characters == 0) std::exit(1);
    return {seconds_since(start), rendering};
}

int ocr_child(const char* file) {
    import_or_die(read_file(file), "OCR");
    return 0;
}

long child_peak_kib(const std::string& self, const fs::path& file) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(self.c_str(), self.c_str(), "--ocr-child", file.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--ocr-child") return ocr_child(argv[2]);

    std::string pattern = (fs::temp_directory_path() / "kivo-bench-import-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path folder = pattern;
    if (!std::getenv("KIVO_PDFIUM_DIR")) ::setenv("KIVO_PDFIUM_DIR", (folder / "cache").c_str(), 1);
    const unsigned cores = std::thread::hardware_concurrency();

    const auto text_pdf = folder / "play300.pdf";
    write_file(text_pdf, kivo::fixtures::text_layer_pdf(play(300)));
    const auto text_bytes = read_file(text_pdf);
    const double import_text = best_of(5, [&] { import_or_die(text_bytes, "text-layer"); });
    const auto command = fmt::format("pdftotext '{}' '{}'", text_pdf.string(), (folder / "play300.txt").string());
    const double pdftotext = best_of(5, [&] {
        if (std::system(command.c_str()) != 0) std::exit(1);
    });
    fmt::print("text layer, 300 pages ({:.1f} MB): import {:.3f} s, pdftotext {:.3f} s, ratio {:.2f} (aim <= 1.2)\n",
               text_bytes.size() / 1e6, import_text, pdftotext, import_text / pdftotext);

    const auto scan_pdf = folder / "scan24.pdf";
    write_file(scan_pdf, kivo::fixtures::scanned_pdf(play(24)));
    const auto scan_bytes = read_file(scan_pdf);
    import_or_die(scan_bytes, "OCR");  // warm: PDFium written and loaded, engine built
    const double import_ocr = best_of(2, [&] { import_or_die(scan_bytes, "OCR"); });
    const auto reference = sequential_reference(scan_bytes);
    const double speedup = reference.total / import_ocr;
    fmt::print("OCR, 24 pages: import {:.2f} s, render + one Tesseract {:.2f} s (rendering {:.2f} s), "
               "speed-up {:.2f} on {} cores ({:.2f} x cores; aim >= 0.75)\n",
               import_ocr, reference.total, reference.rendering, speedup, cores, speedup / cores);

    const long peak = child_peak_kib(fs::read_symlink("/proc/self/exe").string(), scan_pdf);
    fmt::print("OCR, 24 pages: peak resident memory {:.0f} MiB (in a process of its own)\n", peak / 1024.0);

    fs::remove_all(folder);
    return 0;
}
