// The import worker: text layer or page rendering and OCR, then structuring.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

#include <fmt/format.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>

#include "ocr/engine.hpp"
#include "ocr/pdfium.hpp"
#include "platform/text/text.hpp"
#include "shell/import.hpp"

namespace kivo {

namespace {

constexpr std::uint32_t RENDER_FILL_WHITE = 0xFFFFFFFF;
constexpr int RENDER_FLAGS = ocr::pdfium::RENDER_ANNOT | ocr::pdfium::RENDER_REVERSE_BYTE_ORDER;

std::uint32_t count_u32(std::size_t n) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

void emit_phase(const EventSink& emit, std::string_view phase, std::size_t current, std::size_t total) {
    emit_import_progress(emit, ImportProgress{std::string(phase), count_u32(current), count_u32(total)});
}

std::string join_pages(const std::vector<std::string>& pages) {
    std::string text;
    std::size_t size = pages.empty() ? 0 : pages.size() - 1;
    for (const auto& page : pages) size += page.size();
    text.reserve(size);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) text.push_back('\n');
        text += pages[i];
    }
    return text;
}

// Poppler reports damaged input on its own error output; the program writes no log, and
// a damaged text layer only sends the import down the OCR path.
void silence_poppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

std::expected<std::vector<ocr::PageImage>, std::string> render_pages(const ocr::pdfium::Document& document,
                                                                     const EventSink& emit) {
    const int pages = document.page_count();
    std::vector<ocr::PageImage> images;
    if (pages <= 0) return images;
    images.reserve(static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i) {
        const int number = i + 1;
        auto page = document.load_page(i);
        if (!page) return std::unexpected(fmt::format("Failed to access page {}: {}", number, page.error()));
        const float w = page->width();
        const float h = page->height();
        const auto size = ocr_render_size(w, h);
        if (!size) {
            return std::unexpected(fmt::format("Failed to render page {}: a page of {} x {} points gives no bitmap size",
                                               number, w, h));
        }
        auto bitmap = ocr::pdfium::Bitmap::create(size->width, size->height, ocr::pdfium::BITMAP_BGRA);
        if (!bitmap) return std::unexpected(fmt::format("Failed to render page {}: {}", number, bitmap.error()));
        bitmap->fill(0, 0, size->width, size->height, RENDER_FILL_WHITE);
        page->render(*bitmap, size->width, size->height, RENDER_FLAGS);
        if (document.has_form()) document.draw_form_fields(*bitmap, *page, size->width, size->height, RENDER_FLAGS);
        // The reversed byte order already gives R, G, B, A: the rows only lose their padding.
        auto pixels = bitmap->packed_pixels(size->width, size->height);
        if (!pixels) return std::unexpected(fmt::format("Failed to read rendered page {}: {}", number, pixels.error()));
        images.push_back(ocr::PageImage{static_cast<std::uint32_t>(size->width),
                                        static_cast<std::uint32_t>(size->height), ocr::PixelLayout::rgba8,
                                        std::move(*pixels)});
        emit_phase(emit, "render", number, static_cast<std::size_t>(pages));
    }
    return images;
}

// Every page on the data-parallel pool; the texts keep page order. The first failure
// recorded wins, and a stop flag keeps pages that have not started from starting.
std::expected<std::vector<std::string>, std::string> recognize_pages(const std::vector<ocr::PageImage>& images) {
    std::vector<std::string> texts(images.size());
    std::atomic<bool> stop = false;
    std::mutex failure_lock;
    std::optional<std::string> failure;
    tbb::task_group_context context;
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, images.size(), 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
            for (std::size_t i = range.begin(); i != range.end(); ++i) {
                if (stop.load(std::memory_order_relaxed)) return;
                auto text = ocr::recognize_page_text(images[i]);
                if (text) {
                    texts[i] = std::move(*text);
                    continue;
                }
                if (failure_lock.try_lock()) {
                    if (!failure) failure = std::move(text.error());
                    failure_lock.unlock();
                }
                stop.store(true, std::memory_order_relaxed);
                context.cancel_group_execution();
                return;
            }
        },
        tbb::simple_partitioner{}, context);
    if (failure) return std::unexpected(std::move(*failure));
    return texts;
}

