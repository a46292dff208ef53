// The hosting configuration: identity, the main window, the policies, the icons, and the
// asset table as the program carries it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.hpp"
#include "test_names.hpp"

#include "shell/hosting.hpp"
#include "shell/page_assets.hpp"

namespace kivo {
namespace {

using kivo::testing_support::test_name;

// What the built policy does to a page (an inline script refused, an inline style applied,
// no fetch of the page's own origin) is checked on the real program by the shell_e2e run.
TEST(Hosting, HtmlPagesGetTheGlobalScriptHashOthersThePlainPolicy) {
    static constexpr std::string_view hash = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";
    static constexpr std::string_view globals[] = {hash};
    // Only /index.html is listed as a page, with no hashes of its own, so the single global hash
    // is all it gains; the script and the image below are not listed pages and must keep the built
    // policy word for word.
    static constexpr webview::PageHashes pages[] = {{"/index.html", {}}};
    auto config = build_app_context({{}, globals, pages});
    // Overwriting the built policy after building fixes the base text that the expectations widen,
    // whatever build_app_context put there.
    config.csp.built = "default-src 'self'; script-src 'self'; img-src 'self' data:";
    // The hash is appended after the sources already in script-src, separated by one space, and
    // the directives before and after it keep their text and order.
    EXPECT_EQ(webview::policy_for(config, "/index.html"),
              "default-src 'self'; script-src 'self' 'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='; "
              "img-src 'self' data:");
    EXPECT_EQ(webview::policy_for(config, "/assets/index.js"),
              "default-src 'self'; script-src 'self'; img-src 'self' data:");
    EXPECT_EQ(webview::policy_for(config, "/kivo.svg"), "default-src 'self'; script-src 'self'; img-src 'self' data:");
}

// One case for the parameterized suite: name becomes the generated test name, policy is the base
// text put into config.csp.built, and widened is the exact policy expected for /index.html.
struct PolicyCase {
    std::string name;
    std::string policy;
    std::string widened;
};

class ScriptHashes : public ::testing::TestWithParam<PolicyCase> {};

// Whatever policy the configuration holds, the page's hashes go into its script-src
// directive, or into one added at the end when it has none.
TEST_P(ScriptHashes, GoIntoTheScriptSourceDirective) {
    // A short made-up hash keeps the expected strings readable; only its placement is under test.
    static constexpr std::string_view globals[] = {"'sha256-x'"};
    static constexpr webview::PageHashes pages[] = {{"/index.html", {}}};
    auto config = build_app_context({{}, globals, pages});
    config.csp.built = GetParam().policy;
    EXPECT_EQ(webview::policy_for(config, "/index.html"), GetParam().widened);
}

// The cases cover where script-src is found: at offset zero or one, after a semicolon with no
// space, and not at all. A longer name such as script-src-elem, or the words script-src inside
// another directive's value, does not count, so either a new directive is appended after "; " or
// the real one later on is widened. A script-src with no sources gets the hash after one space.
INSTANTIATE_TEST_SUITE_P(
    Policies, ScriptHashes,
    ::testing::Values(PolicyCase{"script_src_first", "script-src 'self'; img-src 'self'",
                                 "script-src 'self' 'sha256-x'; img-src 'self'"},
                      PolicyCase{"script_src_at_offset_one", " script-src 'self'", " script-src 'self' 'sha256-x'"},
                      PolicyCase{"after_a_bare_semicolon", "img-src 'self';script-src 'self'",
                                 "img-src 'self';script-src 'self' 'sha256-x'"},
                      PolicyCase{"semicolon_at_offset_zero", ";script-src 'self'", ";script-src 'self' 'sha256-x'"},
                      PolicyCase{"no_script_src", "default-src 'self'", "default-src 'self'; script-src 'sha256-x'"},
                      PolicyCase{"only_a_longer_name", "script-src-elem 'self'",
                                 "script-src-elem 'self'; script-src 'sha256-x'"},
                      PolicyCase{"name_inside_a_value", "img-src script-src; script-src 'self'",
                                 "img-src script-src; script-src 'self' 'sha256-x'"},
                      PolicyCase{"last_directive_without_sources", "default-src 'self'; script-src",
                                 "default-src 'self'; script-src 'sha256-x'"}),
    [](const auto& info) { return info.param.name; });

// With empty input, build_app_context still fills in the identity and one main window, checked
// field by field below.
TEST(Hosting, IdentityAndTheMainWindow) {
    auto config = build_app_context({});
    EXPECT_EQ(config.identity.product_name, "kivo");
    // The project's version, as CMakeLists.txt gives it.
    EXPECT_EQ(config.identity.version, KIVO_VERSION);
    // The minor part of the parsed version is compared with its own build macro, so a version
    // string that parses wrongly fails here even if the string itself matches.
    EXPECT_EQ(config.identity.semver.minor, KIVO_VERSION_MINOR);
    EXPECT_EQ(config.identity.identifier, "com.pelmorra.kivo");
    EXPECT_EQ(config.identity.description, "Cue management for live performance");
    EXPECT_EQ(config.identity.authors.size(), 1u);
    // ASSERT rather than EXPECT, because windows[0] below would read past the end of an empty
    // vector.
    ASSERT_EQ(config.windows.size(), 1u);
    const auto& main = config.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.title, "kivo");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.width, 800);
    EXPECT_EQ(main.height, 600);
    EXPECT_TRUE(main.create_at_start);
    EXPECT_EQ(main.background, "#0a0a0a");
    EXPECT_TRUE(main.focus_on_map);
    EXPECT_TRUE(main.ask_before_close);
    EXPECT_TRUE(main.editing_menu);
}

