/*
 * Draws a report as a PDF held in memory, using cairo. render_report_pdf loads the fonts twice, as
 * cairo faces for drawing and as ReportFonts for measuring, and has layout_report split the
 * document into pages of draw operations. DrawVisitor turns each operation into Canvas calls, a
 * footer follows on each page, and the finished bytes go through set_document_language. Canvas
 * keeps its fill and stroke from one operation to the next, so drawing code sets the fill it needs
 * and clears a stroke after use. The FreeType library behind the drawing fonts is shared by the
 * whole process and guarded by freetype_mutex.
 */
#include "app/report/render.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>
#include <mutex>
#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "app/report/cairo_start.hpp"
#include "app/report/pdf_language.hpp"
#include "app/report/text.hpp"

namespace tinkerly::report {

// Runs clockwise from the top edge, with k placing the control points so that a curve stays close
// to a quarter circle. r must not exceed half the shorter side. With r = 0 the corners collapse to
// a plain rectangle, and with r = w / 2 = h / 2 the result is a disc.
Path rounded_rect(double x, double y, double w, double h, double r) {
    const double k = 0.5522848 * r;
    using S = PathSegment;
    return {
        {S::move, x + r, y},
        {S::line, x + w - r, y},
        {S::curve, x + w - r + k, y, x + w, y + r - k, x + w, y + r},
        {S::line, x + w, y + h - r},
        {S::curve, x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h},
        {S::line, x + r, y + h},
        {S::curve, x + r - k, y + h, x, y + h - r + k, x, y + h - r},
        {S::line, x, y + r},
        {S::curve, x, y + r - k, x + r - k, y, x + r, y},
        {S::close},
    };
}

namespace {

// cairo objects are reference counted: the deleters here give up one reference, and the object can
// live on inside cairo.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct FontFaceDeleter {
    void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
using FontFacePtr = std::unique_ptr<cairo_font_face_t, FontFaceDeleter>;

// cairo keeps font faces in its caches after we drop them, so the FreeType faces behind them are released by
// cairo itself, whenever that is. They therefore hang off one FreeType library that lives for the process.
std::mutex freetype_mutex;
// Initialised on first use and tried once: after a failure it stays null, and writer_font then
// yields no font. Its caller holds freetype_mutex.
FT_Library drawing_library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
    }();
    return library;
}

// cairo calls this when it drops the font face, at a time and on a thread this code does not
// choose, so it takes the lock itself. It must not be called with freetype_mutex held, because the
// mutex is not recursive.
void release_face(void* face) {
    std::lock_guard lock(freetype_mutex);
    FT_Done_Face(static_cast<FT_Face>(face));
}

// Its address alone serves as the key; the content is not used.
const cairo_user_data_key_t kFaceKey{};

// The writer's font for one built-in face, or nothing when it refuses it.
FontFacePtr writer_font(std::span<const unsigned char> bytes) {
    FT_Face face = nullptr;
    {
        // The lock ends before the cairo calls below, since those and the failure path can run
        // release_face, which locks the same mutex.
        std::lock_guard lock(freetype_mutex);
        FT_Library library = drawing_library();
        if (!library) return nullptr;
        // FreeType reads from the given memory without copying it, so the bytes must stay valid
        // for as long as cairo may hold the face.
        if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) return nullptr;
    }
    FontFacePtr font(cairo_ft_font_face_create_for_ft_face(face, 0));
    // Attaching the user data hands the FreeType face over to cairo. If either step fails, cairo
    // will not release it, so it is freed here, after the cairo font that refers to it.
    if (cairo_font_face_status(font.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(font.get(), &kFaceKey, face, release_face) != CAIRO_STATUS_SUCCESS) {
        font.reset();
        release_face(face);
        return nullptr;
    }
    return font;
}

struct WriterFonts {
    FontFacePtr regular, bold;
};

// Moves one 8-bit channel down and scales it to 0..1: for 0x60cdff and shift 16 that is 0x60 = 96,
// so about 0.376.
double channel(Rgb c, int shift) { return static_cast<double>((c >> shift) & 0xff) / 255.0; }

struct Stroke {
    Rgb colour;
    double width;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
};

