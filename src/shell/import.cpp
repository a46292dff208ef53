// The command `import_pdf_show`: finds and reads the PDF, settles title and options,
// and runs the worker on the pool for blocking work.

#include "shell/import.hpp"

#include <system_error>

#include <fmt/format.h>

#include "platform/fs/fs.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/text/text.hpp"
#include "shell/args.hpp"
#include "shell/import_options.hpp"
#include "show/show_json.hpp"

namespace kivo {

std::expected<Show, std::string> run_import_task(std::function<std::expected<Show, std::string>()> work) {
    // Numbered by the runtime, like every other task, so a failure never names the number
    // of another task of the run.
    const std::uint64_t task = runtime::next_task_number();
    const auto failed = [task] {
        return std::unexpected(
            fmt::format("PDF import task failed: {}", runtime::panic_text(task, std::current_exception())));
    };
    // A worker that throws is put into words on its own thread, so the exception never passes
    // to another one: the count of its holders that libstdc++ keeps is out of ThreadSanitizer's
    // sight, and the last holder on the other side would free it unseen.
    auto guarded = [work = std::move(work), failed]() -> std::expected<Show, std::string> {
        try {
            return work();
        } catch (...) {
            return failed();
        }
    };
    std::future<std::expected<Show, std::string>> done;
    try {
        done = runtime::spawn_blocking(std::move(guarded));
    } catch (const std::system_error& e) {
        return std::unexpected(fmt::format("PDF import task failed: OS can't spawn worker thread: {}", e.what()));
    }
    try {
        return done.get();
    } catch (...) {
        // Only when the worker's own words could not be made (no memory left for them).
        return failed();
    }
}

std::string import_title(std::string_view path) {
    std::string_view last;
    for (std::size_t pos = 0; pos <= path.size();) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        const auto part = path.substr(pos, end - pos);
        if (!part.empty() && part != ".") last = part;
        pos = end + 1;
    }
    if (last.empty() || last == "..") return std::string(IMPORT_FALLBACK_TITLE);
    const std::size_t dot = last.rfind('.');
    const auto stem = (dot == std::string_view::npos || dot == 0) ? last : last.substr(0, dot);
    return text::to_utf8_lossy(stem);
}

CommandAnswer import_pdf_show(const nlohmann::json& args, CommandContext& ctx) {
    auto given_path = args::optional_string(args, IMPORT_COMMAND, "path");
    if (!given_path) return std::unexpected(std::move(given_path.error()));
    auto given_config = args::optional(args, IMPORT_COMMAND, "config", text_parse_config_from_value);
    if (!given_config) return std::unexpected(std::move(given_config.error()));

    std::string path;
    if (*given_path) {
        path = std::move(**given_path);
    } else {
        const auto answer = ctx.dialogs.pick_file({dialogs::FileFilter{"PDF document", {"pdf"}}});
        if (!answer) return std::string("null");
        auto local = dialogs::into_local_path(*answer);
        if (!local) return std::unexpected(fmt::format("Failed to resolve chosen path: {}", local.error()));
        path = std::move(*local);
    }

    std::string title = import_title(path);
    // The whole file, whatever it holds: the worker judges the content.
    auto bytes = fs::read_file(path);
    if (!bytes) return std::unexpected(fmt::format("Failed to read {}: {}", text::to_utf8_lossy(path), bytes.error()));
    TextParseConfig config = *given_config ? std::move(**given_config) : TextParseConfig{};

    EventSink emit = ctx.emit;
    auto show = run_import_task([bytes = std::move(*bytes), title = std::move(title), config = std::move(config),
                                 emit = std::move(emit)]() mutable {
        return pdf_import_worker(std::move(bytes), std::move(title), std::move(config), emit);
    });
    if (!show) return std::unexpected(std::move(show.error()));
    std::string answer;
    serialize_show_file(ShowFile{std::string(SHOW_FILE_FORMAT), SHOW_FILE_VERSION, std::move(*show)}, answer);
    return answer;
}

}  // namespace kivo