std::expected<std::string, std::string> ocr_text(std::string bytes, const EventSink& emit) {
    if (const auto& ready = ocr::force_pdfium_ready(); !ready) return std::unexpected(ready.error());

    std::vector<ocr::PageImage> images;
    {
        auto document = ocr::pdfium::Document::open(std::as_bytes(std::span(bytes)));
        // PDFium keeps its own copy; this one has served the text-layer extractor.
        std::string().swap(bytes);
        if (!document) return std::unexpected(fmt::format("Failed to open PDF: {}", document.error()));
        auto rendered = render_pages(*document, emit);
        if (!rendered) return std::unexpected(std::move(rendered.error()));
        images = std::move(*rendered);
        document->close();
    }
    if (images.empty()) return std::string();

    auto texts = recognize_pages(images);
    if (!texts) return std::unexpected(std::move(texts.error()));
    for (std::size_t i = 0; i < images.size(); ++i) emit_phase(emit, "ocr", i + 1, images.size());
    std::vector<ocr::PageImage>().swap(images);
    return join_pages(*texts);
}

}  // namespace

nlohmann::json import_progress_json(const ImportProgress& progress) {
    return nlohmann::json{{"phase", progress.phase}, {"current", progress.current}, {"total", progress.total}};
}

void emit_import_progress(const EventSink& emit, ImportProgress progress) {
    if (!emit) return;
    try {
        emit(IMPORT_PROGRESS_EVENT, import_progress_json(progress));
    } catch (...) {
        // An event that cannot be delivered is lost, whatever the sink threw; the import goes on.
    }
}

std::optional<std::vector<std::string>> extract_text_layer(std::string_view bytes) {
    silence_poppler();
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document || document->is_locked()) return std::nullopt;
    const int count = document->pages();
    std::vector<std::string> pages;
    pages.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page) return std::nullopt;
        const auto utf8 = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
        pages.emplace_back(utf8.begin(), utf8.end());
    }
    return pages;
}

bool text_layer_usable(const std::vector<std::string>& pages) {
    if (pages.empty()) return false;
    const std::size_t sampled = std::min(pages.size(), TEXT_LAYER_SAMPLE_PAGES);
    std::size_t count = 0;
    for (std::size_t i = 0; i < sampled; ++i) {
        const std::string_view page = pages[i];
        for (std::size_t pos = 0; pos < page.size();) {
            const auto decoded = text::decode_at(page, pos);
            if (!text::is_white_space(decoded.value)) ++count;
            pos += decoded.length;
        }
    }
    return count / sampled >= TEXT_LAYER_MIN_AVERAGE;
}

std::optional<RenderSize> ocr_render_size(float width_points, float height_points) {
    const float scale = OCR_RENDER_WIDTH / width_points;
    const float w = std::round(width_points * scale);
    const float h = std::round(height_points * scale);
    constexpr float limit = 2147483520.0f;  // the largest float below 2^31
    if (!(w >= 1.0f && w <= limit && h >= 1.0f && h <= limit)) return std::nullopt;
    return RenderSize{static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
}

std::expected<Show, std::string> pdf_import_worker(std::string bytes, std::string title, TextParseConfig config,
                                                   const EventSink& emit) {
    emit_phase(emit, "detect", 1, 1);

    std::string text;
    auto pages = extract_text_layer(bytes);
    if (pages && text_layer_usable(*pages)) {
        for (std::size_t i = 0; i < pages->size(); ++i) emit_phase(emit, "extract", i + 1, pages->size());
        text = join_pages(*pages);
    } else {
        pages.reset();
        auto recognised = ocr_text(std::move(bytes), emit);
        if (!recognised) return std::unexpected(std::move(recognised.error()));
        text = std::move(*recognised);
    }

    emit_phase(emit, "classify", 1, 1);
    auto sections = parse_script_text(text, config);
    for (auto& section : sections) {
        section = clean_section(std::move(section), CleanOptions{.drop_empty_sections = false, .drop_noise_cues = true});
    }
    std::string description = fmt::format("Imported via OCR from {}", title);
    return Show{std::move(title), std::move(description), std::move(sections)};
}

}  // namespace kivo
