// The page bridge without a display: the invocation key, routing, answers, the event
// service, the runtime and the configuration thread of start-up.

#include <atomic>
#include <chrono>
#include <future>
#include <regex>
#include <stdexcept>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>

#include "platform/runtime/runtime.hpp"
#include "platform/webview/builder.hpp"
#include "platform/webview/events.hpp"
#include "platform/webview/router.hpp"
#include "shell/hosting.hpp"
#include "shell/lib.hpp"
#include "shell_fakes.hpp"
#include "show/writer.hpp"
#include "show_test_support.hpp"

namespace kivo {
namespace {

using testing::FakeApp;
using testing::make_call;
using testing::shown;
using testing_support::read_file;
using testing_support::ScratchFolder;
using testing_support::write_file;

// Each test gets its own fake app, event bus and builder, so invocation keys and subscriptions
// never carry over between tests. The installed handler records every name it is offered in
// `handled` and claims only "mine", answering "1". For any other name it returns false, which lets
// the router answer with its own not-found text.
struct RouterFixture : ::testing::Test {
    FakeApp app;
    webview::EventBus bus;
    std::vector<std::string> handled;
    // Held in an optional so the fixture can exist before SetUp fills it from the dereferenced
    // result of with_defaults.
    std::optional<webview::AppBuilder> builder;

    void SetUp() override {
        app.host = build_app_context({});
        builder = *webview::AppBuilder::with_defaults();
        builder->invoke_handler([this](webview::CommandCall& call) {
            handled.push_back(call.name);
            if (call.name != "mine") return false;
            call.responder.resolve("1");
            return true;
        });
    }
    // Builds a fresh router over the fixture's builder, host and bus for each call, so
    // subscriptions made by one call stay visible to the next. The future is read with no time
    // bound, so every path through the router must answer the call for the test to finish.
    webview::Answer route(std::string key, std::string name, std::string args = "{}", std::string label = "main") {
        webview::Router router(*builder, app.host, bus);
        auto pending = make_call(std::move(name), std::move(args), &app, std::move(label));
        router.route(key, std::move(pending.call));
        return pending.answer.get();
    }
};

TEST_F(RouterFixture, AnotherKeyNeverReachesAHandler) {
    // The wrong keys include the real key with a character added and with its first character
    // removed, so a prefix or partial match of the key would be caught.
    for (std::string key :
         {std::string(), std::string("wrong"), builder->invocation_key() + "0", builder->invocation_key().substr(1)}) {
        EXPECT_EQ(shown(route(key, "mine")),
                  shown(webview::Answer(std::unexpected(std::string("Invalid invocation key")))));
        // A handler-bound name and a shell command get the same refusal, so the key is checked
        // before any routing by name.
        EXPECT_EQ(shown(route(key, "event|emit", R"({"event":"x"})")),
                  shown(webview::Answer(std::unexpected(std::string("Invalid invocation key")))));
    }
    // Nothing reached the handler or the event list, and the same call with the right key goes
    // through.
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(app.emitted.empty());
    EXPECT_EQ(shown(route(builder->invocation_key(), "mine")), shown(std::string("1")));
}

TEST_F(RouterFixture, ShellCommandsNeverReachTheHandler) {
    // Shell commands, named with a `|`, are answered by the router itself. The emit answers "null"
    // and records the event with its payload text as sent; the unknown shell command is refused
    // without the handler seeing it.
    EXPECT_EQ(shown(route(builder->invocation_key(), "event|emit",
                          R"({"event":"cue-fired","payload":{"cueText":"Hi"}})")),
              shown(std::string("null")));
    EXPECT_EQ(shown(route(builder->invocation_key(), "dialog|nothing")),
              shown(webview::Answer(std::unexpected(std::string("Command dialog|nothing not found")))));
    EXPECT_TRUE(handled.empty());
    ASSERT_EQ(app.emitted.size(), 1u);
    EXPECT_EQ(app.emitted[0].first, "cue-fired");
    EXPECT_EQ(app.emitted[0].second, R"({"cueText":"Hi"})");
}

TEST_F(RouterFixture, UnknownNamesAreRefusedWithTheNameAsSent) {
    // The name is not trimmed: its trailing space shows in the message as a second space before
    // "not found", and the handler was offered the name as sent before declining it.
    EXPECT_EQ(shown(route(builder->invocation_key(), "nope ")),
              shown(webview::Answer(std::unexpected(std::string("Command nope  not found")))));
    EXPECT_EQ(handled, std::vector<std::string>{"nope "});
}

// A payload nested past the arguments' bound is refused with the reader's message before
// anything walks or copies it.
TEST_F(RouterFixture, RefusesArgumentsNestedPastTheBound) {
    const std::size_t depth = 100000;
    // The payload is 100000 opening brackets followed by as many closing ones. The error column is
    // the reader's own, pinned as it reports it.
    const std::string deep =
        R"({"event":"cue-fired","payload":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_EQ(shown(route(builder->invocation_key(), "event|emit", deep)),
              shown(webview::Answer(std::unexpected(std::string(
                  "invalid args for command `event|emit`: recursion limit exceeded at line 1 column 4127")))));
    // The refused emit recorded no event.
    EXPECT_TRUE(app.emitted.empty());

