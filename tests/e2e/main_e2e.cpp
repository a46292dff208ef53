// The test-only build of kivo: WebDriver automation with --automation, and dialog answers
// taken in order from KIVO_E2E_DIALOGS (a JSON array of {"open": PATH}, {"save": PATH},
// "cancel", "yes", "no"; a dialog with no answer left is cancelled). An answer may also be
// {"answer": ANSWER, "afterMs": N}: given N milliseconds after its dialog was asked for, so a
// test can close a window while its dialog is open. Answers are given one at a time, in order,
// by the tests' scripted dialog service; one that does not fit its dialog (a path for a
// question) is an error of the run's script, as it is in the tests. The answer {"gtk": true}
// shows the real GTK dialog in its turn instead, for the test's key presses to answer.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dialogs/gtk_dialogs.hpp"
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
        if ((kind == "open" || kind == "save") && path.is_string())
            return ScriptedAnswer::file(path.get<std::string>());
    }
    if (entry == "cancel") return ScriptedAnswer::cancel();
    if (entry == "yes") return ScriptedAnswer::yes();
    if (entry == "no") return ScriptedAnswer::no();
    return std::nullopt;
}

// In the order of the script: which dialogs are the real ones.
struct Script {
    std::vector<ScriptedAnswer> answers;
    std::deque<bool> real;
};

bool is_real(const nlohmann::json& entry) { return entry.is_object() && entry.size() == 1 && entry.contains("gtk"); }

// The scripted answers, with the real GTK dialog shown for each {"gtk": true} in its turn.
class E2eDialogs final : public kivo::dialogs::DialogService {
public:
    explicit E2eDialogs(Script script) : scripted_(std::move(script.answers)), real_(std::move(script.real)) {
        scripted_.cancel_when_out = true;
    }
    std::optional<kivo::dialogs::FileAnswer> pick_file(const std::vector<kivo::dialogs::FileFilter>& filters) override {
        return real_turn() ? gtk_.pick_file(filters) : scripted_.pick_file(filters);
    }
    std::optional<kivo::dialogs::FileAnswer> save_file(const std::vector<kivo::dialogs::FileFilter>& filters,
                                                       const std::string& name) override {
        return real_turn() ? gtk_.save_file(filters, name) : scripted_.save_file(filters, name);
    }
    bool ask_yes_no(const kivo::dialogs::MessageRequest& request) override {
        return real_turn() ? gtk_.ask_yes_no(request) : scripted_.ask_yes_no(request);
    }

private:
    bool real_turn() {
        std::lock_guard lock(mutex_);
        if (real_.empty()) return false;
        const bool real = real_.front();
        real_.pop_front();
        return real;
    }
    kivo::dialogs::ScriptedDialogs scripted_;
    kivo::dialogs::GtkDialogService gtk_;
    std::mutex mutex_;
    std::deque<bool> real_;
};

Script read_answers(const char* text) {
    Script script;
    if (!text) return script;
    const auto list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        std::fprintf(stderr, "KIVO_E2E_DIALOGS is not a JSON array\n");
        std::exit(2);
    }
    for (const auto& entry : list) {
        script.real.push_back(is_real(entry));
        if (is_real(entry)) continue;
        auto answer = read_answer(entry);
        if (!answer) {
            std::fprintf(stderr, "KIVO_E2E_DIALOGS: %s is no dialog answer\n", entry.dump().c_str());
            std::exit(2);
        }
        script.answers.push_back(std::move(*answer));
    }
    return script;
}

}  // namespace

int main(int argc, char** argv) {
    kivo::LaunchOptions options;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--automation") options.automation = true;
    options.dialogs = new E2eDialogs(read_answers(std::getenv("KIVO_E2E_DIALOGS")));
    kivo::run_app(std::move(options));
}
