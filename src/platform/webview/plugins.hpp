#pragma once
// The shell's two plugins: the opener ("opener") and the native dialogs ("dialog").

#include <functional>
#include <string>
#include <string_view>

#include "platform/dialogs/dialogs.hpp"
#include "platform/webview/permissions.hpp"
#include "platform/webview/router.hpp"

namespace kivo::webview {

// Whether the opener's URL scope lets `url` be opened.
bool url_allowed(const Grants& grants, std::string_view url);

Plugin opener_plugin();

struct MessageBoxRequest {
    std::string title;
    std::string message;
    dialogs::MessageKind kind = dialogs::MessageKind::info;
    bool ok_cancel = false;
};
// Shows a message box without blocking the caller; `done` gets true for OK once it is closed.
using ShowMessageBox = std::function<void(const MessageBoxRequest& request, std::function<void(bool)> done)>;

// `files` serves the open and save commands; it must outlive the application.
Plugin dialog_plugin(ShowMessageBox show_message, dialogs::DialogService& files);

}  // namespace kivo::webview
