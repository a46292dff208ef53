#pragma once
// The running application: labelled windows with one web view each. A backend (GTK +
// WebKitGTK here) implements it; everything that only talks to it stays backend-free.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/webview/config.hpp"

namespace kivo::webview {

// Methods are for the main thread unless they say otherwise.
class App {
public:
    virtual ~App() = default;
    virtual const HostConfig& config() const = 0;
    virtual std::expected<void, std::string> create_window(const WindowSpec& settings) = 0;
    virtual std::vector<std::string> window_labels() const = 0;
    // A property of a window for the `window|…` queries; nullopt when there is no such window.
    virtual std::optional<nlohmann::json> window_query(std::string_view label, std::string_view query) const = 0;
    // Any thread: broadcast to every subscription of every window. The payload is compact
    // JSON text, so a record's fields reach the page in the record's own order.
    virtual void emit(std::string_view event, std::string_view payload_json) = 0;
    // Any thread: emit only to the windows whose label is `target`.
    virtual void emit_to(std::string_view target, std::string_view event, std::string_view payload_json) = 0;
    // Any thread: run `work` on the main thread.
    virtual void post(std::function<void()> work) = 0;
    [[noreturn]] virtual void run() = 0;
};

}  // namespace kivo::webview
