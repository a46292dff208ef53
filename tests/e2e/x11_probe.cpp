// What the end-to-end runs need of the X server itself, where the operator's view and keyboard
// are: the pixels of a window from the moment it is mapped, key presses through XTEST as a
// keyboard makes them (to whichever window has the focus), and the window manager's close.
//
//   kivo_e2e_x11 sample TITLE     waits for a new mapped window titled TITLE and reads its
//                                 pixels about every 5 ms until a line (or the end) arrives on
//                                 standard input, and once more after it; prints one JSON
//                                 line of what it saw
//   kivo_e2e_x11 press-space      presses and releases Space; prints the focused window's title
//   kivo_e2e_x11 keys KEY...      presses each key as a keyboard does, with its modifiers
//                                 ("F5", "ctrl+r", "alt+Left"); prints the focused title
//   kivo_e2e_x11 click TITLE X Y BUTTON
//                                 moves the pointer to X, Y of the window titled TITLE and
//                                 presses and releases BUTTON there (1 left, 3 right, 8 back)
//   kivo_e2e_x11 digest TITLE     prints a digest of every pixel of the window titled TITLE
//   kivo_e2e_x11 activate TITLE   asks the window manager to give the window the focus
//   kivo_e2e_x11 ids TITLE        prints the numbers of the mapped windows titled TITLE; every
//                                 command takes such a number (0x...) in place of a title
//   kivo_e2e_x11 raise TITLE      asks the window manager to put the window above the others
//   kivo_e2e_x11 focused          prints the title of the window with the keyboard focus
//   kivo_e2e_x11 popups           prints how many windows outside the window manager's care
//                                 (menus, tooltips) are mapped
//   kivo_e2e_x11 transients TITLE prints the mapped windows that are transient for the
//                                 window titled TITLE, with their modal state
//   kivo_e2e_x11 uncover TITLE [COVER]
//                                 raises the window titled TITLE, covers its middle with a
//                                 window of its own (or the window titled COVER), drags that
//                                 half away and reports when the uncovered half shows again
//                                 what it showed before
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
#include <cstdlib>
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

// The pixels of a window's rectangle (window coordinates) as the screen shows them, 0xRRGGBB.
std::optional<std::vector<std::uint32_t>> pixels(Display* display, Window window, int x, int y, int width, int height) {
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const unsigned long pixel = XGetPixel(image, col, row);
            const unsigned r = (pixel & image->red_mask) >> __builtin_ctzl(image->red_mask);
            const unsigned g = (pixel & image->green_mask) >> __builtin_ctzl(image->green_mask);
            const unsigned b = (pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
            out.push_back((r << 16) | (g << 8) | b);
        }
    XDestroyImage(image);
    return out;
}

std::optional<Window> mapped_window(Display* display, std::string_view title) {
    // A window may also be named by its number, as "transients" prints it.
    if (title.starts_with("0x")) return static_cast<Window>(std::strtoul(std::string(title).c_str(), nullptr, 16));
    const std::vector<Window> found = windows_titled(display, title, true);
    if (found.empty()) {
        std::fprintf(stderr, "no mapped window titled %.*s\n", static_cast<int>(title.size()), title.data());
        return std::nullopt;
    }
    return found.front();
}

bool has_xtest(Display* display) {
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) return true;
    std::fputs("the X server has no XTEST extension\n", stderr);
    return false;
}

int digest(Display* display, std::string_view title) {
    const auto window = mapped_window(display, title);
    if (!window) return 1;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, *window, &attributes);
    const auto all = pixels(display, *window, 0, 0, attributes.width, attributes.height);
    if (!all) return 1;
    std::uint64_t hash = 14695981039346656037ull;
    unsigned brightest = 0;
    for (std::uint32_t p : *all) {
        hash = (hash ^ p) * 1099511628211ull;
        brightest = std::max({brightest, p >> 16, (p >> 8) & 0xff, p & 0xff});
    }
    std::printf("{\"digest\":\"%016llx\",\"width\":%d,\"height\":%d,\"brightest\":%u}\n",
                static_cast<unsigned long long>(hash), attributes.width, attributes.height, brightest);
    return 0;
}

int click(Display* display, std::string_view title, int x, int y, unsigned button) {
    if (!has_xtest(display)) return 1;
    const auto window = mapped_window(display, title);
    if (!window) return 1;
    int root_x = 0, root_y = 0;
    Window child = 0;
    XTranslateCoordinates(display, *window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), root_x, root_y, CurrentTime);
    XSync(display, False);
    usleep(50000);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
    usleep(30000);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
    std::puts("{\"clicked\":true}");
    return 0;
}

