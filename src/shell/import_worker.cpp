// The import worker: text layer or page rendering and OCR, then structuring.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include <fmt/format.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "ocr/engine.hpp"
#include "ocr/image.hpp"
#include "ocr/pdfium.hpp"
#include "platform/json/json.hpp"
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

// Page `index` rendered 1650 pixels wide, turned `turn` quarter turns clockwise beyond how
// it is shown, and kept as a compact page image. A page too large for the engine to read is
// refused from its size alone, before any pixel is drawn.
std::expected<ocr::PageImage, std::string> render_turned(const ocr::pdfium::Document& document,
                                                         const ocr::pdfium::Page& page, int number, int turn) {
    const bool across = turn % 2 != 0;
    const float w = across ? page.height() : page.width();
    const float h = across ? page.width() : page.height();
    const auto size = ocr_render_size(w, h);
    if (!size) {
        return std::unexpected(
            fmt::format("Failed to render page {}: a page of {} x {} points gives no bitmap size", number, w, h));
    }
    const auto width = static_cast<std::uint32_t>(size->width);
    const auto height = static_cast<std::uint32_t>(size->height);
    if (width > ocr::MAX_PAGE_SIDE || height > ocr::MAX_PAGE_SIDE) {
        return std::unexpected(
            fmt::format("Failed to render page {}: a page of {} x {} points renders to {}x{} "
                        "pixels, more than the {} pixels a side that OCR reads",
                        number, w, h, width, height, ocr::MAX_PAGE_SIDE));
    }
    auto bitmap = ocr::pdfium::Bitmap::create(size->width, size->height, ocr::pdfium::BITMAP_BGRA);
    if (!bitmap) return std::unexpected(fmt::format("Failed to render page {}: {}", number, bitmap.error()));
    bitmap->fill(0, 0, size->width, size->height, RENDER_FILL_WHITE);
    page.render(*bitmap, size->width, size->height, RENDER_FLAGS, turn);
    if (document.has_form()) document.draw_form_fields(*bitmap, page, size->width, size->height, RENDER_FLAGS, turn);
    // The reversed byte order already gives R, G, B, A.
    auto rows = bitmap->rows(size->width, size->height);
    if (!rows) return std::unexpected(fmt::format("Failed to read rendered page {}: {}", number, rows.error()));
    try {
        auto image = ocr::compact_page_image(rows->data, width, height, rows->stride);
        image.dots_per_inch = ocr_render_resolution(w, size->width);
        return image;
    } catch (const std::bad_alloc&) {
        return std::unexpected(fmt::format("Failed to render page {}: not enough memory for an image of {}x{} pixels",
                                           number, width, height));
    }
}

// Page `index` as a reader reads it. A page shown turned (its /Rotate) over content drawn
// upright is read as drawn, turned back; a page whose content was drawn turned, so that
// the /Rotate sets it upright (a scanner's landscape image of a portrait page), is read as shown.
std::expected<ocr::PageImage, std::string> render_page(const ocr::pdfium::Document& document, int index) {
    const int number = index + 1;
    auto page = document.load_page(index);
    if (!page) return std::unexpected(fmt::format("Failed to access page {}: {}", number, page.error()));
    const int shown = page->rotation();
    if (shown == 0) return render_turned(document, *page, number, 0);
    auto drawn = render_turned(document, *page, number, 4 - shown);
    if (!drawn) return drawn;
    const auto turn = ocr::text_turn(*drawn);
    const bool upright = shown == 2 ? turn != ocr::TextTurn::upside_down : turn != ocr::TextTurn::sideways;
    if (upright) return drawn;
    *drawn = {};
    return render_turned(document, *page, number, 0);
}

