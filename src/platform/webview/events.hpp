#pragma once
// Events to the pages: which window's page listens to what, and the text a subscription gets.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::webview {

// Subscriptions of every window's page, by handler id that the page chose.
class EventBus {
public:
    struct Target {
        std::string label;
        std::uint64_t handler;
    };
    void listen(std::string_view label, std::string_view event, std::uint64_t handler);
    void unlisten(std::string_view label, std::uint64_t handler);
    void forget_window(std::string_view label);
    // Every subscription to `event`, limited to one window label when `only` is given.
    std::vector<Target> targets(std::string_view event, std::optional<std::string_view> only = std::nullopt) const;

private:
    struct Subscription {
        std::string label;
        std::string event;
        std::uint64_t handler;
    };
    mutable std::mutex mutex_;
    std::vector<Subscription> subscriptions_;
};

// The text that a page's subscription receives: {"event", "handler", "payload"}.
std::string delivery_json(std::string_view event, std::uint64_t handler, std::string_view payload_json);

}  // namespace kivo::webview