    // Shallow nesting still passes, and the payload reaches the event list in its original text.
    const std::string within = R"({"event":"cue-fired","payload":[[[1]]]})";
    EXPECT_EQ(shown(route(builder->invocation_key(), "event|emit", within)), shown(std::string("null")));
    ASSERT_EQ(app.emitted.size(), 1u);
    EXPECT_EQ(app.emitted[0].second, "[[[1]]]");
}

// Listen answers with the handler number it was given. The same event and handler number from two
// windows gives two subscriptions. Unlisten, sent from "main", removes only that window's
// subscription and leaves the one from live-display-1.
TEST_F(RouterFixture, ListenAnswersOnceInPlaceAndUnlistenRemoves) {
    const auto& key = builder->invocation_key();
    EXPECT_EQ(shown(route(key, "event|listen", R"({"event":"cue-fired","handler":4})")), shown(std::string("4")));
    EXPECT_EQ(shown(route(key, "event|listen", R"({"event":"cue-fired","handler":1})", "live-display-1")),
              shown(std::string("1")));
    auto targets = bus.targets("cue-fired");
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(shown(route(key, "event|unlisten", R"({"event":"cue-fired","handler":4})")), shown(std::string("null")));
    targets = bus.targets("cue-fired");
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].label, "live-display-1");
    // A listen without a handler is refused, and the message names the missing key.
    EXPECT_EQ(
        shown(route(key, "event|listen", R"({"event":"cue-fired"})")),
        shown(webview::Answer(std::unexpected(std::string(
            "invalid args `handler` for command `event|listen`: command event|listen missing required key handler")))));
}

// Subscriptions are told apart by window label, so handler 1 on two windows makes two targets,
// listed in the order they were made. The label argument narrows targets to one window.
// forget_window drops every subscription of that window across all events, and an event with no
// subscription gives an empty list.
TEST(EventBus, BroadcastReachesEverySubscriptionTheSendersToo) {
    webview::EventBus bus;
    bus.listen("main", "cue-fired", 1);
    bus.listen("live-display-1", "cue-fired", 1);
    bus.listen("live-display-2", "cue-fired", 3);
    bus.listen("live-display-2", "request-active-cue", 4);
    auto all = bus.targets("cue-fired");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].label, "main");
    EXPECT_EQ(bus.targets("cue-fired", std::string_view("live-display-2")).size(), 1u);
    bus.forget_window("live-display-2");
    EXPECT_EQ(bus.targets("cue-fired").size(), 2u);
    EXPECT_TRUE(bus.targets("request-active-cue").empty());
    EXPECT_TRUE(bus.targets("ocr-import-progress").empty());
}

TEST(EventBus, DeliveryTextCarriesEventHandlerAndPayload) {
    // The delivery is one JSON object holding the event name, the handler number and the payload
    // text spliced in unchanged.
    EXPECT_EQ(webview::delivery_json("cue-fired", 7, R"({"cueText":null})"),
              R"({"event":"cue-fired","handler":7,"payload":{"cueText":null}})");
    // The payload goes as it was written: a record keeps its own field order.
    EXPECT_EQ(webview::delivery_json("ocr-import-progress", 2, R"({"phase":"detect","current":1,"total":1})"),
              R"({"event":"ocr-import-progress","handler":2,"payload":{"phase":"detect","current":1,"total":1}})");
}

// A copy shares the original's single answer: the copy's resolve wins, and the later reject
// through the original is dropped. A responder destroyed without answering sends an error naming
// its command. So seen ends with two answers, not three.
TEST(Responder, AnswersExactlyOnceAndNeverLeavesThePageWaiting) {
    std::vector<webview::Answer> seen;
    {
        webview::Responder r([&](webview::Answer a) { seen.push_back(std::move(a)); }, "save_show");
        webview::Responder copy = r;
        copy.resolve("null");
        r.reject("second");
    }
    {
        webview::Responder dropped([&](webview::Answer a) { seen.push_back(std::move(a)); }, "load_show");
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(shown(seen[0]), shown(std::string("null")));
    EXPECT_EQ(shown(seen[1]),
              shown(webview::Answer(std::unexpected(std::string("Command load_show ended without an answer")))));
}

// Each builder draws its own key, made of 32 lowercase hexadecimal characters.
TEST(InvocationKey, FreshForEveryBuilder) {
    auto a = webview::AppBuilder::with_defaults();
    auto b = webview::AppBuilder::with_defaults();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->invocation_key(), b->invocation_key());
    EXPECT_TRUE(std::regex_match(a->invocation_key(), std::regex("[0-9a-f]{32}")));
}

