// Presses Space in one X window through the XTEST extension, as a keyboard would: one press per
// line read from standard input, each answered with "ok MS" once the X server has it (MS: the
// wall clock then, in milliseconds since the epoch), so that the caller paces the presses.
// Used by cue_latency.mjs.
//
// usage: bench_cue_latency_keys WINDOW_ID

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace kivo::bench {

int press_space_per_line(Window window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "the X server has no XTEST extension\n");
        return 1;
    }
    const KeyCode space = XKeysymToKeycode(display, XK_space);
    std::string line;
    while (std::getline(std::cin, line)) {
        // Without a window manager nothing else moves the focus, but nothing keeps it either.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XTestFakeKeyEvent(display, space, True, CurrentTime);
        XTestFakeKeyEvent(display, space, False, CurrentTime);
        XSync(display, False);
        const std::chrono::duration<double, std::milli> sent = std::chrono::system_clock::now().time_since_epoch();
        std::cout << "ok " << std::fixed << sent.count() << std::endl;
    }
    XCloseDisplay(display);
    return 0;
}

}  // namespace kivo::bench

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW_ID\n", argv[0]);
        return 2;
    }
    return kivo::bench::press_space_per_line(static_cast<Window>(std::strtoul(argv[1], nullptr, 0)));
}
