/*
 * Shows GTK 3 dialogs without blocking the GTK main loop: each public method hands a starter to
 * `call_on_main`, the starter builds and shows the dialog with a heap-held completion function
 * tied to its "response" signal, and the response handler hands the answer to that function. The
 * signal connection owns the completion function and deletes it through `free_callback` when the
 * dialog goes away. Dialogs are parented by `dialog_parent` and made modal. `show_message_box`
 * instead posts its starter and returns without waiting for the answer.
 */
#include "platform/dialogs/gtk_dialogs.hpp"

#include <memory>
#include <string_view>

#include <gtk/gtk.h>

#include "platform/glib/main_thread.hpp"

namespace kivo::dialogs {

namespace {

using glib::call_on_main;
using glib::post_to_main;

// Extensions match in either case: "*.kivo" also finds SHOW.KIVO.
std::string any_case_pattern(const std::string& extension) {
    // Each letter becomes a two-case bracket and glob metacharacters are bracketed so they match
    // literally: "kivo" gives "*.[kK][iI][vV][oO]", "a*" gives "*.[aA][*]". An empty extension
    // gives "*.".
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (g_ascii_isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(g_ascii_tolower(c));
            pattern += static_cast<char>(g_ascii_toupper(c));
            pattern += ']';
        } else if (c == '[' || c == ']' || c == '*' || c == '?') {
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

// The window a dialog belongs to: the main window, where every file action and question of
// the program starts (a display window asks nothing), else the program's window that has the
// focus. The dialog is transient for it and modal, so nothing behind it takes input until it
// is answered.
GtkWindow* dialog_parent() {
    // Dialogs, popups and hidden windows are skipped; a window named MAIN_WINDOW_NAME wins over
    // the active one, and with neither the result is null and the dialog has no parent.
    GtkWindow* main = nullptr;
    GtkWindow* active = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* i = toplevels; i; i = i->next) {
        auto* window = GTK_WINDOW(i->data);
        if (GTK_IS_DIALOG(window) || gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL ||
            !gtk_widget_get_visible(GTK_WIDGET(window)))
            continue;
        if (gtk_window_is_active(window)) active = window;
        if (std::string_view(gtk_widget_get_name(GTK_WIDGET(window))) == MAIN_WINDOW_NAME) main = window;
    }
    // Only the list is freed; the windows in it are not owned here.
    g_list_free(toplevels);
    return main ? main : active;
}

using FileDone = std::function<void(std::optional<FileAnswer>)>;
using ButtonDone = std::function<void(gint)>;

// Destroy notify for the signal's data: runs when the handler is disconnected, which happens when
// the dialog is finalized or destroyed.
template <class F>
void free_callback(gpointer data, GClosure*) {
    delete static_cast<F*>(data);
}

// Any response but Accept, such as Cancel or closing the dialog, leaves the answer empty. A chosen
// file with no local filename falls back to its URI, which `into_local_path` must later resolve.
void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::optional<FileAnswer> answer;
    if (response == GTK_RESPONSE_ACCEPT) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        if (char* path = gtk_file_chooser_get_filename(chooser)) {
            answer = FileAnswer{FileAnswer::Kind::path, path};
            g_free(path);
        } else if (char* uri = gtk_file_chooser_get_uri(chooser)) {
            answer = FileAnswer{FileAnswer::Kind::url, uri};
            g_free(uri);
        }
    }
    // The completion function is moved out before the unref, since the unref can finalize the
    // dialog and so run `free_callback`, deleting the object `data` points to.
    FileDone finish = std::move(*static_cast<FileDone*>(data));
    g_object_unref(dialog);
    finish(std::move(answer));
}

void on_button_response(GtkDialog* dialog, gint response, gpointer data) {
    ButtonDone finish = std::move(*static_cast<ButtonDone*>(data));
    // Same order as for file dialogs: destroying the widget deletes the heap-held function, so it
    // is moved out first.
    gtk_widget_destroy(GTK_WIDGET(dialog));
    finish(response);
}

void start_file_dialog(GtkFileChooserAction action, std::vector<FileFilter> filters, std::string default_name,
                       FileDone done) {
    bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    // The native chooser is created with no title; the reference it returns is held until
    // `on_file_response` drops it.
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(nullptr, dialog_parent(), action, save ? "_Save" : "_Open", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    for (const auto& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
    if (save) {
        // Overwrite confirmation means an existing file is only accepted after the user agrees to
        // replace it; an empty default name leaves the name field as GTK sets it.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!default_name.empty()) gtk_file_chooser_set_current_name(chooser, default_name.c_str());
    }
    g_signal_connect_data(native, "response", G_CALLBACK(on_file_response), new FileDone(std::move(done)),
                          free_callback<FileDone>, GConnectFlags(0));
    // Returns at once; the answer arrives later through the "response" signal.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
    case MessageKind::warning: return GTK_MESSAGE_WARNING;
    case MessageKind::error: return GTK_MESSAGE_ERROR;
    case MessageKind::info: break;
    }
    // Info, and any value outside the enum, maps to the info icon.
    return GTK_MESSAGE_INFO;
}

void start_message_dialog(const MessageRequest& request, GtkButtonsType buttons, ButtonDone done) {
    // The message goes through "%s" so any percent sign in it is shown as text, not read as a
    // format directive.
    GtkWidget* dialog = gtk_message_dialog_new(dialog_parent(), GTK_DIALOG_MODAL, message_type(request.kind), buttons,
                                               "%s", request.message.c_str());
    if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_button_response), new ButtonDone(std::move(done)),
                          free_callback<ButtonDone>, GConnectFlags(0));
    gtk_widget_show_all(dialog);
}

}  // namespace

std::optional<FileAnswer> GtkDialogService::pick_file(const std::vector<FileFilter>& filters) {
    // Filters (and the default name) are captured by value so the starter owns its data wherever
    // it runs.
    return call_on_main<std::optional<FileAnswer>>(
        [filters](FileDone done) { start_file_dialog(GTK_FILE_CHOOSER_ACTION_OPEN, filters, {}, std::move(done)); });
}

std::optional<FileAnswer> GtkDialogService::save_file(const std::vector<FileFilter>& filters,
                                                      const std::string& default_name) {
    return call_on_main<std::optional<FileAnswer>>([filters, default_name](FileDone done) {
        start_file_dialog(GTK_FILE_CHOOSER_ACTION_SAVE, filters, default_name, std::move(done));
    });
}

bool GtkDialogService::ask_yes_no(const MessageRequest& request) {
    return call_on_main<bool>([request](std::function<void(bool)> done) {
        start_message_dialog(request, GTK_BUTTONS_YES_NO,
                             [done = std::move(done)](gint response) { done(response == GTK_RESPONSE_YES); });
    });
}

void show_message_box(const MessageRequest& request, bool ok_cancel, std::function<void(bool)> done) {
    post_to_main([request, ok_cancel, done = std::move(done)] {
        // An empty `done` is allowed and skipped; any response but OK, including closing the box,
        // gives false.
        start_message_dialog(request, ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, [done](gint response) {
            if (done) done(response == GTK_RESPONSE_OK);
        });
    });
}

}  // namespace kivo::dialogs
