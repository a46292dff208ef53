// The reference: the smallest WebKitGTK program that opens a window on a page with one line of
// text, reporting its first load and first frame as the kivo probe does.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "startup_paint.hpp"

int main(int argc, char** argv) {
    kivo::bench::report_first_frame("p");
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title>reference</title><p>One line of text</p>",
                              "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
}
