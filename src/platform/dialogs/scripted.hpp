#pragma once
// A dialog service that answers from a script, for the tests, kivo-invoke and kivo-e2e. Every
// dialog shown is recorded as one line: its name and its settings as compact JSON.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialogs.hpp"

namespace kivo::dialogs {

struct ScriptedAnswer {
    enum class Kind { file, cancel, yes, no };
    Kind kind = Kind::cancel;
    // For a file dialog: a path, or a URL when it holds "scheme://".
    std::string value;
    // How long after its dialog is shown the answer is given.
    std::chrono::milliseconds after{0};

    static ScriptedAnswer file(std::string path_or_url) { return {Kind::file, std::move(path_or_url), {}}; }
    static ScriptedAnswer cancel() { return {Kind::cancel, {}, {}}; }
    static ScriptedAnswer yes() { return {Kind::yes, {}, {}}; }
    static ScriptedAnswer no() { return {Kind::no, {}, {}}; }
};

class ScriptedDialogs final : public DialogService {
public:
    explicit ScriptedDialogs(std::vector<ScriptedAnswer> answers = {});

    std::optional<FileAnswer> pick_file(const std::vector<FileFilter>& filters) override;
    std::optional<FileAnswer> save_file(const std::vector<FileFilter>& filters,
                                        const std::string& default_name) override;
    bool ask_yes_no(const MessageRequest& request) override;

    // Called with each dialog's line as it is shown.
    std::function<void(const std::string& line)> on_shown;
    // Called when a dialog has no answer left, or the next one does not fit it. It must not
    // return (kivo-invoke exits); when it is unset or returns, std::logic_error is thrown,
    // since a test's script is then wrong.
    std::function<void(const std::string& problem)> on_unanswered;
    // When set, a dialog with no answer left is cancelled (a question is answered no) rather
    // than unanswered: kivo-e2e's runs script only the dialogs they look at.
    bool cancel_when_out = false;

    std::vector<std::string> shown() const;
    std::size_t answers_left() const;

private:
    ScriptedAnswer next(const std::string& line, bool file_dialog);

    // Held by the dialog taking its answer until it is given, so that answers are given one
    // at a time, in order, also when one of them waits.
    std::mutex giving_;
    mutable std::mutex mutex_;
    std::vector<ScriptedAnswer> answers_;
    std::size_t next_ = 0;
    std::vector<std::string> shown_;
};

// The line of a dialog: `pick_file {...}`, `save_file {...}` or `ask_yes_no {...}`.
std::string describe_pick_file(const std::vector<FileFilter>& filters);
std::string describe_save_file(const std::vector<FileFilter>& filters, const std::string& default_name);
std::string describe_yes_no(const MessageRequest& request);

}  // namespace kivo::dialogs