PageLayout layout_of(ocr::RecognisedPage page) {
    PageLayout layout{static_cast<double>(page.width), static_cast<double>(page.height), {}, true};
    layout.lines.reserve(page.lines.size());
    for (auto& line : page.lines) {
        layout.lines.push_back(PageLine{std::move(line.text),
                                        static_cast<double>(line.left),
                                        static_cast<double>(line.top),
                                        static_cast<double>(line.right),
                                        static_cast<double>(line.bottom),
                                        static_cast<double>(line.baseline),
                                        line.starts_paragraph,
                                        false,
                                        {}});
    }
    // The engine starts a block, and so a paragraph, at the head of each column; when the
    // column before ends in a full line, the text runs on into this one.
    std::size_t column = 0;
    for (std::size_t i = 1; i < layout.lines.size(); ++i) {
        auto& line = layout.lines[i];
        const auto& last = layout.lines[i - 1];
        if (line.bottom > last.top || line.left < last.right) continue;
        double left = last.left;
        double right = last.right;
        for (std::size_t k = column; k < i; ++k) {
            left = std::min(left, layout.lines[k].left);
            right = std::max(right, layout.lines[k].right);
        }
        if (fills_column(last, left, right)) {
            line.opens_column = true;
            line.starts_paragraph = false;
        }
        column = i;
    }
    return layout;
}

// Recognises rendered pages on the data-parallel pool while later pages are still being
// rendered. At most `capacity_` pages are handed over and not yet read, so only about one
// page image per recognising thread is alive; each is released as soon as it is read.
// The first failure recorded wins; after it, pages that have not started are skipped.
class PageReader {
public:
    explicit PageReader(std::size_t pages) : texts_(pages), threads_(pool_threads()), capacity_(threads_) {}

    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;
    ~PageReader() { stop_and_wait(); }

    // Takes page `index` away for recognition; waits while `capacity_` pages are unread.
    void read(std::size_t index, ocr::PageImage image) {
        if (stopped()) return;
        // A pool of one thread has no other thread to take the page: it is read here.
        if (threads_ == 1) {
            recognise(index, image);
            return;
        }
        {
            std::unique_lock lock(slots_lock_);
            slot_freed_.wait(lock, [this] { return unread_ < capacity_; });
            ++unread_;
        }
        try {
            auto page = std::make_unique<ocr::PageImage>(std::move(image));
            group_.run([this, index, page = std::move(page)] {
                try {
                    if (!stopped()) recognise(index, *page);
                } catch (...) {
                    record_exception(std::current_exception());
                }
                std::vector<std::uint8_t>().swap(page->pixels);
                {
                    std::lock_guard lock(slots_lock_);
                    --unread_;
                }
                slot_freed_.notify_one();
            });
        } catch (const std::bad_alloc&) {
            {
                std::lock_guard lock(slots_lock_);
                --unread_;
            }
            record_failure(out_of_memory(index));
        }
    }

    // Every page handed over is read or skipped; rendering ended early.
    void stop_and_wait() {
        stop_.store(true, std::memory_order_relaxed);
        wait();
    }

    // The texts in page order, once every page is read, or the first failure recorded.
    // Throws what a recognising thread threw, as a broken invariant.
    std::expected<std::vector<PageLayout>, std::string> finish() {
        wait();
        if (exception_) std::rethrow_exception(exception_);
        if (failure_) return std::unexpected(std::move(*failure_));
        return std::move(texts_);
    }

private:
    static std::size_t pool_threads() {
        const auto allowed = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
        const auto arena = static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
        return std::min(arena, allowed);
    }

    bool stopped() const { return stop_.load(std::memory_order_relaxed); }

    void wait() {
        if (waited_) return;
        waited_ = true;
        group_.wait();
        // The last step of every page's task is taken under this lock, so taking it here
        // orders what the tasks wrote before what this thread reads, in a way that
        // ThreadSanitizer sees: the pool's own hand-back happens in uninstrumented code.
        std::lock_guard lock(slots_lock_);
    }

    static std::string out_of_memory(std::size_t index) {
        return fmt::format("OCR failed: not enough memory to recognise page {}", index + 1);
    }

    void recognise(std::size_t index, const ocr::PageImage& image) {
        auto text = ocr::recognize_page_lines(image);
        if (text) {
            texts_[index] = layout_of(std::move(*text));
            return;
        }
        record_failure(std::move(text.error()));
    }

    // A thread that finds the lock taken by another failing thread drops its own failure.
    void record_failure(std::string message) {
        if (failure_lock_.try_lock()) {
            if (!failure_) failure_ = std::move(message);
            failure_lock_.unlock();
        }
        stop_.store(true, std::memory_order_relaxed);
    }

