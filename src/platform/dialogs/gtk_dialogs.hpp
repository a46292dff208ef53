#pragma once
// Native dialogs on GTK 3. Every dialog is made and shown on the main thread, modal and
// transient for the main window, where the program's file actions and questions start; the
// calling task waits for the answer.

#include <functional>
#include <string>
#include <string_view>

#include "platform/dialogs/dialogs.hpp"

namespace kivo::dialogs {

// The widget name of the main window, which the dialogs belong to.
inline constexpr std::string_view MAIN_WINDOW_NAME = "main";

class GtkDialogService final : public DialogService {
public:
    std::optional<FileAnswer> pick_file(const std::vector<FileFilter>& filters) override;
    std::optional<FileAnswer> save_file(const std::vector<FileFilter>& filters,
                                        const std::string& default_name) override;
    bool ask_yes_no(const MessageRequest& request) override;
};

// Shows a message box and returns at once, from any thread; `done` runs on the main thread
// with true for OK once the box is closed.
void show_message_box(const MessageRequest& request, bool ok_cancel, std::function<void(bool)> done);

}  // namespace kivo::dialogs