// The page script carries the key and the window's label. The label comes before the plugins'
// scripts, which keep the order they were registered in.
TEST(PageScript, CarriesKeyAndLabelThenThePluginsInOrder) {
    auto builder = *webview::AppBuilder::with_defaults();
    builder.plugin({.name = "opener", .page_script = "/*opener*/"});
    builder.plugin({.name = "dialog", .page_script = "/*dialog*/"});
    std::string script = webview::page_script(builder, "live-display-2");
    auto key = script.find(builder.invocation_key());
    auto label = script.find("\"label\":\"live-display-2\"");
    auto opener = script.find("/*opener*/");
    auto dialog = script.find("/*dialog*/");
    ASSERT_NE(key, std::string::npos);
    ASSERT_NE(label, std::string::npos);
    EXPECT_LT(label, opener);
    EXPECT_LT(opener, dialog);
    EXPECT_NE(script.find("window.__KIVO__"), std::string::npos);
}

TEST(Runtime, TasksRunConcurrentlyAndBlockingWorkAnswers) {
    // Shared with the tasks, which may outlive a failed test; each waits a bounded time, so
    // neither they nor the test hang when the other task never starts.
    struct Meeting {
        std::atomic<int> running{0};
        std::promise<void> both;
        std::shared_future<void> together = both.get_future().share();
        std::atomic<int> met{0};
        std::promise<void> done;
    };
    auto meeting = std::make_shared<Meeting>();
    auto all_met = meeting->done.get_future();
    for (int i = 0; i < 2; ++i)
        runtime::spawn([meeting] {
            // The pre-increment makes exactly one task see 2, so the promise is set once. The
            // first task then waits at the gate, which opens only if the second runs while it is
            // still waiting, so a single worker thread would time out here.
            if (++meeting->running == 2) meeting->both.set_value();
            if (meeting->together.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return;
            if (++meeting->met == 2) meeting->done.set_value();
        });
    EXPECT_EQ(meeting->together.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the two tasks never ran at the same time";
    // spawn_blocking hands the closure's value back through a future.
    auto value = runtime::spawn_blocking([] { return 42; });
    ASSERT_EQ(value.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the blocking work never answered";
    EXPECT_EQ(value.get(), 42);
    EXPECT_EQ(all_met.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "only " << meeting->met.load() << " of the two tasks went on after meeting";
}

// A pool of one thread: if either throwing job ended that thread, the third job would never run
// and the wait would time out.
TEST(Runtime, AJobThatThrowsLeavesItsThreadWorking) {
    runtime::Pool pool(1);
    pool.post([] { throw std::runtime_error("broken invariant"); });
    pool.post([] { throw 7; });
    std::promise<void> ran;
    auto after = ran.get_future();
    pool.post([&] { ran.set_value(); });
    EXPECT_EQ(after.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(ConfigurationThread, HandsTheValueBackFromAnEightMebibyteStack) {
    std::size_t stack = 0;
    // build_configuration runs the closure on its own thread and returns its value. The closure
    // reads that thread's stack size from inside, and the test expects at least 8 * 1024 * 1024 =
    // 8388608 bytes.
    auto config = build_configuration([&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        return build_app_context({});
    });
    EXPECT_EQ(config.identity.product_name, "kivo");
    EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(ConfigurationThreadDeathTest, AFailedBuildEndsTheProcessWith101) {
    // The threadsafe style starts the child by running the test program afresh, rather than
    // forking a process that already has runtime threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A throwing build ends the process with code 101 and writes the thread's name, the
    // exception's text and a second line to stderr. The `$` pins the end of that output.
    EXPECT_EXIT(build_configuration([]() -> webview::HostConfig { throw std::invalid_argument("malformed version"); }),
                ::testing::ExitedWithCode(101),
                "thread 'kivo-config' failed: malformed version\n"
                "the generated application configuration failed while it was being created\n$");
}

// Start-up ignores SIGXFSZ: a save over the process's file-size limit fails with the writer's
// message and keeps the old file. The configuration build is the first work after that step.
// (The child runs the test afresh, in a scratch folder of its own.)
TEST(StartUpDeathTest, ASaveOverTheFileSizeLimitFailsWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchFolder folder;
    const auto path = folder.file("show.kivo");
    write_file(path, "old show");
    // One section of 100 cues with 100 characters of text each gives at least 10000 bytes, well
    // over the 4096-byte limit set below.
    Show big{"Big", "", {Section{"s", "S", {}, {}}}};
    for (int i = 0; i < 100; ++i) big.sections[0].cues.push_back(Cue{"c" + std::to_string(i), std::string(100, 'w')});
    LaunchOptions options;
    options.configure = [&]() -> webview::HostConfig {
        // Only the soft limit is lowered, to 4096 bytes, before the show is written. Had SIGXFSZ
        // not been ignored by then, the oversized write would end the child by that signal instead
        // of with exit code 0.
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto written = write_show_file(path, big);
        // The result of the write and the file's contents go to stderr on one line. The expected
        // "old show" after the bar shows that the failed save left the old file as it was.
        std::fprintf(stderr, "%s|%s\n", written ? "written" : written.error().c_str(), read_file(path).c_str());
        // _Exit leaves run_app at once, with no destructors or exit handlers, so only this output
        // is checked.
        std::_Exit(0);
    };
    EXPECT_EXIT(run_app(options), ::testing::ExitedWithCode(0),
                "^Failed to write [^ ]*/show\\.kivo: File too large \\(os error 27\\)\\|old show\n$");
}

}  // namespace
}  // namespace kivo
