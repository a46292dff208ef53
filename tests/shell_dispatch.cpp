// The command dispatcher and the display windows, without a display.

#include <chrono>
#include <cstdio>
#include <future>
#include <regex>
#include <stdexcept>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "platform/dialogs/scripted.hpp"
#include "platform/webview/builder.hpp"
#include "platform/webview/events.hpp"
#include "platform/webview/plugins.hpp"
#include "platform/webview/router.hpp"
#include "shell/hosting.hpp"
#include "shell/lib.hpp"
#include "import_fixtures.hpp"
#include "import_support.hpp"
#include "shell_fakes.hpp"

namespace kivo {
namespace {

using testing::FakeApp;
using testing::make_call;
using testing::shown;
using namespace std::chrono_literals;

constexpr const char* key = "0123456789abcdef0123456789abcdef";

// Waits up to ten seconds and turns a missing answer into an error. A command that never answers
// then fails the comparison instead of hanging the test; shown renders that error as "failure no
// answer in time".
webview::Answer answer_of(std::future<webview::Answer>& f) {
    if (f.wait_for(10s) != std::future_status::ready) return std::unexpected(std::string("no answer in time"));
    return f.get();
}

// One dispatcher case: `what` names the test instance, `name` is sent as the command name, and
// `dispatched` says whether dispatch_command should claim the call.
struct NameCase {
    const char* what;
    const char* name;
    bool dispatched;
};

// Prints the name in quotes so that leading and trailing spaces stay visible in failure output.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class DispatchByName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DispatchByName, MatchesExactlyAndRefusesTheRest) {
    FakeApp app;
    // One scripted cancel covers the single dialog a claimed command may open.
    dialogs::ScriptedDialogs dialogs({dialogs::ScriptedAnswer::cancel()});
    auto pending = make_call(GetParam().name, "{}", &app);
    bool taken = dispatch_command(pending.call, dialogs);
    EXPECT_EQ(taken, GetParam().dispatched);
    // A declined call is left unanswered, for the caller to route elsewhere.
    if (!taken) {
        EXPECT_FALSE(pending.call.responder.answered());
    } else {
        // The task must be done with the dialogs before they go.
        EXPECT_NE(shown(answer_of(pending.answer)), "failure no answer in time");
    }
}

// Only the six exact names are claimed. A change of case, a space at either end, a missing letter,
// one letter more or the empty name is declined. Instance names come from `what` because some of
// the sent names hold spaces or are empty.
INSTANTIATE_TEST_SUITE_P(
    Names, DispatchByName,
    ::testing::Values(NameCase{"load_show", "load_show", true}, NameCase{"save_show", "save_show", true},
                      NameCase{"save_show_as", "save_show_as", true},
                      NameCase{"confirm_discard_changes", "confirm_discard_changes", true},
                      NameCase{"import_pdf_show", "import_pdf_show", true},
                      NameCase{"open_display_window", "open_display_window", true},
                      NameCase{"capital_first_letter", "Load_show", false},
                      NameCase{"trailing_space", "load_show ", false}, NameCase{"cut_short", "load_sho", false},
                      NameCase{"leading_space", " load_show", false}, NameCase{"upper_case", "LOAD_SHOW", false},
                      NameCase{"empty", "", false}, NameCase{"one_letter_more", "open_display_windows", false}),
    [](const auto& info) { return std::string(info.param.what); });

// Through the shell's router, as the page sees it.
struct RoutedCase {
    // One routed case: the command name, its argument text, the label of the sending window and
    // the answer the page should get.
    const char* what;
    const char* name;
    const char* args;
    const char* label;
    webview::Answer expected;
};

void PrintTo(const RoutedCase& c, std::ostream* os) { *os << c.name << ' ' << c.args << " from " << c.label; }

class RoutedAnswers : public ::testing::TestWithParam<RoutedCase> {};

// Builds the router over the opener and dialog plugins, with a handler that passes every call to
// dispatch_command. The scripted dialogs hold one cancel, which is what the cancelled open picker
// returns as null.
TEST_P(RoutedAnswers, AnswerAsThePageSeesIt) {
    FakeApp app;
    app.host = build_app_context({});
    dialogs::ScriptedDialogs dialogs({dialogs::ScriptedAnswer::cancel()});
    auto builder = webview::AppBuilder::with_defaults();
    ASSERT_TRUE(builder);
    builder->plugin(webview::opener_plugin());
    // The message-box callback answers true at once, and dialog|message with a null kind gets that
    // answer back.
    builder->plugin(webview::dialog_plugin([](const webview::MessageBoxRequest&, auto done) { done(true); }, dialogs));
    builder->invoke_handler([&](webview::CommandCall& call) { return dispatch_command(call, dialogs); });
    webview::EventBus bus;
    webview::Router router(*builder, app.host, bus);
    auto pending = make_call(GetParam().name, GetParam().args, &app, GetParam().label);
    // The call is routed with the builder's own key, so the only refusals left are by name,
    // window, scope or arguments.
    router.route(builder->invocation_key(), std::move(pending.call));
    EXPECT_EQ(shown(answer_of(pending.answer)), shown(GetParam().expected));
}

// Names the dispatcher declines fall through to the router's not-found text. Permission depends on
// the sending window: app|name answers on a display window but not on automation-1, and some
// plugin commands are refused even on main. Argument errors name the first bad key and the
// reader's reason. The largest 64-bit handler, 18446744073709551615, is accepted and echoed
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Commands, RoutedAnswers,
    ::testing::Values(
        RoutedCase{"capital_first_letter", "Load_show", "{}", "main",
                   std::unexpected(std::string("Command Load_show not found"))},
        RoutedCase{"trailing_space", "load_show ", "{}", "main",
                   std::unexpected(std::string("Command load_show  not found"))},
        RoutedCase{"cut_short", "load_sho", "{}", "main", std::unexpected(std::string("Command load_sho not found"))},
        RoutedCase{"confirm_discard_changes_from_main", "confirm_discard_changes", R"({"isDirty":false})", "main",
                   std::string("true")},
        RoutedCase{"confirm_discard_changes_elsewhere", "confirm_discard_changes", R"({"isDirty":false})",
                   "automation-1", std::string("true")},
        RoutedCase{"save_show_without_its_show", "save_show", "{}", "main",
                   std::unexpected(std::string(
                       "invalid args `show` for command `save_show`: command save_show missing required key show"))},
        RoutedCase{"load_show_with_null_path", "load_show", R"({"path":null})", "main", std::string("null")},
        RoutedCase{"load_show_without_path", "load_show", "{}", "main", std::string("null")},
        RoutedCase{"confirm_discard_changes_on_a_display", "confirm_discard_changes", R"({"isDirty":false})",
                   "live-display-3", std::string("true")},
        RoutedCase{"app_name_on_a_display", "app|name", "{}", "live-display-7", std::string("\"kivo\"")},
        RoutedCase{"app_name_elsewhere", "app|name", "{}", "automation-1",
                   std::unexpected(std::string("Command app|name not allowed on window automation-1"))},
        RoutedCase{"event_listen_elsewhere", "event|listen", R"({"event":"cue-fired","handler":1})", "automation-1",
                   std::unexpected(std::string("Command event|listen not allowed on window automation-1"))},
        RoutedCase{"window_set_title_not_granted", "window|set_title", R"({"title":"x"})", "main",
                   std::unexpected(std::string("Command window|set_title not allowed on window main"))},
        RoutedCase{"window_close_not_granted", "window|close", "{}", "live-display-1",
                   std::unexpected(std::string("Command window|close not allowed on window live-display-1"))},
        RoutedCase{"window_create_not_granted", "window|create", "{}", "main",
                   std::unexpected(std::string("Command window|create not allowed on window main"))},
        RoutedCase{"opener_open_path_not_granted", "opener|open_path", R"({"path":"/"})", "main",
                   std::unexpected(std::string("Command opener|open_path not allowed on window main"))},
        RoutedCase{"opener_open_url_outside_its_scope", "opener|open_url", R"({"url":"file:///etc/passwd"})", "main",
                   std::unexpected(std::string("Not allowed to open url file:///etc/passwd"))},
        RoutedCase{"window_title", "window|title", "{}", "main", std::string("\"kivo\"")},
        RoutedCase{"unknown_plugin", "plugin|nothing", "{}", "main",
                   std::unexpected(std::string("Command plugin|nothing not found"))},
        RoutedCase{"event_emit_with_a_bad_event_name", "event|emit", R"({"event":"bad name!"})", "main",
                   std::unexpected(
                       std::string("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."))},
        // The shell's own commands read their arguments as the program's commands do: a wrong
        // type, a negative or a fractional number is refused in the same words.
        RoutedCase{"event_listen_handler_negative", "event|listen", R"({"event":"cue-fired","handler":-1})", "main",
                   std::unexpected(std::string("invalid args `handler` for command `event|listen`: "
                                               "invalid value: integer `-1`, expected u64"))},
        RoutedCase{"event_listen_handler_fractional", "event|listen", R"({"event":"cue-fired","handler":1.75})", "main",
                   std::unexpected(std::string("invalid args `handler` for command `event|listen`: "
                                               "invalid type: floating point `1.75`, expected u64"))},
        RoutedCase{"event_listen_handler_a_string", "event|listen", R"({"event":"cue-fired","handler":"4"})", "main",
                   std::unexpected(std::string("invalid args `handler` for command `event|listen`: "
                                               "invalid type: string \"4\", expected u64"))},
        RoutedCase{"event_listen_handler_largest", "event|listen",
                   R"({"event":"cue-fired","handler":18446744073709551615})", "main",
                   std::string("18446744073709551615")},
        RoutedCase{"event_unlisten_handler_negative", "event|unlisten", R"({"event":"cue-fired","handler":-7})", "main",
                   std::unexpected(std::string("invalid args `handler` for command `event|unlisten`: "
                                               "invalid value: integer `-7`, expected u64"))},
        RoutedCase{"event_listen_event_a_number", "event|listen", R"({"event":5,"handler":1})", "main",
                   std::unexpected(std::string("invalid args `event` for command `event|listen`: "
                                               "invalid type: integer `5`, expected a string"))},
        RoutedCase{"event_emit_event_a_map", "event|emit", R"({"event":{}})", "main",
                   std::unexpected(std::string("invalid args `event` for command `event|emit`: "
                                               "invalid type: map, expected a string"))},
        RoutedCase{"event_emit_to_target_a_list", "event|emit_to", R"({"target":["main"],"event":"cue-fired"})", "main",
                   std::unexpected(std::string("invalid args `target` for command `event|emit_to`: "
                                               "invalid type: sequence, expected a string"))},
        RoutedCase{"window_title_label_a_number", "window|title", R"({"label":1})", "main",
                   std::unexpected(std::string("invalid args `label` for command `window|title`: "
                                               "invalid type: integer `1`, expected a string"))},
        RoutedCase{"opener_open_url_a_boolean", "opener|open_url", R"({"url":true})", "main",
                   std::unexpected(std::string("invalid args `url` for command `opener|open_url`: "
                                               "invalid type: boolean `true`, expected a string"))},
        RoutedCase{"dialog_message_without_message", "dialog|message", R"({"title":"t"})", "main",
                   std::unexpected(std::string("invalid args `message` for command `dialog|message`: "
                                               "command dialog|message missing required key message"))},
        RoutedCase{"dialog_message_title_a_number", "dialog|message", R"({"message":"m","title":2})", "main",
                   std::unexpected(std::string("invalid args `title` for command `dialog|message`: "
                                               "invalid type: integer `2`, expected a string"))},
        RoutedCase{"dialog_message_answered", "dialog|message", R"({"message":"m","kind":null})", "main",
                   std::string("true")},
        RoutedCase{"dialog_open_filters_a_string", "dialog|open", R"({"filters":"pdf"})", "main",
                   std::unexpected(std::string("invalid args `filters` for command `dialog|open`: "
                                               "invalid type: string \"pdf\", expected a sequence"))},
        RoutedCase{"dialog_save_extension_a_number", "dialog|save",
                   R"({"filters":[{"name":"kivo show","extensions":["kivo",1]}]})", "main",
                   std::unexpected(std::string("invalid args `filters` for command `dialog|save`: "
                                               "invalid type: integer `1`, expected a string"))},
        RoutedCase{"dialog_open_cancelled", "dialog|open", R"({"filters":[{"name":"PDF","extensions":["pdf"]}]})",
                   "main", std::string("null")}),
    [](const auto& info) { return std::string(info.param.what); });