// The drawing surface of one page with the fill and stroke settings the drawing code sets.
class Canvas {
public:
    // Holds references to both font sets, which must outlive it. Fill and stroke start unset, so
    // neither paints until it is set.
    Canvas(cairo_t* cr, const ReportFonts& fonts, const WriterFonts& writer)
        : cr_(cr), fonts_(fonts), writer_(writer) {}

    void set_fill(std::optional<Rgb> fill) { fill_ = fill; }
    void set_stroke(std::optional<Stroke> stroke) { stroke_ = stroke; }

    void draw_path(const Path& path) {
        cairo_new_path(cr_);
        for (const PathSegment& s : path) {
            switch (s.kind) {
                case PathSegment::move: cairo_move_to(cr_, s.x1, s.y1); break;
                case PathSegment::line: cairo_line_to(cr_, s.x1, s.y1); break;
                case PathSegment::curve: cairo_curve_to(cr_, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3); break;
                case PathSegment::close: cairo_close_path(cr_); break;
            }
        }
        // The fill keeps the path so that the stroke can follow the same outline, and the stroke
        // is painted second to lie on top.
        if (fill_) {
            source(*fill_);
            cairo_fill_preserve(cr_);
        }
        if (stroke_) {
            source(stroke_->colour);
            cairo_set_line_width(cr_, stroke_->width);
            cairo_set_miter_limit(cr_, 10);
            cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr_, stroke_->join);
            cairo_stroke_preserve(cr_);
        }
        // Drops the preserved path, so it cannot join the next drawing.
        cairo_new_path(cr_);
    }

    // Glyphs at their nominal advances, so what is drawn is exactly what the layout measured.
    void draw_text(double x, double y, bool bold, double size, std::string_view text) {
        if (!fill_ || text.empty()) return;
        const FontFace& face = fonts_.face(bold);
        const auto cps = code_points(text);
        std::string utf8;
        glyphs_.clear();
        clusters_.clear();
        std::int64_t units = 0;
        for (char32_t c : cps) {
            // One code point becomes one glyph and one cluster holding its UTF-8 length, so "ё" is
            // 2 bytes and 1 glyph. The clusters must add up to the whole of utf8, which is why the
            // text is encoded anew here and not taken from the input. They let a reader turn
            // glyphs back into text.
            const std::size_t before = utf8.size();
            append_utf8(utf8, c);
            // The position comes from the whole sum of font units, so rounding does not build up
            // along the line. After advances of half an em at size 8, the next glyph stands 4
            // points to the right of x.
            const double gx = x + size * static_cast<double>(units) / static_cast<double>(face.units_per_em());
            glyphs_.push_back(cairo_glyph_t{face.glyph(c), gx, y});
            clusters_.push_back(cairo_text_cluster_t{static_cast<int>(utf8.size() - before), 1});
            units += face.advance(c);
        }
        source(*fill_);
        cairo_set_font_face(cr_, bold ? writer_.bold.get() : writer_.regular.get());
        cairo_set_font_size(cr_, size);
        cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs_.data(),
                               static_cast<int>(glyphs_.size()), clusters_.data(), static_cast<int>(clusters_.size()),
                               cairo_text_cluster_flags_t{});
    }

    void push_transform(double tx, double ty, double scale) {
        // Saves the cairo state that pop_transform restores, so the two must be called in pairs.
        cairo_save(cr_);
        cairo_translate(cr_, tx, ty);
        cairo_scale(cr_, scale, scale);
    }
    void pop_transform() { cairo_restore(cr_); }

    const ReportFonts& fonts() const { return fonts_; }

private:
    void source(Rgb c) { cairo_set_source_rgb(cr_, channel(c, 16), channel(c, 8), channel(c, 0)); }

    cairo_t* cr_;
    const ReportFonts& fonts_;
    const WriterFonts& writer_;
    std::optional<Rgb> fill_;
    std::optional<Stroke> stroke_;
    std::vector<cairo_glyph_t> glyphs_;
    std::vector<cairo_text_cluster_t> clusters_;
};

Path open_path(std::initializer_list<std::pair<double, double>> points) {
    // The path stays open; a caller that wants a closed shape appends a close segment, as the
    // diamond does.
    Path path;
    bool first = true;
    for (auto [x, y] : points) {
        path.push_back({first ? PathSegment::move : PathSegment::line, x, y});
        first = false;
    }
    return path;
}

