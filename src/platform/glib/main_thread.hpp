#pragma once
// Hand-off to the GLib main thread, shared by the GTK pieces of the platform layer: post work
// there, or start work there and wait for what it hands back.

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <variant>

#include <glib.h>

namespace kivo::glib {

// Runs `work` on the main thread: at once when called there, else from the main loop.
// GLib callbacks carry one heap std::function, freed by GLib when the source is done.
inline void post_to_main(std::function<void()> work) {
    auto* heap = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Runs `start` on the main thread and waits until it hands its result to the callback it is
// given, at once or later from the main loop (a dialog's answer). An exception that `start`
// throws there is thrown here. Called on the main thread itself, it runs a nested main loop
// until the result comes, rather than waiting for a loop it blocks.
template <class T>
T call_on_main(std::function<void(std::function<void(T)>)> start) {
    if (g_main_context_is_owner(g_main_context_default())) {
        std::optional<T> result;
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        try {
            start([&](T value) {
                result = std::move(value);
                g_main_loop_quit(loop);
            });
        } catch (...) {
            // Only the first outcome counts, as from another thread.
            if (!result) {
                g_main_loop_unref(loop);
                throw;
            }
        }
        if (!result) g_main_loop_run(loop);
        g_main_loop_unref(loop);
        return std::move(*result);
    }
    // The outcome, an exception included, is handed over as a value that this thread moves
    // out: the main thread keeps no hold on an exception it hands over, so it is freed here,
    // where it is read. (The count of an exception's holders is kept inside libstdc++, out of
    // ThreadSanitizer's sight; a free on the other thread would look like a race.)
    using Outcome = std::variant<T, std::exception_ptr>;
    struct Waiting {
        std::promise<Outcome> promise;
        std::atomic<bool> answered = false;
    };
    auto waiting = std::make_shared<Waiting>();
    auto answer = waiting->promise.get_future();
    post_to_main([start = std::move(start), waiting] {
        // Only the first outcome counts: `start` may throw after it has answered.
        std::exception_ptr failure;
        try {
            start([waiting](T value) {
                if (!waiting->answered.exchange(true))
                    waiting->promise.set_value(Outcome(std::in_place_index<0>, std::move(value)));
            });
        } catch (...) {
            failure = std::current_exception();
        }
        // Handed over after the catch has let go of it.
        if (failure && !waiting->answered.exchange(true))
            waiting->promise.set_value(Outcome(std::in_place_index<1>, std::move(failure)));
    });
    Outcome outcome = answer.get();
    if (auto* failure = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(std::move(*failure));
    return std::get<T>(std::move(outcome));
}

}  // namespace kivo::glib
