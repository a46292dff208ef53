// The hosting configuration: identity, the main window, the policies, the icon, and the
// asset table as the program carries it.

#include <algorithm>

#include <gtest/gtest.h>

#include "shell/hosting.hpp"
#include "shell/page_assets.hpp"

namespace kivo {
namespace {

constexpr const char* built =
    "default-src 'self'; connect-src ipc: http://ipc.localhost; script-src 'self'; style-src 'self' "
    "'unsafe-inline'; img-src 'self' data:; font-src 'self' data:";

TEST(Hosting, PoliciesAreTheseTexts) {
    auto config = build_app_context({});
    EXPECT_EQ(config.csp.built, built);
    EXPECT_EQ(config.csp.development,
              "default-src 'self'; connect-src ipc: http://ipc.localhost ws://localhost:1420 "
              "http://localhost:1420; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data:; font-src 'self' data:");
    EXPECT_EQ(config.dev.dev_url, "http://localhost:1420/");
}

TEST(Hosting, HtmlPagesGetTheGlobalScriptHashOthersThePlainPolicy) {
    static constexpr std::string_view hash = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";
    static constexpr std::string_view globals[] = {hash};
    static constexpr webview::PageHashes pages[] = {{"/index.html", {}}};
    auto config = build_app_context({{}, globals, pages});
    EXPECT_EQ(webview::policy_for(config, "/index.html"),
              "default-src 'self'; connect-src ipc: http://ipc.localhost; script-src 'self' "
              "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data:; font-src 'self' data:");
    EXPECT_EQ(webview::policy_for(config, "/assets/index.js"), built);
    EXPECT_EQ(webview::policy_for(config, "/kivo.svg"), built);
}

TEST(Hosting, IdentityAndTheMainWindow) {
    auto config = build_app_context({});
    EXPECT_EQ(config.identity.product_name, "kivo");
    EXPECT_EQ(config.identity.version, "0.1.0");
    EXPECT_EQ(config.identity.semver.minor, 1u);
    EXPECT_EQ(config.identity.identifier, "com.pelmorra.kivo");
    EXPECT_EQ(config.identity.description, "Cue management for live performance");
    EXPECT_EQ(config.identity.authors.size(), 1u);
    ASSERT_EQ(config.windows.size(), 1u);
    const auto& main = config.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.title, "kivo");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.width, 800);
    EXPECT_EQ(main.height, 600);
    EXPECT_TRUE(main.create_at_start);
}

TEST(Hosting, DefaultIconIsMostlyTransparent32By32) {
    auto icon = default_window_icon();
    ASSERT_EQ(icon.size(), 4096u);
    std::size_t clear = 0;
    for (std::size_t i = 3; i < icon.size(); i += 4) clear += icon[i] == 0;
    EXPECT_NEAR(static_cast<double>(clear) / 1024.0, 0.70, 0.03);
    auto config = build_app_context({});
    EXPECT_EQ(config.default_icon.width, 32);
    EXPECT_EQ(config.default_icon.rgba.data(), icon.data());
}

TEST(PageAssets, IndexDecompressesToTheHtmlDocument) {
    const auto& table = page_assets();
    auto index = webview::find_asset(table, "/index.html");
    ASSERT_TRUE(index);
    auto html = webview::decompress(*index);
    ASSERT_TRUE(html) << html.error();
    EXPECT_EQ(html->size(), index->size);
    EXPECT_TRUE(html->starts_with("<!doctype html>")) << html->substr(0, 40);
    EXPECT_NE(html->find("<title>kivo</title>"), std::string::npos);
    EXPECT_LT(index->brotli.size(), index->size);
}

TEST(PageAssets, EveryEntryDecompressesToItsSizeAndIsReferencedByName) {
    const auto& table = page_assets();
    ASSERT_GE(table.entries.size(), 2u);
    auto html = webview::decompress(*webview::find_asset(table, "/index.html"));
    ASSERT_TRUE(html);
    for (const auto& asset : table.entries) {
        auto bytes = webview::decompress(asset);
        ASSERT_TRUE(bytes) << asset.path;
        EXPECT_EQ(bytes->size(), asset.size) << asset.path;
        EXPECT_TRUE(asset.path.starts_with("/")) << asset.path;
        if (asset.path.ends_with(".js")) EXPECT_NE(html->find(asset.path.substr(1)), std::string::npos) << asset.path;
    }
    EXPECT_TRUE(std::is_sorted(table.entries.begin(), table.entries.end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));
}

TEST(PageAssets, OneGlobalScriptHashAndNoneForTheIndexPage) {
    const auto& table = page_assets();
    ASSERT_EQ(table.global_hashes.size(), 1u);
    EXPECT_EQ(table.global_hashes[0].size(), 53u);
    EXPECT_TRUE(table.global_hashes[0].starts_with("'sha256-"));
    EXPECT_TRUE(webview::hashes_for_page(table, "/index.html").empty());
}

class UnknownPaths : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownPaths, AreNotInTheTable) { EXPECT_FALSE(webview::find_asset(page_assets(), GetParam())); }

INSTANTIATE_TEST_SUITE_P(Paths, UnknownPaths,
                         ::testing::Values("/etc/passwd", "/../index.html", "index.html", "/", "",
                                           "/INDEX.HTML", "/index.html/", "/assets/"));

TEST(PageAssets, CorruptStreamFailsWithAMessage) {
    webview::Asset broken{"/broken.js", "not brotli at all", 100};
    auto bytes = webview::decompress(broken);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "Failed to decompress /broken.js: corrupt asset");
}

struct MimeCase {
    const char* path;
    const char* type;
};
void PrintTo(const MimeCase& c, std::ostream* os) { *os << c.path; }
class MimeTypes : public ::testing::TestWithParam<MimeCase> {};
TEST_P(MimeTypes, FollowTheExtension) { EXPECT_EQ(webview::mime_type(GetParam().path), GetParam().type); }
INSTANTIATE_TEST_SUITE_P(Files, MimeTypes,
                         ::testing::Values(MimeCase{"/index.html", "text/html"},
                                           MimeCase{"/assets/index-x.js", "text/javascript"},
                                           MimeCase{"/assets/index-x.css", "text/css"},
                                           MimeCase{"/assets/inter.woff2", "font/woff2"},
                                           MimeCase{"/kivo.svg", "image/svg+xml"},
                                           MimeCase{"/blob", "application/octet-stream"}));

}  // namespace
}  // namespace kivo
