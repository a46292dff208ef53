/*
 * Answers dialogs from a fixed list, for runs without a screen. Each dialog is first described as
 * one line, the method name followed by its arguments as a JSON object, which is recorded and
 * passed to `on_shown`. The next answer in the list is then checked against the dialog's kind. A
 * missing or mismatched answer is reported to `on_unanswered` and thrown as `std::logic_error`,
 * unless `cancel_when_out` turns running out into a cancel or a No.
 */
#include "platform/dialogs/scripted.hpp"

#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "platform/json/json.hpp"
#include "platform/text/text.hpp"

namespace kivo::dialogs {

namespace {

// Writes e.g. "filters":[{"name":"kivo show","extensions":["kivo"]}], with no surrounding braces.
void write_filters(std::string& out, const std::vector<FileFilter>& filters) {
    out.append("\"filters\":[");
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (i > 0) out.push_back(',');
        out.append("{\"name\":");
        json::write_string(out, filters[i].name);
        out.append(",\"extensions\":[");
        for (std::size_t j = 0; j < filters[i].extensions.size(); ++j) {
            if (j > 0) out.push_back(',');
            json::write_string(out, filters[i].extensions[j]);
        }
        out.append("]}");
    }
    out.push_back(']');
}

const char* kind_name(MessageKind kind) {
    switch (kind) {
    case MessageKind::info: return "info";
    case MessageKind::warning: return "warning";
    case MessageKind::error: return "error";
    }
    return "info";
}

const char* answer_name(ScriptedAnswer::Kind kind) {
    switch (kind) {
    case ScriptedAnswer::Kind::file: return "a file";
    case ScriptedAnswer::Kind::cancel: return "cancel";
    case ScriptedAnswer::Kind::yes: return "yes";
    case ScriptedAnswer::Kind::no: return "no";
    }
    return "?";
}

FileAnswer to_file_answer(const std::string& value) {
    const std::size_t colon = value.find("://");
    bool url = colon != std::string::npos && colon > 0;
    for (std::size_t i = 0; url && i < colon; ++i) {
        const char c = value[i];
        url = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    }
    return {url ? FileAnswer::Kind::url : FileAnswer::Kind::path, value};
}

}  // namespace

std::string describe_pick_file(const std::vector<FileFilter>& filters) {
    std::string out = "pick_file {";
    write_filters(out, filters);
    out.push_back('}');
    return out;
}

std::string describe_save_file(const std::vector<FileFilter>& filters, const std::string& default_name) {
    std::string out = "save_file {";
    write_filters(out, filters);
    out.append(",\"defaultName\":");
    // The default name is made valid UTF-8 first, since it may come from a path's bytes; title and
    // message are written as given.
    json::write_string(out, text::to_utf8_lossy(default_name));
    out.push_back('}');
    return out;
}

std::string describe_yes_no(const MessageRequest& request) {
    std::string out = "ask_yes_no {\"title\":";
    json::write_string(out, request.title);
    out.append(",\"message\":");
    json::write_string(out, request.message);
    // The doubled brace is fmt's escape for one literal closing brace.
    out.append(fmt::format(",\"kind\":\"{}\"}}", kind_name(request.kind)));
    return out;
}

ScriptedDialogs::ScriptedDialogs(std::vector<ScriptedAnswer> answers) : answers_(std::move(answers)) {}

ScriptedAnswer ScriptedDialogs::next(const std::string& line, bool file_dialog) {
    // `giving_` is held for the whole call, sleep included, so a second dialog waits until the
    // first has its answer and answers are taken strictly in order.
    std::lock_guard giving(giving_);
    std::unique_lock lock(mutex_);
    // Every dialog is recorded, even one that then fails.
    shown_.push_back(line);
    std::string problem;
    ScriptedAnswer answer;
    if (next_ >= answers_.size()) {
        if (cancel_when_out) {
            answer = file_dialog ? ScriptedAnswer::cancel() : ScriptedAnswer::no();
        } else {
            problem = fmt::format("no answer left for the dialog {}", line);
        }
    } else {
        // The answer is consumed even when it does not fit, so later dialogs see the following
        // answers.
        answer = answers_[next_++];
        const bool fits = file_dialog
                              ? answer.kind == ScriptedAnswer::Kind::file || answer.kind == ScriptedAnswer::Kind::cancel
                              : answer.kind == ScriptedAnswer::Kind::yes || answer.kind == ScriptedAnswer::Kind::no;
        if (!fits) problem = fmt::format("the answer {} does not fit the dialog {}", answer_name(answer.kind), line);
    }
    // The hooks are copied under `mutex_` and called after it is released, so a hook can call
    // `shown()` or `answers_left()`, which take `mutex_`.
    auto shown = on_shown;
    auto unanswered = on_unanswered;
    lock.unlock();
    if (shown) shown(line);
    if (!problem.empty()) {
        if (unanswered) unanswered(problem);
        throw std::logic_error(problem);
    }
    // An answer's `after` delays its return, still holding `giving_` but not `mutex_`.
    if (answer.after.count() > 0) std::this_thread::sleep_for(answer.after);
    return answer;
}

std::optional<FileAnswer> ScriptedDialogs::pick_file(const std::vector<FileFilter>& filters) {
    const auto answer = next(describe_pick_file(filters), true);
    if (answer.kind == ScriptedAnswer::Kind::cancel) return std::nullopt;
    // Any non-cancel answer that passed `next` is a file answer, so its value is sorted into path
    // or URL.
    return to_file_answer(answer.value);
}

std::optional<FileAnswer> ScriptedDialogs::save_file(const std::vector<FileFilter>& filters,
                                                     const std::string& default_name) {
    const auto answer = next(describe_save_file(filters, default_name), true);
    if (answer.kind == ScriptedAnswer::Kind::cancel) return std::nullopt;
    return to_file_answer(answer.value);
}

bool ScriptedDialogs::ask_yes_no(const MessageRequest& request) {
    return next(describe_yes_no(request), false).kind == ScriptedAnswer::Kind::yes;
}

std::vector<std::string> ScriptedDialogs::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

std::size_t ScriptedDialogs::answers_left() const {
    std::lock_guard lock(mutex_);
    // Never underflows: `next_` only grows while it is below the list's size.
    return answers_.size() - next_;
}

}  // namespace kivo::dialogs
