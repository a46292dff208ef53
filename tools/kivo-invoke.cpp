// Runs one of the program's commands without a window, through the same command table,
// argument reading and command bodies that the page reaches, with dialogs answered from the
// command line. A command that opens a window fails here: there is no application.
//
//   kivo-invoke COMMAND [ARGS_JSON] [--open PATH] [--save PATH] [--cancel] [--yes] [--no] ...
//
// Standard output: exactly the answer the page would receive (compact JSON; a failure as a
// JSON string). Standard error: one line per dialog shown and per event emitted.
// Exit status: 0 for a value, 1 for a failure, 2 for a wrong invocation, 3 when a dialog
// has no answer left (or one that does not fit it).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/dialogs/scripted.hpp"
#include "platform/json/json.hpp"
#include "shell/commands.hpp"

namespace {

constexpr std::string_view USAGE =
    "usage: kivo-invoke COMMAND [ARGS_JSON] [--open PATH] [--save PATH] [--cancel] [--yes] [--no] ...\n";

int usage_error(std::string_view problem) {
    fmt::print(stderr, "kivo-invoke: {}\n{}", problem, USAGE);
    return 2;
}

void print_err_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // As in the program: a save over the process's file-size limit fails with the writer's
    // message (EFBIG) and keeps the old file, instead of the signal ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string_view> words(argv + 1, argv + argc);
    if (words.empty() || words[0].starts_with("--")) return usage_error("no command given");
    const std::string command(words[0]);
    std::size_t next = 1;
    std::string args_text = "{}";
    if (next < words.size() && !words[next].starts_with("--")) args_text = std::string(words[next++]);

    using kivo::dialogs::ScriptedAnswer;
    std::vector<ScriptedAnswer> answers;
    for (; next < words.size(); ++next) {
        const auto word = words[next];
        if (word == "--open" || word == "--save") {
            if (next + 1 >= words.size()) return usage_error(fmt::format("{} needs a PATH", word));
            answers.push_back(ScriptedAnswer::file(std::string(words[++next])));
        } else if (word == "--cancel") {
            answers.push_back(ScriptedAnswer::cancel());
        } else if (word == "--yes") {
            answers.push_back(ScriptedAnswer::yes());
        } else if (word == "--no") {
            answers.push_back(ScriptedAnswer::no());
        } else {
            return usage_error(fmt::format("unknown argument {}", word));
        }
    }

    // The bridge of the desktop shell reads the page's arguments with the same bound.
    auto args = kivo::json::parse(args_text, kivo::json::ARGUMENT_MAX_OPEN_CONTAINERS);
    if (!args) return usage_error(fmt::format("ARGS_JSON is not JSON: {}", args.error()));

    kivo::dialogs::ScriptedDialogs dialogs(std::move(answers));
    dialogs.on_shown = [](const std::string& line) { print_err_line("dialog " + line); };
    dialogs.on_unanswered = [](const std::string& problem) {
        print_err_line("kivo-invoke: " + problem);
        std::fflush(stdout);
        std::_Exit(3);
    };
    kivo::CommandContext context{
        .dialogs = dialogs,
        .emit = [](std::string_view event,
                   std::string_view payload_json) { print_err_line(fmt::format("event {} {}", event, payload_json)); },
    };

    std::optional<kivo::CommandAnswer> answer;
    try {
        answer = kivo::run_command(command, *args, context);
    } catch (const std::exception& e) {
        print_err_line(fmt::format("kivo-invoke: command {} broke down: {}", command, e.what()));
        return 4;
    }
    if (!answer) answer = std::unexpected(fmt::format("Command {} not found", command));

    std::string out;
    if (*answer) {
        out = **answer;
    } else {
        kivo::json::write_string(out, answer->error());
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return *answer ? 0 : 1;
}
