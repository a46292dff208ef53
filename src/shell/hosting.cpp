/*
 * Assembles the one webview::HostConfig the host starts from: a fixed identity, the window "main",
 * a built and a development security policy, icon paths, and permission grants resolved from one
 * capability. build_app_context fills the value field by field. The grants are computed from the
 * catalogue and capabilities already stored in the config, so both must be set before
 * resolve_grants runs. The version text is parsed at run time, so a malformed KIVO_VERSION throws
 * from build_app_context instead of failing the build.
 */
#include "shell/hosting.hpp"

#include <array>
#include <charconv>
#include <stdexcept>

namespace kivo {

namespace generated {
// icons/32x32.png decoded when the program is built.
extern const std::array<std::uint8_t, 4096> window_icon_rgba;
}  // namespace generated

namespace {

// Serves as both the identity's product name and the main window's title.
constexpr std::string_view product_name = "kivo";
// The project's version (CMakeLists.txt).
constexpr std::string_view version = KIVO_VERSION;

constexpr std::string_view built_policy =
    "default-src 'self'; connect-src ipc: http://ipc.localhost; script-src 'self'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data:; font-src 'self' data:";
// Unlike the built policy, this one allows inline scripts and connections, over HTTP and
// WebSocket, to the development server on port 1420 that dev_url names.
constexpr std::string_view development_policy =
    "default-src 'self'; connect-src ipc: http://ipc.localhost ws://localhost:1420 http://localhost:1420; "
    "script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "font-src 'self' data:";

// Accepts exactly three dot-separated decimal numbers: "1.2.3" gives 1, 2 and 3, while "1.2",
// "1..3" and "-1.0.0" throw. from_chars takes no sign for an unsigned target, and a part too large
// for unsigned fails with result_out_of_range, which also throws.
webview::SemVer parse_semver(std::string_view text) {
    webview::SemVer v;
    unsigned* parts[] = {&v.major, &v.minor, &v.patch};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < 3; ++i) {
        auto [next, error] = std::from_chars(at, end, *parts[i]);
        if (error != std::errc() || next == at) throw std::invalid_argument("malformed version");
        at = next;
        if (i < 2) {
            if (at == end || *at != '.') throw std::invalid_argument("malformed version");
            ++at;
        }
    }
    // Rejects anything after the patch number, so "1.2.3-rc" throws.
    if (at != end) throw std::invalid_argument("malformed version");
    return v;
}

}  // namespace

// 4096 bytes is 32 × 32 pixels × 4 channels, the size that default_icon declares below.
std::span<const std::uint8_t> default_window_icon() { return generated::window_icon_rgba; }

webview::HostConfig build_app_context(const webview::AssetTable& assets) {
    webview::HostConfig config;
    config.identity = {
        .product_name = std::string(product_name),
        .version = std::string(version),
        .semver = parse_semver(version),
        .identifier = "com.pelmorra.kivo",
        .description = "Cue management for live performance",
        .authors = {"The kivo authors"},
        .package_name = "kivo",
    };
    config.windows.push_back({.label = "main",
                              .title = std::string(product_name),
                              .page = "index.html",
                              .width = 800,
                              .height = 600,
                              .create_at_start = true,
                              // The dark theme's background, the page's default, until it paints.
                              .background = "#0a0a0a",
                              .ask_before_close = true});
    config.csp = {std::string(built_policy), std::string(development_policy)};
    config.dev = {.dev_url = "http://localhost:1420/", .frontend_dist = "../../ui/dist"};
    config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                           "icons/icon.ico"};
    config.default_icon = {.width = 32, .height = 32, .rgba = default_window_icon()};
    config.catalogue = webview::permission_catalogue();
    config.capabilities.push_back({.identifier = "default",
                                   .windows = {"main", "live-display*"},
                                   .permissions = {"core:default", "dialog:default", "opener:default"}});
    // Must come after the catalogue and capabilities are set, because it reads both from the
    // config.
    config.grants = webview::resolve_grants(config.catalogue, config.capabilities);
    config.assets = assets;
    return config;
}

}  // namespace kivo
