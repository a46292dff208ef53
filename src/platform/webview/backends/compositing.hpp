#pragma once
// How the web views composite their pages, chosen for the machine's GL: in one place, so that
// every window is made the same way.

#include <webkit2/webkit2.h>

namespace kivo::webview {

// True when the machine can draw GL in software only (no GL device with a render node, or
// Mesa told to use its software renderer): each composited frame is then drawn by the CPU,
// at tens of milliseconds a frame. Found out once per process, from EGL's device list.
bool gl_is_software_only();

// On software GL a web view draws its pages without accelerated compositing, which costs the
// CPU several times less per frame; with a GPU it keeps WebKit's own policy.
void choose_compositing_policy(WebKitWebView* view);

}  // namespace kivo::webview
