#pragma once
// The desktop shell: labelled windows with one web view each, the page bridge guarded by a
// per-run invocation key, plugins, permissions and the event service. The backend (GTK +
// WebKitGTK here) implements `App` and `build_app`; everything else is backend-free.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/webview/config.hpp"

namespace kivo::webview {

// Compact JSON text of the value, or the failure message.
using Answer = std::expected<std::string, std::string>;

// Sends exactly one answer back to the page; copies share it, the first answer wins.
// Dropping the last copy unanswered fails the call rather than leave the page waiting.
class Responder {
public:
    using Deliver = std::function<void(Answer)>;
    explicit Responder(Deliver deliver, std::string command = {});
    void answer(Answer answer) const;
    void resolve(std::string json) const { answer(std::move(json)); }
    void reject(std::string message) const { answer(std::unexpected(std::move(message))); }
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

class App;

struct CommandCall {
    std::string name;
    std::string args;  // the arguments object as JSON text
    std::string window_label;
    App* app = nullptr;
    Responder responder;
    // Raw bytes that the page sent in place of an arguments object.
    std::optional<std::vector<std::uint8_t>> bytes = std::nullopt;
};

// Answers true when it has taken the call over (and will answer it exactly once).
using CommandHandler = std::function<bool(CommandCall& call)>;

struct Plugin {
    std::string name;         // "opener", "dialog": commands "<name>|<command>"
    std::string page_script;  // runs at document start, after the bridge, in every page
    // Runs a granted command of the plugin on the main thread; false when it has none of that name.
    std::function<bool(std::string_view command, const nlohmann::json& args, CommandCall& call)> handle{};
};

// The running application. Methods are for the main thread unless they say otherwise.
class App {
public:
    virtual ~App() = default;
    virtual const HostConfig& config() const = 0;
    virtual std::expected<void, std::string> create_window(const WindowSpec& settings) = 0;
    virtual std::vector<std::string> window_labels() const = 0;
    // A property of a window for the shell's window queries; nullopt when there is no such window.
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

// Sixteen bytes from the system's random source, as 32 hex digits.
std::expected<std::string, std::string> make_invocation_key();

// The settings that start-up collects before the application exists.
class AppBuilder {
public:
    static std::expected<AppBuilder, std::string> with_defaults();
    AppBuilder& plugin(Plugin plugin);
    AppBuilder& invoke_handler(CommandHandler handler);

    const std::string& invocation_key() const { return key_; }
    const std::vector<Plugin>& plugins() const { return plugins_; }
    const CommandHandler& handler() const { return handler_; }

private:
    std::string key_;
    std::vector<Plugin> plugins_;
    CommandHandler handler_;
};

// Routes one call from a page: checks the invocation key, sends "<group>|<command>" names to
// the shell's core or a plugin after the permission check, and every other name to the
// command handler; a name that nobody takes is answered "Command {} not found".
class Router {
public:
    Router(const AppBuilder& builder, const HostConfig& config, EventBus& bus);
    void route(std::string_view key, CommandCall call) const;

private:
    bool run_core(std::string_view group, std::string_view command, const nlohmann::json& args,
                  CommandCall& call) const;
    std::string key_;
    const std::vector<Plugin>* plugins_;
    CommandHandler handler_;
    const HostConfig* config_;
    EventBus* bus_;
};

// The document-start script of a window: the bridge, then each plugin's page script.
std::string page_script(const AppBuilder& builder, std::string_view window_label);

struct BackendOptions {
    bool automation = false;  // WebDriver may drive the program (test build only)
    std::function<void(std::string_view label)> on_first_load;  // a window's page finished loading
    // The window manager closes a window that asks before closing while its page reports
    // unsaved work: `decide(true)`, from any thread, closes it; `decide(false)` keeps it.
    // Unset: such a window closes at once.
    std::function<void(std::string_view label, std::function<void(bool close)> decide)> confirm_close;
};

// Backend: creates the event loop on the calling (main) thread and answers the application.
std::expected<std::unique_ptr<App>, std::string> build_app(AppBuilder builder, HostConfig config,
                                                           BackendOptions options = {});

}  // namespace kivo::webview
