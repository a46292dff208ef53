// The one command table, as the page reaches it (the router and the dispatcher) and as
// kivo-invoke does: a command in the table is found on both paths, and a name that is not
// there is refused alike on both.

#include <chrono>
#include <future>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "invoke_support.hpp"
#include "platform/dialogs/scripted.hpp"
#include "platform/webview/builder.hpp"
#include "platform/webview/events.hpp"
#include "shell/commands.hpp"
#include "shell/hosting.hpp"
#include "shell/lib.hpp"
#include "shell_fakes.hpp"
#include "test_names.hpp"

namespace kivo {

// Found by GoogleTest next to Command, so a failing row shows its command by name.
static void PrintTo(const Command& command, std::ostream* os) { *os << command.name; }

namespace {

using testing::FakeApp;
using testing::make_call;
using testing::shown;
using testing_support::run_invoke;
using namespace std::chrono_literals;

// What the page gets for `name` called with `args`, every dialog cancelled.
webview::Answer page_answer(const std::string& name, const std::string& args) {
    FakeApp app;
    app.host = build_app_context({});
    dialogs::ScriptedDialogs dialogs({dialogs::ScriptedAnswer::cancel()});
    auto builder = webview::AppBuilder::with_defaults();
    if (!builder) return std::unexpected("no builder: " + builder.error());
    builder->invoke_handler([&](webview::CommandCall& call) { return dispatch_command(call, dialogs); });
    webview::EventBus bus;
    webview::Router router(*builder, app.host, bus);
    auto pending = make_call(name, args, &app);
    router.route(builder->invocation_key(), std::move(pending.call));
    // The task must be done with the dialogs before they go.
    if (pending.answer.wait_for(10s) != std::future_status::ready)
        return std::unexpected(std::string("no answer in time"));
    return pending.answer.get();
}

// kivo-invoke's standard output for the same answer: the value, or the failure as a JSON string.
std::string as_invoke_prints(const webview::Answer& answer) {
    return answer ? *answer : nlohmann::json(answer.error()).dump();
}

class TableCommand : public ::testing::TestWithParam<Command> {};

TEST_P(TableCommand, IsFoundThroughThePageAndThroughKivoInvoke) {
    const std::string name(GetParam().name);
    const std::string not_found = "Command " + name + " not found";
    const auto page = page_answer(name, "{}");
    EXPECT_NE(shown(page), shown(webview::Answer(std::unexpected(not_found))));
    EXPECT_NE(shown(page), "failure no answer in time");

    const auto invoked = run_invoke({name, "{}", "--cancel"});
    EXPECT_NE(invoked.out, as_invoke_prints(std::unexpected(not_found)));
    // A task command answers the same on both paths; a window needs the application, which
    // kivo-invoke has not.
    if (GetParam().runs_on == RunsOn::task) {
        EXPECT_EQ(invoked.out, as_invoke_prints(page));
        EXPECT_EQ(invoked.status, page ? 0 : 1);
    } else {
        EXPECT_EQ(invoked.out, R"("the application handle is not available")");
        EXPECT_EQ(invoked.status, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TableCommand, ::testing::ValuesIn(commands()),
                         [](const ::testing::TestParamInfo<Command>& info) {
                             return testing_support::test_name(info.param.name);
                         });

class UnknownCommand : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownCommand, IsRefusedAlikeThroughThePageAndThroughKivoInvoke) {
    const std::string name = GetParam();
    const std::string not_found = "Command " + name + " not found";
    EXPECT_EQ(shown(page_answer(name, "{}")), shown(webview::Answer(std::unexpected(not_found))));

    const auto invoked = run_invoke({name, "{}"});
    EXPECT_EQ(invoked.status, 1);
    EXPECT_EQ(invoked.out, "\"" + not_found + "\"");
}

INSTANTIATE_TEST_SUITE_P(Names, UnknownCommand,
                         ::testing::Values("Load_show", "load_sho", "load_show ", "open_display_windows", "import_pdf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return testing_support::test_name(info.param);
                         });

}  // namespace
}  // namespace kivo
