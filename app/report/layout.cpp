#include "app/report/layout.hpp"

#include <algorithm>

#include "app/report/text.hpp"

namespace tinkerly::report {

Rgb badge_background(const std::string& tone) {
    if (tone == "ok") return 0xdfefe6;
    if (tone == "look") return 0xf7ecdb;
    return 0xeef1f6;
}

Rgb badge_text(const std::string& tone) {
    if (tone == "ok") return colour::ok;
    if (tone == "look") return colour::look_line;
    return colour::muted;
}

namespace {

class Layout {
public:
    explicit Layout(const ReportFonts& fonts) : fonts_(fonts) { pages_.push_back(Page{{HeaderOp{}}}); }

    std::vector<Page> take() { return std::move(pages_); }

    void add(DrawOp op) { pages_.back().ops.push_back(std::move(op)); }
    void new_page() { pages_.emplace_back(); }
    void text(const std::string& line, Rgb colour, double x, double y, double size, bool bold) {
        add(TextLineOp{line, colour, x, y, size, bold});
    }
    std::vector<std::string> wrap(const std::string& text, bool bold, double size, double width) const {
        return wrap_text(fonts_, text, bold, size, width);
    }

private:
    const ReportFonts& fonts_;
    std::vector<Page> pages_;
};

double lines(const std::vector<std::string>& v) { return static_cast<double>(v.size()); }

// Places the lines of one row from y on; a row taller than a whole page is continued on the next pages instead
// of running over the footer. Answers the y after the row.
double place_row(Layout& out, const Row& row, std::size_t index, const std::vector<std::string>& text, double y) {
    const double need = 15 * lines(text) + 6;
    if (y + need > page::bottom) {
        const bool fits_a_page = page::row_top + need <= page::bottom;
        if (fits_a_page || y + 15 + 6 > page::bottom) {
            out.new_page();
            y = page::row_top;
        }
    }
    out.add(RowMarkerOp{row.state, index, y});
    double base = y;  // top of the part of the row on the current page
    for (std::size_t i = 0, on_page = 0; i < text.size(); ++i, ++on_page) {
        if (on_page > 0 && base + 15 * static_cast<double>(on_page + 1) + 6 > page::bottom) {
            out.new_page();
            base = page::row_top;
            on_page = 0;
        }
        out.text(text[i], colour::text, 70, base + 10.5 + 15 * static_cast<double>(on_page), 10.5, false);
        if (i + 1 == text.size()) return base + 15 * static_cast<double>(on_page + 1) + 6;
    }
    return base + 15 + 6;  // not reached: a wrapped text has at least one line
}

// One text line of a block that moves as a whole, at `offset` below the block's top.
struct BlockLine {
    TextLineOp op;
    double offset;
};

// A block of lines on one box (the badge, the facts table), placed from `top` on. When the block does not fit
// above the bottom limit it is cut between lines and continued on the next pages, each part in a box of its
// own, rather than running over the footer. `head` is the space above the first line, `foot` below the last.
// Answers the bottom of the last part.
template <typename MakeBox>
double place_block(Layout& out, std::vector<BlockLine> lines, double top, double height, double foot,
                   MakeBox make_box) {
    if (top + height <= page::bottom || lines.empty()) {
        out.add(make_box(top, height, true));
        for (auto& line : lines) {
            line.op.y = top + line.offset;
            out.add(std::move(line.op));
        }
        return top + height;
    }
    const double head = lines.front().offset;
    std::size_t next = 0;
    double shift = 0;  // offset of this part's top within the whole block
    bool first = true;
    while (true) {
        std::size_t end = next;
        while (end < lines.size() && top + lines[end].offset - shift + foot <= page::bottom) ++end;
        if (end == next) {
            if (top == page::row_top) ++end;  // not even one line fits a fresh page: it goes alone
            else {
                out.new_page();
                top = page::row_top;
                shift = lines[next].offset - head;
                continue;
            }
        }
        const bool last = end == lines.size();
        const double part = (last ? height : lines[end - 1].offset + foot) - shift;
        out.add(make_box(top, part, first));
        for (std::size_t i = next; i < end; ++i) {
            lines[i].op.y = top + lines[i].offset - shift;
            out.add(std::move(lines[i].op));
        }
        if (last) return top + part;
        out.new_page();
        top = page::row_top;
        shift = lines[end].offset - head;
        next = end;
        first = false;
    }
}

// Lines at a fixed advance from `baseline` on; a line whose baseline would pass the bottom limit goes on to a
// new page at `continued`. Answers the baseline after the last line.
double place_lines(Layout& out, const std::vector<std::string>& lines, Rgb colour, double x, double baseline,
                   double advance, double size, bool bold, double continued) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 && baseline > page::bottom) {
            out.new_page();
            baseline = continued;
        }
        out.text(lines[i], colour, x, baseline, size, bold);
        baseline += advance;
    }
    return baseline;
}

}  // namespace

