/*
 * Builds PDF and raster test inputs in memory along two routes. draw_pdf has cairo draw pages onto
 * a PDF stream surface that appends into a std::string: either as real text at scale 1, or as a
 * 200 dpi raster of that same text painted back at page size (paint_scan_of). assemble_pdf instead
 * joins hand-written object bodies, numbering them and computing cross-reference offsets, for
 * fixtures cairo cannot produce: form fields, stamps, encryption, empty page trees, odd media
 * boxes and null pages. All geometry is in points on a 612 x 792 page, and `scale` converts it to
 * pixels.
 */
#include "import_fixtures.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <fmt/format.h>

#include <cstring>
#include <stdexcept>

namespace kivo::fixtures {

namespace {

constexpr double page_width = 612;
constexpr double page_height = 792;
constexpr double margin = 72;
constexpr double font_size = 14;
constexpr double line_gap = 22;

// cairo calls this for every chunk of PDF output; `closure` is the string handed to
// cairo_pdf_surface_create_for_stream, so chunks accumulate in order, and it reports success every
// time.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Baselines start at margin*scale and step down by line_gap*scale, so at scale 1 they fall at 72,
// 94, 116; lines are drawn as given, with no wrapping or page break.
void draw_lines(cairo_t* cr, const PageLines& lines, double scale) {
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font_size * scale);
    cairo_set_source_rgb(cr, 0, 0, 0);
    double y = margin * scale;
    for (const auto& line : lines) {
        cairo_move_to(cr, margin * scale, y);
        cairo_show_text(cr, line.c_str());
        y += line_gap * scale;
    }
}

// Baseline of the header, baseline of the footer, and the first body baseline, in points from the
// top of the page.
constexpr double head_y = 40;
constexpr double foot_y = 760;
constexpr double printed_body_y = 110;

// The head sits at the left margin, and the foot is centred from its measured advance: a foot 60
// points wide at scale 1 starts at (612 - 60) / 2 = 276. An empty head or foot is skipped.
void draw_printed(cairo_t* cr, const PrintedPage& page, double scale) {
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font_size * scale);
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (!page.head.empty()) {
        cairo_move_to(cr, margin * scale, head_y * scale);
        cairo_show_text(cr, page.head.c_str());
    }
    double y = printed_body_y * scale;
    for (const auto& line : page.body) {
        cairo_move_to(cr, margin * scale, y);
        cairo_show_text(cr, line.c_str());
        y += line_gap * scale;
    }
    if (!page.foot.empty()) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, page.foot.c_str(), &extents);
        cairo_move_to(cr, (page_width * scale - extents.x_advance) / 2, foot_y * scale);
        cairo_show_text(cr, page.foot.c_str());
    }
}

// What `draw` draws, black on white, in a raster `scale` pixels per point.
template <class Draw>
cairo_surface_t* raster_with(Draw draw, double scale, int width, int height) {
    // The caller owns the returned surface and must destroy it; the white paint comes first so
    // undrawn pixels are white, and the flush makes the pixel data current before anyone reads it
    // directly.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    draw(cr, scale);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    return image;
}

// The page's lines drawn black on white into a raster `scale` pixels per point.
cairo_surface_t* raster_of(const PageLines& lines, double scale, int width, int height) {
    return raster_with([&](cairo_t* cr, double s) { draw_lines(cr, lines, s); }, scale, width, height);
}

