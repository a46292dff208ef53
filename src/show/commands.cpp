/*
 * Commands that move a show between disk and the user. Loading takes a given path or one picked in
 * a dialog, reads it as UTF-8, checks it against the show schema and then parses it. Saving writes
 * straight to a path, or first asks for one through a save dialog. A cancelled dialog gives an
 * empty optional rather than an error, so callers can tell "nothing done" from a failure. The name
 * helpers work on the last path component that file_name_span finds; ensure_show_extension forces
 * the show extension onto that name.
 */
#include "show/commands.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include "platform/fs/fs.hpp"
#include "platform/json/json.hpp"
#include "platform/text/text.hpp"
#include "show/schema.hpp"
#include "show/show_json.hpp"
#include "show/writer.hpp"

namespace kivo {

namespace {

// Index one past the last byte of the path's file name, and its start; npos when the
// path's last component is a root, "." alone or "..".
struct NameSpan {
    std::size_t begin = std::string::npos;
    std::size_t end = std::string::npos;
};

// Trailing slashes are skipped before the component is taken. For example, "/x/./" first yields
// ".", which is skipped, and the loop then settles on "x" at [1, 2).
NameSpan file_name_span(const std::string& path) {
    std::size_t end = path.size();
    for (;;) {
        while (end > 0 && path[end - 1] == '/') --end;
        if (end == 0) return {};
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        const std::string_view component(path.data() + begin, end - begin);
        // A "." after the first component is no component of its own.
        if (component == "." && begin > 0) {
            end = begin;
            continue;
        }
        if (component == "." || component == "..") return {};
        return {begin, end};
    }
}

// Anything at the path counts, a dangling link included: the write would replace it.
bool entry_exists(const std::string& path) {
    struct stat info;
    // lstat does not follow a link, so a link whose target is gone still counts as an entry.
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

dialogs::FileFilter show_file_filter() {
    return {std::string(SHOW_FILE_FILTER_NAME), {std::string(SHOW_FILE_EXTENSION)}};
}

std::expected<std::string, std::string> read_text_file(const std::string& path, std::string_view path_text) {
    auto fail = [&](std::string_view reason) {
        return std::unexpected(fmt::format("Failed to read {}: {}", path_text, reason));
    };
    auto bytes = fs::read_file(path);
    if (!bytes) return fail(bytes.error());
    // Only valid UTF-8 is returned, and every failure message carries path_text so the user sees
    // the path they gave.
    if (!text::is_valid_utf8(*bytes)) return fail("stream did not contain valid UTF-8");
    return bytes;
}

std::expected<std::optional<LoadedShow>, std::string> load_show(dialogs::DialogService& dialogs,
                                                                const std::optional<std::string>& path) {
    std::string file_path;
    std::string path_text;
    if (path) {
        file_path = *path;
        path_text = *path;
    } else {
        const auto answer = dialogs.pick_file({show_file_filter()});
        // Cancelling the picker is no error: the caller gets an empty optional.
        if (!answer) return std::optional<LoadedShow>{};
        auto local = dialogs::into_local_path(*answer);
        if (!local) return std::unexpected(fmt::format("Failed to resolve chosen path: {}", local.error()));
        file_path = std::move(*local);
        // path_text is only for display; file_path keeps the exact local path for reading.
        path_text = text::to_utf8_lossy(file_path);
    }

    auto contents = read_text_file(file_path, path_text);
    if (!contents) return std::unexpected(std::move(contents.error()));
    {
        auto value = json::parse(*contents);
        if (!value) return std::unexpected(fmt::format("Failed to parse show file: {}", value.error()));
        if (auto valid = validate_show_file(*value); !valid) return std::unexpected(std::move(valid.error()));
    }
    auto show_file = parse_show_file(*contents);
    if (!show_file) return std::unexpected(fmt::format("Failed to parse show file: {}", show_file.error()));
    return LoadedShow{std::move(path_text), std::move(*show_file)};
}

std::expected<void, std::string> save_show(const Show& show, const std::string& path) {
    return write_show_file(path, show);
}

std::expected<std::optional<std::string>, std::string> save_show_as(dialogs::DialogService& dialogs, const Show& show) {
    const std::string name = default_show_file_name(show.title);
    const auto answer = dialogs.save_file({show_file_filter()}, name);
    if (!answer) return std::optional<std::string>{};
    auto local = dialogs::into_local_path(*answer);
    if (!local) return std::unexpected(fmt::format("Failed to resolve chosen path: {}", local.error()));
    const std::string final_path = ensure_show_extension(*local);
    // The save dialog asked about the name it was given; a file under the name that the
    // extension rule made is asked about here.
    if (final_path != *local && entry_exists(final_path)) {
        const NameSpan span = file_name_span(final_path);
        const std::string name = text::to_utf8_lossy(final_path.substr(span.begin, span.end - span.begin));
        const bool replace =
            dialogs.ask_yes_no({std::string(REPLACE_TITLE), fmt::format(fmt::runtime(REPLACE_MESSAGE), name),
                                dialogs::MessageKind::warning});
        if (!replace) return std::optional<std::string>{};
    }
    if (auto written = write_show_file(final_path, show); !written) return std::unexpected(std::move(written.error()));
    return text::to_utf8_lossy(final_path);
}

bool confirm_discard_changes(dialogs::DialogService& dialogs, bool is_dirty) {
    // A clean show needs no question, so it may always be discarded.
    if (!is_dirty) return true;
    return dialogs.ask_yes_no({std::string(DISCARD_TITLE), std::string(DISCARD_MESSAGE), dialogs::MessageKind::info});
}

std::string default_show_file_name(std::string_view title) {
    const std::string_view trimmed = text::trim(title);
    std::string stem;
    if (trimmed.empty()) {
        stem = "show";
    } else {
        for (std::size_t pos = 0; pos < trimmed.size();) {
            const auto [c, length] = text::decode_at(trimmed, pos);
            // Each code point outside letters, digits, white space, '-' and '_' becomes one '-'.
            // For example, "Act 1: Dawn" gives the stem "Act 1- Dawn".
            if (text::is_alphanumeric(c) || text::is_white_space(c) || c == U'-' || c == U'_')
                stem.append(trimmed.substr(pos, length));
            else stem.push_back('-');
            pos += length;
        }
    }
    return fmt::format("{}.{}", stem, SHOW_FILE_EXTENSION);
}

std::string ensure_show_extension(const std::string& path) {
    const NameSpan span = file_name_span(path);
    // A path with no usable name, such as "/" or "..", is returned unchanged.
    if (span.begin == std::string::npos) return path;
    const std::string_view name(path.data() + span.begin, span.end - span.begin);
    const std::size_t dot = name.rfind('.');
    std::size_t stem_end = span.end;
    // A dot at index 0 marks a hidden name, not a suffix, so ".notes" becomes ".notes.<ext>". A
    // name such as "play.txt" has its suffix replaced, giving "play.<ext>".
    if (dot != std::string_view::npos && dot > 0) {
        if (name.substr(dot + 1) == SHOW_FILE_EXTENSION) return path;
        stem_end = span.begin + dot;
    }
    // Cutting at stem_end also drops any trailing slashes, so "a/b/" becomes "a/b.<ext>".
    return fmt::format("{}.{}", std::string_view(path).substr(0, stem_end), SHOW_FILE_EXTENSION);
}

}  // namespace kivo