std::vector<Page> layout_report(const Doc& doc, const DeviceFacts& device, const ReportFonts& fonts) {
    Layout out(fonts);
    using page::content_width;

    // Title and date.
    auto title = out.wrap(doc.title, true, 24, content_width);
    double y = place_lines(out, title, colour::text, 48, 132, 30, 24, true, page::section_top);
    auto date = out.wrap(doc.date, false, 11, content_width);
    const double badge_top = place_lines(out, date, colour::muted, 48, y - 10, 15, 11, false, page::section_top) + 14;

    // Badge.
    const bool has_summary = !trim_white_space(doc.summary).empty();
    auto summary = has_summary ? out.wrap(doc.summary, false, 11, 437.28) : std::vector<std::string>{};
    auto outcome = out.wrap(doc.outcome, true, 15, 437.28);
    double inner = 20 * lines(outcome) + 16;
    if (has_summary) inner += 16 * lines(summary) + 4;
    std::vector<BlockLine> badge;
    for (std::size_t i = 0; i < outcome.size(); ++i) {
        badge.push_back({TextLineOp{outcome[i], badge_text(doc.tone), 94, 0, 15, true}, 30 + 20.0 * i});
    }
    for (std::size_t i = 0; i < summary.size(); ++i) {
        const double offset = 30 + 20 * lines(outcome) + 2 + 16.0 * i;
        badge.push_back({TextLineOp{summary[i], colour::text, 94, 0, 11, false}, offset});
    }
    y = place_block(out, std::move(badge), badge_top, inner + 14, 18, [&](double top, double height, bool first) {
            return ToneBadgeOp{doc.tone, badge_background(doc.tone), top, content_width, height, first};
        }) + 22;

    // Facts, one column each, the device facts last.
    std::vector<Pair> facts = doc.facts;
    if (device.computer) facts.push_back({doc.device[0], *device.computer});
    if (device.system) facts.push_back({doc.device[1], *device.system});
    if (!facts.empty()) {
        const double column = content_width / static_cast<double>(facts.size());
        double tallest = 0;
        std::vector<BlockLine> table;
        for (std::size_t m = 0; m < facts.size(); ++m) {
            const double x = 48 + static_cast<double>(m) * column;
            auto label = out.wrap(to_upper(facts[m][0]), true, 8, column - 12);
            auto value = out.wrap(facts[m][1], false, 11, column - 12);
            for (std::size_t i = 0; i < label.size(); ++i) {
                table.push_back({TextLineOp{label[i], colour::muted, x, 0, 8, true}, 20 + 11.0 * i});
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                const double offset = 20 + 11 * lines(label) + 4 + 15.0 * i;
                table.push_back({TextLineOp{value[i], colour::text, x, 0, 11, false}, offset});
            }
            tallest = std::max(tallest, 11 * lines(label) + 15 * lines(value));
        }
        const double height = tallest + 26;
        // A table that fits a page but not the rest of this one starts the next page; a taller one is cut
        // between lines. Cutting needs the lines in top-to-bottom order across the columns.
        if (y + height > page::bottom && page::row_top + height <= page::bottom) {
            out.new_page();
            y = page::row_top;
        }
        if (y + height > page::bottom) {
            std::stable_sort(table.begin(), table.end(),
                             [](const BlockLine& a, const BlockLine& b) { return a.offset < b.offset; });
        }
        y = place_block(out, std::move(table), y, height, 12, [&](double top, double h, bool) {
                return FactsRulesOp{top, content_width, h};
            }) + 12;
    }

    // Sections with their rows.
    for (const Section& section : doc.sections) {
        if (section.rows.empty()) continue;
        auto heading = out.wrap(section.title, true, 12.5, 489.28);
        std::vector<std::vector<std::string>> rows;
        rows.reserve(section.rows.size());
        for (const Row& row : section.rows) rows.push_back(out.wrap(row.text, false, 10.5, 477.28));

        if (y + 22 + 17 * lines(heading) + 15 * lines(rows.front()) + 6 > page::bottom) {
            out.new_page();
            y = page::section_top;
        } else {
            y += 22;
        }
        out.add(SectionBarOp{y});
        // A heading too long for the page goes on over the next pages rather than over the footer.
        double line_y = y;
        for (std::size_t i = 0; i < heading.size(); ++i) {
            if (i > 0 && line_y > page::bottom) {
                out.new_page();
                line_y = page::section_top;
            }
            out.text(heading[i], colour::text, 58, line_y, 12.5, true);
            line_y += 17;
        }
        y = line_y - 1;

        for (std::size_t k = 0; k < section.rows.size(); ++k) y = place_row(out, section.rows[k], k, rows[k], y);
    }
    return out.take();
}

}  // namespace tinkerly::report
