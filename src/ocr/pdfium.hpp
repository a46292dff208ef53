#pragma once
// PDFium, carried in the program's data, written once to the per-user cache folder and
// loaded from there. No header comes with the library: the few types and functions the
// import uses are declared here from PDFium's public API. Every call into the library
// takes one process-wide lock, so PDFium is never entered by two threads at once.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/once_cell.hpp"

namespace kivo::ocr {

// Changes whenever the carried library changes (a short hash of its bytes).
std::string_view pdfium_build_label();

extern OnceCell<std::expected<void, std::string>> PDFIUM_READY;

// Fills PDFIUM_READY on first use; the caller fails with its message, if it holds one.
const std::expected<void, std::string>& force_pdfium_ready();
std::expected<void, std::string> init_pdfium_once();

// The folder the loader writes into, from the environment as it is now.
std::filesystem::path pdfium_cache_folder();
std::filesystem::path pdfium_library_path();

namespace pdfium {

inline constexpr int FORMTYPE_NONE = 0;
inline constexpr int BITMAP_BGRA = 4;
inline constexpr int RENDER_ANNOT = 0x01;
inline constexpr int RENDER_REVERSE_BYTE_ORDER = 0x10;

class Page;
class Bitmap;

// An open document with the in-memory copy of its bytes that PDFium reads from, and its
// form-fill environment when it has an interactive form. Closing it releases all three.
class Document {
public:
    // Fails with PDFium's reason as text.
    static std::expected<Document, std::string> open(std::span<const std::byte> bytes);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    int page_count() const;
    bool has_form() const;
    // Fails with the library's reason as text.
    std::expected<Page, std::string> load_page(int index) const;
    void draw_form_fields(const Bitmap& bitmap, const Page& page, int width, int height, int flags, int turn = 0) const;
    void close();

private:
    struct State;
    explicit Document(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

class Page {
public:
    Page(Page&&) noexcept;
    Page& operator=(Page&&) noexcept;
    ~Page();

    float width() const;   // points
    float height() const;  // points
    // The page's own /Rotate, in quarter turns clockwise (0 to 3): how it is shown.
    int rotation() const;
    // Draws the page as shown, turned `turn` more quarter turns clockwise; `width` and
    // `height` are the bitmap's, in the turned orientation.
    void render(const Bitmap& bitmap, int width, int height, int flags, int turn = 0) const;
    void* handle() const { return handle_; }

private:
    friend class Document;
    explicit Page(void* handle) : handle_(handle) {}
    void* handle_;
};

class Bitmap {
public:
    // A bitmap with the library's own buffer; fails with the reason as text.
    static std::expected<Bitmap, std::string> create(int width, int height, int format);

    Bitmap(Bitmap&&) noexcept;
    Bitmap& operator=(Bitmap&&) noexcept;
    ~Bitmap();

    void fill(int left, int top, int width, int height, std::uint32_t argb) const;
    // The library's buffer, valid while the bitmap lives: `height` rows of 4-byte pixels,
    // `stride` bytes apart. Fails with the reason as text when the buffer does not hold
    // `width` x `height` pixels.
    struct Rows {
        const std::uint8_t* data;
        std::size_t stride;
    };
    std::expected<Rows, std::string> rows(int width, int height) const;
    void* handle() const { return handle_; }

private:
    explicit Bitmap(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace pdfium
}  // namespace kivo::ocr

namespace kivo::embedded {
// libpdfium.so, carried in read-only data (cmake/KivoEmbed.cmake).
std::span<const std::byte> libpdfium();
}  // namespace kivo::embedded