    void record_exception(std::exception_ptr exception) {
        {
            std::lock_guard lock(failure_lock_);
            if (!exception_) exception_ = std::move(exception);
        }
        stop_.store(true, std::memory_order_relaxed);
    }

    std::vector<PageLayout> texts_;
    const std::size_t threads_;
    const std::size_t capacity_;
    std::atomic<bool> stop_ = false;
    std::mutex failure_lock_;
    std::optional<std::string> failure_;
    std::exception_ptr exception_;
    std::mutex slots_lock_;
    std::condition_variable slot_freed_;
    std::size_t unread_ = 0;
    bool waited_ = false;
    tbb::task_group group_;
};

std::expected<std::string, std::string> ocr_text(std::string bytes, const EventSink& emit) {
    if (const auto& ready = ocr::force_pdfium_ready(); !ready) return std::unexpected(ready.error());

    auto document = ocr::pdfium::Document::open(std::as_bytes(std::span(bytes)));
    // PDFium keeps its own copy; this one has served the text-layer extractor.
    std::string().swap(bytes);
    if (!document) return std::unexpected(fmt::format("Failed to open PDF: {}", document.error()));
    const int count = document->page_count();
    if (count <= 0) return std::string();
    const auto pages = static_cast<std::size_t>(count);

    PageReader reader(pages);
    for (int i = 0; i < count; ++i) {
        auto image = render_page(*document, i);
        if (!image) {
            // Rendering fails first, as if no page had been read yet: what was read is discarded.
            reader.stop_and_wait();
            return std::unexpected(std::move(image.error()));
        }
        emit_phase(emit, "render", static_cast<std::size_t>(i) + 1, pages);
        reader.read(static_cast<std::size_t>(i), std::move(*image));
    }
    document->close();

    auto texts = reader.finish();
    if (!texts) return std::unexpected(std::move(texts.error()));
    // Pages read early report only now, in one burst, after every page is rendered and read.
    for (std::size_t i = 0; i < pages; ++i) emit_phase(emit, "ocr", i + 1, pages);
    return join_pages(script_page_texts(std::move(*texts)));
}

}  // namespace

std::string import_progress_json(const ImportProgress& progress) {
    std::string out = R"({"phase":)";
    json::write_string(out, progress.phase);
    out += fmt::format(R"(,"current":{},"total":{}}})", progress.current, progress.total);
    return out;
}

void emit_import_progress(const EventSink& emit, ImportProgress progress) {
    if (!emit) return;
    try {
        emit(IMPORT_PROGRESS_EVENT, import_progress_json(progress));
    } catch (...) {
        // An event that cannot be delivered is lost, whatever the sink threw; the import goes on.
    }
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

bool text_layer_usable(const std::vector<PageLayout>& pages) {
    std::vector<std::string> sampled;
    for (std::size_t i = 0; i < std::min(pages.size(), TEXT_LAYER_SAMPLE_PAGES); ++i) {
        sampled.push_back(page_plain_text(pages[i]));
    }
    return text_layer_usable(sampled);
}

std::uint32_t ocr_render_resolution(float width_points, std::int32_t width_pixels) {
    if (!(width_points > 0) || width_pixels <= 0) return 0;
    return static_cast<std::uint32_t>(std::lround(static_cast<float>(width_pixels) * 72.0f / width_points));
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
        text = join_pages(script_page_texts(std::move(*pages)));
    } else {
        pages.reset();
        auto recognised = ocr_text(std::move(bytes), emit);
        if (!recognised) return std::unexpected(std::move(recognised.error()));
        text = std::move(*recognised);
    }

    emit_phase(emit, "classify", 1, 1);
    auto sections = parse_script_text(text, config);
    for (auto& section : sections) {
        section =
            clean_section(std::move(section), CleanOptions{.drop_empty_sections = false, .drop_noise_cues = true});
    }
    std::string description = fmt::format("Imported via OCR from {}", title);
    return Show{std::move(title), std::move(description), std::move(sections)};
}

}  // namespace kivo