// Red, green, blue and alpha of the pixel at column x, row y of the window icon.
std::array<int, 4> icon_pixel(std::span<const std::uint8_t> icon, int x, int y) {
    // The icon is 32 pixels a row with 4 bytes a pixel, so pixel (3, 16) starts at (16 * 32 + 3) *
    // 4 = 2060.
    const std::size_t at = static_cast<std::size_t>((y * 32 + x) * 4);
    return {icon[at], icon[at + 1], icon[at + 2], icon[at + 3]};
}

TEST(Hosting, DefaultIconIsTheArtworkAt32By32) {
    auto icon = default_window_icon();
    // 32 * 32 pixels * 4 bytes = 4096; the size is asserted before any icon_pixel read relies on
    // it.
    ASSERT_EQ(icon.size(), 4096u);
    // The artwork's rounded indigo square with the white caption bubble on it.
    EXPECT_EQ(icon_pixel(icon, 0, 0)[3], 0) << "a rounded corner";
    EXPECT_EQ(icon_pixel(icon, 31, 31)[3], 0) << "a rounded corner";
    EXPECT_EQ(icon_pixel(icon, 3, 16), (std::array<int, 4>{0x3b, 0x2f, 0xc9, 255})) << "the square";
    EXPECT_EQ(icon_pixel(icon, 20, 11), (std::array<int, 4>{255, 255, 255, 255})) << "the bubble";
    auto config = build_app_context({});
    EXPECT_EQ(config.default_icon.width, 32);
    EXPECT_EQ(config.default_icon.height, 32);
    // Equal data pointers show the configuration refers to the same icon buffer rather than
    // holding a copy.
    EXPECT_EQ(config.default_icon.rgba.data(), icon.data());
}

std::string icon_file(const std::string& name) {
    // Icons are read from the shell's source folder, so the test checks the files that ship, not
    // copies in the build tree.
    return testing_support::read_file(std::filesystem::path(KIVO_SHELL_SOURCE_DIR) / name);
}

std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Builds the value most significant byte first: bytes 00 00 01 00 give 256. bytes.at throws
    // when a read runs past the end.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