// Raw bytes sent in place of the arguments fail each task command at its first key.
struct BytesCase {
    // The command name and the key it reads first, which the expected error names twice.
    const char* name;
    const char* first_key;
};

void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class BytesPayload : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BytesPayload, FailsAtTheFirstKeyBeforeAnyWork) {
    FakeApp app;
    dialogs::ScriptedDialogs dialogs;
    // The text arguments are empty and a three-byte payload is set instead. The dispatcher still
    // claims the call and answers it with the error.
    auto pending = make_call(GetParam().name, "", &app);
    pending.call.bytes = std::vector<std::uint8_t>{1, 2, 3};
    ASSERT_TRUE(dispatch_command(pending.call, dialogs));
    const auto* name = GetParam().name;
    const auto* key = GetParam().first_key;
    EXPECT_EQ(shown(answer_of(pending.answer)),
              shown(webview::Answer(std::unexpected(fmt::format(
                  "invalid args `{}` for command `{}`: command {} expected a value for key {} but the IPC call "
                  "used a bytes payload",
                  key, name, name, key)))));
    // The dialogs have no scripted answers and none were shown, so the command failed before
    // reaching them.
    EXPECT_TRUE(dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, BytesPayload,
                         ::testing::Values(BytesCase{"load_show", "path"}, BytesCase{"save_show", "show"},
                                           BytesCase{"save_show_as", "show"},
                                           BytesCase{"confirm_discard_changes", "isDirty"},
                                           BytesCase{"import_pdf_show", "path"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The import's progress reaches the windows with its keys in the record's order.
TEST(Dispatch, ImportProgressKeepsItsKeysInOrder) {
    // Writes a one-page PDF with a text layer into a temporary folder and imports it. Each of the
    // three phases reports page 1 of 1, and each payload keeps phase, current and total in that
    // order.
    FakeApp app;
    dialogs::ScriptedDialogs dialogs;
    const auto folder = testing_support::make_temp_folder("dispatch-import");
    const auto pdf = folder / "play.pdf";
    testing_support::write_file(pdf, fixtures::text_layer_pdf(
                                         {{"ACT I", "SCENE 1",
                                           "NURSE: Good morning, my lady, the tea is ready and warm."}}));
    // The argument text is built with nlohmann::json, so the folder's path is quoted and escaped.
    auto pending = make_call("import_pdf_show", nlohmann::json{{"path", pdf.string()}}.dump(), &app);
    ASSERT_TRUE(dispatch_command(pending.call, dialogs));
    const auto answer = answer_of(pending.answer);
    ASSERT_TRUE(answer) << answer.error();
    using Event = std::pair<std::string, std::string>;
    EXPECT_EQ(app.events(), (std::vector<Event>{
                                {"ocr-import-progress", R"({"phase":"detect","current":1,"total":1})"},
                                {"ocr-import-progress", R"({"phase":"extract","current":1,"total":1})"},
                                {"ocr-import-progress", R"({"phase":"classify","current":1,"total":1})"},
                            }));
    std::filesystem::remove_all(folder);
}

// Argument text that is not JSON at all fails at the command's first key, with the reader's text.
struct ArgsTextCase {
    // A command, argument text the reader cannot take, and the full error expected.
    const char* name;
    const char* args;
    const char* expected;
};

void PrintTo(const ArgsTextCase& c, std::ostream* os) { *os << c.name << ' ' << c.args; }

class UnreadableArguments : public ::testing::TestWithParam<ArgsTextCase> {};

// Each case fails at the command's first key with the reader's position. For example, `{"a":1} x`
// is refused at column 9, where the x stands after a space, and `{"a":` runs out at column 6, one
// past its five characters.
TEST_P(UnreadableArguments, FailAtTheFirstKeyBeforeAnyWork) {
    FakeApp app;
    dialogs::ScriptedDialogs dialogs;
    auto pending = make_call(GetParam().name, GetParam().args, &app);
    ASSERT_TRUE(dispatch_command(pending.call, dialogs));
    EXPECT_EQ(shown(answer_of(pending.answer)),
              shown(webview::Answer(std::unexpected(std::string(GetParam().expected)))));
    EXPECT_TRUE(dialogs.shown().empty());
}

// Empty text fails at column 1 and "nul" at column 4, one past its last character. `{1:2}` is
// refused at column 2, where the key that is not a string begins.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnreadableArguments,
    ::testing::Values(
        ArgsTextCase{"load_show", "",
                     "invalid args `path` for command `load_show`: EOF while parsing a value at line 1 column 1"},
        ArgsTextCase{"save_show", R"({"a":)",
                     "invalid args `show` for command `save_show`: EOF while parsing a value at line 1 column 6"},
        ArgsTextCase{"save_show_as", "{1:2}",
                     "invalid args `show` for command `save_show_as`: key must be a string at line 1 column 2"},
        ArgsTextCase{
            "confirm_discard_changes", R"({"a":1} x)",
            "invalid args `isDirty` for command `confirm_discard_changes`: trailing characters at line 1 column 9"},
        ArgsTextCase{
            "import_pdf_show", "nul",
            "invalid args `path` for command `import_pdf_show`: EOF while parsing a value at line 1 column 4"}),
    [](const auto& info) { return std::string(info.param.name); });

// A dialog service that breaks: the command's body ends by an exception instead of answering.
class BrokenDialogs final : public dialogs::DialogService {
public:
    // Set by each test to throw. Every dialog method calls it first, so the value returned after
    // it is reached only if it does not throw.
    std::function<void()> fail;
    std::optional<dialogs::FileAnswer> pick_file(const std::vector<dialogs::FileFilter>&) override {
        fail();
        return std::nullopt;
    }
    std::optional<dialogs::FileAnswer> save_file(const std::vector<dialogs::FileFilter>&, const std::string&) override {
        fail();
        return std::nullopt;
    }
    bool ask_yes_no(const dialogs::MessageRequest&) override {
        fail();
        return false;
    }
};

// One failure: the thrown value, and the regex text expected after "task N panicked" in the
// answer.
struct ThrowCase {
    const char* what;
    std::function<void()> fail;
    const char* expected;  // after "task N panicked"
};

void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.what; }

class ThrowingTask : public ::testing::TestWithParam<ThrowCase> {};

// The responder forwards only its first answer to the promise but counts every one, so a count of
// 1 proves the throwing task answered exactly once. isDirty is true so that the command reaches
// ask_yes_no, where BrokenDialogs throws.
TEST_P(ThrowingTask, AnswersThePageExactlyOnceWithTheRuntimesText) {
    FakeApp app;
    BrokenDialogs dialogs;
    dialogs.fail = GetParam().fail;
    auto promise = std::make_shared<std::promise<webview::Answer>>();
    auto future = promise->get_future();
    auto count = std::make_shared<std::atomic<int>>(0);
    webview::Responder responder(
        [promise, count](webview::Answer a) {
            // Only the first answer reaches the promise; setting a promise a second time would
            // throw.
            if (++*count == 1) promise->set_value(std::move(a));
        },
        "confirm_discard_changes");
    // The call is built by hand rather than with make_call, so this test owns the responder and
    // its counter.
    webview::CommandCall call{"confirm_discard_changes", R"({"isDirty":true})", "main", &app, responder};
    ASSERT_TRUE(dispatch_command(call, dialogs));
    auto answer = answer_of(future);
    ASSERT_FALSE(answer) << *answer;
    // The task number varies from run to run, so only its digits are matched.
    EXPECT_TRUE(std::regex_match(answer.error(), std::regex(std::string("task [0-9]+ panicked") + GetParam().expected)))
        << answer.error();
    EXPECT_EQ(count->load(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ThrowingTask,
    ::testing::Values(ThrowCase{"std_exception", [] { throw std::runtime_error("the \"dialog\" broke\n"); },
                                R"( with message "the \\"dialog\\" broke\\n")"},
                      ThrowCase{"bad_alloc", [] { throw std::bad_alloc(); }, R"( with message "std::bad_alloc")"},
                      ThrowCase{"not_an_exception_class", [] { throw 42; }, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// A string where a boolean is read is refused with the reader's reason. Only the start of the
// message is compared.
TEST(ConfirmDiscardChanges, WrongTypeFailsWithTheReadersReason) {
    FakeApp app;
    dialogs::ScriptedDialogs dialogs;
    auto pending = make_call("confirm_discard_changes", R"({"isDirty":"yes"})", &app);
    ASSERT_TRUE(dispatch_command(pending.call, dialogs));
    auto answer = answer_of(pending.answer);
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with(
        "invalid args `isDirty` for command `confirm_discard_changes`: invalid type: string \"yes\""))
        << answer.error();
}

// Two scripted cancels, one per call. An absent path and a null path both open the file picker,
// record the same dialog text and answer null after the cancel.
TEST(Dispatch, LoadShowWithNullPathShowsTheOpenDialogLikeNoPath) {
    FakeApp app;
    dialogs::ScriptedDialogs dialogs({dialogs::ScriptedAnswer::cancel(), dialogs::ScriptedAnswer::cancel()});
    for (const char* args : {"{}", R"({"path":null})"}) {
        auto pending = make_call("load_show", args, &app);
        ASSERT_TRUE(dispatch_command(pending.call, dialogs));
        EXPECT_EQ(shown(answer_of(pending.answer)), shown(std::string("null")));
    }
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0], dialogs.shown()[1]);
    EXPECT_TRUE(dialogs.shown()[0].starts_with("pick_file ")) << dialogs.shown()[0];
}

// Holds the operator's answer back until the test releases it.
class HeldDialogs final : public dialogs::DialogService {
public:
    // Set by the test to let ask_yes_no return. Both file pickers answer nothing at once.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::optional<dialogs::FileAnswer> pick_file(const std::vector<dialogs::FileFilter>&) override {
        return std::nullopt;
    }
    std::optional<dialogs::FileAnswer> save_file(const std::vector<dialogs::FileFilter>&, const std::string&) override {
        return std::nullopt;
    }
    // Blocks the calling task until release is set, then answers yes.
    bool ask_yes_no(const dialogs::MessageRequest&) override {
        released.wait();
        return true;
    }
};

TEST(Dispatch, TaskCommandAnswersAfterTheDispatcherReturned) {
    FakeApp app;
    HeldDialogs dialogs;
    // isDirty true makes the first call ask and wait on the held dialog. The second call, with
    // isDirty false, answers "true" while the first still waits; asking would have blocked it too,
    // so it did not ask.
    auto slow = make_call("confirm_discard_changes", R"({"isDirty":true})", &app);
    auto quick = make_call("confirm_discard_changes", R"({"isDirty":false})", &app);
    ASSERT_TRUE(dispatch_command(slow.call, dialogs));
    ASSERT_TRUE(dispatch_command(quick.call, dialogs));
    // The second call is not held up behind the first one's open dialog.
    EXPECT_EQ(shown(answer_of(quick.answer)), shown(std::string("true")));
    // The slow call is still waiting 50 ms later, until the release below lets its dialog answer
    // yes.
    EXPECT_EQ(slow.answer.wait_for(50ms), std::future_status::timeout);
    dialogs.release.set_value();
    EXPECT_EQ(shown(answer_of(slow.answer)), shown(std::string("true")));
}

// DISPLAY_WINDOW_COUNTER holds the next number to hand out. Each call takes one, the refused third
// call too, so the four calls give labels first, first+1 and first+3 and leave the counter at
// first+4. The fake records only the three windows it made.
TEST(DisplayWindows, NumbersGrowAndAFailedWindowLeavesAGap) {
    FakeApp app;
    dialogs::ScriptedDialogs dialogs;
    // Other tests of this process may have opened windows before; the first of a process is
    // checked on its own below.
    const std::uint32_t first = DISPLAY_WINDOW_COUNTER.load();
    auto label = [&](std::uint32_t offset) { return fmt::format("\"live-display-{}\"", first + offset); };
    std::vector<webview::Answer> answers;
    // The fake refuses the window on the third call only.
    for (bool refuse : {false, false, true, false}) {
        app.refuse_next_window = refuse;
        auto pending = make_call("open_display_window", "{}", &app);
        ASSERT_TRUE(dispatch_command(pending.call, dialogs));
        // Carried out in the delivery: answered before dispatch returns.
        ASSERT_TRUE(pending.call.responder.answered());
        answers.push_back(pending.answer.get());
    }
    EXPECT_EQ(shown(answers[0]), shown(label(0)));
    EXPECT_EQ(shown(answers[1]), shown(label(1)));
    EXPECT_EQ(shown(answers[2]),
              shown(webview::Answer(std::unexpected(std::string("the window system refused the window")))));
    EXPECT_EQ(shown(answers[3]), shown(label(3)));
    EXPECT_EQ(DISPLAY_WINDOW_COUNTER.load(), first + 4);

    ASSERT_EQ(app.created.size(), 3u);
    // A display window opens resizable at 1280 by 720 on index.html with a black background. It is
    // not created at start, does not take focus when mapped and closes without asking.
    const auto& settings = app.created[0];
    EXPECT_EQ("\"" + settings.label + "\"", label(0));
    EXPECT_EQ(settings.title, "Live Display");
    EXPECT_EQ(settings.page, "index.html");
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    EXPECT_TRUE(settings.resizable);
    EXPECT_FALSE(settings.create_at_start);
    EXPECT_EQ(settings.background, "#000000");
    EXPECT_FALSE(settings.focus_on_map);
    EXPECT_FALSE(settings.ask_before_close);
    // No pointer menu over the audience's picture.
    EXPECT_FALSE(settings.editing_menu);
}

// The child runs this test afresh in a process of its own, where nothing has opened a window.
TEST(DisplayWindowsDeathTest, TheFirstOfAProcessIsLiveDisplay1) {
    // In a fresh process the counter reads 1 before the first call, and that call is answered with
    // live-display-1. shown prints a success as "value " followed by the answer's text.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FakeApp app;
            dialogs::ScriptedDialogs dialogs;
            const std::uint32_t before = DISPLAY_WINDOW_COUNTER.load();
            auto pending = make_call("open_display_window", "{}", &app);
            dispatch_command(pending.call, dialogs);
            std::fprintf(stderr, "%u %s\n", before, shown(pending.answer.get()).c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^1 value \"live-display-1\"\n$");
}

// With no application handle the call is still claimed but answered with an error, and no number
// is taken. A refusal by the window system, by contrast, still uses one up.
TEST(DisplayWindows, WithoutTheApplicationHandleTheCounterStays) {
    dialogs::ScriptedDialogs dialogs;
    const std::uint32_t before = DISPLAY_WINDOW_COUNTER.load();
    auto pending = make_call("open_display_window", "{}", nullptr);
    ASSERT_TRUE(dispatch_command(pending.call, dialogs));
    EXPECT_FALSE(pending.answer.get());
    EXPECT_EQ(DISPLAY_WINDOW_COUNTER.load(), before);
}

}  // namespace
}  // namespace kivo
