#pragma once
// The program's command table: one entry per task command, looked up by exact name. The
// desktop shell and kivo-invoke both run commands through it, with the same argument reading.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/dialogs/dialogs.hpp"

namespace kivo {

struct CommandContext {
    dialogs::DialogService& dialogs;
    // Broadcast to every window; the import command emits its progress through this.
    // The payload is compact JSON text.
    std::function<void(std::string_view event, std::string_view payload_json)> emit;
};

// One answer: compact JSON text of the value, or the failure message.
using CommandAnswer = std::expected<std::string, std::string>;

// std::nullopt when no command has this exact name.
std::optional<CommandAnswer> run_command(std::string_view name, const nlohmann::json& args, CommandContext& ctx);
bool is_known_command(std::string_view name);

// The four show-file commands, as the table runs them.
CommandAnswer run_load_show(const nlohmann::json& args, CommandContext& ctx);
CommandAnswer run_save_show(const nlohmann::json& args, CommandContext& ctx);
CommandAnswer run_save_show_as(const nlohmann::json& args, CommandContext& ctx);
CommandAnswer run_confirm_discard_changes(const nlohmann::json& args, CommandContext& ctx);

}  // namespace kivo