int keys(Display* display, const std::vector<std::string_view>& combos) {
    if (!has_xtest(display)) return 1;
    const std::string focus = focused_title(display);
    for (std::string_view combo : combos) {
        std::vector<KeyCode> held;
        for (;;) {
            const auto plus = combo.find('+');
            if (plus == std::string_view::npos || plus == 0 || plus + 1 == combo.size()) break;
            const std::string_view modifier = combo.substr(0, plus);
            const KeySym sym = modifier == "ctrl"    ? XK_Control_L
                               : modifier == "alt"   ? XK_Alt_L
                               : modifier == "shift" ? XK_Shift_L
                                                     : NoSymbol;
            if (sym == NoSymbol) break;
            held.push_back(XKeysymToKeycode(display, sym));
            combo.remove_prefix(plus + 1);
        }
        const KeySym sym = XStringToKeysym(std::string(combo).c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) {
            std::fprintf(stderr, "no key for %.*s\n", static_cast<int>(combo.size()), combo.data());
            return 1;
        }
        for (KeyCode k : held) XTestFakeKeyEvent(display, k, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        for (auto k = held.rbegin(); k != held.rend(); ++k) XTestFakeKeyEvent(display, *k, False, CurrentTime);
        XSync(display, False);
        usleep(50000);
    }
    std::printf("{\"focused\":%s}\n", json_text(focus).c_str());
    return 0;
}

// What a click on a window's title bar does: the window manager is asked to activate it.
int activate(Display* display, std::string_view title) {
    const auto window = mapped_window(display, title);
    if (!window) return 1;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the manager acts without asking
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    std::puts("{\"sent\":true}");
    return 0;
}

// Asks the window manager to put the window above the others, as a click on it would.
int raise(Display* display, std::string_view title) {
    const auto window = mapped_window(display, title);
    if (!window) return 1;
    XRaiseWindow(display, *window);
    XSync(display, False);
    std::puts("{\"sent\":true}");
    return 0;
}

// The numbers of the mapped windows titled TITLE, for a run to name one of several alike.
int ids(Display* display, std::string_view title) {
    std::string out = "[";
    for (Window window : windows_titled(display, title, true)) {
        char id[32];
        std::snprintf(id, sizeof id, "\"0x%lx\"", window);
        if (out.size() > 1) out += ',';
        out += id;
    }
    std::printf("{\"ids\":%s]}\n", out.c_str());
    return 0;
}

int focused(Display* display) {
    std::printf("{\"focused\":%s}\n", json_text(focused_title(display)).c_str());
    return 0;
}

int popups(Display* display) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int mapped = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &up, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
                attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1)
                ++mapped;
        }
        if (children) XFree(children);
    }
    std::printf("{\"popups\":%d}\n", mapped);
    return 0;
}

bool has_state(Display* display, Window window, Atom state) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == state;
    }
    if (data) XFree(data);
    return found;
}

int transients(Display* display, std::string_view title) {
    const auto parent = mapped_window(display, title);
    if (!parent) return 1;
    // Every window, titled or not: a dialog need not have a title.
    std::vector<std::pair<Window, std::string>> all;
    std::vector<Window> pending{DefaultRootWindow(display)};
    while (!pending.empty()) {
        const Window at = pending.back();
        pending.pop_back();
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, at, &root, &up, &children, &count)) continue;
        for (unsigned i = 0; i < count; ++i) {
            all.emplace_back(children[i], title_of(display, children[i]).value_or(""));
            pending.push_back(children[i]);
        }
        if (children) XFree(children);
    }
    const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    std::string out = "[";
    for (const auto& [window, name] : all) {
        Window owner = 0;
        if (!viewable(display, window) || !XGetTransientForHint(display, window, &owner) || owner != *parent) continue;
        if (out.size() > 1) out += ',';
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", window);
        out += "{\"id\":\"" + std::string(id) + "\",\"title\":" + json_text(name) +
               ",\"modal\":" + (has_state(display, window, modal) ? "true" : "false") + "}";
    }
    std::printf("{\"transients\":%s]}\n", out.c_str());
    return 0;
}

