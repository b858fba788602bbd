/*
 * Parses fonts with FreeType and uses their nominal advances to measure text and break it into
 * lines. Each character's advance is looked up once per face and kept as an integer in font units.
 * Widths are summed in those integers and scaled to a font size only at the end, so measuring and
 * wrapping agree on the same text. The caches are filled from const methods without a lock, so two
 * threads must not measure with one face at once.
 */
#include "app/report/fonts.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "app/report/text.hpp"

namespace tinkerly::report {
namespace {

std::string freetype_error(FT_Error error) {
    const char* text = FT_Error_String(error);
    // FT_Error_String answers null when FreeType was built without its message table; the number
    // is then all there is to report.
    if (text) return std::string("font parser: ") + text;
    return "font parser: FreeType error " + std::to_string(error);
}

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Characters below this bound are cached in a flat table; every covered character is below it.
constexpr char32_t kFlatCache = 0x2800;

}  // namespace

// The order of the two owners matters: FT_Done_FreeType also destroys the faces still open in the
// library, so closing the face after it would free the face twice.
struct FontFace::Impl {
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face;  // declared after the library: released first
    // -1 marks a character not measured yet. The table has 10240 entries of 8 bytes, about 80 KiB
    // for each face.
    mutable std::vector<std::int64_t> flat = std::vector<std::int64_t>(kFlatCache, -1);
    mutable std::unordered_map<char32_t, std::int64_t> others;
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    units_per_em_ = impl_->face->units_per_EM;
}

// Defaulted here and not in the header because unique_ptr needs the complete Impl to destroy it. A
// moved-from face holds no Impl and may only be destroyed or assigned to.
FontFace::~FontFace() = default;
FontFace::FontFace(FontFace&&) noexcept = default;
FontFace& FontFace::operator=(FontFace&&) noexcept = default;

std::expected<FontFace, std::string> FontFace::parse(std::span<const unsigned char> bytes) {
    auto impl = std::make_unique<Impl>();
    FT_Library library = nullptr;
    if (FT_Error e = FT_Init_FreeType(&library)) return std::unexpected(freetype_error(e));
    // Owned from here on, so the error returns below release the library too.
    impl->library.reset(library);
    FT_Face face = nullptr;
    if (FT_Error e = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face)) {
        return std::unexpected(freetype_error(e));
    }
    impl->face.reset(face);
    // Bitmap-only faces have no em size. Every width is divided by this value, so zero must not
    // get past this point.
    if (face->units_per_EM == 0) return std::unexpected(std::string("font parser: the face has no units per em"));
    return FontFace(std::move(impl));
}

std::uint32_t FontFace::glyph(char32_t c) const { return FT_Get_Char_Index(impl_->face.get(), c); }

std::int64_t FontFace::advance(char32_t c) const {
    std::int64_t* slot = nullptr;
    if (c < kFlatCache) {
        slot = &impl_->flat[c];
    } else {
        // try_emplace keeps a value that is already there and inserts -1 only for a new character.
        slot = &impl_->others.try_emplace(c, -1).first->second;
    }
    if (*slot >= 0) return *slot;
    // The fallback is cached like a real advance, so a missing glyph is not searched for again.
    // With 2000 units per em it is 1000.
    std::int64_t value = units_per_em_ / 2;
    if (FT_UInt g = FT_Get_Char_Index(impl_->face.get(), c); g != 0) {
        FT_Fixed units = 0;
        // FT_LOAD_NO_SCALE gives the advance in font units, so no size has to be set on the face.
        // A zero advance, as combining marks may have, also ends up as half an em.
        if (FT_Get_Advance(impl_->face.get(), g, FT_LOAD_NO_SCALE, &units) == 0 && units > 0) value = units;
    }
    *slot = value;
    return value;
}

