#include "ocr/engine.hpp"

#include <dlfcn.h>

#include <memory>
#include <mutex>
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
    // Tesseract reports its troubles on its debug output; the program writes no log.
    api->SetVariable("debug_file", "/dev/null");
    const int status = api->Init(reinterpret_cast<const char*>(model.data()),
                                 static_cast<int>(model.size()), "eng",
                                 tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr, nullptr,
                                 false, nullptr);
    if (status != 0) {
        return std::unexpected(fmt::format(
            "Tesseract cannot read the carried English LSTM model ({} bytes)", model.size()));
    }
    return api;
}

std::expected<void, std::string> configure(tesseract::TessBaseAPI& api) {
    api.SetPageSegMode(tesseract::PSM_AUTO);
    if (!api.SetVariable("tessedit_char_whitelist", std::string(OCR_WHITELIST).c_str())) {
        return std::unexpected(std::string("Tesseract refused the printable-ASCII whitelist"));
    }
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

bool is_printable_ascii(char c) {
    return c >= 0x20 && c <= 0x7e;
}

// Lines in Tesseract's reading order. The whitelist already limits the alphabet; the
// filter keeps the promise even for what Tesseract adds itself (such as its own line
// ends), so the text never holds anything but printable ASCII.
std::string collect_lines(tesseract::TessBaseAPI& api) {
    std::string text;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return text;
    bool first = true;
    do {
        std::unique_ptr<char[]> raw(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!raw) continue;
        std::string line;
        for (const char* p = raw.get(); *p; ++p) {
            if (is_printable_ascii(*p)) line.push_back(*p);
        }
        if (line.empty()) continue;
        if (!first) text.push_back('\n');
        text += line;
        first = false;
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return text;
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

const std::expected<OcrEngine, std::string>& force_ocr_engine() {
    return OCR_ENGINE.get_or_init(init_ocr_engine);
}

// The page's text; an allocation that fails anywhere in here throws std::bad_alloc.
static std::expected<std::string, std::string> recognize(const PageImage& image) {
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
        return std::unexpected(fmt::format("Failed to prepare image for OCR: an image of {}x{} pixels is larger than {}x{}",
                                           image.width, image.height, MAX_PAGE_SIDE, MAX_PAGE_SIDE));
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
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return std::unexpected(std::string("OCR failed: Tesseract could not recognise the page"));
    }
    std::string text = collect_lines(api);
    api.Clear();
    return text;
}

std::expected<std::string, std::string> recognize_page_text(const PageImage& image) {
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
