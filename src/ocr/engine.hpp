#pragma once
// The OCR engine: Tesseract with the English LSTM model carried in the program's data.
// Layout analysis (finding the text lines) is Tesseract's own code and needs no model
// of its own; recognition reads each line with the LSTM network of eng.traineddata.

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "ocr/image.hpp"
#include "ocr/once_cell.hpp"

namespace kivo::ocr {

// What is shared between threads: the carried model bytes, checked once by building a
// first Tesseract instance from them. Each recognising thread makes its own instance
// from the same bytes, since one TessBaseAPI must never serve two threads at once.
struct OcrEngine {
    std::span<const std::byte> model;
};

// The 95 printable ASCII characters. Space must be listed too: without it Tesseract's
// LSTM decoder runs the words of a line together.
inline constexpr std::string_view OCR_WHITELIST =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~";

extern OnceCell<std::expected<OcrEngine, std::string>> OCR_ENGINE;

const std::expected<OcrEngine, std::string>& force_ocr_engine();
std::expected<OcrEngine, std::string> init_ocr_engine();

// Pages are recognised in parallel already: Debian's Tesseract would otherwise open an
// OpenMP team inside every page and oversubscribe the cores. Applies to the calling thread
// (and, with GCC's runtime, to the whole process).
void limit_tesseract_threads();

// The recognised lines of the page joined with "\n" (no newline after the last), or a
// message. Safe to call from many threads at once.
std::expected<std::string, std::string> recognize_page_text(const PageImage& image);

}  // namespace kivo::ocr

namespace kivo::embedded {
// eng.traineddata, carried in read-only data (tools/embed.cmake).
std::span<const std::byte> eng_traineddata();
}  // namespace kivo::embedded
