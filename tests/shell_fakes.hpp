#pragma once
// A stand-in application for the shell's tests: records windows and events, can be told to
// refuse a window, and answers through futures so a test can wait for a task's answer.

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/webview/app.hpp"
#include "platform/webview/router.hpp"

namespace kivo::testing {

class FakeApp final : public webview::App {
public:
    webview::HostConfig host;
    std::vector<webview::WindowSpec> created;
    std::vector<std::pair<std::string, std::string>> emitted;  // event name, payload text
    bool refuse_next_window = false;

    const webview::HostConfig& config() const override { return host; }
    std::expected<void, std::string> create_window(const webview::WindowSpec& settings) override {
        if (refuse_next_window) {
            refuse_next_window = false;
            return std::unexpected(std::string("the window system refused the window"));
        }
        created.push_back(settings);
        return {};
    }
    std::vector<std::string> window_labels() const override {
        std::vector<std::string> labels{"main"};
        for (const auto& w : created) labels.push_back(w.label);
        return labels;
    }
    std::optional<nlohmann::json> window_query(std::string_view label, std::string_view query) const override {
        if (label != "main") return std::nullopt;
        if (query == "title") return nlohmann::json("kivo");
        return std::nullopt;
    }
    void emit(std::string_view event, std::string_view payload_json) override {
        std::lock_guard lock(mutex_);
        emitted.emplace_back(std::string(event), std::string(payload_json));
    }
    void emit_to(std::string_view, std::string_view event, std::string_view payload_json) override {
        emit(event, payload_json);
    }
    std::vector<std::pair<std::string, std::string>> events() {
        std::lock_guard lock(mutex_);
        return emitted;
    }
    void post(std::function<void()> work) override { work(); }
    [[noreturn]] void run() override { std::abort(); }

private:
    std::mutex mutex_;
};

// An answer as readable text, so a failed comparison shows what came back.
inline std::string shown(const webview::Answer& answer) {
    return answer ? "value " + *answer : "failure " + answer.error();
}

// A call whose answer arrives in `answer`.
struct PendingCall {
    webview::CommandCall call;
    std::future<webview::Answer> answer;
};

inline PendingCall make_call(std::string name, std::string args, webview::App* app, std::string label = "main") {
    auto promise = std::make_shared<std::promise<webview::Answer>>();
    auto future = promise->get_future();
    webview::Responder responder([promise](webview::Answer a) { promise->set_value(std::move(a)); }, name);
    return {webview::CommandCall{std::move(name), std::move(args), std::move(label), app, std::move(responder)},
            std::move(future)};
}

}  // namespace kivo::testing