template <class Page, class Paint>
std::string draw_pdf(const std::vector<Page>& pages, Paint paint) {
    std::string out;
    // Each page is painted and then ended with cairo_show_page; the surface is finished before its
    // status is read, so errors from the final writes are counted before the string is returned or
    // an exception is thrown.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to_string, &out, page_width, page_height);
    cairo_t* cr = cairo_create(surface);
    for (const auto& lines : pages) {
        paint(cr, lines);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const auto status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo could not write the PDF");
    return out;
}

// A hand-written PDF: objects numbered from 1 in order, with a correct cross-reference
// table, so both readers take it as well formed.
std::string assemble_pdf(const std::vector<std::string>& objects, const std::string& trailer_extra) {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Each offset is taken before its object is appended, so it points at "N 0 obj". Object i
        // becomes number i + 1, and the trailer's /Root is always 1 0 R, so the first object must
        // be the catalog.
        offsets.push_back(out.size());
        out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
    }
    const std::size_t xref = out.size();
    // The subsection starts at object 0 with the free-list head and then gives one fixed-width
    // entry per object, so three objects give "0 4"; trailer_extra is inserted verbatim before
    // ">>" and needs its own trailing space.
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
    for (auto offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
    out += fmt::format("trailer\n<< /Size {} /Root 1 0 R {}>>\nstartxref\n{}\n%%EOF\n", objects.size() + 1,
                       trailer_extra, xref);
    return out;
}

std::string stream_object(const std::string& dict, const std::string& data) {
    // /Length counts only the bytes of `data`, not the newline written before endstream.
    return fmt::format("<< {} /Length {} >>\nstream\n{}\nendstream", dict, data.size(), data);
}

// 200 dots per inch, about what a script scanned for reading would have.
template <class Draw>
void paint_scan_of(cairo_t* cr, Draw draw) {
    // 200/72 pixels per point gives a 1700 x 2200 pixel raster for the 612 x 792 page.
    constexpr double scale = 200.0 / 72.0;
    cairo_surface_t* image =
        raster_with(draw, scale, static_cast<int>(page_width * scale), static_cast<int>(page_height * scale));
    // Scaling by 1/scale maps the raster exactly onto the page, and save/restore keeps that scale
    // from affecting later drawing on the same context.
    cairo_save(cr);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

void paint_scan(cairo_t* cr, const PageLines& lines) {
    paint_scan_of(cr, [&](cairo_t* on, double scale) { draw_lines(on, lines, scale); });
}

}  // namespace

std::string text_layer_pdf(const std::vector<PageLines>& pages) {
    return draw_pdf(pages, [](cairo_t* cr, const PageLines& lines) { draw_lines(cr, lines, 1.0); });
}

// Pages come out as images only, with no text objects to extract.
std::string scanned_pdf(const std::vector<PageLines>& pages) { return draw_pdf(pages, paint_scan); }

std::string printed_text_pdf(const std::vector<PrintedPage>& pages) {
    return draw_pdf(pages, [](cairo_t* cr, const PrintedPage& page) { draw_printed(cr, page, 1.0); });
}

std::string printed_scanned_pdf(const std::vector<PrintedPage>& pages) {
    return draw_pdf(pages, [](cairo_t* cr, const PrintedPage& page) {
        paint_scan_of(cr, [&](cairo_t* on, double scale) { draw_printed(on, page, scale); });
    });
}

std::string scanned_pdf_with_blank_page(const std::vector<PageLines>& pages, std::size_t number, double width,
                                        double height) {
    std::vector<PageLines> all = pages;
    // `number` is 1-based; with two pages and number 2 the order becomes pages[0], blank,
    // pages[1]. The lambda counts pages to find the blank one, gives it width x height with
    // nothing drawn, and sets every other page back to 612 x 792 before painting, since a size set
    // on one page carries over to the pages after it.
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(number - 1), PageLines{});
    std::size_t page = 0;
    return draw_pdf(all, [&](cairo_t* cr, const PageLines& lines) {
        ++page;
        cairo_surface_t* surface = cairo_get_target(cr);
        if (page == number) {
            cairo_pdf_surface_set_size(surface, width, height);
            return;
        }
        cairo_pdf_surface_set_size(surface, page_width, page_height);
        paint_scan(cr, lines);
    });
}

RgbaImage rendered_page(const PageLines& lines) {
    // Width is fixed at 1650 pixels, so scale is about 2.696 pixels per point and the height
    // rounds 2135.29 to 2135.
    const double scale = 1650.0 / page_width;
    const int w = 1650;
    const int h = static_cast<int>(page_height * scale + 0.5);
    cairo_surface_t* image = raster_of(lines, scale, w, h);
    RgbaImage out{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), {}};
    out.rgba.resize(std::size_t(w) * h * 4);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t px;
            // Each RGB24 pixel is a native 32-bit word with red in bits 16-23, green in 8-15 and
            // blue in 0-7; source rows are addressed by stride, output rows are packed at w*4
            // bytes, and alpha is always 255.
            std::memcpy(&px, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
            auto* o = &out.rgba[(std::size_t(y) * w + x) * 4];
            o[0] = (px >> 16) & 0xff;
            o[1] = (px >> 8) & 0xff;
            o[2] = px & 0xff;
            o[3] = 0xff;
        }
    }
    cairo_surface_destroy(image);
    return out;
}

