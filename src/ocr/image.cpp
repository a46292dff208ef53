/*
 * Describes each pixel layout by its channel count and channel width, checks that a page's buffer
 * matches its size, and turns any layout into packed 8-bit RGB, or hands 8-bit grey and RGB
 * buffers to the engine in place. to_rgb8 and engine_pixels both run check_pixel_count first, so
 * their loops can index the buffer by pixel count times bytes per pixel. compact_page_image packs
 * an RGBA rendering into grey or RGB. text_turn counts dark pixels in each row and column to tell
 * which way the lines run, and whether the letters stand upright.
 */
#include "ocr/image.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace kivo::ocr {

namespace {

// The channel count, the bytes per channel, and whether the colour channels hold one grey value;
// info fills it for each layout.
struct LayoutInfo {
    std::size_t channels;      // colour channels plus alpha
    std::size_t channel_size;  // bytes per channel
    bool grey;
};

LayoutInfo info(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::gray8: return {1, 1, true};
    case PixelLayout::gray_alpha8: return {2, 1, true};
    case PixelLayout::rgb8: return {3, 1, false};
    case PixelLayout::rgba8: return {4, 1, false};
    case PixelLayout::gray16: return {1, 2, true};
    case PixelLayout::gray_alpha16: return {2, 2, true};
    case PixelLayout::rgb16: return {3, 2, false};
    case PixelLayout::rgba16: return {4, 2, false};
    case PixelLayout::rgb32f: return {3, 4, false};
    case PixelLayout::rgba32f: return {4, 4, false};
    }
    // Reached only for a value outside the enumeration, which is then read as 8-bit RGBA.
    return {4, 1, false};
}

// Reads the channel that starts at p and scales it to 8 bits, by the layout's channel width.
std::uint8_t channel_at(const std::uint8_t* p, PixelLayout layout) {
    switch (info(layout).channel_size) {
    case 1: return *p;
    case 2: {
        std::uint16_t v;
        // Copied out rather than cast, since p need not be aligned for a 16-bit or float read.
        std::memcpy(&v, p, sizeof v);
        // Round to the nearest 8-bit level: 65535 maps to 255, 0 to 0.
        return static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) + 128) / 257);
    }
    // Float channels run from 0 to 1 and are clamped to that range, so 0.5 gives lround(127.5) =
    // 128 and 2.0 gives 255.
    default: {
        float v;
        std::memcpy(&v, p, sizeof v);
        if (!(v > 0.0f)) return 0;  // also NaN
        return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
    }
    }
}

// The buffer must be exactly width × height × bytes per pixel; a 100x50 rgb16 image, for example,
// needs 100·50·3·2 = 30000 bytes.
std::expected<void, std::string> check_pixel_count(const PageImage& image) {
    const auto layout_info = info(image.layout);
    const std::size_t pixels = std::size_t{image.width} * image.height;
    if (image.pixels.size() != pixels * layout_info.channels * layout_info.channel_size) {
        return std::unexpected(fmt::format("{} bytes of pixel data do not make a {}x{} image", image.pixels.size(),
                                           image.width, image.height));
    }
    return {};
}

}  // namespace

std::size_t bytes_per_pixel(PixelLayout layout) {
    auto i = info(layout);
    return i.channels * i.channel_size;
}

std::expected<std::vector<std::uint8_t>, std::string> to_rgb8(const PageImage& image) {
    if (auto checked = check_pixel_count(image); !checked) return std::unexpected(checked.error());
    const std::size_t pixels = std::size_t{image.width} * image.height;
    const std::size_t stride = bytes_per_pixel(image.layout);
    std::vector<std::uint8_t> rgb(pixels * 3);
    // RGBA: the first three bytes of every four are kept.
    if (image.layout == PixelLayout::rgba8) {
        for (std::size_t i = 0; i < pixels; ++i) {
            std::memcpy(&rgb[i * 3], &image.pixels[i * 4], 3);
        }
        return rgb;
    }
    // Already RGB, and its size was checked above, so the buffer is copied as it is.
    if (image.layout == PixelLayout::rgb8) {
        rgb = image.pixels;
        return rgb;
    }
    const auto layout_info = info(image.layout);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* px = &image.pixels[i * stride];
        for (std::size_t c = 0; c < 3; ++c) {
            // Grey layouts read channel 0 for all three colours. Alpha, always the last channel,
            // is never read, because c stops at 2.
            const std::size_t source = layout_info.grey ? 0 : c;
            rgb[i * 3 + c] = channel_at(px + source * layout_info.channel_size, image.layout);
        }
    }
    return rgb;
}

// For gray8 and rgb8 the result points into image.pixels, so the image must outlive it. For any
// other layout it points into converted, which must outlive it instead.
std::expected<EnginePixels, std::string> engine_pixels(const PageImage& image, std::vector<std::uint8_t>& converted) {
    if (auto checked = check_pixel_count(image); !checked) return std::unexpected(checked.error());
    if (image.layout == PixelLayout::gray8) return EnginePixels{image.pixels.data(), 1};
    if (image.layout == PixelLayout::rgb8) return EnginePixels{image.pixels.data(), 3};
    auto rgb = to_rgb8(image);
    if (!rgb) return std::unexpected(std::move(rgb.error()));
    converted = std::move(*rgb);
    return EnginePixels{converted.data(), 3};
}

