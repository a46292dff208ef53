/*
 * Serves the page's files from the compiled-in table: find_asset binary-searches the path-sorted
 * entries, decompress expands one Brotli stream into a buffer of its recorded size, and mime_type
 * picks a content type from the path's ending.
 */
#include "platform/webview/assets.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <brotli/decode.h>
#include <fmt/format.h>

namespace kivo::webview {

std::optional<Asset> find_asset(const AssetTable& table, std::string_view path) {
    // lower_bound relies on entries being sorted by path; the equality test below rejects the next
    // larger neighbour it lands on when the path is absent.
    auto it = std::lower_bound(table.entries.begin(), table.entries.end(), path,
                               [](const Asset& a, std::string_view p) { return a.path < p; });
    if (it == table.entries.end() || it->path != path) return std::nullopt;
    return *it;
}

std::span<const std::string_view> hashes_for_page(const AssetTable& table, std::string_view path) {
    for (const auto& page : table.page_hashes)
        if (page.path == path) return page.hashes;
    // A page with no listed hashes gets an empty span.
    return {};
}

std::expected<std::string, std::string> decompress(const Asset& asset) {
    // The buffer is exactly the recorded size, so output of any other length is treated as a
    // corrupt asset.
    std::string out(asset.size, '\0');
    std::size_t decoded = out.size();
    auto status = BrotliDecoderDecompress(asset.brotli.size(), reinterpret_cast<const uint8_t*>(asset.brotli.data()),
                                          &decoded, reinterpret_cast<uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size)
        return std::unexpected(fmt::format("Failed to decompress {}: corrupt asset", asset.path));
    return out;
}

std::string_view mime_type(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".txt", "text/plain"},
        {".wasm", "application/wasm"},
    }};
    // Suffixes are compared case-sensitively, so "/A.HTML" falls through to the octet-stream
    // default.
    for (auto [ext, type] : types)
        if (path.ends_with(ext)) return type;
    return "application/octet-stream";
}

}  // namespace kivo::webview
