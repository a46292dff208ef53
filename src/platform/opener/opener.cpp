/*
 * Opens an address, or the folder that holds a path, with the desktop's default handler through
 * GIO. Both public functions end in `launch`, which turns a failed launch into a "Failed to open
 * ..." message. Reveal first checks that the path exists.
 */
#include "platform/opener/opener.hpp"

#include <fmt/format.h>
#include <gio/gio.h>

namespace kivo::opener {

namespace {

std::expected<void, std::string> launch(const std::string& uri, std::string_view what) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        // The message names `what`, not the URI, so a failed reveal reports the path it was given.
        std::string message = fmt::format("Failed to open {}: {}", what, error ? error->message : "unknown error");
        g_clear_error(&error);
        return std::unexpected(message);
    }
    return {};
}

}  // namespace

std::expected<void, std::string> open_url(std::string_view url) { return launch(std::string(url), url); }

std::expected<void, std::string> reveal_item_in_dir(std::string_view path) {
    std::string text(path);
    GFile* file = g_file_new_for_path(text.c_str());
    if (!g_file_query_exists(file, nullptr)) {
        g_object_unref(file);
        return std::unexpected(fmt::format("Failed to open {}: no such file or folder", path));
    }
    GFile* parent = g_file_get_parent(file);
    // A path with no parent, such as the root "/", opens itself.
    char* uri = g_file_get_uri(parent ? parent : file);
    std::string folder = uri;
    g_free(uri);
    if (parent) g_object_unref(parent);
    g_object_unref(file);
    return launch(folder, path);
}

}  // namespace kivo::opener
