// Presses a key in one X window through the XTEST extension, as a keyboard would: the key named
// on each line read from standard input (an X keysym name such as "Return"; an empty line is
// Space), each press answered with "ok MS" once the X server has it (MS: the wall clock then, in
// milliseconds since the epoch), so that the caller paces the presses. Used by the benches that
// drive the real program from the keyboard.
//
// usage: bench_keys WINDOW_ID

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace kivo::bench {

int press_key_per_line(Window window) {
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
    std::string name;
    while (std::getline(std::cin, name)) {
        const KeySym sym = XStringToKeysym(name.empty() ? "space" : name.c_str());
        const KeyCode key = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (key == 0) {
            std::fprintf(stderr, "no key named %s\n", name.c_str());
            return 1;
        }
        // Without a window manager nothing else moves the focus, but nothing keeps it either.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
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
    return kivo::bench::press_key_per_line(static_cast<Window>(std::strtoul(argv[1], nullptr, 0)));
}
