/*
 * Implements the once-only Responder, the shell's argument readers and the Router. A call enters
 * route, which first checks the invocation key. A name without '|' goes to the application's
 * command handler. A name with '|' must be a shell command, granted to the calling window, and
 * carry a JSON object as its arguments. It is then split into group and command and run by
 * run_core for the app, event, window and webview groups, or by the plugin of that name. The
 * router keeps pointers to the builder's plugin list, the config and the bus, so those must
 * outlive it.
 */
#include "platform/webview/router.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>

#include <fmt/format.h>

#include "platform/json/json.hpp"
#include "platform/webview/app.hpp"
#include "platform/webview/builder.hpp"
#include "platform/webview/config.hpp"
#include "platform/webview/events.hpp"
#include "platform/webview/permissions.hpp"

namespace kivo::webview {

// Shared by every copy of one Responder. The destructor runs when the last copy is dropped and
// fails a call that nobody answered, naming the command.
struct Responder::State {
    Deliver deliver;
    std::string command;
    std::atomic<bool> answered{false};
    ~State() {
        // exchange marks the call answered as it tests, and checking deliver avoids calling an
        // empty function.
        if (!answered.exchange(true) && deliver)
            deliver(std::unexpected(fmt::format("Command {} ended without an answer", command)));
    }
};

// Both values move into the one shared state, so copies made later all see the same flag and the
// same deliver.
Responder::Responder(Deliver deliver, std::string command) : state_(std::make_shared<State>()) {
    state_->deliver = std::move(deliver);
    state_->command = std::move(command);
}

void Responder::answer(Answer answer) const {
    // exchange sets the flag and returns its old value in one atomic step, so only the first
    // answer from any copy is delivered and later ones are dropped silently.
    if (state_->answered.exchange(true)) return;
    state_->deliver(std::move(answer));
}

bool Responder::answered() const { return state_->answered.load(); }

namespace {

// The project's version (CMakeLists.txt).
constexpr std::string_view shell_version = KIVO_VERSION;

// Allows only letters, digits and the four marks, so "app:ready" passes and "a b" or "" fails. The
// cast to unsigned char keeps isalnum defined for bytes above 127.
bool valid_event_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

std::expected<std::string, std::string> event_arg(const nlohmann::json& args, std::string_view command) {
    auto event = string_arg(args, "event", command);
    // Failures of string_arg pass through unchanged; only a present string with a disallowed
    // character gets this message.
    if (event && !valid_event_name(*event))
        return std::unexpected("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
    return event;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> optional_string_arg(const nlohmann::json& args,
                                                                           std::string_view key,
                                                                           std::string_view command) {
    auto it = args.find(key);
    // A key that is absent or holds null both count as not given.
    if (it == args.end() || it->is_null()) return std::nullopt;
    auto value = json::string_from_value(*it);
    // A value of another type fails with the reader's own reason, wrapped in the command's
    // argument failure.
    if (!value) return std::unexpected(json::invalid_args(key, command, value.error()));
    return std::move(*value);
}

std::expected<std::string, std::string> string_arg(const nlohmann::json& args, std::string_view key,
                                                   std::string_view command) {
    auto value = optional_string_arg(args, key, command);
    if (!value) return std::unexpected(std::move(value.error()));
    // Here an absent or null value fails as a missing required key.
    if (!*value) return std::unexpected(json::invalid_args(key, command, json::missing_required_key(command, key)));
    return std::move(**value);
}

std::expected<std::uint64_t, std::string> count_arg(const nlohmann::json& args, std::string_view key,
                                                    std::string_view command) {
    auto it = args.find(key);
    // Absent and null both fail as missing; no default is assumed.
    if (it == args.end() || it->is_null())
        return std::unexpected(json::invalid_args(key, command, json::missing_required_key(command, key)));
    // The bound is the largest u64, and "u64" names the type in the reader's failure message.
    auto value = json::unsigned_from_value(*it, std::numeric_limits<std::uint64_t>::max(), "u64");
    if (!value) return std::unexpected(json::invalid_args(key, command, value.error()));
    return *value;
}

// The key and handler are copied; plugins, config and bus are held by pointer only.
Router::Router(const AppBuilder& builder, const HostConfig& config, EventBus& bus)
    : key_(builder.invocation_key()),
      plugins_(&builder.plugins()),
      handler_(builder.handler()),
      config_(&config),
      bus_(&bus) {}

void Router::route(std::string_view key, CommandCall call) const {
    // A wrong key rejects the call before its name is even looked at.
    if (key.size() != key_.size() || key != key_) {
        call.responder.reject("Invalid invocation key");
        return;
    }
    // The first '|' marks a shell command; names without one belong to the application's handler.
    auto bar = call.name.find('|');
    if (bar == std::string::npos) {
        // The handler answers false when it does not know the name, which falls through to the
        // not-found answer.
        if (handler_ && handler_(call)) return;
        call.responder.reject(fmt::format("Command {} not found", call.name));
        return;
    }
    // Names with a '|' that are not shell commands get the same not-found answer as unknown names,
    // before any grant is checked.
    if (!is_shell_command(call.name)) {
        call.responder.reject(fmt::format("Command {} not found", call.name));
        return;
    }
    // Grants are checked per window, so the same command can be allowed in one window and refused
    // in another.
    if (!config_->grants.allows(call.name, call.window_label)) {
        call.responder.reject(fmt::format("Command {} not allowed on window {}", call.name, call.window_label));
        return;
    }
    // Shell commands take only a JSON object, so a raw bytes payload is refused with the same
    // message as a non-object.
    if (call.bytes) {
        call.responder.reject(json::invalid_args(call.name, "not a JSON object"));
        return;
    }
    // Read with the arguments' nesting bound before anything copies it: a payload nested
    // without limit would overflow the stack of whatever walks it next.
    auto parsed = json::parse(call.args, json::ARGUMENT_MAX_OPEN_CONTAINERS);
    if (!parsed) {
        call.responder.reject(json::invalid_args(call.name, parsed.error()));
        return;
    }
    const nlohmann::json& args = *parsed;
    // Arrays, strings, numbers and null parse without error but are refused here.
    if (!args.is_object()) {
        call.responder.reject(json::invalid_args(call.name, "not a JSON object"));
        return;
    }
    // The split is at the first bar: "dialog|open" gives group "dialog" and command "open", and
    // "a|b|c" gives group "a" and command "b|c".
    std::string_view group = std::string_view(call.name).substr(0, bar);
    std::string_view command = std::string_view(call.name).substr(bar + 1);
    bool handled = false;
    // These four groups are always run by run_core, so a plugin with one of these names is never
    // consulted.
    if (group == "app" || group == "event" || group == "window" || group == "webview") {
        handled = run_core(group, command, args, call);
    } else {
        // The loop does not stop at a match, so handled ends as the result of the last plugin of
        // that name.
        for (const auto& plugin : *plugins_)
            if (plugin.name == group && plugin.handle) handled = plugin.handle(command, args, call);
    }
    // A handler that answered true must answer the call itself; a dropped Responder still fails
    // it.
    if (!handled) call.responder.reject(fmt::format("Command {} not found", call.name));
}

// Answers true once it has answered the call, successfully or not, and false only for a command
// unknown to its group, which route turns into "Command ... not found".
bool Router::run_core(std::string_view group, std::string_view command, const nlohmann::json& args,
                      CommandCall& call) const {
    const auto& respond = call.responder;
    // The pattern `return fail(...), true;` uses the comma operator to reject the call and then
    // report it as handled.
    auto fail = [&](const std::string& message) { respond.reject(message); };
    if (group == "event") {
        if (command == "listen" || command == "unlisten") {
            // unlisten also needs a valid event name, even though only the handler id is used to
            // remove the subscription.
            auto event = event_arg(args, call.name);
            if (!event) return fail(event.error()), true;
            auto handler = count_arg(args, "handler", call.name);
            if (!handler) return fail(handler.error()), true;
            // Subscriptions are keyed by the calling window's label, not by a label from the
            // arguments.
            if (command == "listen") bus_->listen(call.window_label, *event, *handler);
            else bus_->unlisten(call.window_label, *handler);
            // listen answers the handler id as JSON number text, so handler 7 answers "7";
            // unlisten answers null.
            respond.resolve(command == "listen" ? std::to_string(*handler) : "null");
            return true;
        }
        if (command == "emit" || command == "emit_to") {
            std::string target;
            // The target is read before the event, so a call missing both fails on the target.
            if (command == "emit_to") {
                auto t = string_arg(args, "target", call.name);
                if (!t) return fail(t.error()), true;
                target = *t;
            }
            auto event = event_arg(args, call.name);
            if (!event) return fail(event.error()), true;
            const auto payload = args.find("payload");
            // An absent payload is sent as null; any other value, including an explicit null, is
            // sent as compact JSON.
            const std::string payload_json = payload == args.end() ? "null" : json::to_compact(*payload);
            // The application is checked after the arguments, so argument failures are reported
            // even without a running application.
            if (!call.app) return fail("the application is not running"), true;
            if (command == "emit") call.app->emit(*event, payload_json);
            else call.app->emit_to(target, *event, payload_json);
            respond.resolve("null");
            return true;
        }
        return false;
    }
    if (group == "app") {
        const auto& id = config_->identity;
        std::optional<std::string> value;
        if (command == "name") value = id.product_name;
        if (command == "version") value = id.version;
        if (command == "identifier") value = id.identifier;
        if (command == "shell_version") value = std::string(shell_version);
        // The app group needs no running application; a command other than the four answers false.
        if (!value) return false;
        // The value is encoded as a JSON string, so a name abc answers "\"abc\"".
        respond.resolve(nlohmann::json(*value).dump());
        return true;
    }
    // This check comes before the command is matched, so without an application even an unknown
    // window or webview command is answered "not running" rather than not found.
    if (!call.app) return fail("the application is not running"), true;
    if (group == "webview" && command == "get_all_webviews") {
        respond.resolve(nlohmann::json(call.app->window_labels()).dump());
        return true;
    }
    if (group == "window") {
        auto asked = optional_string_arg(args, "label", call.name);
        if (!asked) return fail(asked.error()), true;
        // Without a label argument, the query is about the calling window.
        const std::string label = asked->value_or(call.window_label);
        // The command name itself is passed on as the query.
        auto value = call.app->window_query(label, command);
        if (!value) return fail(fmt::format("window not found: {}", label)), true;
        // Compact output; the replace handler writes invalid UTF-8 as U+FFFD instead of throwing.
        respond.resolve(value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return true;
    }
    return false;
}

}  // namespace kivo::webview