// Two passes. The first stops at the first pixel whose R, G and B differ. The second copies one or
// three bytes of each pixel into a tightly packed buffer.
PageImage compact_page_image(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::size_t stride) {
    bool grey = true;
    for (std::uint32_t y = 0; y < height && grey; ++y) {
        const std::uint8_t* p = rgba + stride * y;
        for (std::uint32_t x = 0; x < width; ++x, p += 4) {
            if (p[0] != p[1] || p[0] != p[2]) {
                grey = false;
                break;
            }
        }
    }
    const std::size_t channels = grey ? 1 : 3;
    PageImage image{width, height, grey ? PixelLayout::gray8 : PixelLayout::rgb8, {}};
    image.pixels.resize(std::size_t{width} * height * channels);
    std::uint8_t* out = image.pixels.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* p = rgba + stride * y;
        for (std::uint32_t x = 0; x < width; ++x, p += 4) {
            for (std::size_t c = 0; c < channels; ++c) *out++ = p[c];
        }
    }
    return image;
}

namespace {

// A row or column with no more dark pixels than this share of its length is blank: specks of
// a scan are no text.
constexpr double BLANK_SHARE = 0.002;
// The lines run across when this much larger a share of the text's rows than of its columns
// is blank, and the other way round.
constexpr double BLANK_MARGIN = 0.1;
// The densest rows of a line, at least this share of its densest, are its letters' bodies
// (the x-height); ascenders stand above them, descenders below.
constexpr double BODY_ROWS = 0.5;
// Upright Latin text sets clearly more ink above the bodies than below them.
constexpr double ASCENDER_RATIO = 1.3;

}  // namespace

// Counts the pixels darker than mid-grey in every row and column. It then compares how large a
// share of the rows and of the columns inside the inked area is blank, since lines that run across
// leave blank rows between them.
TextTurn text_turn(const PageImage& image) {
    const bool grey = image.layout == PixelLayout::gray8;
    if ((!grey && image.layout != PixelLayout::rgb8) || image.width == 0 || image.height == 0) return TextTurn::unknown;
    const std::size_t w = image.width;
    const std::size_t h = image.height;
    const std::size_t step = grey ? 1 : 3;
    // A buffer of the wrong size gives unknown, and it is never indexed.
    if (image.pixels.size() != w * h * step) return TextTurn::unknown;
    std::vector<std::size_t> rows(h, 0);
    std::vector<std::size_t> columns(w, 0);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* row = image.pixels.data() + y * w * step;
        for (std::size_t x = 0; x < w; ++x) {
            // The green channel stands for the pixel's lightness well enough here.
            if (row[x * step + (grey ? 0 : 1)] < 128) {
                ++rows[y];
                ++columns[x];
            }
        }
    }
    // Returns the span from the first to the last entry that is not blank, and the share of blank
    // entries inside that span; an all-blank profile gives a span of 0.
    auto extent = [](const std::vector<std::size_t>& ink, std::size_t blank) {
        std::size_t first = 0;
        while (first < ink.size() && ink[first] <= blank) ++first;
        std::size_t last = ink.size();
        while (last > first && ink[last - 1] <= blank) --last;
        std::size_t blanks = 0;
        for (std::size_t i = first; i < last; ++i) blanks += ink[i] <= blank ? 1 : 0;
        return std::pair<std::size_t, double>{last - first, last > first ? static_cast<double>(blanks) /
                                                                               static_cast<double>(last - first)
                                                                         : 0.0};
    };
    // On a page 2000 pixels wide, a row with 4 dark pixels or fewer (0.002 × 2000) is blank. Below
    // 500 pixels the threshold is 0, so only rows with no dark pixel at all count as blank.
    const auto row_blank = static_cast<std::size_t>(BLANK_SHARE * static_cast<double>(w));
    const auto column_blank = static_cast<std::size_t>(BLANK_SHARE * static_cast<double>(h));
    const auto [row_span, blank_rows] = extent(rows, row_blank);
    const auto [column_span, blank_columns] = extent(columns, column_blank);
    if (row_span == 0 || column_span == 0) return TextTurn::unknown;
    // With 30% of columns blank and 5% of rows, the page is sideways. With 40% of rows and 5% of
    // columns it passes both tests and goes on to the letters. Shares within 0.1 of each other
    // stay unknown.
    if (blank_columns > blank_rows + BLANK_MARGIN) return TextTurn::sideways;
    if (blank_rows <= blank_columns + BLANK_MARGIN) return TextTurn::unknown;
    // Lines run across: ascenders against descenders, line by line.
    double above = 0;
    double below = 0;
    // Each run of non-blank rows is taken as one line of text.
    for (std::size_t y = 0; y < h;) {
        if (rows[y] <= row_blank) {
            ++y;
            continue;
        }
        std::size_t end = y;
        while (end < h && rows[end] > row_blank) ++end;
        const std::size_t peak = *std::max_element(rows.begin() + static_cast<std::ptrdiff_t>(y),
                                                   rows.begin() + static_cast<std::ptrdiff_t>(end));
        // The body threshold is half the run's peak count. The peak row reaches it, so both scans
        // below stop inside the run.
        const auto body = static_cast<std::size_t>(BODY_ROWS * static_cast<double>(peak));
        std::size_t top = y;
        while (rows[top] < body) ++top;
        std::size_t bottom = end - 1;
        while (rows[bottom] < body) --bottom;
        for (std::size_t r = y; r < top; ++r) above += static_cast<double>(rows[r]);
        for (std::size_t r = bottom + 1; r < end; ++r) below += static_cast<double>(rows[r]);
        y = end;
    }
    // Ink above the bodies must exceed 1.3 times the ink below: 1400 against 1000 is upright,
    // while 1200 against 1000 is unknown.
    if (above > ASCENDER_RATIO * below) return TextTurn::upright;
    if (below > ASCENDER_RATIO * above) return TextTurn::upside_down;
    return TextTurn::unknown;
}

}  // namespace kivo::ocr
