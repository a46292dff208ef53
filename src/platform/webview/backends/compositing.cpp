#include "platform/webview/backends/compositing.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace kivo::webview {

namespace {

bool has_extension(const char* list, std::string_view name) {
    if (list == nullptr) return false;
    for (std::string_view rest = list; !rest.empty();) {
        const auto end = rest.find(' ');
        if (rest.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// Mesa's own switch to its software renderer, read as Mesa reads it: only 1, true, y and yes
// switch it on.
bool software_asked_for() {
    const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (value == nullptr) return false;
    const std::string_view v(value);
    return v == "1" || v == "true" || v == "y" || v == "yes";
}

// Every GL device EGL knows, looked at without opening a display: software only when there
// are devices and none of them is a GPU's render node. Where EGL cannot list its devices the
// answer is no, and WebKit keeps its own policy.
bool only_software_devices() {
    if (!has_extension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_EXT_device_enumeration")) return false;
    auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto query_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    if (query_devices == nullptr || query_string == nullptr) return false;
    std::array<EGLDeviceEXT, 16> devices{};
    EGLint count = 0;
    if (!query_devices(static_cast<EGLint>(devices.size()), devices.data(), &count) || count <= 0) return false;
    for (EGLint i = 0; i < count; ++i) {
        const char* extensions = query_string(devices[static_cast<std::size_t>(i)], EGL_EXTENSIONS);
        if (has_extension(extensions, "EGL_MESA_device_software")) continue;
        if (!has_extension(extensions, "EGL_EXT_device_drm_render_node")) return false;
        if (query_string(devices[static_cast<std::size_t>(i)], EGL_DRM_RENDER_NODE_FILE_EXT) != nullptr) return false;
    }
    return true;
}

}  // namespace

bool gl_is_software_only() {
    static const bool software = software_asked_for() || only_software_devices();
    return software;
}

void choose_compositing_policy(WebKitWebView* view) {
    if (!gl_is_software_only()) return;
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace kivo::webview
