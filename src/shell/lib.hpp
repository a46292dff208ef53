#pragma once
// Start-up, the command dispatcher and the display windows.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/dialogs/dialogs.hpp"
#include "platform/webview/app.hpp"
#include "platform/webview/config.hpp"
#include "platform/webview/router.hpp"

namespace kivo {

// Numbers the display windows; holds 1 when the process starts, only ever grows.
extern std::atomic<std::uint32_t> DISPLAY_WINDOW_COUNTER;

// What differs between the shipped program and its test builds. The shipped program
// passes nothing: no automation, the GTK dialogs, the configuration builder.
struct LaunchOptions {
    bool automation = false;
    dialogs::DialogService* dialogs = nullptr;  // nullptr: the native GTK dialogs
    std::function<void(std::string_view label)> on_first_load;
    std::function<webview::HostConfig()> configure;  // nullptr: build_app_context(page_assets())
};

[[noreturn]] void run_app();
[[noreturn]] void run_app(LaunchOptions options);

// Runs `build` on a thread of its own with an 8 MiB stack and hands back its value; any
// failure there ends the process with status 101 and the reason on the standard error stream.
webview::HostConfig build_configuration(const std::function<webview::HostConfig()>& build);

// True when the name is one of the command table's: the call is then answered exactly once,
// now or when its task ends, as the table says. False leaves the call unanswered for the shell.
bool dispatch_command(webview::CommandCall& call, dialogs::DialogService& dialogs);

// Opens "live-display-N" on the calling (main) thread; answers its label as a JSON string.
webview::Answer open_display_window(webview::App& app);
webview::WindowSpec display_window_spec(std::uint32_t number);

}  // namespace kivo
