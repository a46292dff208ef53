#pragma once
// A call from a page on its way to an answer: the responder that answers it exactly once, the
// plugins that take "<group>|<command>" names, and the router that checks the invocation key
// and the window's grants before anyone runs it.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kivo::webview {

class App;
class AppBuilder;
class EventBus;
struct HostConfig;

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

// The readers of a shell command's arguments, failing with the program's own argument
// failures ("invalid args `{key}` for command `{command}`: {reason}"). A required argument
// that is absent or null fails as missing; a value of another type fails with the reader's
// reason ("invalid type: ..."), and so does an optional one.
std::expected<std::string, std::string> string_arg(const nlohmann::json& args, std::string_view key,
                                                   std::string_view command);
std::expected<std::optional<std::string>, std::string> optional_string_arg(const nlohmann::json& args,
                                                                           std::string_view key,
                                                                           std::string_view command);
// A whole number from 0 up: a negative or fractional number is refused, never wrapped or cut.
std::expected<std::uint64_t, std::string> count_arg(const nlohmann::json& args, std::string_view key,
                                                    std::string_view command);

// Routes one call from a page: checks the invocation key, sends "<group>|<command>" names to
// the web view's own commands or a plugin after the permission check, and every other name to
// the command handler; a name that nobody takes is answered "Command {} not found".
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

}  // namespace kivo::webview
