#pragma once
// The hosting configuration: identity, the window "main", the security policies, the
// development settings, the icons, the permissions and the page's assets.

#include <cstdint>
#include <span>

#include "platform/webview/config.hpp"

namespace kivo {

// Builds the configuration value around the asset table. Reads nothing from outside the
// program; a malformed built-in value is a broken invariant and throws.
webview::HostConfig build_app_context(const webview::AssetTable& assets);

// The default window icon: 32 × 32 RGBA, rows top to bottom.
std::span<const std::uint8_t> default_window_icon();

}  // namespace kivo
