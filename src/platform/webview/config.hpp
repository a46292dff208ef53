#pragma once
// The hosting configuration in the form this shell takes it: built once at start-up,
// read-only afterwards, so any thread may read it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/webview/assets.hpp"
#include "platform/webview/permissions.hpp"

namespace kivo::webview {

struct SemVer {
    unsigned major = 0, minor = 0, patch = 0;
};

struct Identity {
    std::string product_name;
    std::string version;
    SemVer semver;
    std::string identifier;
    std::string description;
    std::vector<std::string> authors;
    std::string package_name;
};

struct WindowSpec {
    std::string label;
    std::string title;
    std::string page = "index.html";  // path inside the asset table, without the leading slash
    int width = 800;                  // logical units
    int height = 600;
    bool resizable = true;
    bool create_at_start = false;
    // Shown by the window and its web view until the page paints ("#rrggbb"); empty: the toolkit's.
    std::string background;
    bool focus_on_map = true;       // false: the window opens without taking the keyboard focus
    bool ask_before_close = false;  // the window manager's close first asks whether work would be lost
    // false: the pointer's menu never opens (a window the audience sees). true: it opens only
    // inside a text field, with the editing items alone; no window's menu offers navigation.
    bool editing_menu = true;
};

struct SecurityPolicies {
    std::string built;        // pages served from the asset table
    std::string development;  // the page while it comes from the development server
};

struct DevSettings {
    std::string dev_url;        // e.g. "http://localhost:1420/"
    std::string frontend_dist;  // relative to the shell's source folder
};

struct Icon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

struct HostConfig {
    Identity identity;
    std::vector<WindowSpec> windows;
    SecurityPolicies csp;
    DevSettings dev;
    std::vector<std::string> bundle_icons;
    Icon default_icon;
    std::span<const Permission> catalogue;
    std::vector<Capability> capabilities;
    Grants grants;
    AssetTable assets;
};

// The policy that goes with a served file: the built one, and for an HTML page the
// script hashes of the global list and of the page's own entry added to script-src.
std::string policy_for(const HostConfig& config, std::string_view path);

}  // namespace kivo::webview
