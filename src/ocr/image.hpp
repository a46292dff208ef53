#pragma once
// Page images handed to recognition, and their conversion to the 8-bit RGB that the
// engine reads.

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

// A raster in one of the layouts above; 16-bit and float channels are stored in the
// machine's byte order.
struct PageImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PixelLayout layout = PixelLayout::rgba8;
    std::vector<std::uint8_t> pixels;
};

// The standard conversion: alpha dropped, 16-bit and float channels scaled to 8 bits,
// grey spread over the three colours. Fails only when the pixel buffer does not hold
// exactly width x height pixels of the layout.
std::expected<std::vector<std::uint8_t>, std::string> to_rgb8(const PageImage& image);

}  // namespace kivo::ocr
