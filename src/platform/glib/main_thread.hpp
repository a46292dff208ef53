#pragma once
// Hand-off to the GLib main thread, shared by the GTK pieces of the platform layer.

#include <functional>

#include <glib.h>

namespace kivo::glib {

// Runs `work` on the main thread: at once when called there, else from the main loop.
// GLib callbacks carry one heap std::function, freed by GLib when the source is done.
inline void invoke_on_main(std::function<void()> work) {
    auto* heap = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace kivo::glib
