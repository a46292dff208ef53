#pragma once
// The OCR engine: Tesseract with the English LSTM model carried in the program's data.
// Layout analysis (finding the text lines) is Tesseract's own code and needs no model
// of its own; recognition reads each line with the LSTM network of eng.traineddata.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "ocr/image.hpp"
#include "platform/once_cell.hpp"

namespace kivo::ocr {

// What is shared between threads: the carried model bytes, checked once by building a
// first Tesseract instance from them. Each recognising thread makes its own instance
// from the same bytes, since one TessBaseAPI must never serve two threads at once.
struct OcrEngine {
    std::span<const std::byte> model;
};

extern OnceCell<std::expected<OcrEngine, std::string>> OCR_ENGINE;

const std::expected<OcrEngine, std::string>& force_ocr_engine();
std::expected<OcrEngine, std::string> init_ocr_engine();

// Pages are recognised in parallel already: Debian's Tesseract would otherwise open an
// OpenMP team inside every page and oversubscribe the cores. Applies to the calling thread
// (and, with GCC's runtime, to the whole process).
void limit_tesseract_threads();

// One recognised line: its words joined by single spaces, its box in pixels (y growing
// downwards), the height of its baseline at its left end, and whether the engine's layout
// analysis begins a paragraph or block with it.
struct RecognisedLine {
    std::string text;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int baseline = 0;
    bool starts_paragraph = false;
};

struct RecognisedPage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<RecognisedLine> lines;  // in the engine's reading order
};

// The page's lines with where they stand, or a message. Safe to call from many threads at once.
std::expected<RecognisedPage, std::string> recognize_page_lines(const PageImage& image);

}  // namespace kivo::ocr

namespace kivo::embedded {
// eng.traineddata, carried in read-only data (cmake/KivoEmbed.cmake).
std::span<const std::byte> eng_traineddata();
}  // namespace kivo::embedded
