#pragma once
// The program's command table: every command the page may call, with the argument it reads
// first and where it runs, looked up by exact name. The desktop shell's dispatcher and
// kivo-invoke both run commands through it, with the same argument reading.

#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/command_context.hpp"

namespace kivo {

enum class RunsOn {
    main_thread,  // answered while the call is delivered, before the dispatcher returns
    task,         // spawned as a task on the runtime; the dispatcher returns at once
};

struct Command {
    std::string_view name;
    // Read first: arguments that are not JSON at all fail at this key, as any unreadable
    // argument does. Empty for a command that reads no arguments.
    std::string_view first_key;
    RunsOn runs_on;
    CommandAnswer (*run)(const nlohmann::json& args, CommandContext& ctx);
};

std::span<const Command> commands();
// nullptr when no command has this exact name.
const Command* find_command(std::string_view name);

// std::nullopt when no command has this exact name.
std::optional<CommandAnswer> run_command(std::string_view name, const nlohmann::json& args, CommandContext& ctx);
bool is_known_command(std::string_view name);

// The four show-file commands and the display window, as the table runs them.
CommandAnswer run_load_show(const nlohmann::json& args, CommandContext& ctx);
CommandAnswer run_save_show(const nlohmann::json& args, CommandContext& ctx);
CommandAnswer run_save_show_as(const nlohmann::json& args, CommandContext& ctx);
CommandAnswer run_confirm_discard_changes(const nlohmann::json& args, CommandContext& ctx);
CommandAnswer run_open_display_window(const nlohmann::json& args, CommandContext& ctx);

}  // namespace kivo