// A window over the middle of the target, as another program's window (or the main window)
// may lie over a display; then dragged to the right by half its width, as a hand drags it. What the uncovered half
// shows is read every few milliseconds and compared with what it showed before it was covered.
int uncover(Display* display, std::string_view title, std::optional<std::string_view> cover_title) {
    const auto target = mapped_window(display, title);
    if (!target) return 1;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, *target, &attributes);
    const int width = attributes.width / 2, height = attributes.height / 2;
    const int left = attributes.width / 4, top = attributes.height / 4;
    // The half that the move uncovers, in the target's coordinates.
    // Short of the middle by the width of a window frame's border, which the move leaves there.
    const int open_width = width / 2 - 16;
    int root_x = 0, root_y = 0;
    Window child = 0;
    XTranslateCoordinates(display, *target, DefaultRootWindow(display), left, top, &root_x, &root_y, &child);
    // Read from the screen, where whatever lies on top shows.
    const Window screen = DefaultRootWindow(display);
    // The target on top of the other windows, through the window manager, so that the middle
    // read from the screen is its own.
    XRaiseWindow(display, *target);
    // The pointer out of the way, so that no hover changes what the window shows.
    XWarpPointer(display, None, screen, 0, 0, 0, 0, DisplayWidth(display, DefaultScreen(display)) - 1,
                 DisplayHeight(display, DefaultScreen(display)) - 1);
    XSync(display, False);
    usleep(300000);
    const auto before = pixels(display, screen, root_x, root_y, open_width, height);
    if (!before) return 1;
    // An ordinary window, placed and moved by the window manager (a window of its own, or the
    // one named); a frame lies around it, so its client area is put where the middle is to be
    // covered.
    Window cover = 0;
    int home_x = 0, home_y = 0;
    if (cover_title) {
        const auto found = mapped_window(display, *cover_title);
        if (!found) return 1;
        cover = *found;
        XTranslateCoordinates(display, cover, DefaultRootWindow(display), 0, 0, &home_x, &home_y, &child);
        XRaiseWindow(display, cover);
        XMoveWindow(display, cover, root_x, root_y);
    } else {
        XSetWindowAttributes cover_attributes{};
        cover_attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
        cover = XCreateWindow(display, DefaultRootWindow(display), root_x, root_y, unsigned(width), unsigned(height), 0,
                              CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &cover_attributes);
        XStoreName(display, cover, "cover");
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = root_x;
        hints.y = root_y;
        hints.width = width;
        hints.height = height;
        XSetWMNormalHints(display, cover, &hints);
        XMapRaised(display, cover);
    }
    XSync(display, False);
    usleep(200000);
    // Where the manager put it, for the move to be relative to that.
    for (int waited = 0; waited < 2000 && !viewable(display, cover); waited += 10) usleep(10000);
    int cover_x = 0, cover_y = 0;
    XTranslateCoordinates(display, cover, DefaultRootWindow(display), 0, 0, &cover_x, &cover_y, &child);
    XSync(display, False);
    usleep(400000);
    const auto covered = pixels(display, screen, root_x, root_y, open_width, height);
    const bool was_covered = covered && *covered != *before;
    // Dragged, as a hand moves it: a step every frame or so.
    const int steps = 24;
    for (int step = 1; step <= steps; ++step) {
        XMoveWindow(display, cover, root_x + width / 2 * step / steps + (root_x - cover_x),
                    root_y + (root_y - cover_y));
        XSync(display, False);
        usleep(16000);
    }
    // From the last step on, the uncovered half is to be drawn again.
    const double moved = now_ms();
    // Every read, until the uncovered half shows what it showed before, or two seconds.
    double restored = -1;
    std::size_t differing = 0;
    int reads = 0;
    while (now_ms() - moved < 2000) {
        const auto now = pixels(display, screen, root_x, root_y, open_width, height);
        ++reads;
        if (!now) break;
        differing = 0;
        for (std::size_t i = 0; i < now->size(); ++i) differing += (*now)[i] != (*before)[i];
        if (differing == 0) {
            restored = now_ms() - moved;
            break;
        }
        usleep(5000);
    }
    if (cover_title) {
        XMoveWindow(display, cover, home_x, home_y);
    } else {
        XDestroyWindow(display, cover);
    }
    XSync(display, False);
    // How many pixels of the half were light before (the cue's letters): a half all dark
    // would show nothing missing.
    std::size_t light = 0;
    for (std::uint32_t p : *before) light += std::max({p >> 16, (p >> 8) & 0xff, p & 0xff}) > 128;
    std::printf(
        "{\"covered\":%s,\"restoredAfterMs\":%.0f,\"differing\":%zu,\"of\":%zu,\"light\":%zu,"
        "\"reads\":%d}\n",
        was_covered ? "true" : "false", restored, differing, before->size(), light, reads);
    return 0;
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
    else if (words.size() >= 2 && words[0] == "keys") status = keys(display, {words.begin() + 1, words.end()});
    else if (words.size() == 5 && words[0] == "click")
        status = click(display, words[1], std::atoi(std::string(words[2]).c_str()),
                       std::atoi(std::string(words[3]).c_str()), unsigned(std::atoi(std::string(words[4]).c_str())));
    else if (words.size() == 2 && words[0] == "digest") status = digest(display, words[1]);
    else if (words.size() == 1 && words[0] == "popups") status = popups(display);
    else if (words.size() == 1 && words[0] == "focused") status = focused(display);
    else if (words.size() == 2 && words[0] == "activate") status = activate(display, words[1]);
    else if (words.size() == 2 && words[0] == "raise") status = raise(display, words[1]);
    else if (words.size() == 2 && words[0] == "ids") status = ids(display, words[1]);
    else if (words.size() == 2 && words[0] == "transients") status = transients(display, words[1]);
    else if (words.size() == 2 && words[0] == "uncover") status = uncover(display, words[1], std::nullopt);
    else if (words.size() == 3 && words[0] == "uncover") status = uncover(display, words[1], words[2]);
    else
        std::fputs(
            "usage: kivo_e2e_x11 sample TITLE | press-space | keys KEY... | click TITLE X Y BUTTON | digest TITLE"
            " | popups | transients TITLE | uncover TITLE | close TITLE | titles | wm\n",
            stderr);
    std::fflush(stdout);
    XCloseDisplay(display);
    return status;
}