// Objects 1-5 are the catalog, the page tree, the page, the widget (both the only form field and
// the page's annotation) and the font. There is no /AP, so NeedAppearances asks the reader to
// build the look from /V, and `value` enters a literal string unescaped.
std::string form_field_pdf(const std::string& value) {
    return assemble_pdf(
        {
            "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /NeedAppearances true "
            "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >> >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] "
            "/Resources << >> >>",
            fmt::format("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V ({}) /F 4 "
                        "/Rect [72 600 540 660] /P 3 0 R /DA (/Helv 28 Tf 0 g) /MK << >> >>",
                        value),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        },
        "");
}

// The stamp's text exists only in its appearance stream (object 5), whose 468 x 60 BBox matches
// the size of the annotation's Rect.
std::string annotation_pdf(const std::string& value) {
    return assemble_pdf(
        {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] /Resources << >> >>",
            "<< /Type /Annot /Subtype /Stamp /Rect [72 600 540 660] /F 4 /AP << /N 5 0 R >> >>",
            stream_object("/Type /XObject /Subtype /Form /BBox [0 0 468 60] /Resources << /Font << /F1 6 0 R >> >>",
                          fmt::format("BT /F1 28 Tf 0 0 0 rg 4 18 Td ({}) Tj ET", value)),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        },
        "");
}

// Object 4 fills a 100-point black square at 72,72. The trailer text points /Encrypt at object 5
// and adds the /ID array that the standard security handler reads.
std::string password_pdf() {
    // Standard security handler, revision 2. /U holds no value that an empty user
    // password would produce, so both readers need a password that is never given.
    const std::string o(32, '\x11');
    const std::string u(32, '\x22');
    auto hex = [](const std::string& s) {
        std::string h;
        for (unsigned char c : s) h += fmt::format("{:02X}", c);
        return h;
    };
    return assemble_pdf(
        {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << >> >>",
            stream_object("", "0 0 0 rg 72 72 100 100 re f"),
            fmt::format("<< /Filter /Standard /V 1 /R 2 /Length 40 /P -4 /O <{}> /U <{}> >>", hex(o), hex(u)),
        },
        "/Encrypt 5 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>] ");
}

std::string zero_page_pdf() {
    // A catalog and an empty page tree with /Count 0, and no page objects at all.
    return assemble_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}, "");
}

// Both strings go into the MediaBox verbatim, so callers can supply any token, numeric or not.
std::string sized_page_pdf(const std::string& width, const std::string& height) {
    return assemble_pdf(
        {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] /Resources << >> >>", width, height),
        },
        "");
}

std::string missing_page_pdf(int pages, int missing, const PageLines& lines) {
    // Objects: catalog, page tree, the pages, then one content stream and the font.
    const int content = pages + 3;
    const int font = pages + 4;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    // Pages get numbers 3 to pages + 2, and each one lists the same content stream. For example,
    // pages 3 and missing 2 make object 4 "null" while the tree still lists 4 0 R, with the
    // content as object 6 and the font as object 7.
    for (int i = 0; i < pages; ++i) kids += fmt::format("{}{} 0 R", i ? " " : "", i + 3);
    objects.push_back(fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages));
    for (int i = 1; i <= pages; ++i) {
        objects.push_back(i == missing ? "null"
                                       : fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                                                     "/Contents {} 0 R /Resources << /Font << /F1 {} 0 R >> >> >>",
                                                     content, font));
    }
    // PDF y grows upward, so the text starts at (72, 720). The ' operator moves down by the TL
    // leading of 22 before each line, so the first baseline lands at 698.
    std::string text = fmt::format("BT /F1 {} Tf {} TL {} {} Td", font_size, line_gap, margin, page_height - margin);
    for (const auto& line : lines) text += fmt::format(" ({}) '", line);
    objects.push_back(stream_object("", text + " ET"));
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return assemble_pdf(objects, "");
}

}  // namespace kivo::fixtures
