#include "shell/lib.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include <fmt/format.h>
#include <pthread.h>

#include "platform/dialogs/gtk_dialogs.hpp"
#include "platform/json/json.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/webview/builder.hpp"
#include "platform/webview/plugins.hpp"
#include "shell/commands.hpp"
#include "shell/hosting.hpp"
#include "shell/page_assets.hpp"
#include "show/commands.hpp"

namespace kivo {

std::atomic<std::uint32_t> DISPLAY_WINDOW_COUNTER{1};

namespace {

[[noreturn]] void fail_start(const std::string& message) {
    std::fputs(message.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(101);
}

// The command's arguments as the table says it reads them. Raw bytes go to the command as they
// came, which fails at its first key.
std::expected<nlohmann::json, std::string> read_args(const webview::CommandCall& call, const Command& command) {
    if (command.first_key.empty()) return nlohmann::json();
    if (call.bytes) return nlohmann::json::binary(*call.bytes);
    auto args = json::parse(call.args, json::ARGUMENT_MAX_OPEN_CONTAINERS);
    if (!args) return std::unexpected(json::invalid_args(command.first_key, call.name, args.error()));
    return args;
}

void answer_call(const webview::CommandCall& call, const Command& command, dialogs::DialogService& dialogs) {
    auto args = read_args(call, command);
    if (!args) {
        call.responder.reject(std::move(args.error()));
        return;
    }
    webview::App* app = call.app;
    CommandContext context{
        .dialogs = dialogs,
        .emit =
            [app](std::string_view event, std::string_view payload_json) {
                if (app) app->emit(event, payload_json);
            },
    };
    if (app) context.open_display_window = [app] { return open_display_window(*app); };
    call.responder.answer(command.run(*args, context));
}

void run_task_command(const webview::CommandCall& call, const Command& command, dialogs::DialogService& dialogs) {
    const std::uint64_t task = runtime::next_task_number();
    // Whatever happens inside, the page gets exactly one answer.
    try {
        answer_call(call, command, dialogs);
    } catch (...) {
        call.responder.reject(runtime::panic_text(task, std::current_exception()));
    }
}

struct ConfigSlot {
    const std::function<webview::HostConfig()>* build = nullptr;
    std::optional<webview::HostConfig> value{};
};

void* configuration_thread(void* data) {
    auto* slot = static_cast<ConfigSlot*>(data);
    pthread_setname_np(pthread_self(), "kivo-config");
    try {
        slot->value = (*slot->build)();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "thread 'kivo-config' failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "thread 'kivo-config' failed: unknown error\n");
    }
    return nullptr;
}

}  // namespace

webview::WindowSpec display_window_spec(std::uint32_t number) {
    return {.label = fmt::format("live-display-{}", number),
            .title = "Live Display",
            .page = "index.html",
            .width = 1280,
            .height = 720,
            .resizable = true,
            // Black from the first frame, and the operator's keyboard stays in the main window.
            .background = "#000000",
            .focus_on_map = false,
            // No menu is ever drawn over the audience's picture.
            .editing_menu = false};
}

webview::Answer open_display_window(webview::App& app) {
    std::uint32_t number = DISPLAY_WINDOW_COUNTER.fetch_add(1);
    webview::WindowSpec settings = display_window_spec(number);
    if (auto made = app.create_window(settings); !made) return std::unexpected(made.error());
    return nlohmann::json(settings.label).dump();
}

bool dispatch_command(webview::CommandCall& call, dialogs::DialogService& dialogs) {
    const Command* command = find_command(call.name);
    if (command == nullptr) return false;
    if (command->runs_on == RunsOn::main_thread) {
        answer_call(call, *command, dialogs);
        return true;
    }
    // The task owns the call; the dispatcher neither waits for it nor keeps it.
    runtime::spawn([call, command, &dialogs] { run_task_command(call, *command, dialogs); });
    return true;
}

webview::HostConfig build_configuration(const std::function<webview::HostConfig()>& build) {
    ConfigSlot slot{.build = &build};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, configuration_thread, &slot);
    pthread_attr_destroy(&attributes);
    if (error != 0) fail_start(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(error)));
    if (int joined = pthread_join(thread, nullptr); joined != 0)
        fail_start(fmt::format("failed to join the configuration thread: {}", std::strerror(joined)));
    if (!slot.value) fail_start("the generated application configuration failed while it was being created");
    return std::move(*slot.value);
}

void run_app() { run_app(LaunchOptions{}); }

void run_app(LaunchOptions options) {
    // A save over the process's file-size limit then fails with its message (EFBIG) and keeps
    // the old file, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    auto builder = webview::AppBuilder::with_defaults();
    if (!builder) fail_start(fmt::format("failed to set up the application: {}", builder.error()));

    // Made once and kept for the life of the process: tasks may use it until the very end.
    dialogs::DialogService* dialog_service = options.dialogs ? options.dialogs : new dialogs::GtkDialogService();
    builder->plugin(webview::opener_plugin());
    builder->plugin(webview::dialog_plugin(
        [](const webview::MessageBoxRequest& request, std::function<void(bool)> done) {
            dialogs::MessageRequest message{request.title.empty() ? "kivo" : request.title, request.message,
                                            request.kind};
            dialogs::show_message_box(message, request.ok_cancel, std::move(done));
        },
        *dialog_service));
    builder->invoke_handler(
        [dialog_service](webview::CommandCall& call) { return dispatch_command(call, *dialog_service); });

    auto configure = options.configure ? options.configure : [] { return build_app_context(page_assets()); };
    webview::HostConfig config = build_configuration(configure);

    auto confirm_close = [dialog_service](std::string_view, std::function<void(bool)> decide) {
        // The same question as before New and Open; it waits for its dialog off the main thread.
        runtime::spawn(
            [dialog_service, decide = std::move(decide)] { decide(confirm_discard_changes(*dialog_service, true)); });
    };
    auto app = webview::build_app(std::move(*builder), std::move(config),
                                  {.automation = options.automation,
                                   .on_first_load = options.on_first_load,
                                   .confirm_close = std::move(confirm_close)});
    if (!app) fail_start(fmt::format("error while running kivo application: {:?}", app.error()));
    (*app)->run();
    std::abort();  // run() never comes back
}

}  // namespace kivo