void draw_row_marker(Canvas& canvas, const std::string& state, double x, double y, double s, std::size_t number) {
    // (x, y) is the top-left corner of a box with side s, and the sizes below scale with s, so
    // badge and rows share this code. number is read for the "step" state alone.
    const double r = s / 2, cx = x + r, cy = y + r;
    if (state == "look" || state == "bad") {
        const double d = 0.92 * r;
        Path diamond = open_path({{cx, cy - d}, {cx + d, cy}, {cx, cy + d}, {cx - d, cy}});
        diamond.push_back({PathSegment::close});
        canvas.set_fill(colour::look_fill);
        canvas.set_stroke(Stroke{colour::look_line, 0.08 * s});
        canvas.draw_path(diamond);
    } else {
        // A state not named here, the empty one included, gets the muted disc and, further down, a
        // dash.
        const Rgb disc = state == "step" ? colour::accent : state == "ok" ? colour::ok : colour::muted;
        canvas.set_fill(disc);
        // Relies on no stroke being set on entry; a leftover one would outline the disc.
        canvas.draw_path(rounded_rect(x, y, s, s, r));
        if (state == "step") {
            const std::string digits = std::to_string(number);
            const double f = 0.6 * s;
            // Measured with the layout's font metrics to centre the digits. The baseline sits 0.36
            // of the font size below the centre: for s = 13 the size is 7.8 and the offset about
            // 2.8.
            const double w = text_width(canvas.fonts(), digits, true, f);
            canvas.set_fill(colour::white);
            canvas.draw_text(cx - w / 2, cy + 0.36 * f, true, f, digits);
        } else {
            canvas.set_fill(std::nullopt);
            canvas.set_stroke(Stroke{colour::white, 0.12 * s});
            if (state == "ok") {
                canvas.draw_path(open_path({{cx - 0.42 * r, cy + 0.02 * r}, {cx - 0.1 * r, cy + 0.34 * r},
                                            {cx + 0.45 * r, cy - 0.3 * r}}));
            } else {
                canvas.draw_path(open_path({{cx - 0.4 * r, cy}, {cx + 0.4 * r, cy}}));
            }
        }
    }
    // Without this the next filled shape, such as a badge or a rule, would get this marker's
    // outline.
    canvas.set_stroke(std::nullopt);
}

void draw_page_header(Canvas& canvas) {
    canvas.set_fill(colour::band);
    canvas.draw_path(rounded_rect(0, 0, page::width, 88, 0));

    // The page's title-bar mark, drawn in its own 24-unit grid: its square (2, 2) to (22, 22) lands on the box
    // (48, 31) to (74, 57), centred on the band's middle line.
    constexpr double scale = 26.0 / 20.0;
    canvas.push_transform(48 - 2 * scale, 31 - 2 * scale, scale);
    canvas.set_fill(colour::logo);
    canvas.draw_path(rounded_rect(2, 2, 20, 20, 6));
    // Filling would close the open tick into a triangle, so it is only stroked.
    canvas.set_fill(std::nullopt);
    canvas.set_stroke(Stroke{colour::band, 2.2, CAIRO_LINE_JOIN_ROUND});
    canvas.draw_path(open_path({{8, 12.5}, {11, 15.5}, {16, 9.5}}));
    canvas.set_stroke(std::nullopt);
    canvas.pop_transform();

    canvas.set_fill(colour::product_name);
    canvas.draw_text(99.777138, 57, true, 16.12, "Tinkerly");
}

struct DrawVisitor {
    // std::visit needs an overload for each alternative of DrawOp, so a new operation does not
    // compile until it is handled here.
    Canvas& canvas;

