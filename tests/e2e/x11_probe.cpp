// What the end-to-end runs need of the X server itself, where the operator's view and keyboard
// are: the pixels of a window from the moment it is mapped, key presses through XTEST as a
// keyboard makes them (to whichever window has the focus), and the window manager's close.
//
//   kivo_e2e_x11 sample TITLE     waits for a new mapped window titled TITLE and reads its
//                                 pixels about every 5 ms until a line (or the end) arrives on
//                                 standard input, and once more after it; prints one JSON
//                                 line of what it saw
//   kivo_e2e_x11 press-space      presses and releases Space; prints the focused window's title
//   kivo_e2e_x11 close TITLE      asks the window manager to close the window titled TITLE
//   kivo_e2e_x11 titles           prints the titles of the mapped windows, one a line
//   kivo_e2e_x11 wm               prints the running window manager's name (empty: none)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

int ignore_errors(Display*, XErrorEvent*) { return 0; }

std::optional<std::string> title_of(Display* display, Window window) {
    XTextProperty property;
    if (!XGetWMName(display, window, &property) || !property.value) return std::nullopt;
    std::string title(reinterpret_cast<const char*>(property.value), property.nitems);
    XFree(property.value);
    return title;
}

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Every window below `parent` that carries a title, mapped or not, depth first.
void titled_windows(Display* display, Window parent, std::vector<std::pair<Window, std::string>>& found) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        if (auto title = title_of(display, children[i])) found.emplace_back(children[i], *title);
        titled_windows(display, children[i], found);
    }
    if (children) XFree(children);
}

std::vector<Window> windows_titled(Display* display, std::string_view title, bool mapped_only) {
    std::vector<std::pair<Window, std::string>> all;
    titled_windows(display, DefaultRootWindow(display), all);
    std::vector<Window> out;
    for (const auto& [window, name] : all)
        if (name == title && (!mapped_only || viewable(display, window))) out.push_back(window);
    return out;
}

// The title of the window that holds the keyboard focus, or of its nearest titled ancestor.
std::string focused_title(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    while (focus != 0 && focus != PointerRoot && focus != DefaultRootWindow(display)) {
        if (auto title = title_of(display, focus)) return *title;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        focus = parent;
    }
    return "";
}

