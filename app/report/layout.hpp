#pragma once
// The layout pass: wraps every text, decides the page breaks and records what each page draws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/report/doc.hpp"
#include "app/report/fonts.hpp"

namespace tinkerly::report {

using Rgb = std::uint32_t;  // 0xRRGGBB

namespace colour {
inline constexpr Rgb text = 0x15171c, muted = 0x596072, rule = 0xdcdfe6, accent = 0x0b6bcb, band = 0x202020,
                     product_name = 0xeef1f6, logo = 0x60cdff, white = 0xffffff, look_fill = 0xe09b00,
                     look_line = 0x8a4d00, ok = 0x188a4a;
}

namespace page {
inline constexpr double width = 595.28, height = 841.89, left = 48, content_width = 499.28, right = 547.28,
                        bottom = 777.89, footer_rule_y = 797.89, footer_baseline = 811.89,
                        section_top = 70, row_top = 48;
}

struct HeaderOp {};
struct TextLineOp {
    std::string text;
    Rgb colour = colour::text;
    double x = 0, y = 0, size = 0;
    bool bold = false;
};
struct ToneBadgeOp {
    std::string tone;
    Rgb background = 0;
    double y = 0, width = 0, height = 0;
    bool marker = true;  // false on the parts of a badge continued on later pages
};
struct FactsRulesOp {
    double y = 0, width = 0, height = 0;
};
struct SectionBarOp {
    double y = 0;  // first baseline of the section title
};
struct RowMarkerOp {
    std::string state;
    std::size_t index = 0;  // position of the row in its section
    double y = 0;
};

using DrawOp = std::variant<HeaderOp, TextLineOp, ToneBadgeOp, FactsRulesOp, SectionBarOp, RowMarkerOp>;

struct Page {
    std::vector<DrawOp> ops;
};

// Badge background and outcome colour of a tone.
Rgb badge_background(const std::string& tone);
Rgb badge_text(const std::string& tone);

std::vector<Page> layout_report(const Doc& doc, const DeviceFacts& facts, const ReportFonts& fonts);

}  // namespace tinkerly::report
