// GTK 3 + WebKitGTK 4.1 backend of the shell: windows, the kivo: scheme serving the asset
// table, the script-message bridge and WebDriver automation for the test build.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/glib/main_thread.hpp"
#include "platform/hex.hpp"
#include "platform/json/json.hpp"
#include "platform/text/text.hpp"
#include "platform/webview/app.hpp"
#include "platform/webview/backends/compositing.hpp"
#include "platform/webview/builder.hpp"
#include "platform/webview/events.hpp"
#include "platform/webview/router.hpp"

namespace kivo::webview {

namespace {

constexpr std::string_view page_origin = "kivo://localhost/";

using glib::post_to_main;

// Every byte of the string, NUL characters included.
std::string js_string_property(JSCValue* object, const char* name) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::string out;
    if (value && jsc_value_is_string(value)) {
        GBytes* bytes = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        if (data) out.assign(data, size);
        g_bytes_unref(bytes);
    }
    if (value) g_object_unref(value);
    return out;
}

bool has_property(JSCValue* object, const char* name) { return jsc_value_object_has_property(object, name); }

// A failure goes to the page as a JSON string, which the page's side of the bridge reads
// back: a message keeps every character, NUL included.
void reply_failure(WebKitScriptMessageReply* reply, std::string_view message) {
    std::string text;
    json::write_string(text, text::to_utf8_lossy(message));
    webkit_script_message_reply_return_error_message(reply, text.c_str());
}

// The page's own document, the one place it may navigate to: any other address, also
// under the program's origin or about:blank, would drop the show it holds.
bool is_page_document(std::string_view uri) {
    if (const auto hash = uri.find('#'); hash != std::string_view::npos) uri = uri.substr(0, hash);
    return uri == page_origin || uri == std::string(page_origin) + "index.html";
}

class GtkApp;

struct Window {
    GtkApp* app = nullptr;
    std::string label;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool loaded_once = false;
    bool closing = false;  // a close is waiting for the page's or the operator's answer
};

class GtkApp final : public App {
public:
    GtkApp(AppBuilder builder, HostConfig config, BackendOptions options)
        : builder_(std::move(builder)),
          config_(std::move(config)),
          options_(std::move(options)),
          router_(builder_, config_, bus_) {}

    std::expected<void, std::string> start() {
        context_ = webkit_web_context_new();
        auto* security = webkit_web_context_get_security_manager(context_);
        webkit_security_manager_register_uri_scheme_as_secure(security, "kivo");
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "kivo");
        webkit_web_context_register_uri_scheme(context_, "kivo", &GtkApp::serve, this, nullptr);
        if (config_.default_icon.rgba.size() ==
            static_cast<std::size_t>(config_.default_icon.width * config_.default_icon.height * 4)) {
            GdkPixbuf* icon = gdk_pixbuf_new_from_data(config_.default_icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                       config_.default_icon.width, config_.default_icon.height,
                                                       config_.default_icon.width * 4, nullptr, nullptr);
            gtk_window_set_default_icon(icon);
            g_object_unref(icon);
        }
        if (options_.automation) {
            webkit_web_context_set_automation_allowed(context_, TRUE);
            g_signal_connect(context_, "automation-started", G_CALLBACK(&GtkApp::automation_started), this);
        }
        return {};
    }

    const HostConfig& config() const override { return config_; }

    std::expected<void, std::string> create_window(const WindowSpec& settings) override {
        if (find(settings.label))
            return std::unexpected(fmt::format("a window with the label `{}` already exists", settings.label));
        make_window(settings);
        return {};
    }

    std::vector<std::string> window_labels() const override {
        std::vector<std::string> labels;
        for (const auto& w : windows_) labels.push_back(w->label);
        return labels;
    }

