#pragma once
// The PDF script import: the command `import_pdf_show` and its worker, which turns the
// bytes of one PDF into a show through the text layer or, for a scan, page rendering
// and OCR, reporting progress to every window as "ocr-import-progress".

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/command_context.hpp"
#include "shell/page_layout.hpp"
#include "show/parse.hpp"
#include "show/records.hpp"

namespace kivo {

inline constexpr std::size_t TEXT_LAYER_SAMPLE_PAGES = 3;
inline constexpr std::size_t TEXT_LAYER_MIN_AVERAGE = 50;
inline constexpr float OCR_RENDER_WIDTH = 1650.0f;

inline constexpr std::string_view IMPORT_PROGRESS_EVENT = "ocr-import-progress";
inline constexpr std::string_view IMPORT_COMMAND = "import_pdf_show";
inline constexpr std::string_view IMPORT_FALLBACK_TITLE = "script";

struct ImportProgress {
    std::string phase;  // "detect", "extract", "render", "ocr" or "classify"
    std::uint32_t current = 0;
    std::uint32_t total = 0;
    bool operator==(const ImportProgress&) const = default;
};

// {"phase","current","total"}, in that order.
std::string import_progress_json(const ImportProgress& progress);
void emit_import_progress(const EventSink& emit, ImportProgress progress);

// The text layer, the lines of each page with where they stand, in page order, or nothing
// when the extractor cannot read the document.
std::optional<std::vector<PageLayout>> extract_text_layer(std::string_view bytes);
// True when the first pages carry on average at least TEXT_LAYER_MIN_AVERAGE characters
// that are not white space.
bool text_layer_usable(const std::vector<std::string>& pages);
// The same judgement over the pages' lines as read, before anything is left out.
bool text_layer_usable(const std::vector<PageLayout>& pages);
// The bitmap size a page of w x h points renders to, or nothing when it is no usable size.
struct RenderSize {
    std::int32_t width;
    std::int32_t height;
    bool operator==(const RenderSize&) const = default;
};
std::optional<RenderSize> ocr_render_size(float width_points, float height_points);
// The dots per inch of a page `width_points` wide rendered `width_pixels` wide (0 for no size).
std::uint32_t ocr_render_resolution(float width_points, std::int32_t width_pixels);

// Synchronous: runs on the calling thread to the end. Fails with the message the operator
// sees; a broken invariant (the random source failing) throws.
std::expected<Show, std::string> pdf_import_worker(std::string bytes, std::string title, TextParseConfig config,
                                                   const EventSink& emit);

// The file stem of the path, or "script" when it has none.
std::string import_title(std::string_view path);

// Runs one import on the pool for blocking work and waits for it. A worker that ends by
// an exception fails with "PDF import task failed: task {} panicked with message {}".
std::expected<Show, std::string> run_import_task(std::function<std::expected<Show, std::string>()> work);

// The command body: compact JSON ("null" when the dialog is cancelled) or the failure.
CommandAnswer import_pdf_show(const nlohmann::json& args, CommandContext& ctx);

}  // namespace kivo
