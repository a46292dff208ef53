#pragma once
// The page's asset table, generated at build time from the page's build output.

#include "platform/webview/assets.hpp"

namespace kivo {
const webview::AssetTable& page_assets();
}
