/*
 * Tests of the OCR engine through its public calls: `to_rgb8` for each listed pixel layout, the
 * refusals and exact messages of `recognize_page_text`, reading rendered lines in order and with
 * their boxes, reading from several threads, `compact_page_image` choosing grey or RGB, and
 * `text_turn` telling how a page is turned. Every page comes from `fixtures::rendered_page`, given
 * to the engine either as rendered RGBA (`page_of`) or as the import keeps it
 * (`compact_page_image`), so one test can run on both forms. `turned_page` turns a compact page
 * pixel by pixel before `text_turn` judges it.
 */
#include "ocr/engine.hpp"
#include "ocr/image.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "import_fixtures.hpp"
#include "ocr_text.hpp"

namespace kivo::ocr {
namespace {

// Passes the rendered RGBA on as it is, with the same width and height.
PageImage page_of(const fixtures::RgbaImage& image) {
    return PageImage{image.width, image.height, PixelLayout::rgba8, image.rgba};
}

// Copies the values' bytes in the machine's own byte order, so the 16-bit and float cases are laid
// out as the host stores them; `{65535}` gives two 0xFF bytes.
template <class T>
std::vector<std::uint8_t> bytes_of(std::initializer_list<T> values) {
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

// One pixel in `layout` and the three bytes that `to_rgb8` must give for it.
struct ConversionCase {
    const char* name;
    PixelLayout layout;
    std::vector<std::uint8_t> pixel;
    std::vector<std::uint8_t> rgb;
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesEightBitRgb) {
    const auto& c = GetParam();
    // The image is always 1x1, so `pixel` must hold exactly one pixel of `layout`.
    auto rgb = to_rgb8(PageImage{1, 1, c.layout, c.pixel});
    ASSERT_TRUE(rgb) << rgb.error();
    EXPECT_EQ(*rgb, c.rgb);
}

// The cases show that alpha is dropped, not blended: alpha 0 still keeps the colour. 16-bit values
// scale down by 257, so 257 * 128 gives 128. Floats scale by 255 and are rounded, so 0.5 gives
// 128, and they are clamped, so -1 gives 0 and 2 gives 255.
INSTANTIATE_TEST_SUITE_P(
    EveryLayout, Conversion,
    ::testing::Values(
        ConversionCase{"gray8", PixelLayout::gray8, {77}, {77, 77, 77}},
        ConversionCase{"gray_alpha8", PixelLayout::gray_alpha8, {77, 0}, {77, 77, 77}},
        ConversionCase{"rgb8", PixelLayout::rgb8, {1, 2, 3}, {1, 2, 3}},
        ConversionCase{"rgba8_alpha_dropped", PixelLayout::rgba8, {10, 20, 30, 0}, {10, 20, 30}},
        ConversionCase{"gray16", PixelLayout::gray16, bytes_of<std::uint16_t>({65535}), {255, 255, 255}},
        ConversionCase{"gray_alpha16", PixelLayout::gray_alpha16, bytes_of<std::uint16_t>({257 * 9, 0}), {9, 9, 9}},
        ConversionCase{"rgb16", PixelLayout::rgb16, bytes_of<std::uint16_t>({0, 257 * 128, 65535}), {0, 128, 255}},
        ConversionCase{"rgba16", PixelLayout::rgba16, bytes_of<std::uint16_t>({257, 514, 771, 0}), {1, 2, 3}},
        ConversionCase{"rgb32f", PixelLayout::rgb32f, bytes_of<float>({0.0f, 0.5f, 1.0f}), {0, 128, 255}},
        ConversionCase{
            "rgba32f_clamped", PixelLayout::rgba32f, bytes_of<float>({-1.0f, 2.0f, 1.0f, 0.0f}), {0, 255, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// An image the engine must refuse, and the whole error text it must give.
struct RefusalCase {
    const char* name;
    PageImage image;
    std::string message;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, FailsToPrepareTheImage) {
    const auto& c = GetParam();
    // The image is checked before any recognition, so each case fails with the "Failed to prepare
    // image for OCR:" message.
    auto text = recognize_page_text(c.image);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), c.message);
}

// A 2x2 RGBA image needs 16 bytes, so 15 is refused. A zero width or height is refused on its own,
// with the size echoed in the message.
INSTANTIATE_TEST_SUITE_P(
    Images, Refusal,
    ::testing::Values(RefusalCase{"zero_width",
                                  {0, 2135, PixelLayout::rgba8, {}},
                                  "Failed to prepare image for OCR: an image of 0x2135 pixels has no pixels"},
                      RefusalCase{"zero_height",
                                  {1650, 0, PixelLayout::rgba8, {}},
                                  "Failed to prepare image for OCR: an image of 1650x0 pixels has no pixels"},
                      RefusalCase{"short_buffer",
                                  {2, 2, PixelLayout::rgba8, std::vector<std::uint8_t>(15, 255)},
                                  "Failed to prepare image for OCR: 15 bytes of pixel data do not make a 2x2 image"}),
    [](const auto& info) { return std::string(info.param.name); });

// A page with no lines succeeds with empty text rather than failing.
TEST(RecognizePageText, BlankPageGivesEmptyText) {
    auto text = recognize_page_text(page_of(fixtures::rendered_page({})));
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "");
}

// The page as rendered (RGBA) and as the import keeps it (grey, its pixels being grey).
PageImage compact_page_of(const fixtures::RgbaImage& image) {
    // The stride is width * 4 because rendered rows are packed with no padding.
    return compact_page_image(image.rgba.data(), image.width, image.height, std::size_t{image.width} * 4);
}

// A name and the function that turns the rendered page into the image given to the engine.
struct LayoutCase {
    const char* name;
    PageImage (*make)(const fixtures::RgbaImage&);
};

class PrintedLines : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PrintedLines, AreReadInOrder) {
    auto text = recognize_page_text(GetParam().make(fixtures::rendered_page({
        "ACT I",
        "HAMLET: To be, or not to be, that is the question.",
        "OPHELIA: Good my lord, how does your honour?",
    })));
    ASSERT_TRUE(text) << text.error();
    // Lines are joined by a single newline, with none after the last.
    EXPECT_EQ(*text,
              "ACT I\n"
              "HAMLET: To be, or not to be, that is the question.\n"
              "OPHELIA: Good my lord, how does your honour?");
}

INSTANTIATE_TEST_SUITE_P(Layouts, PrintedLines,
                         ::testing::Values(LayoutCase{"rgba8", page_of}, LayoutCase{"compact", compact_page_of}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CompactCase {
    const char* name;
    std::uint32_t width;
    std::vector<std::uint8_t> rows;  // two rows, each `width` R, G, B, A pixels and 4 bytes of padding
    PixelLayout layout;
    std::vector<std::uint8_t> pixels;
};

class CompactImage : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactImage, IsGreyWhenEveryPixelIsElseRgb) {
    const auto& c = GetParam();
    // Each row carries 4 padding bytes that `compact_page_image` must skip; at width 2 a row takes
    // 12 bytes.
    const std::size_t stride = std::size_t{c.width} * 4 + 4;
    const auto image = compact_page_image(c.rows.data(), c.width, 2, stride);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.layout, c.layout);
    EXPECT_EQ(image.pixels, c.pixels);
}

// Every pixel here has equal R, G and B, so the result is gray8 with one byte per pixel, and
// neither alpha nor the padding bytes 1 to 8 appear in it.
INSTANTIATE_TEST_SUITE_P(Pages, CompactImage,
                         ::testing::Values(CompactCase{"grey",
                                                       2,
                                                       {0,   0,   0,   255, 9,  9,  9,  255, 1, 2, 3, 4,
                                                        255, 255, 255, 255, 77, 77, 77, 255, 5, 6, 7, 8},
                                                       PixelLayout::gray8,
                                                       {0, 9, 255, 77}},
                                           // One coloured pixel in the last row makes the whole page RGB.
                                           CompactCase{"one_coloured_pixel",
                                                       2,
                                                       {0,   0,   0,   255, 9,  9,  9,  255, 1, 2, 3, 4,
                                                        255, 255, 255, 255, 77, 78, 77, 255, 5, 6, 7, 8},
                                                       PixelLayout::rgb8,
                                                       {0, 0, 0, 9, 9, 9, 255, 255, 255, 77, 78, 77}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The model's own characters: a dash stays a dash, so the words on either side stay apart.
TEST(RecognizePageText, KeepsDashesAndQuotes) {
    auto text = recognize_page_text(page_of(fixtures::rendered_page({
        "NORA: Ten shillings\u2014a pound\u2014two pounds!",
        "HELMER: \u201cIndeed,\u201d he said, \u201cit\u2019s true.\u201d",
    })));
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text,
              "NORA: Ten shillings\u2014a pound\u2014two pounds!\n"
              "HELMER: \u201cIndeed,\u201d he said, \u201cit\u2019s true.\u201d");
}

TEST(RecognizePageLines, GivesEachLineWithWhereItStands) {
    auto page =
        recognize_page_lines(page_of(fixtures::rendered_page({"SCENE 2", "", "NURSE: Farewell, and be merry."})));
    ASSERT_TRUE(page) << page.error();
    // The rendered page is 1650 pixels across for 612 points, about 2.7 pixels per point, which
    // gives the 118.6 below.
    EXPECT_EQ(page->width, 1650u);
    // The empty line drawn between the two yields no entry, so only two lines come back.
    ASSERT_EQ(page->lines.size(), 2u);
    EXPECT_EQ(page->lines[0].text, "SCENE 2");
    EXPECT_EQ(page->lines[1].text, "NURSE: Farewell, and be merry.");
    // Lines drawn 22 points apart with one left empty: 44 points, 118.6 pixels at 1650 wide.
    EXPECT_NEAR(page->lines[1].baseline - page->lines[0].baseline, 118.6, 4.0);
    // Each box has positive width and height, with top above bottom in image coordinates.
    EXPECT_LT(page->lines[0].left, page->lines[0].right);
    EXPECT_LT(page->lines[0].top, page->lines[0].bottom);
}

TEST(RecognizePageText, ManyThreadsAtOnceReadTheSameText) {
    const auto page = page_of(fixtures::rendered_page({"SCENE 2", "NURSE: Farewell, and be merry."}));
    // Each thread writes only its own element, and all of them read the one shared page.
    std::vector<std::expected<std::string, std::string>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        // Capturing by reference is sound here because `results` and `page` outlive every thread,
        // which is joined below.
        threads.emplace_back([&] { result = recognize_page_text(page); });
    }
    for (auto& t : threads) t.join();
    for (const auto& result : results) {
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(*result, "SCENE 2\nNURSE: Farewell, and be merry.");
    }
}

// A page of speech turned by quarter turns clockwise, kept as the import keeps it.
PageImage turned_page(int quarter_turns) {
    const auto rgba = fixtures::rendered_page({"ACT II", "SCENE 1", "NURSE: Good morning, my lady, the tea is ready.",
                                               "GUARD: Who goes there at this hour of the night?",
                                               "NURSE: Only the baker's boy, with the bread and the milk.",
                                               "GUARD: Then let him by, and bid him hurry along."});
    // The page is compacted first, so the turns work on whatever layout the import would keep,
    // grey or RGB.
    auto page = compact_page_image(rgba.rgba.data(), rgba.width, rgba.height, std::size_t(rgba.width) * 4);
    for (int turn = 0; turn < quarter_turns; ++turn) {
        // A quarter turn swaps width and height; the pixel count, and so the buffer size, stays
        // the same.
        PageImage turned{page.height, page.width, page.layout, std::vector<std::uint8_t>(page.pixels.size())};
        // `step` comes from the page's own layout, so the copy moves whole pixels whether they are
        // grey or RGB.
        const std::size_t step = bytes_per_pixel(page.layout);
        for (std::size_t y = 0; y < page.height; ++y) {
            for (std::size_t x = 0; x < page.width; ++x) {
                // Clockwise: pixel (x, y) goes to (height - 1 - y, x). On a page 3 wide and 2
                // high, the top-left pixel (0, 0) goes to (1, 0), the top-right corner of the new
                // page, which is 2 wide.
                const std::size_t to_x = page.height - 1 - y;
                const std::size_t to_y = x;
                std::memcpy(&turned.pixels[(to_y * turned.width + to_x) * step],
                            &page.pixels[(y * page.width + x) * step], step);
            }
        }
        page = std::move(turned);
    }
    return page;
}

struct TurnCase {
    const char* name;
    int quarter_turns;
    TextTurn turn;
};

class PageTurn : public ::testing::TestWithParam<TurnCase> {};

// One and three quarter turns both expect `sideways`, so `text_turn` is not required to tell which
// way a sideways page is turned.
TEST_P(PageTurn, IsToldFromTheLines) { EXPECT_EQ(text_turn(turned_page(GetParam().quarter_turns)), GetParam().turn); }

INSTANTIATE_TEST_SUITE_P(Turns, PageTurn,
                         ::testing::Values(TurnCase{"upright", 0, TextTurn::upright},
                                           TurnCase{"quarter_turn", 1, TextTurn::sideways},
                                           TurnCase{"upside_down", 2, TextTurn::upside_down},
                                           TurnCase{"three_quarter_turns", 3, TextTurn::sideways}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no lines to judge from, the turn is `unknown` rather than `upright`.
TEST(PageTurn, BlankPageIsUnknown) {
    const auto blank = fixtures::rendered_page({});
    EXPECT_EQ(text_turn(compact_page_image(blank.rgba.data(), blank.width, blank.height, std::size_t(blank.width) * 4)),
              TextTurn::unknown);
}

}  // namespace
}  // namespace kivo::ocr
