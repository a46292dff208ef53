/*
 * Holds the table of application commands and their bodies. run_command finds an entry by name and
 * runs its body with the caller's context. Each body reads its arguments first, then calls the
 * show or dialog operation and turns the result into compact JSON text. RunsOn only marks where
 * the caller must run an entry; nothing here switches threads.
 */
#include "shell/commands.hpp"

#include <array>

#include "platform/json/json.hpp"
#include "shell/args.hpp"
#include "shell/import.hpp"
#include "show/commands.hpp"
#include "show/show_json.hpp"

namespace kivo {

namespace {

// find_command scans this table in order, so the first entry with a given name wins.
constexpr std::array COMMANDS{
    Command{"load_show", "path", RunsOn::task, run_load_show},
    Command{"save_show", "show", RunsOn::task, run_save_show},
    Command{"save_show_as", "show", RunsOn::task, run_save_show_as},
    Command{"confirm_discard_changes", "isDirty", RunsOn::task, run_confirm_discard_changes},
    Command{"import_pdf_show", "path", RunsOn::task, import_pdf_show},
    // It makes a window, which only the main thread may do.
    Command{"open_display_window", "", RunsOn::main_thread, run_open_display_window},
};

// Writes s as quoted JSON string text, the form in which a saved path is answered.
std::string json_string(std::string_view s) {
    std::string out;
    json::write_string(out, s);
    return out;
}

}  // namespace

CommandAnswer run_load_show(const nlohmann::json& args, CommandContext& ctx) {
    // The path is optional: absent or null passes nullopt on to load_show.
    auto path = args::optional_string(args, "load_show", "path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto loaded = load_show(ctx.dialogs, *path);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    // An empty result from load_show answers JSON null rather than a failure.
    if (!*loaded) return "null";
    std::string out;
    serialize_loaded_show(**loaded, out);
    return out;
}

CommandAnswer run_save_show(const nlohmann::json& args, CommandContext&) {
    auto show = args::required_show(args, "save_show", "show");
    if (!show) return std::unexpected(std::move(show.error()));
    // The show is read before the path, so a call missing both reports the show.
    auto path = args::required_string(args, "save_show", "path");
    if (!path) return std::unexpected(std::move(path.error()));
    if (auto saved = save_show(*show, *path); !saved) return std::unexpected(std::move(saved.error()));
    return "null";
}

CommandAnswer run_save_show_as(const nlohmann::json& args, CommandContext& ctx) {
    auto show = args::required_show(args, "save_show_as", "show");
    if (!show) return std::unexpected(std::move(show.error()));
    auto saved = save_show_as(ctx.dialogs, *show);
    if (!saved) return std::unexpected(std::move(saved.error()));
    // An empty result answers null; otherwise the saved path is answered as a JSON string.
    if (!*saved) return "null";
    return json_string(**saved);
}

CommandAnswer run_confirm_discard_changes(const nlohmann::json& args, CommandContext& ctx) {
    auto dirty = args::required_bool(args, "confirm_discard_changes", "isDirty");
    if (!dirty) return std::unexpected(std::move(dirty.error()));
    // The answer is JSON boolean text.
    return confirm_discard_changes(ctx.dialogs, *dirty) ? "true" : "false";
}

CommandAnswer run_open_display_window(const nlohmann::json&, CommandContext& ctx) {
    // An empty opener, as in kivo-invoke, fails rather than calling an empty function.
    if (!ctx.open_display_window) return std::unexpected(std::string("the application handle is not available"));
    return ctx.open_display_window();
}

std::span<const Command> commands() { return COMMANDS; }

const Command* find_command(std::string_view name) {
    for (const auto& command : COMMANDS)
        if (command.name == name) return &command;
    return nullptr;
}

// nullopt means the name is not in the table, which the caller can tell apart from a command that
// ran and failed.
std::optional<CommandAnswer> run_command(std::string_view name, const nlohmann::json& args, CommandContext& ctx) {
    const Command* command = find_command(name);
    if (command == nullptr) return std::nullopt;
    return command->run(args, ctx);
}

bool is_known_command(std::string_view name) { return find_command(name) != nullptr; }

}  // namespace kivo