unsigned little_endian(std::string_view bytes, std::size_t at, std::size_t count) {
    unsigned value = 0;
    // Counting down from count - 1 makes the last byte the most significant: bytes 01 00 with
    // count 2 give 1.
    for (std::size_t i = count; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// Width and height from a PNG's header chunk; {0, 0} when the bytes are no PNG.
std::pair<std::uint32_t, std::uint32_t> png_size(std::string_view png) {
    // A PNG starts with an 8-byte signature, then the first chunk's 4-byte length and its type at
    // offset 12; IHDR holds width at 16 and height at 20, so 24 bytes are needed to read both.
    if (png.size() < 24 || png.substr(0, 8) != "\x89PNG\r\n\x1a\n" || png.substr(12, 4) != "IHDR") return {0, 0};
    return {big_endian(png, 16), big_endian(png, 20)};
}

TEST(Hosting, BundleIconsAreInTheShellFolderInTheFormatTheirNamesSay) {
    const auto config = build_app_context({});
    // A vector comparison, so the order of the names is checked too.
    EXPECT_EQ(config.bundle_icons,
              (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                        "icons/icon.icns", "icons/icon.ico"}));
    // The @2x file is the 128-pixel icon at double density, hence 256 pixels a side.
    const std::map<std::string, std::uint32_t> png_sides{{"icons/32x32.png", 32},
                                                         {"icons/128x128.png", 128},
                                                         {"icons/128x128@2x.png", 256}};
    for (const auto& [name, side] : png_sides) EXPECT_EQ(png_size(icon_file(name)), std::make_pair(side, side)) << name;

    // macOS: "icns", the file's length, then elements of a type code and a length.
    const std::string icns = icon_file("icons/icon.icns");
    // The 8-byte header, the magic and the total length, must be present before big_endian reads
    // offset 4.
    ASSERT_GE(icns.size(), 8u);
    EXPECT_EQ(icns.substr(0, 4), "icns");
    EXPECT_EQ(big_endian(icns, 4), icns.size());
    const std::map<std::string, std::uint32_t> icns_sides{{"icp4", 16},  {"icp5", 32},  {"icp6", 64},   {"ic07", 128},
                                                          {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}, {"ic11", 32},
                                                          {"ic12", 64},  {"ic13", 256}, {"ic14", 512}};
    std::set<std::string> types;
    // Each element has a 4-byte type and a 4-byte length that counts its own 8-byte header, so the
    // PNG sits at at + 8 and the next element at at + length. Requiring length >= 8 keeps at
    // advancing; a length of 0 would loop forever.
    for (std::size_t at = 8; at < icns.size();) {
        const std::string type = icns.substr(at, 4);
        const std::uint32_t length = big_endian(icns, at + 4);
        ASSERT_GE(length, 8u);
        ASSERT_LE(at + length, icns.size()) << type;
        // An unknown type stops the test here, before icns_sides.at would throw.
        ASSERT_TRUE(icns_sides.contains(type)) << type;
        const auto side = icns_sides.at(type);
        // Several codes share a side, such as 32 for both icp5 and ic11, so each payload is
        // checked against its own code's side.
        EXPECT_EQ(png_size(std::string_view(icns).substr(at + 8, length - 8)), std::make_pair(side, side)) << type;
        types.insert(type);
        at += length;
    }
    // The set collapses repeated codes, so matching the map's size means each of the 11 codes
    // appears at least once.
    EXPECT_EQ(types.size(), icns_sides.size());

    // Windows: a directory of images, each a PNG of the size its entry gives (0 is 256).
    const std::string ico = icon_file("icons/icon.ico");
    ASSERT_GE(ico.size(), 6u);
    // ICO header: a reserved 16-bit zero, the type 1 for an icon, then the number of images, all
    // little-endian.
    EXPECT_EQ(little_endian(ico, 0, 2), 0u);
    EXPECT_EQ(little_endian(ico, 2, 2), 1u);
    const unsigned count = little_endian(ico, 4, 2);
    EXPECT_GE(count, 4u);
    std::set<unsigned> sides;
    for (unsigned i = 0; i < count; ++i) {
        // Directory entries are 16 bytes each after the 6-byte header: entry 0 at 6, entry 1 at
        // 22.
        const std::size_t entry = 6 + 16 * i;
        // The width byte can only hold up to 255, so 0 stands for 256.
        const unsigned side = little_endian(ico, entry, 1) == 0 ? 256 : little_endian(ico, entry, 1);
        // Bytes 8 to 11 of an entry give the image's byte length, and bytes 12 to 15 its offset
        // from the start of the file.
        const unsigned length = little_endian(ico, entry + 8, 4), offset = little_endian(ico, entry + 12, 4);
        ASSERT_LE(offset + length, ico.size());
        EXPECT_EQ(png_size(std::string_view(ico).substr(offset, length)), std::make_pair(side, side)) << i;
        sides.insert(side);
    }
    // Whatever else the file holds, it must carry the 32 and 256 sizes.
    EXPECT_TRUE(sides.contains(32) && sides.contains(256));
}

TEST(PageAssets, IndexDecompressesToTheHtmlDocument) {
    const auto& table = page_assets();
    auto index = webview::find_asset(table, "/index.html");
    ASSERT_TRUE(index);
    auto html = webview::decompress(*index);
    ASSERT_TRUE(html) << html.error();
    // The size field records the decompressed length, and the stored brotli bytes must be shorter
    // than it.
    EXPECT_EQ(html->size(), index->size);
    EXPECT_TRUE(html->starts_with("<!doctype html>")) << html->substr(0, 40);
    EXPECT_NE(html->find("<title>kivo</title>"), std::string::npos);
    EXPECT_LT(index->brotli.size(), index->size);
}

// Every script is loaded from the document, directly or through the scripts it loads (the page
// is split into pieces that load when they are needed): each one is named, by its file name, in
// the document or in a script that is itself reached that way.
TEST(PageAssets, EveryEntryDecompressesToItsSizeAndEveryScriptIsReachedFromTheDocument) {
    const auto& table = page_assets();
    // At least the document plus one more asset, so the reachability walk has something to find.
    ASSERT_GE(table.entries.size(), 2u);
    auto html = webview::decompress(*webview::find_asset(table, "/index.html"));
    ASSERT_TRUE(html);
    std::map<std::string, std::string> scripts;
    for (const auto& asset : table.entries) {
        auto bytes = webview::decompress(asset);
        ASSERT_TRUE(bytes) << asset.path;
        EXPECT_EQ(bytes->size(), asset.size) << asset.path;
        EXPECT_TRUE(asset.path.starts_with("/")) << asset.path;
        if (asset.path.ends_with(".js")) scripts.emplace(asset.path, std::move(*bytes));
    }
    ASSERT_FALSE(scripts.empty());
    // Every path starts with "/", as checked above, so rfind always finds a slash and this yields
    // the text after it.
    const auto file_name = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    // A breadth-first walk over texts. It indexes rather than iterates because push_back can
    // invalidate iterators; the pointers stay valid because they point at html and at std::map
    // nodes, which never move.
    std::vector<const std::string*> reached{&*html};
    std::set<std::string> found;
    for (std::size_t next = 0; next < reached.size(); ++next) {
        for (const auto& [path, text] : scripts) {
            // A script is reached when its file name appears anywhere in a reached text; found
            // keeps each script from being queued twice, so the walk ends.
            if (found.contains(path) || reached[next]->find(file_name(path)) == std::string::npos) continue;
            found.insert(path);
            reached.push_back(&text);
        }
    }
    for (const auto& [path, text] : scripts) EXPECT_TRUE(found.contains(path)) << path << " is loaded by nothing";
    // Entries must be in ascending byte order of path.
    EXPECT_TRUE(std::is_sorted(table.entries.begin(), table.entries.end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));
}

TEST(PageAssets, OneGlobalScriptHashAndNoneForTheIndexPage) {
    const auto& table = page_assets();
    ASSERT_EQ(table.global_hashes.size(), 1u);
    // 53 characters: two quotes, the 7-character "sha256-" prefix and 44 base64 characters for a
    // 32-byte digest.
    EXPECT_EQ(table.global_hashes[0].size(), 53u);
    EXPECT_TRUE(table.global_hashes[0].starts_with("'sha256-"));
    EXPECT_TRUE(webview::hashes_for_page(table, "/index.html").empty());
}

class UnknownPaths : public ::testing::TestWithParam<const char*> {};

// Each path must miss: traversal, no leading slash, the root, empty, a case change, a trailing
// slash, and a folder name.
TEST_P(UnknownPaths, AreNotInTheTable) { EXPECT_FALSE(webview::find_asset(page_assets(), GetParam())); }

INSTANTIATE_TEST_SUITE_P(Paths, UnknownPaths,
                         ::testing::Values("/etc/passwd", "/../index.html", "index.html", "/", "", "/INDEX.HTML",
                                           "/index.html/", "/assets/"),
                         [](const auto& info) { return test_name(info.param); });

TEST(PageAssets, CorruptStreamFailsWithAMessage) {
    // The stored bytes are not a valid brotli stream, so the claimed size of 100 is never reached;
    // the error message names the asset's path.
    webview::Asset broken{"/broken.js", "not brotli at all", 100};
    auto bytes = webview::decompress(broken);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "Failed to decompress /broken.js: corrupt asset");
}

struct MimeCase {
    const char* path;
    const char* type;
};
// googletest finds PrintTo by argument-dependent lookup and prints the path for a failing case
// instead of raw bytes.
void PrintTo(const MimeCase& c, std::ostream* os) { *os << c.path; }
class MimeTypes : public ::testing::TestWithParam<MimeCase> {};
TEST_P(MimeTypes, FollowTheExtension) { EXPECT_EQ(webview::mime_type(GetParam().path), GetParam().type); }
// An extension that is not known, or no extension at all, falls back to application/octet-stream.
INSTANTIATE_TEST_SUITE_P(
    Files, MimeTypes,
    ::testing::Values(MimeCase{"/index.html", "text/html"}, MimeCase{"/assets/index-x.js", "text/javascript"},
                      MimeCase{"/assets/index-x.css", "text/css"}, MimeCase{"/assets/inter.woff2", "font/woff2"},
                      MimeCase{"/kivo.svg", "image/svg+xml"}, MimeCase{"/blob", "application/octet-stream"}),
    [](const auto& info) { return test_name(info.param.path); });

}  // namespace
}  // namespace kivo
