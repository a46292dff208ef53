#pragma once
// What a command body is given and what it answers. The bodies (the show-file commands, the
// import) need only this; the command table that names them sits above them.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dialogs/dialogs.hpp"

namespace kivo {

// Broadcasts an event with its payload (compact JSON text) to every window; failures stay
// with the shell.
using EventSink = std::function<void(std::string_view event, std::string_view payload_json)>;

// One answer: compact JSON text of the value, or the failure message.
using CommandAnswer = std::expected<std::string, std::string>;

struct CommandContext {
    dialogs::DialogService& dialogs;
    // The import command emits its progress through this.
    EventSink emit;
    // Opens the next display window and answers its label as a JSON string; called on the
    // main thread. Empty where there is no application (kivo-invoke).
    std::function<CommandAnswer()> open_display_window = {};
};

}  // namespace kivo
