// The test-only build of kivo: WebDriver automation with --automation, and dialog answers
// taken in order from KIVO_E2E_DIALOGS (a JSON array of {"open": PATH}, {"save": PATH},
// "cancel", "yes", "no"; a dialog with no answer left is cancelled). An answer may also be
// {"answer": ANSWER, "afterMs": N}: given N milliseconds after its dialog was asked for, so a
// test can close a window while its dialog is open. Answers are given one at a time, in order.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "shell/lib.hpp"

namespace {

class EnvDialogs final : public kivo::dialogs::DialogService {
public:
    explicit EnvDialogs(const char* text) {
        if (!text) return;
        auto list = nlohmann::json::parse(text, nullptr, false);
        if (!list.is_array()) {
            std::fprintf(stderr, "KIVO_E2E_DIALOGS is not a JSON array\n");
            std::exit(2);
        }
        for (auto& answer : list) answers_.push_back(answer);
    }
    std::optional<kivo::dialogs::FileAnswer> pick_file(const std::vector<kivo::dialogs::FileFilter>&) override {
        return file("open");
    }
    std::optional<kivo::dialogs::FileAnswer> save_file(const std::vector<kivo::dialogs::FileFilter>&,
                                                       const std::string&) override {
        return file("save");
    }
    bool ask_yes_no(const kivo::dialogs::MessageRequest&) override { return next() == "yes"; }

private:
    nlohmann::json next() {
        std::lock_guard lock(mutex_);
        if (answers_.empty()) return "cancel";
        auto answer = answers_.front();
        answers_.pop_front();
        if (answer.is_object() && answer.contains("afterMs")) {
            auto wait = answer["afterMs"].is_number_unsigned() ? answer["afterMs"].get<unsigned>() : 0u;
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            return answer.contains("answer") ? answer["answer"] : nlohmann::json("cancel");
        }
        return answer;
    }
    std::optional<kivo::dialogs::FileAnswer> file(std::string_view kind) {
        auto answer = next();
        if (answer.is_object() && answer.contains(kind) && answer[kind].is_string())
            return kivo::dialogs::FileAnswer{kivo::dialogs::FileAnswer::Kind::path, answer[kind].get<std::string>()};
        return std::nullopt;
    }
    std::mutex mutex_;
    std::deque<nlohmann::json> answers_;
};

}  // namespace

int main(int argc, char** argv) {
    kivo::LaunchOptions options;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--automation") options.automation = true;
    options.dialogs = new EnvDialogs(std::getenv("KIVO_E2E_DIALOGS"));
    kivo::run_app(std::move(options));
}
