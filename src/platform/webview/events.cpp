/*
 * Keeps a mutex-guarded list of page subscriptions, each a window label, an event name and a
 * handler id, and builds the JSON text delivered to one of them. Pages add and remove entries
 * through listen and unlisten, and forget_window drops every entry of one label at once. targets
 * copies out the matching label and handler pairs under the lock, so callers deliver without
 * holding it.
 */
#include "platform/webview/events.hpp"

#include <fmt/format.h>

#include "platform/json/json.hpp"
#include "platform/text/text.hpp"

namespace kivo::webview {

void EventBus::listen(std::string_view label, std::string_view event, std::uint64_t handler) {
    std::lock_guard lock(mutex_);
    // Duplicates are not checked: the same label, event and handler added twice yield two targets.
    subscriptions_.push_back({std::string(label), std::string(event), handler});
}

void EventBus::unlisten(std::string_view label, std::uint64_t handler) {
    std::lock_guard lock(mutex_);
    // The event is not compared, so this removes every subscription with this handler id in this
    // window, whatever its event.
    std::erase_if(subscriptions_, [&](const Subscription& s) { return s.label == label && s.handler == handler; });
}

void EventBus::forget_window(std::string_view label) {
    std::lock_guard lock(mutex_);
    std::erase_if(subscriptions_, [&](const Subscription& s) { return s.label == label; });
}

std::vector<EventBus::Target> EventBus::targets(std::string_view event, std::optional<std::string_view> only) const {
    std::lock_guard lock(mutex_);
    std::vector<Target> out;
    for (const auto& s : subscriptions_)
        if (s.event == event && (!only || s.label == *only)) out.push_back({s.label, s.handler});
    return out;
}

std::string delivery_json(std::string_view event, std::uint64_t handler, std::string_view payload_json) {
    std::string out = R"({"event":)";
    // The event name is made UTF-8 and escaped as a JSON string.
    json::write_string(out, text::to_utf8_lossy(event));
    out += fmt::format(R"(,"handler":{},"payload":)", handler);
    // The payload is inserted verbatim, so the result is valid JSON only when payload_json is.
    out += payload_json;
    out += '}';
    return out;
}

}  // namespace kivo::webview
