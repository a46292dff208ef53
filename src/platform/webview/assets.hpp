#pragma once
// The page's files as carried inside the program: a read-only table from path to a
// Brotli stream, decompressed only when a file is served.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kivo::webview {

struct Asset {
    std::string_view path;    // with its leading slash, e.g. "/index.html"
    std::string_view brotli;  // the compressed bytes
    std::size_t size = 0;     // size once decompressed
};

struct PageHashes {
    std::string_view path;
    std::span<const std::string_view> hashes;
};

struct AssetTable {
    std::span<const Asset> entries;                   // sorted by path
    std::span<const std::string_view> global_hashes;  // CSP hash sources for every HTML page
    std::span<const PageHashes> page_hashes;          // CSP hash sources per HTML page
};

std::optional<Asset> find_asset(const AssetTable& table, std::string_view path);
std::span<const std::string_view> hashes_for_page(const AssetTable& table, std::string_view path);
std::expected<std::string, std::string> decompress(const Asset& asset);
std::string_view mime_type(std::string_view path);

}  // namespace kivo::webview
