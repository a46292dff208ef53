// The test-only build of kivo: WebDriver automation with --automation, and dialog answers
// taken in order from KIVO_E2E_DIALOGS (a JSON array of {"open": PATH}, {"save": PATH},
// "cancel", "yes", "no"; a dialog with no answer left is cancelled). An answer may also be
// {"answer": ANSWER, "afterMs": N}: given N milliseconds after its dialog was asked for, so a
// test can close a window while its dialog is open. Answers are given one at a time, in order,
// by the tests' scripted dialog service; one that does not fit its dialog (a path for a
// question) is an error of the run's script, as it is in the tests.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dialogs/scripted.hpp"
#include "shell/lib.hpp"

namespace {

using kivo::dialogs::ScriptedAnswer;

std::optional<ScriptedAnswer> read_answer(const nlohmann::json& entry) {
    if (entry.is_object() && entry.contains("afterMs")) {
        const auto& wait = entry["afterMs"];
        auto answer = read_answer(entry.contains("answer") ? entry["answer"] : nlohmann::json("cancel"));
        if (!answer || !wait.is_number_unsigned()) return std::nullopt;
        answer->after = std::chrono::milliseconds(wait.get<unsigned>());
        return answer;
    }
    if (entry.is_object() && entry.size() == 1) {
        const auto& [kind, path] = *entry.items().begin();
        if ((kind == "open" || kind == "save") && path.is_string()) return ScriptedAnswer::file(path.get<std::string>());
    }
    if (entry == "cancel") return ScriptedAnswer::cancel();
    if (entry == "yes") return ScriptedAnswer::yes();
    if (entry == "no") return ScriptedAnswer::no();
    return std::nullopt;
}

std::vector<ScriptedAnswer> read_answers(const char* text) {
    std::vector<ScriptedAnswer> answers;
    if (!text) return answers;
    const auto list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        std::fprintf(stderr, "KIVO_E2E_DIALOGS is not a JSON array\n");
        std::exit(2);
    }
    for (const auto& entry : list) {
        auto answer = read_answer(entry);
        if (!answer) {
            std::fprintf(stderr, "KIVO_E2E_DIALOGS: %s is no dialog answer\n", entry.dump().c_str());
            std::exit(2);
        }
        answers.push_back(std::move(*answer));
    }
    return answers;
}

}  // namespace

int main(int argc, char** argv) {
    kivo::LaunchOptions options;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--automation") options.automation = true;
    auto* dialogs = new kivo::dialogs::ScriptedDialogs(read_answers(std::getenv("KIVO_E2E_DIALOGS")));
    dialogs->cancel_when_out = true;
    options.dialogs = dialogs;
    kivo::run_app(std::move(options));
}