    std::optional<nlohmann::json> window_query(std::string_view label, std::string_view query) const override {
        const Window* w = find(label);
        if (!w) return std::nullopt;
        GtkWindow* win = GTK_WINDOW(w->window);
        int scale = gtk_widget_get_scale_factor(w->window);
        auto state = [&](GdkWindowState flag) {
            GdkWindow* gdk = gtk_widget_get_window(w->window);
            return gdk && (gdk_window_get_state(gdk) & flag) != 0;
        };
        if (query == "title") return nlohmann::json(gtk_window_get_title(win) ? gtk_window_get_title(win) : "");
        if (query == "inner_size" || query == "outer_size") {
            int width = 0, height = 0;
            if (query == "inner_size") {
                GtkAllocation a;
                gtk_widget_get_allocation(GTK_WIDGET(w->view), &a);
                width = a.width;
                height = a.height;
            } else {
                gtk_window_get_size(win, &width, &height);
            }
            return nlohmann::json{{"width", width * scale}, {"height", height * scale}};
        }
        if (query == "scale_factor") return nlohmann::json(scale);
        if (query == "is_focused") return nlohmann::json(static_cast<bool>(gtk_window_is_active(win)));
        if (query == "is_visible") return nlohmann::json(static_cast<bool>(gtk_widget_get_visible(w->window)));
        if (query == "is_resizable") return nlohmann::json(static_cast<bool>(gtk_window_get_resizable(win)));
        if (query == "is_maximized") return nlohmann::json(static_cast<bool>(gtk_window_is_maximized(win)));
        if (query == "is_fullscreen") return nlohmann::json(state(GDK_WINDOW_STATE_FULLSCREEN));
        return std::nullopt;
    }

    void emit(std::string_view event, std::string_view payload_json) override {
        deliver(std::string(event), std::string(payload_json), std::nullopt);
    }

    void emit_to(std::string_view target, std::string_view event, std::string_view payload_json) override {
        deliver(std::string(event), std::string(payload_json), std::string(target));
    }

    void post(std::function<void()> work) override { post_to_main(std::move(work)); }

    [[noreturn]] void run() override {
        // Ending by one of these signals still ends the pages' processes first.
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            g_unix_signal_add_full(G_PRIORITY_HIGH, signal, &GtkApp::on_end_signal,
                                   new std::pair<GtkApp*, int>(this, signal),
                                   [](gpointer p) { delete static_cast<std::pair<GtkApp*, int>*>(p); });
        }
        g_idle_add_full(
            G_PRIORITY_HIGH,
            [](gpointer data) -> gboolean {
                static_cast<GtkApp*>(data)->create_start_windows();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        gtk_main();
        quit(0);
    }

private:
    Window* find(std::string_view label) const {
        for (const auto& w : windows_)
            if (w->label == label) return w.get();
        return nullptr;
    }

    // A web process that is busy (a page caught in a loop) would not notice that the program
    // is gone and could run on for ever: each one is ended here, by the program.
    void end_web_processes() {
        for (const auto& w : windows_) webkit_web_view_terminate_web_process(w->view);
    }

    [[noreturn]] void quit(int status) {
        end_web_processes();
        std::fflush(nullptr);
        // Command tasks may still run on the runtime's threads; end without tearing them down.
        std::_Exit(status);
    }

    static gboolean on_end_signal(gpointer data) {
        auto [app, signal] = *static_cast<std::pair<GtkApp*, int>*>(data);
        app->end_web_processes();
        std::fflush(nullptr);
        // Ends as the signal would have ended the program, for whoever waits for it.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        std::_Exit(128 + signal);
    }

    void create_start_windows() {
        for (const auto& settings : config_.windows) {
            if (!settings.create_at_start) continue;
            if (auto made = create_window(settings); !made) {
                std::fprintf(stderr, "Failed to setup app: %s\n", made.error().c_str());
                quit(101);
            }
        }
    }

    Window* make_window(const WindowSpec& settings) {
        auto owned = std::make_unique<Window>();
        Window* w = owned.get();
        w->app = this;
        w->label = settings.label;

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        std::string script = page_script(builder_, settings.label);
        WebKitUserScript* user_script =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, user_script);
        webkit_user_script_unref(user_script);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "kivo", nullptr);
        g_signal_connect(content, "script-message-with-reply-received::kivo", G_CALLBACK(&GtkApp::on_message), w);