std::expected<ReportFonts, std::string> ReportFonts::load() {
    auto regular = FontFace::parse(builtin_regular_font());
    if (!regular) return std::unexpected(regular.error());
    auto bold = FontFace::parse(builtin_bold_font());
    if (!bold) return std::unexpected(bold.error());
    return ReportFonts{std::move(*regular), std::move(*bold)};
}

namespace {

double width_of(const FontFace& face, std::int64_t units, double size) {
    return size * static_cast<double>(units) / static_cast<double>(face.units_per_em());
}

std::int64_t units_of(const FontFace& face, const std::vector<char32_t>& text) {
    std::int64_t sum = 0;
    for (char32_t c : text) sum += face.advance(c);
    return sum;
}

}  // namespace

double text_width(const ReportFonts& fonts, std::string_view text, bool bold, double size) {
    const FontFace& face = fonts.face(bold);
    return width_of(face, units_of(face, code_points(text)), size);
}

std::vector<std::string> wrap_text(const ReportFonts& fonts, std::string_view text, bool bold, double size,
                                   double width) {
    const FontFace& face = fonts.face(bold);
    const std::int64_t blank = face.advance(U' ');
    const auto cps = code_points(text);
    std::vector<std::string> lines;

    // The running line as text and as its advance sum, so no candidate is measured from scratch. The sum of
    // integer advances is exact, so this equals text_width of the same text.
    std::string line;
    std::int64_t line_units = 0;
    std::size_t line_chars = 0;
    // Clearing after the move is needed: a moved-from string has an unspecified value.
    auto emit = [&] {
        lines.push_back(std::move(line));
        line.clear();
        line_units = 0;
        line_chars = 0;
    };

    std::size_t i = 0;
    const std::size_t n = cps.size();
    while (true) {
        // One paragraph: [i, end).
        std::size_t end = i;
        while (end < n && cps[end] != U'\n') ++end;
        std::size_t k = i;
        while (k < end) {
            while (k < end && is_white_space(cps[k])) ++k;
            if (k == end) break;
            std::size_t w_end = k;
            while (w_end < end && !is_white_space(cps[w_end])) ++w_end;
            std::int64_t word_units = 0;
            for (std::size_t j = k; j < w_end; ++j) word_units += face.advance(cps[j]);
            // The joining blank counts only between words; runs of white space in the input shrink
            // to that one blank.
            const std::int64_t candidate = line_chars == 0 ? word_units : line_units + blank + word_units;
            if (width_of(face, candidate, size) <= width) {
                if (line_chars != 0) {
                    line += ' ';
                    ++line_chars;
                }
                for (std::size_t j = k; j < w_end; ++j) append_utf8(line, cps[j]);
                line_units = candidate;
                line_chars += w_end - k;
            } else {
                // The word starts on a fresh line and is cut only if it is wider than a whole
                // line. With characters 5 wide and a width of 16, "abcdefg" gives "abc" and "def",
                // and "g" stays open for the next word to join.
                if (line_chars != 0) emit();
                for (std::size_t j = k; j < w_end; ++j) {
                    append_utf8(line, cps[j]);
                    line_units += face.advance(cps[j]);
                    ++line_chars;
                    // Requiring more than one character keeps a single too wide character on its
                    // line; without it an empty line would be emitted before it.
                    if (line_chars > 1 && width_of(face, line_units, size) > width) {
                        // Move the last character to a new line of its own.
                        std::string last;
                        append_utf8(last, cps[j]);
                        // A character takes one to four bytes in UTF-8, so the cut is made by its
                        // encoded length.
                        line.resize(line.size() - last.size());
                        emit();
                        line = std::move(last);
                        line_units = face.advance(cps[j]);
                        line_chars = 1;
                    }
                }
            }
            k = w_end;
        }
        // Runs once per paragraph, even an empty one: "" gives one empty line and "a\n" gives "a"
        // and an empty line. Callers can count on at least one line.
        emit();
        if (end == n) break;
        i = end + 1;
    }
    return lines;
}

}  // namespace tinkerly::report
