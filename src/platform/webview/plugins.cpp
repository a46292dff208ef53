/*
 * Provides two plugins whose handlers answer page commands. The opener plugin opens URLs that
 * match the grants' URL scope and reveals paths in the file manager. The dialog plugin shows
 * message boxes and file pickers. Each handler returns true when it took the command, after
 * rejecting, resolving or arranging a later answer on the call's responder, and false for a name
 * it does not know. File dialogs run on a spawned task and answer through a copied responder.
 */
#include "platform/webview/plugins.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "platform/json/json.hpp"
#include "platform/opener/opener.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/webview/app.hpp"
#include "platform/webview/scripts.hpp"

namespace kivo::webview {

namespace {

std::string json_text(const nlohmann::json& value) {
    // The replace handler puts U+FFFD in place of invalid UTF-8 in strings instead of throwing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

using Filters = std::expected<std::vector<dialogs::FileFilter>, std::string>;

// The optional `filters`: a sequence of maps, each with an optional string `name` and an
// optional sequence of strings `extensions`.
Filters filters_arg(const nlohmann::json& args, std::string_view command) {
    auto refuse = [&](const nlohmann::json& found, std::string_view expected) -> Filters {
        return std::unexpected(json::invalid_args("filters", command, json::invalid_type(found, expected)));
    };
    std::vector<dialogs::FileFilter> filters;
    auto it = args.find("filters");
    // A missing or null filters argument gives an empty list.
    if (it == args.end() || it->is_null()) return filters;
    // The first malformed element rejects the whole call, naming the filters argument and the type
    // found.
    if (!it->is_array()) return refuse(*it, "a sequence");
    for (const auto& f : *it) {
        if (!f.is_object()) return refuse(f, "a map");
        dialogs::FileFilter filter;
        if (auto name = f.find("name"); name != f.end() && !name->is_null()) {
            if (!name->is_string()) return refuse(*name, "a string");
            filter.name = name->get<std::string>();
        }
        if (auto ext = f.find("extensions"); ext != f.end() && !ext->is_null()) {
            if (!ext->is_array()) return refuse(*ext, "a sequence");
            for (const auto& e : *ext) {
                if (!e.is_string()) return refuse(e, "a string");
                filter.extensions.push_back(e.get<std::string>());
            }
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

webview::Answer file_answer(const std::optional<dialogs::FileAnswer>& answer) {
    // A cancelled dialog answers JSON null; a chosen path is answered as a JSON string.
    if (!answer) return "null";
    auto path = dialogs::into_local_path(*answer);
    if (!path) return std::unexpected(fmt::format("Failed to resolve chosen path: {}", path.error()));
    return json_text(*path);
}

}  // namespace

bool url_allowed(const Grants& grants, std::string_view url) {
    return std::any_of(grants.url_scope.begin(), grants.url_scope.end(),
                       [&](const std::string& pattern) { return glob_match(pattern, url); });
}

Plugin opener_plugin() {
    Plugin plugin{.name = "opener", .page_script = std::string(opener_script)};
    plugin.handle = [](std::string_view command, const nlohmann::json& args, CommandCall& call) {
        if (command == "open_url") {
            auto url = string_arg(args, "url", call.name);
            // The comma expression rejects and then returns true, so a rejected call still counts
            // as handled and no later plugin sees it.
            if (!url) return call.responder.reject(url.error()), true;
            // With no app there is no scope to check, so the URL is refused.
            if (!call.app || !url_allowed(call.app->config().grants, *url))
                return call.responder.reject(fmt::format("Not allowed to open url {}", *url)), true;
            auto opened = opener::open_url(*url);
            // Success resolves with the JSON text null.
            opened ? call.responder.resolve("null") : call.responder.reject(opened.error());
            return true;
        }
        if (command == "reveal_item_in_dir") {
            auto path = string_arg(args, "path", call.name);
            if (!path) return call.responder.reject(path.error()), true;
            auto shown = opener::reveal_item_in_dir(*path);
            shown ? call.responder.resolve("null") : call.responder.reject(shown.error());
            return true;
        }
        return false;
    };
    return plugin;
}

Plugin dialog_plugin(ShowMessageBox show_message, dialogs::DialogService& files) {
    Plugin plugin{.name = "dialog", .page_script = std::string(dialog_script)};
    // The lambda keeps only a pointer, so the DialogService passed in must outlive every call of
    // the handler.
    dialogs::DialogService* service = &files;
    plugin.handle = [show_message, service](std::string_view command, const nlohmann::json& args, CommandCall& call) {
        if (command == "message") {
            auto message = string_arg(args, "message", call.name);
            if (!message) return call.responder.reject(message.error()), true;
            auto title = optional_string_arg(args, "title", call.name);
            if (!title) return call.responder.reject(title.error()), true;
            auto kind = optional_string_arg(args, "kind", call.name);
            if (!kind) return call.responder.reject(kind.error()), true;
            auto buttons = optional_string_arg(args, "buttons", call.name);
            if (!buttons) return call.responder.reject(buttons.error()), true;
            // A kind other than "warning" or "error" keeps the request's default kind. Any buttons
            // value but "ok-cancel" leaves ok_cancel false.
            MessageBoxRequest request{.title = title->value_or(""), .message = *message};
            if (*kind == "warning") request.kind = dialogs::MessageKind::warning;
            if (*kind == "error") request.kind = dialogs::MessageKind::error;
            request.ok_cancel = *buttons == "ok-cancel";
            // The copy lets the callback answer after the handler has returned, with "true" or
            // "false".
            Responder responder = call.responder;
            show_message(request, [responder](bool ok) { responder.resolve(ok ? "true" : "false"); });
            return true;
        }
        if (command == "open" || command == "save") {
            auto filters = filters_arg(args, call.name);
            if (!filters) return call.responder.reject(filters.error()), true;
            auto default_path = optional_string_arg(args, "defaultPath", call.name);
            if (!default_path) return call.responder.reject(default_path.error()), true;
            // An absent defaultPath becomes an empty name, which only save_file uses.
            const std::string default_name = default_path->value_or("");
            const bool open = command == "open";
            Responder responder = call.responder;
            // The dialog service blocks its caller until the operator answers: not the main thread.
            runtime::spawn([=] {
                auto answer = open ? service->pick_file(*filters) : service->save_file(*filters, default_name);
                // Resolves with null or the path, or rejects when the chosen path cannot be made
                // local.
                responder.answer(file_answer(answer));
            });
            return true;
        }
        return false;
    };
    return plugin;
}

}  // namespace kivo::webview
