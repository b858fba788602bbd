#pragma once
// The two Inter faces built into the program, parsed with FreeType for measuring and mapping glyphs.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tinkerly::report {

// The font files as compiled into the executable (Inter 4.001 Regular and SemiBold).
std::span<const unsigned char> builtin_regular_font();
std::span<const unsigned char> builtin_bold_font();

// One face parsed from memory. The bytes must outlive it (the built-in ones live for the whole process).
class FontFace {
public:
    static std::expected<FontFace, std::string> parse(std::span<const unsigned char> bytes);
    FontFace(FontFace&&) noexcept;
    FontFace& operator=(FontFace&&) noexcept;
    ~FontFace();

    unsigned units_per_em() const { return units_per_em_; }
    // Glyph index of a character, 0 when the face does not map it.
    std::uint32_t glyph(char32_t c) const;
    // Nominal advance in font units; a character without a glyph or without an advance counts half an em.
    std::int64_t advance(char32_t c) const;

private:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    unsigned units_per_em_ = 0;
};

struct ReportFonts {
    FontFace regular;
    FontFace bold;
    const FontFace& face(bool is_bold) const { return is_bold ? bold : regular; }

    // Parses both built-in faces; the parser's error text on failure.
    static std::expected<ReportFonts, std::string> load();
};

// size × (sum of nominal advances) / units per em; no kerning, no shaping.
double text_width(const ReportFonts& fonts, std::string_view text, bool bold, double size);

// Lines of the text wrapped at `width`: paragraphs at "\n", words joined by one blank, an overlong word broken
// between characters (a single character wider than the width stays alone on its line).
std::vector<std::string> wrap_text(const ReportFonts& fonts, std::string_view text, bool bold, double size,
                                   double width);

}  // namespace tinkerly::report