        w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                               content, "is-controlled-by-automation", options_.automation, nullptr));
        g_object_unref(content);
        choose_compositing_policy(w->view);
        g_signal_connect(w->view, "load-changed", G_CALLBACK(&GtkApp::on_load_changed), w);
        g_signal_connect(w->view, "decide-policy", G_CALLBACK(&GtkApp::on_decide_policy), w);
        g_signal_connect(w->view, "context-menu", G_CALLBACK(&GtkApp::on_context_menu),
                         GINT_TO_POINTER(settings.editing_menu));
        // The driver closes a browsing context by asking its view to close.
        if (options_.automation) g_signal_connect(w->view, "close", G_CALLBACK(&GtkApp::on_view_close), w);

        w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // Named by its label: the native dialogs find the main window by it.
        gtk_widget_set_name(w->window, settings.label.c_str());
        gtk_window_set_title(GTK_WINDOW(w->window), settings.title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(w->window), settings.width, settings.height);
        gtk_window_set_resizable(GTK_WINDOW(w->window), settings.resizable);
        gtk_window_set_focus_on_map(GTK_WINDOW(w->window), settings.focus_on_map);
        if (!settings.background.empty()) paint_background(w, settings.background);
        gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(w->view));
        g_signal_connect(w->window, "destroy", G_CALLBACK(&GtkApp::on_destroy), w);
        if (settings.ask_before_close) g_signal_connect(w->window, "delete-event", G_CALLBACK(&GtkApp::on_delete), w);

        windows_.push_back(std::move(owned));
        std::string uri = fmt::format("{}{}", page_origin, settings.page);
        webkit_web_view_load_uri(w->view, uri.c_str());
        gtk_widget_show_all(w->window);
        return w;
    }

    // Until the page paints, the window and its view show this colour instead of the
    // toolkit's light grey and the view's white.
    static void paint_background(Window* w, const std::string& colour) {
        GdkRGBA rgba;
        if (!gdk_rgba_parse(&rgba, colour.c_str())) return;
        webkit_web_view_set_background_color(w->view, &rgba);
        GtkCssProvider* css = gtk_css_provider_new();
        std::string rule = fmt::format("window {{ background-color: {}; }}", colour);
        gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(w->window), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
        // Between its mapping and the toolkit's first draw, a window without a background of
        // its own on the screen keeps whatever lay there before (another window, the desktop):
        // the display server fills it with this colour instead. The toolkit calls this old
        // since it draws its own backgrounds, but only this reaches the window on the server.
        gtk_widget_realize(w->window);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_set_background_rgba(gtk_widget_get_window(w->window), &rgba);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }

    // The window manager's close of a window that asks first: the page says whether work would
    // be lost, and only then is the operator asked. The window may be gone by the time an
    // answer comes, so answers find it again by its label.
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* w = static_cast<Window*>(data);
        GtkApp* app = w->app;
        if (!app->options_.confirm_close) return FALSE;
        if (w->closing) return TRUE;  // the question of an earlier close is still open
        w->closing = true;
        struct Asked {
            GtkApp* app;
            std::string label;
        };
        // A page that cannot answer in time counts as one with work to lose.
        GCancellable* cancellable = g_cancellable_new();
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 3000,
            [](gpointer c) -> gboolean {
                g_cancellable_cancel(G_CANCELLABLE(c));
                return G_SOURCE_REMOVE;
            },
            g_object_ref(cancellable), g_object_unref);
        webkit_web_view_evaluate_javascript(
            w->view, "window.__KIVO__ ? window.__KIVO__._unsavedChanges() : false", -1, nullptr, nullptr, cancellable,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
                bool unsaved = true;
                bool asking = false;
                if (value) {
                    unsaved = !(jsc_value_is_boolean(value) && !jsc_value_to_boolean(value));
                    if (jsc_value_is_string(value)) {
                        char* text = jsc_value_to_string(value);
                        asking = std::string_view(text) == "question-open";
                        g_free(text);
                    }
                    g_object_unref(value);
                }
                if (error) g_error_free(error);
                // The page is asking a question of its own: one at a time, so this close is dropped.
                if (asking) asked->app->drop_close(asked->label);
                else asked->app->answer_close(asked->label, unsaved);
            },
            new Asked{app, w->label});
        g_object_unref(cancellable);
        return TRUE;
    }

    void drop_close(const std::string& label) {
        if (Window* w = find(label)) w->closing = false;
    }

    void answer_close(const std::string& label, bool unsaved) {
        if (!find(label)) return;
        auto decide = [this, label](bool close) {
            post_to_main([this, label, close] {
                Window* w = find(label);
                if (!w) return;
                w->closing = false;
                if (close) gtk_widget_destroy(w->window);
            });
        };
        if (unsaved) options_.confirm_close(label, std::move(decide));
        else decide(true);
    }

    void deliver(std::string event, std::string payload, std::optional<std::string> only) {
        post_to_main([this, event = std::move(event), payload = std::move(payload), only = std::move(only)] {
            for (const auto& target : bus_.targets(event, only)) {
                Window* w = find(target.label);
                if (!w) continue;
                std::string script = fmt::format("window.__KIVO__&&window.__KIVO__._deliver({});",
                                                 delivery_json(event, target.handler, payload));
                webkit_web_view_evaluate_javascript(w->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr);
            }
        });
    }

    static void serve(WebKitURISchemeRequest* request, gpointer data) {
        auto* app = static_cast<GtkApp*>(data);
        std::string path = webkit_uri_scheme_request_get_path(request);
        if (path.empty() || path == "/") path = "/index.html";
        auto asset = find_asset(app->config_.assets, path);
        std::expected<std::string, std::string> body =
            asset ? decompress(*asset) : std::unexpected(std::string("not found"));
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Security-Policy", policy_for(app->config_, path).c_str());
        soup_message_headers_append(headers, "Cache-Control", "no-store");
        int status = 200;
        std::string content_type(mime_type(path));
        if (!body) {
            status = asset ? 500 : 404;
            body = fmt::format("{} {}", status, asset ? body.error() : "not found");
            content_type = "text/plain";
        }
        auto* text = new std::string(std::move(*body));
        GInputStream* stream =
            g_memory_input_stream_new_from_data(text->data(), static_cast<gssize>(text->size()), [](gpointer) {});
        g_object_set_data_full(G_OBJECT(stream), "kivo-body", text,
                               [](gpointer p) { delete static_cast<std::string*>(p); });
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(text->size()));
        webkit_uri_scheme_response_set_status(response, status, nullptr);
        webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
    }

    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
        auto* w = static_cast<Window*>(data);
        const char* uri = webkit_web_view_get_uri(w->view);
        if (!uri || !std::string_view(uri).starts_with(page_origin)) {
            reply_failure(reply, "Commands are only accepted from kivo's own pages");
            return TRUE;
        }
        if (!jsc_value_is_object(value)) {
            reply_failure(reply, "Invalid invocation key");
            return TRUE;
        }
        JSCContext* js = jsc_value_get_context(value);
        g_object_ref(js);
        webkit_script_message_reply_ref(reply);
        std::string name = js_string_property(value, "cmd");
        // The answer may come from a worker thread; the reply is only touched on the main thread.
        Responder responder(
            [js, reply](Answer answer) {
                post_to_main([js, reply, answer = std::move(answer)] {
                    if (answer) {
                        JSCValue* text = jsc_value_new_string(js, answer->c_str());
                        webkit_script_message_reply_return_value(reply, text);
                        g_object_unref(text);
                    } else {
                        reply_failure(reply, answer.error());
                    }
                    webkit_script_message_reply_unref(reply);
                    g_object_unref(js);
                });
            },
            name);
        CommandCall call{.name = name,
                         .args = js_string_property(value, "args"),
                         .window_label = w->label,
                         .app = w->app,
                         .responder = std::move(responder)};
        if (has_property(value, "bytes")) {
            call.bytes = hex::bytes_from_lower_case(js_string_property(value, "bytes"));
            if (!call.bytes) {
                call.responder.reject("the bridge sent bytes that are not hexadecimal");
                return TRUE;
            }
        }
        w->app->router_.route(js_string_property(value, "key"), std::move(call));
        return TRUE;
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* w = static_cast<Window*>(data);
        // A new document starts with no subscriptions; the old page's are gone with it.
        if (event == WEBKIT_LOAD_COMMITTED) w->app->bus_.forget_window(w->label);
        if (event == WEBKIT_LOAD_FINISHED && !w->loaded_once) {
            w->loaded_once = true;
            if (w->app->options_.on_first_load) w->app->options_.on_first_load(w->label);
        }
    }

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        auto* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        std::string_view target = uri ? uri : "";
        // Web links go to the opener instead.
        if (!is_page_document(target)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    // WebKit's own menu offers Back, Forward, Stop and Reload, and a reload drops the show the
    // page holds without a question. What is kept is the editing of a text field.
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                    gpointer editing_menu) {
        if (!GPOINTER_TO_INT(editing_menu) || !webkit_hit_test_result_context_is_editable(hit)) return TRUE;
        GList* items = g_list_copy(webkit_context_menu_get_items(menu));
        for (GList* i = items; i; i = i->next) {
            auto* item = WEBKIT_CONTEXT_MENU_ITEM(i->data);
            switch (webkit_context_menu_item_get_stock_action(item)) {
            case WEBKIT_CONTEXT_MENU_ACTION_CUT:
            case WEBKIT_CONTEXT_MENU_ACTION_COPY:
            case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
            case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: break;
            default: webkit_context_menu_remove(menu, item);
            }
        }
        g_list_free(items);
        return webkit_context_menu_get_n_items(menu) == 0;
    }

    static void on_view_close(WebKitWebView*, gpointer data) { gtk_widget_destroy(static_cast<Window*>(data)->window); }

    static void on_destroy(GtkWidget*, gpointer data) {
        auto* w = static_cast<Window*>(data);
        GtkApp* app = w->app;
        // The view may outlive its window (the driver keeps a reference, a load may still end):
        // nothing it signals later may reach the record freed here. Answers still owed to its
        // page hold their own references and go nowhere harmful.
        g_signal_handlers_disconnect_by_data(w->view, w);
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(w->view), w);
        const bool program_ends = w->label == "main" || app->windows_.size() == 1;
        // Its record goes now; the program's end would not find the process of its page.
        if (program_ends) webkit_web_view_terminate_web_process(w->view);
        app->bus_.forget_window(w->label);
        std::erase_if(app->windows_, [w](const std::unique_ptr<Window>& p) { return p.get() == w; });
        if (program_ends) gtk_main_quit();
    }

    static void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        auto* app = static_cast<GtkApp*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, app->config_.identity.product_name.c_str());
        const auto& v = app->config_.identity.semver;
        webkit_application_info_set_version(info, v.major, v.minor, v.patch);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkApp::automation_web_view), app);
    }

    // The driver's first browsing context is the main window; later ones get windows of
    // their own, labelled so that no capability matches them.
    static WebKitWebView* automation_web_view(WebKitAutomationSession*, gpointer data) {
        auto* app = static_cast<GtkApp*>(data);
        if (!app->main_handed_out) {
            app->main_handed_out = true;
            if (Window* main = app->find("main")) return main->view;
        }
        WindowSpec settings;
        settings.label = fmt::format("automation-{}", ++app->automation_windows);
        settings.title = "Automation";
        settings.width = 800;
        settings.height = 600;
        return app->make_window(settings)->view;
    }

    AppBuilder builder_;
    HostConfig config_;
    BackendOptions options_;
    EventBus bus_;
    Router router_;
    WebKitWebContext* context_ = nullptr;
    std::vector<std::unique_ptr<Window>> windows_;
    bool main_handed_out = false;
    int automation_windows = 0;
};

}  // namespace

std::expected<std::unique_ptr<App>, std::string> build_app(AppBuilder builder, HostConfig config,
                                                           BackendOptions options) {
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open a display for GTK"));
    auto app = std::make_unique<GtkApp>(std::move(builder), std::move(config), std::move(options));
    if (auto started = app->start(); !started) return std::unexpected(started.error());
    return app;
}

}  // namespace kivo::webview
