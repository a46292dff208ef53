#include "ocr/image.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace kivo::ocr {

namespace {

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
    return {4, 1, false};
}

std::uint8_t channel_at(const std::uint8_t* p, PixelLayout layout) {
    switch (info(layout).channel_size) {
        case 1: return *p;
        case 2: {
            std::uint16_t v;
            std::memcpy(&v, p, sizeof v);
            // Round to the nearest 8-bit level: 65535 maps to 255, 0 to 0.
            return static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) + 128) / 257);
        }
        default: {
            float v;
            std::memcpy(&v, p, sizeof v);
            if (!(v > 0.0f)) return 0;  // also NaN
            return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
        }
    }
}

}  // namespace

std::size_t bytes_per_pixel(PixelLayout layout) {
    auto i = info(layout);
    return i.channels * i.channel_size;
}

std::expected<std::vector<std::uint8_t>, std::string> to_rgb8(const PageImage& image) {
    const std::size_t pixels = std::size_t{image.width} * image.height;
    const std::size_t stride = bytes_per_pixel(image.layout);
    if (image.pixels.size() != pixels * stride) {
        return std::unexpected(fmt::format("{} bytes of pixel data do not make a {}x{} image",
                                           image.pixels.size(), image.width, image.height));
    }
    std::vector<std::uint8_t> rgb(pixels * 3);
    if (image.layout == PixelLayout::rgba8) {
        for (std::size_t i = 0; i < pixels; ++i) {
            std::memcpy(&rgb[i * 3], &image.pixels[i * 4], 3);
        }
        return rgb;
    }
    if (image.layout == PixelLayout::rgb8) {
        rgb = image.pixels;
        return rgb;
    }
    const auto layout_info = info(image.layout);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* px = &image.pixels[i * stride];
        for (std::size_t c = 0; c < 3; ++c) {
            const std::size_t source = layout_info.grey ? 0 : c;
            rgb[i * 3 + c] = channel_at(px + source * layout_info.channel_size, image.layout);
        }
    }
    return rgb;
}

}  // namespace kivo::ocr
