#pragma once
// Page images handed to recognition, and their conversion to the 8-bit grey or RGB
// that the engine reads.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace kivo::ocr {

enum class PixelLayout {
    gray8,
    gray_alpha8,
    rgb8,
    rgba8,
    gray16,
    gray_alpha16,
    rgb16,
    rgba16,
    rgb32f,
    rgba32f,
};

std::size_t bytes_per_pixel(PixelLayout layout);

// The longest side, in pixels, of an image the engine reads: Tesseract counts in 16-bit
// coordinates.
inline constexpr std::uint32_t MAX_PAGE_SIDE = 1u << 15;

// A raster in one of the layouts above; 16-bit and float channels are stored in the
// machine's byte order.
struct PageImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PixelLayout layout = PixelLayout::rgba8;
    std::vector<std::uint8_t> pixels;
    // The resolution the page was rendered at; 0 when unknown, and the engine guesses it.
    std::uint32_t dots_per_inch = 0;
};

// The standard conversion: alpha dropped, 16-bit and float channels scaled to 8 bits,
// grey spread over the three colours. Fails only when the pixel buffer does not hold
// exactly width x height pixels of the layout.
std::expected<std::vector<std::uint8_t>, std::string> to_rgb8(const PageImage& image);

// The pixels as the engine takes them: 8-bit grey (1 byte a pixel) or RGB (3), rows
// without padding. Grey and RGB images are read in place; any other layout is converted
// to RGB into `converted`, which then holds the pixels. Fails as `to_rgb8` does.
struct EnginePixels {
    const std::uint8_t* data;
    int bytes_per_pixel;
};
std::expected<EnginePixels, std::string> engine_pixels(const PageImage& image, std::vector<std::uint8_t>& converted);

// A rendered page kept as compactly as the engine reads it: 8-bit grey when every pixel
// is grey (a scanned script nearly always is), 8-bit RGB otherwise. `rgba` holds
// `height` rows of `width` opaque R, G, B, A pixels, `stride` bytes apart; the alpha
// channel is dropped. Throws std::bad_alloc when the image does not fit in memory.
PageImage compact_page_image(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::size_t stride);

// How the lines of text on a page image run: across the page with their letters upright or
// upside down, or up or down the page (the page lies on its side). Unknown when the image
// holds too little text to tell. Reads 8-bit grey and RGB images (what
// `compact_page_image` gives); any other layout is unknown.
enum class TextTurn { upright, upside_down, sideways, unknown };
TextTurn text_turn(const PageImage& image);

}  // namespace kivo::ocr
