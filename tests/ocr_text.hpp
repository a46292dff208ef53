#pragma once
// A page's recognised text in one string, for the OCR tests to compare and the import
// benchmark to count; the import itself takes the lines with where they stand.

#include <expected>
#include <string>
#include <utility>

#include "ocr/engine.hpp"
#include "ocr/image.hpp"

namespace kivo::ocr {

// The recognised lines of the page joined with "\n" (no newline after the last), or the
// engine's message. Safe to call from many threads at once.
inline std::expected<std::string, std::string> recognize_page_text(const PageImage& image) {
    auto page = recognize_page_lines(image);
    if (!page) return std::unexpected(std::move(page.error()));
    std::string text;
    for (const auto& line : page->lines) {
        if (!text.empty()) text.push_back('\n');
        text += line.text;
    }
    return text;
}

}  // namespace kivo::ocr
