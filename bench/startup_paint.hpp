#pragma once
// What both start-up probes report, the same way for both: "loaded" when a web view's page has
// finished loading, then "painted CPU_MS PAGE_MS" on the first frame that shows the page's
// content, then "settled CPU_MS PAGE_MS" on the first frame after every animation running by
// then has finished (the start dialog's opening; on a page without one, the frame after the
// first), and the process ends there. The first frame is two animation frames after the content
// (an element matching a selector) is in the DOM, timed in the page; CPU_MS is the CPU time of
// the probe and of the web processes it started, PAGE_MS the page's own clock at that frame.
//
// The probe watches every web view through an emission hook on GtkWidget's "parent-set", so that
// kivo's own window code runs unchanged: when a view is put into its window, before its page is
// loaded, it gets the watching script and the message handler it reports through.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace kivo::bench {

// utime + stime of the process and of all its descendants, in milliseconds.
inline double process_tree_cpu_ms() {
    std::map<long, long> parent;
    std::map<long, double> ticks;
    if (DIR* proc = ::opendir("/proc")) {
        while (dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (*end != '\0' || pid <= 0) continue;
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // The command name may hold spaces; the fields after it are plain numbers.
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            std::vector<std::string> f;
            for (std::string v; fields >> v;) f.push_back(v);
            if (f.size() < 13) continue;
            parent[pid] = std::stol(f[1]);
            ticks[pid] = std::stod(f[11]) + std::stod(f[12]);
        }
        ::closedir(proc);
    }
    const long self = ::getpid();
    double total = 0;
    for (const auto& [pid, t] : ticks) {
        for (long p = pid; p > 1; p = parent.count(p) ? parent[p] : 0) {
            if (p == self) {
                total += t;
                break;
            }
        }
    }
    return total * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

inline std::string first_frame_script(const char* selector) {
    return std::string(R"js((() => {
  const selector = )js") +
           "'" + selector + "'" + R"js(;
  const post = (what) => window.webkit.messageHandlers.startupProbe.postMessage([what, performance.now()]);
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const report = async () => {
    await nextFrame();
    post('painted');
    await Promise.all(document.getAnimations().map((animation) => animation.finished.catch(() => undefined)));
    await nextFrame();
    post('settled');
  };
  const watch = new MutationObserver(() => {
    if (!document.querySelector(selector)) return;
    watch.disconnect();
    report();
  });
  watch.observe(document, { subtree: true, childList: true, attributes: true });
})();)js";
}

inline void on_painted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* report = webkit_javascript_result_get_js_value(result);
    JSCValue* what = jsc_value_object_get_property_at_index(report, 0);
    JSCValue* page = jsc_value_object_get_property_at_index(report, 1);
    char* name = jsc_value_to_string(what);
    const bool settled = std::string(name) == "settled";
    std::printf("%s %.0f %.1f\n", name, process_tree_cpu_ms(), jsc_value_to_double(page));
    std::fflush(stdout);
    g_free(name);
    g_object_unref(what);
    g_object_unref(page);
    if (settled) std::_Exit(0);
}

inline void watch_view(WebKitWebView* view, const std::string& script) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* watch = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, watch);
    webkit_user_script_unref(watch);
    g_signal_connect(content, "script-message-received::startupProbe", G_CALLBACK(&on_painted), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "startupProbe");
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                         if (event != WEBKIT_LOAD_FINISHED || g_object_get_data(G_OBJECT(v), "startup-probe-loaded"))
                             return;
                         g_object_set_data(G_OBJECT(v), "startup-probe-loaded", v);
                         std::puts("loaded");
                         std::fflush(stdout);
                     }),
                     nullptr);
}

// Makes every web view of the process report its first load and its first frame showing
// `selector`; call before the first web view is made.
inline void report_first_frame(const char* selector) {
    static std::string script = first_frame_script(selector);
    // A view is put into its window before it is given its page, in kivo and in the reference.
    g_type_class_ref(GTK_TYPE_WIDGET);
    g_signal_add_emission_hook(
        g_signal_lookup("parent-set", GTK_TYPE_WIDGET), 0,
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer) -> gboolean {
            GObject* widget = G_OBJECT(g_value_get_object(&values[0]));
            if (WEBKIT_IS_WEB_VIEW(widget) && !g_object_get_data(widget, "startup-probe")) {
                g_object_set_data(widget, "startup-probe", widget);
                watch_view(WEBKIT_WEB_VIEW(widget), script);
            }
            return TRUE;
        },
        nullptr, nullptr);
}

}  // namespace kivo::bench
