#pragma once
// PDF documents for the import tests and benchmark, drawn with cairo or written by hand
// where cairo cannot (forms, encryption, broken structure).

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::fixtures {

using PageLines = std::vector<std::string>;

// US letter pages, one line of text each entry, with a text layer.
std::string text_layer_pdf(const std::vector<PageLines>& pages);
// The same pages rendered to pixels first and painted as one image per page: no text
// layer, as a scanner would make it.
std::string scanned_pdf(const std::vector<PageLines>& pages);
// The scanned pages with a blank page of `width` x `height` points put in as page
// number `number` (from 1), the others following it.
std::string scanned_pdf_with_blank_page(const std::vector<PageLines>& pages, std::size_t number, double width,
                                        double height);
// A page as a typeset script prints it: a running head near the top edge, the body, and a
// foot (the page number) centred near the bottom edge; an empty head or foot is not drawn.
// An empty body line leaves one line's space, a paragraph gap.
struct PrintedPage {
    std::string head;
    PageLines body;
    std::string foot;
};
std::string printed_text_pdf(const std::vector<PrintedPage>& pages);
std::string printed_scanned_pdf(const std::vector<PrintedPage>& pages);
// A US letter page of lines drawn 1650 pixels wide, as the import renders a page:
// 8-bit R, G, B, A rows without padding.
struct RgbaImage {
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> rgba;
};
RgbaImage rendered_page(const PageLines& lines);

// One page whose only text is the value of a filled text field (no appearance stream, so
// the text appears only when form fields are drawn).
std::string form_field_pdf(const std::string& value);
// One page whose only text is drawn by the appearance of a stamp annotation (no form), so
// it appears only when annotations are rendered.
std::string annotation_pdf(const std::string& value);
// A document with a user password; neither reader is given one.
std::string password_pdf();
// A well-formed document with no pages.
std::string zero_page_pdf();
// One empty page with the given media box size in points.
std::string sized_page_pdf(const std::string& width, const std::string& height);
// `pages` pages declared, the object of page number `missing` (from 1) missing; every
// other page shows `lines` in Helvetica.
std::string missing_page_pdf(int pages = 3, int missing = 2, const PageLines& lines = {});

}  // namespace kivo::fixtures