    void operator()(const HeaderOp&) const { draw_page_header(canvas); }
    void operator()(const TextLineOp& op) const {
        canvas.set_fill(op.colour);
        canvas.draw_text(op.x, op.y, op.bold, op.size, op.text);
    }
    void operator()(const ToneBadgeOp& op) const {
        canvas.set_fill(op.background);
        canvas.draw_path(rounded_rect(48, op.y, op.width, op.height, 10));
        // Parts of a badge continued on later pages draw the background alone.
        if (op.marker) draw_row_marker(canvas, op.tone, 64, op.y + 17, 18, 0);
    }
    void operator()(const FactsRulesOp& op) const {
        // The rules are filled strips 0.75 high, not strokes. The lower one starts at y + height,
        // so it lies just below the measured block.
        canvas.set_fill(colour::rule);
        canvas.draw_path(rounded_rect(48, op.y, op.width, 0.75, 0));
        canvas.draw_path(rounded_rect(48, op.y + op.height, op.width, 0.75, 0));
    }
    void operator()(const SectionBarOp& op) const {
        canvas.set_fill(colour::accent);
        // op.y is the title's baseline: the bar reaches from 11 above it to 3 below, and a radius
        // of half its width rounds both ends.
        canvas.draw_path(rounded_rect(48, op.y - 11, 3, 14, 1.5));
    }
    // The index counts from zero, so the first row's "step" marker shows 1.
    void operator()(const RowMarkerOp& op) const { draw_row_marker(canvas, op.state, 49, op.y + 0.5, 13, op.index + 1); }
};

// Drawn here and not as a layout operation, with the page count taken from the finished list of
// pages.
void draw_footer(Canvas& canvas, const std::string& id, std::size_t number, std::size_t count) {
    canvas.set_fill(colour::rule);
    canvas.draw_path(rounded_rect(page::left, page::footer_rule_y, page::content_width, 0.75, 0));
    canvas.set_fill(colour::muted);
    canvas.draw_text(page::left, page::footer_baseline, false, 8, "Tinkerly \u00b7 " + id);
    if (count > 1) {
        const std::string numbers = std::to_string(number) + " / " + std::to_string(count);
        // The width is measured so that the numbers end exactly at the right margin.
        const double w = text_width(canvas.fonts(), numbers, false, 8);
        canvas.draw_text(page::right - w, page::footer_baseline, false, 8, numbers);
    }
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    // cairo lends the data for the duration of the call, so it is copied into the string behind
    // closure.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::expected<std::string, std::string> draw_pages(const std::vector<Page>& pages, const Doc& doc,
                                                   const ReportFonts& fonts, const WriterFonts& writer) {
    // Declared before the surface and so destroyed after it: the surface may still write through
    // append_bytes while it is being destroyed, as on the early returns.
    std::string bytes;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(append_bytes, &bytes, page::width, page::height));
    if (auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        return std::unexpected(std::string(cairo_status_to_string(status)));
    }
    if (!doc.title.empty()) cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, doc.title.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Tinkerly");
    {
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
            cairo_font_options_create(), cairo_font_options_destroy);
        // Hinting would shift outlines and round advances to a pixel grid, and the text would no
        // longer match the unhinted widths that the layout measured.
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr.get(), options.get());
        for (std::size_t p = 0; p < pages.size(); ++p) {
            // A new Canvas for each page, so fill and stroke do not carry over from the page
            // before.
            Canvas canvas(cr.get(), fonts, writer);
            for (const DrawOp& op : pages[p].ops) std::visit(DrawVisitor{canvas}, op);
            draw_footer(canvas, doc.id, p + 1, pages.size());
            cairo_show_page(cr.get());
        }
        // A cairo context keeps its first error and ignores later drawing, so one check after the
        // loop covers all pages.
        if (auto status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS) {
            return std::unexpected(std::string(cairo_status_to_string(status)));
        }
    }
    // Finishing writes the rest of the PDF into bytes, so it has to come before the return, and
    // the status is checked again because output errors can show up here.
    cairo_surface_finish(surface.get());
    if (auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        return std::unexpected(std::string(cairo_status_to_string(status)));
    }
    surface.reset();
    return bytes;
}

}  // namespace

std::expected<std::string, std::string> render_report_pdf(const Doc& doc, const DeviceFacts& facts) {
    start_cairo();
    WriterFonts writer{writer_font(builtin_regular_font()), writer_font(builtin_bold_font())};
    // Both faces are required, even if a report should use just one.
    if (!writer.regular || !writer.bold) return std::unexpected(std::string("font"));
    auto fonts = ReportFonts::load();
    if (!fonts) return std::unexpected(fonts.error());
    const auto pages = layout_report(doc, facts, *fonts);
    auto bytes = draw_pages(pages, doc, *fonts, writer);
    if (!bytes) return bytes;
    // Comes last because it appends to a complete PDF, including its cross-reference table.
    return set_document_language(std::move(*bytes), doc.lang);
}

}  // namespace tinkerly::report
