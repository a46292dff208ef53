// Work handed to the GLib main thread and waited for: the answer comes back, what the work
// throws reaches the caller, and a caller on the main thread itself is answered too.

#include <glib.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/glib/main_thread.hpp"

namespace {

using kivo::glib::call_on_main;
using kivo::glib::post_to_main;
using Done = std::function<void(std::string)>;

// Answers from the main loop some milliseconds later, as a dialog does.
void answer_later(Done done, std::string value) {
    auto* later = new std::function<void()>([done = std::move(done), value = std::move(value)] { done(value); });
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 20,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        later, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

struct Work {
    std::string name;
    std::function<void(Done)> start;
    std::string outcome;
};

class CallOnMain : public testing::TestWithParam<Work> {
protected:
    void SetUp() override { ::alarm(60); }  // a deadlock ends the test program instead of hanging it
    void TearDown() override { ::alarm(0); }

    // What the caller gets: the answer, or "threw: " and the message. Also notes the thread
    // that the work ran on.
    std::string call() {
        try {
            return call_on_main<std::string>([this](Done done) {
                ran_on = std::this_thread::get_id();
                GetParam().start(std::move(done));
            });
        } catch (const std::exception& e) {
            return std::string("threw: ") + e.what();
        }
    }

    // Runs the main loop on this thread until `caller` is done; `caller` runs from the loop
    // itself, or on a thread of its own once the loop runs.
    void with_main_loop(bool own_thread, std::function<void()> caller) {
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        std::thread other;
        std::function<void()> begin = [&] {
            if (!own_thread) {
                caller();
                g_main_loop_quit(loop);
                return;
            }
            other = std::thread([&] {
                caller();
                post_to_main([loop] { g_main_loop_quit(loop); });
            });
        };
        g_idle_add(
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            &begin);
        g_main_loop_run(loop);
        if (other.joinable()) other.join();
        g_main_loop_unref(loop);
    }

    const std::thread::id main_thread = std::this_thread::get_id();
    std::thread::id ran_on;
};

TEST_P(CallOnMain, FromAnotherThread) {
    std::string outcome;
    std::thread::id caller;
    with_main_loop(true, [&] {
        caller = std::this_thread::get_id();
        outcome = call();
    });
    EXPECT_EQ(outcome, GetParam().outcome);
    EXPECT_EQ(ran_on, main_thread);
    EXPECT_NE(caller, main_thread);
}

TEST_P(CallOnMain, FromTheMainThreadItself) {
    std::string outcome;
    with_main_loop(false, [&] { outcome = call(); });
    EXPECT_EQ(outcome, GetParam().outcome);
    EXPECT_EQ(ran_on, main_thread);
}

INSTANTIATE_TEST_SUITE_P(Cases, CallOnMain,
                         testing::Values(Work{"AnswersAtOnce", [](Done done) { done("answer"); }, "answer"},
                                         Work{"AnswersLaterFromTheLoop",
                                              [](Done done) { answer_later(std::move(done), "answer"); }, "answer"},
                                         Work{"Throws", [](Done) { throw std::runtime_error("no display"); },
                                              "threw: no display"},
                                         Work{"ThrowsAfterItAnswered",
                                              [](Done done) {
                                                  done("answer");
                                                  throw std::runtime_error("too late");
                                              },
                                              "answer"}),
                         [](const testing::TestParamInfo<Work>& info) { return info.param.name; });

}  // namespace
