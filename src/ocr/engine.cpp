#include "ocr/engine.hpp"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <new>
#include <vector>

#include <fmt/format.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace kivo::ocr {

OnceCell<std::expected<OcrEngine, std::string>> OCR_ENGINE;

namespace {

using Tesseract = std::unique_ptr<tesseract::TessBaseAPI, void (*)(tesseract::TessBaseAPI*)>;

void end_tesseract(tesseract::TessBaseAPI* api) {
    api->End();
    delete api;
}

// This thread's instance; made from the shared model bytes the first time the thread
// recognises a page, and kept for the thread's life.
thread_local Tesseract thread_tesseract{nullptr, end_tesseract};

std::expected<Tesseract, std::string> load_recognition_model(std::span<const std::byte> model) {
    limit_tesseract_threads();
    Tesseract api{new tesseract::TessBaseAPI, end_tesseract};
    // Tesseract reports its troubles on its debug output; the program writes no log. The
    // setting is process-wide whichever instance makes it, so it is made once, by the first
    // instance, and never while other threads' instances are reading it.
    static std::once_flag quiet;
    std::call_once(quiet, [&] { api->SetVariable("debug_file", "/dev/null"); });
    const int status = api->Init(reinterpret_cast<const char*>(model.data()), static_cast<int>(model.size()), "eng",
                                 tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr, nullptr, false, nullptr);
    if (status != 0) {
        return std::unexpected(
            fmt::format("Tesseract cannot read the carried English LSTM model ({} bytes)", model.size()));
    }
    return api;
}

// Fully automatic layout analysis, and the model's own character set: dashes, quotes and
// apostrophes are read as what they are, so no word is glued to the next at a dash.
std::expected<void, std::string> configure(tesseract::TessBaseAPI& api) {
    api.SetPageSegMode(tesseract::PSM_AUTO);
    return {};
}

std::expected<Tesseract, std::string> make_thread_tesseract(std::span<const std::byte> model) {
    auto api = load_recognition_model(model);
    if (!api) return api;
    if (auto configured = configure(**api); !configured) {
        return std::unexpected(configured.error());
    }
    return api;
}

// A script has no use for a bar standing alone: it is a capital I in a sans-serif face.
std::string word_as_read(const char* raw) {
    std::string word(raw);
    if (word == "|") return "I";
    return word;
}

// The page's lines in Tesseract's reading order, word by word, each with its box, the
// baseline's height at its left end (a skewed scan tilts the rest) and whether Tesseract's
// layout analysis starts a paragraph there. Lines without words are left out.
std::vector<RecognisedLine> collect_lines(tesseract::TessBaseAPI& api) {
    std::vector<RecognisedLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD)) return lines;
    bool paragraph_pending = false;
    bool open = false;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            if (open && lines.back().text.empty()) {
                paragraph_pending = paragraph_pending || lines.back().starts_paragraph;
                lines.pop_back();
            }
            RecognisedLine line;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom);
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            line.baseline = it->Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2) ? y1 : line.bottom;
            line.starts_paragraph = paragraph_pending || it->IsAtBeginningOf(tesseract::RIL_PARA);
            paragraph_pending = false;
            lines.push_back(std::move(line));
            open = true;
        }
        std::unique_ptr<char[]> raw(it->GetUTF8Text(tesseract::RIL_WORD));
        if (!raw || std::string_view(raw.get()).find_first_not_of(" \t\n") == std::string_view::npos) continue;
        auto& line = lines.back();
        if (!line.text.empty()) line.text.push_back(' ');
        line.text += word_as_read(raw.get());
    } while (it->Next(tesseract::RIL_WORD));
    if (open && lines.back().text.empty()) lines.pop_back();
    return lines;
}

}  // namespace

void limit_tesseract_threads() {
    // Reached through the OpenMP runtime that Tesseract itself loaded, whichever runtime
    // this program was built against. With no active parallel level allowed, every
    // parallel region inside Tesseract runs on the calling thread alone.
    static void (*set_max_active_levels)(int) = [] {
        void* gomp = ::dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD);
        return gomp ? reinterpret_cast<void (*)(int)>(::dlsym(gomp, "omp_set_max_active_levels")) : nullptr;
    }();
    if (set_max_active_levels) set_max_active_levels(0);
}

std::expected<OcrEngine, std::string> init_ocr_engine() {
    const auto model = embedded::eng_traineddata();
    // Step one of the usual three, loading a detection model, has no counterpart here:
    // Tesseract's layout analysis is code, not a model, so it cannot fail to load.
    auto api = load_recognition_model(model);
    if (!api) return std::unexpected(fmt::format("Failed to load text recognition model: {}", api.error()));
    if (auto configured = configure(**api); !configured) {
        return std::unexpected(fmt::format("Failed to construct OCR engine: {}", configured.error()));
    }
    // The instance that proved the model good serves the thread that built it.
    thread_tesseract = std::move(*api);
    return OcrEngine{model};
}

const std::expected<OcrEngine, std::string>& force_ocr_engine() { return OCR_ENGINE.get_or_init(init_ocr_engine); }

// The page's lines; an allocation that fails anywhere in here throws std::bad_alloc.
static std::expected<RecognisedPage, std::string> recognize(const PageImage& image) {
    const auto& engine = force_ocr_engine();
    if (!engine) return std::unexpected(engine.error());

    std::vector<std::uint8_t> converted;
    auto pixels = engine_pixels(image, converted);
    if (!pixels) return std::unexpected(fmt::format("Failed to prepare image for OCR: {}", pixels.error()));
    if (image.width == 0 || image.height == 0) {
        return std::unexpected(fmt::format("Failed to prepare image for OCR: an image of {}x{} pixels has no pixels",
                                           image.width, image.height));
    }
    if (image.width > MAX_PAGE_SIDE || image.height > MAX_PAGE_SIDE) {
        return std::unexpected(
            fmt::format("Failed to prepare image for OCR: an image of {}x{} pixels is larger than {}x{}", image.width,
                        image.height, MAX_PAGE_SIDE, MAX_PAGE_SIDE));
    }

    if (!thread_tesseract) {
        auto made = make_thread_tesseract(engine->model);
        if (!made) return std::unexpected(fmt::format("OCR failed: {}", made.error()));
        thread_tesseract = std::move(*made);
    }
    auto& api = *thread_tesseract;
    const int width = static_cast<int>(image.width);
    api.SetImage(pixels->data, width, static_cast<int>(image.height), pixels->bytes_per_pixel,
                 width * pixels->bytes_per_pixel);
    // Told the resolution, the engine sizes its expectations of the letters by it; left to
    // guess from the page, it may take a short word alone on its line for noise.
    if (image.dots_per_inch > 0) api.SetSourceResolution(static_cast<int>(image.dots_per_inch));
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return std::unexpected(std::string("OCR failed: Tesseract could not recognise the page"));
    }
    RecognisedPage page{image.width, image.height, collect_lines(api)};
    api.Clear();
    return page;
}

std::expected<RecognisedPage, std::string> recognize_page_lines(const PageImage& image) {
    try {
        return recognize(image);
    } catch (const std::bad_alloc&) {
        // Tesseract may have given up half way through the page: this thread makes a fresh
        // instance next time.
        thread_tesseract.reset();
        return std::unexpected(fmt::format("OCR failed: not enough memory to recognise a page of {}x{} pixels",
                                           image.width, image.height));
    }
}

}  // namespace kivo::ocr
