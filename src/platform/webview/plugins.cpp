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
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> string_arg(const nlohmann::json& args, std::string_view key) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string missing(std::string_view key, std::string_view command) {
    return json::invalid_args(key, command, json::missing_required_key(command, key));
}

std::vector<dialogs::FileFilter> filters_arg(const nlohmann::json& args) {
    std::vector<dialogs::FileFilter> filters;
    auto it = args.find("filters");
    if (it == args.end() || !it->is_array()) return filters;
    for (const auto& f : *it) {
        if (!f.is_object()) continue;
        dialogs::FileFilter filter;
        if (auto name = string_arg(f, "name")) filter.name = *name;
        if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array())
            for (const auto& e : *ext)
                if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
        filters.push_back(std::move(filter));
    }
    return filters;
}

webview::Answer file_answer(const std::optional<dialogs::FileAnswer>& answer) {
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
            auto url = string_arg(args, "url");
            if (!url) return call.responder.reject(missing("url", call.name)), true;
            if (!call.app || !url_allowed(call.app->config().grants, *url)) return call.responder.reject(fmt::format("Not allowed to open url {}", *url)), true;
            auto opened = opener::open_url(*url);
            opened ? call.responder.resolve("null") : call.responder.reject(opened.error());
            return true;
        }
        if (command == "reveal_item_in_dir") {
            auto path = string_arg(args, "path");
            if (!path) return call.responder.reject(missing("path", call.name)), true;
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
    dialogs::DialogService* service = &files;
    plugin.handle = [show_message, service](std::string_view command, const nlohmann::json& args,
                                            CommandCall& call) {
        if (command == "message") {
            auto message = string_arg(args, "message");
            if (!message) return call.responder.reject(missing("message", call.name)), true;
            MessageBoxRequest request{.title = string_arg(args, "title").value_or(""), .message = *message};
            auto kind = string_arg(args, "kind").value_or("info");
            if (kind == "warning") request.kind = dialogs::MessageKind::warning;
            if (kind == "error") request.kind = dialogs::MessageKind::error;
            request.ok_cancel = string_arg(args, "buttons") == std::optional<std::string>("ok-cancel");
            Responder responder = call.responder;
            show_message(request, [responder](bool ok) { responder.resolve(ok ? "true" : "false"); });
            return true;
        }
        if (command == "open" || command == "save") {
            auto filters = filters_arg(args);
            auto default_name = string_arg(args, "defaultPath").value_or("");
            bool open = command == "open";
            Responder responder = call.responder;
            // The dialog service blocks its caller until the operator answers: not the main thread.
            runtime::spawn([=] {
                auto answer = open ? service->pick_file(filters) : service->save_file(filters, default_name);
                responder.answer(file_answer(answer));
            });
            return true;
        }
        return false;
    };
    return plugin;
}

}  // namespace kivo::webview