std::string json_text(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

struct Brightest {
    unsigned level = 0;  // the largest of red, green and blue
    unsigned r = 0, g = 0, b = 0;
};

// The window's part that lies on the screen, read from the X server.
std::optional<Brightest> brightest_pixel(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const int screen_w = DisplayWidth(display, DefaultScreen(display));
    const int screen_h = DisplayHeight(display, DefaultScreen(display));
    const int left = std::max(0, -x), top = std::max(0, -y);
    const int width = std::min(attributes.width, screen_w - x) - left;
    const int height = std::min(attributes.height, screen_h - y) - top;
    if (width <= 0 || height <= 0) return std::nullopt;
    XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Brightest best;
    const bool direct = image->bits_per_pixel == 32;
    // A flash fills the window: every fourth pixel of every fourth row finds it, in a
    // sixteenth of the time, so the samples come closer together.
    for (int row = 0; row < height; row += 4)
        for (int col = 0; col < width; col += 4) {
            const unsigned long pixel =
                direct ? reinterpret_cast<const std::uint32_t*>(image->data + row * image->bytes_per_line)[col]
                       : XGetPixel(image, col, row);
            const unsigned r = (pixel & image->red_mask) >> __builtin_ctzl(image->red_mask);
            const unsigned g = (pixel & image->green_mask) >> __builtin_ctzl(image->green_mask);
            const unsigned b = (pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
            const unsigned level = std::max({r, g, b});
            if (level > best.level) best = {level, r, g, b};
        }
    XDestroyImage(image);
    return best;
}

int sample(Display* display, std::string_view title) {
    const std::vector<Window> before = windows_titled(display, title, false);
    std::puts("{\"watching\":true}");
    std::fflush(stdout);
    // The new window, from the first moment it is mapped; polled, since with a window manager
    // the map is reported to the frame the client was put into, not to the root.
    Window window = 0;
    const double give_up = now_ms() + 30000;
    while (window == 0) {
        for (Window w : windows_titled(display, title, true))
            if (std::find(before.begin(), before.end(), w) == before.end()) window = w;
        if (window == 0) {
            if (now_ms() > give_up) {
                std::puts("{\"error\":\"no new window was mapped\"}");
                return 1;
            }
            usleep(1000);
        }
    }
    const double mapped = now_ms();
    std::printf("{\"mapped\":%.0f}\n", mapped);
    std::fflush(stdout);

    std::string samples = "[";
    std::size_t count = 0;
    Brightest worst;
    double worst_at = -1;
    pollfd input{.fd = 0, .events = POLLIN, .revents = 0};
    // A read is stamped when it is asked for, and a busy server may answer it much later: the
    // last read is asked for after the stop, so it shows the window after what was waited for.
    for (bool stopping = false;; stopping = poll(&input, 1, 5) > 0) {
        const double at = now_ms();
        if (auto seen = brightest_pixel(display, window)) {
            if (count > 0) samples += ',';
            samples += "[" + std::to_string(static_cast<long long>(at)) + "," + std::to_string(seen->level) + "]";
            ++count;
            if (seen->level > worst.level || worst_at < 0) {
                worst = *seen;
                worst_at = at;
            }
        }
        if (stopping) break;
    }
    samples += "]";
    std::printf("{\"mapped\":%.0f,\"count\":%zu,\"brightest\":[%u,%u,%u],\"brightestAt\":%.0f,\"samples\":%s}\n",
                mapped, count, worst.r, worst.g, worst.b, worst_at, samples.c_str());
    return 0;
}

int press_space(Display* display) {
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fputs("the X server has no XTEST extension\n", stderr);
        return 1;
    }
    const std::string focus = focused_title(display);
    const KeyCode space = XKeysymToKeycode(display, XK_space);
    XTestFakeKeyEvent(display, space, True, CurrentTime);
    XTestFakeKeyEvent(display, space, False, CurrentTime);
    XSync(display, False);
    std::printf("{\"focused\":%s}\n", json_text(focus).c_str());
    return 0;
}

// What a click on the window's close button does: the window manager is asked, and it sends
// the client WM_DELETE_WINDOW.
int close_window(Display* display, std::string_view title) {
    const std::vector<Window> found = windows_titled(display, title, true);
    if (found.empty()) {
        std::fprintf(stderr, "no mapped window titled %.*s\n", static_cast<int>(title.size()), title.data());
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = found.front();
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager or a test: the manager acts without asking the user
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    std::puts("{\"sent\":true}");
    return 0;
}

// The name of the window manager that runs on the screen, empty while none does.
int window_manager(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1) {
        const Window manager = *reinterpret_cast<Window*>(data);
        unsigned char* text = nullptr;
        unsigned long length = 0;
        if (XGetWindowProperty(display, manager, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                               XInternAtom(display, "UTF8_STRING", False), &type, &format, &length, &after,
                               &text) == Success &&
            text) {
            name.assign(reinterpret_cast<const char*>(text), length);
            XFree(text);
        }
    }
    if (data) XFree(data);
    std::puts(name.c_str());
    return 0;
}

int titles(Display* display) {
    std::vector<std::pair<Window, std::string>> all;
    titled_windows(display, DefaultRootWindow(display), all);
    for (const auto& [window, name] : all)
        if (viewable(display, window)) std::puts(name.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("cannot open the X display\n", stderr);
        return 1;
    }
    // A window may go away between listing and reading it; that is no failure here.
    XSetErrorHandler(ignore_errors);
    int status = 2;
    if (words.size() == 2 && words[0] == "sample") status = sample(display, words[1]);
    else if (words.size() == 1 && words[0] == "press-space") status = press_space(display);
    else if (words.size() == 2 && words[0] == "close") status = close_window(display, words[1]);
    else if (words.size() == 1 && words[0] == "titles") status = titles(display);
    else if (words.size() == 1 && words[0] == "wm") status = window_manager(display);
    else std::fputs("usage: kivo_e2e_x11 sample TITLE | press-space | close TITLE | titles | wm\n", stderr);
    std::fflush(stdout);
    XCloseDisplay(display);
    return status;
}
