#pragma once
// How the application is put together: the settings start-up collects (the invocation key of
// this run, the plugins, the command handler), the script each page starts with, and the
// backend's entry point that makes the running application from them.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webview/app.hpp"
#include "platform/webview/config.hpp"
#include "platform/webview/router.hpp"

namespace kivo::webview {

// Sixteen bytes from the system's random source, as 32 hex digits.
std::expected<std::string, std::string> make_invocation_key();

// The settings that start-up collects before the application exists.
class AppBuilder {
public:
    static std::expected<AppBuilder, std::string> with_defaults();
    AppBuilder& plugin(Plugin plugin);
    AppBuilder& invoke_handler(CommandHandler handler);

    const std::string& invocation_key() const { return key_; }
    const std::vector<Plugin>& plugins() const { return plugins_; }
    const CommandHandler& handler() const { return handler_; }

private:
    std::string key_;
    std::vector<Plugin> plugins_;
    CommandHandler handler_;
};

// The document-start script of a window: the bridge, then each plugin's page script.
std::string page_script(const AppBuilder& builder, std::string_view window_label);

struct BackendOptions {
    bool automation = false;                                    // WebDriver may drive the program (test build only)
    std::function<void(std::string_view label)> on_first_load;  // a window's page finished loading
    // The window manager closes a window that asks before closing while its page reports
    // unsaved work: `decide(true)`, from any thread, closes it; `decide(false)` keeps it.
    // Unset: such a window closes at once.
    std::function<void(std::string_view label, std::function<void(bool close)> decide)> confirm_close;
};

// Backend: creates the event loop on the calling (main) thread and answers the application.
std::expected<std::unique_ptr<App>, std::string> build_app(AppBuilder builder, HostConfig config,
                                                           BackendOptions options = {});

}  // namespace kivo::webview
