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

}  // namespace

std::vector<Page> layout_report(const Doc& doc, const DeviceFacts& device, const ReportFonts& fonts) {
    Layout out(fonts);
    using page::content_width;

    // Title and date.
    auto title = out.wrap(doc.title, true, 24, content_width);
    for (std::size_t i = 0; i < title.size(); ++i) out.text(title[i], colour::text, 48, 132 + 30.0 * i, 24, true);
    double y = 132 + 30 * lines(title);
    auto date = out.wrap(doc.date, false, 11, content_width);
    for (std::size_t i = 0; i < date.size(); ++i) out.text(date[i], colour::muted, 48, y - 10 + 15.0 * i, 11, false);

    // Badge.
    const double badge_top = y - 10 + 15 * lines(date) + 14;
    const bool has_summary = !trim_white_space(doc.summary).empty();
    auto summary = has_summary ? out.wrap(doc.summary, false, 11, 437.28) : std::vector<std::string>{};
    auto outcome = out.wrap(doc.outcome, true, 15, 437.28);
    double inner = 20 * lines(outcome) + 16;
    if (has_summary) inner += 16 * lines(summary) + 4;
    out.add(ToneBadgeOp{doc.tone, badge_background(doc.tone), badge_top, content_width, inner + 14});
    for (std::size_t i = 0; i < outcome.size(); ++i) {
        out.text(outcome[i], badge_text(doc.tone), 94, badge_top + 30 + 20.0 * i, 15, true);
    }
    for (std::size_t i = 0; i < summary.size(); ++i) {
        out.text(summary[i], colour::text, 94, badge_top + 30 + 20 * lines(outcome) + 2 + 16.0 * i, 11, false);
    }
    y = badge_top + inner + 14 + 22;

    // Facts, one column each, the device facts last.
    std::vector<Pair> facts = doc.facts;
    if (device.computer) facts.push_back({doc.device[0], *device.computer});
    if (device.system) facts.push_back({doc.device[1], *device.system});
    if (!facts.empty()) {
        const double column = content_width / static_cast<double>(facts.size());
        double tallest = 0;
        std::vector<DrawOp> texts;
        for (std::size_t m = 0; m < facts.size(); ++m) {
            const double x = 48 + static_cast<double>(m) * column;
            auto label = out.wrap(to_upper(facts[m][0]), true, 8, column - 12);
            auto value = out.wrap(facts[m][1], false, 11, column - 12);
            for (std::size_t i = 0; i < label.size(); ++i) {
                texts.push_back(TextLineOp{label[i], colour::muted, x, y + 20 + 11.0 * i, 8, true});
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                texts.push_back(TextLineOp{value[i], colour::text, x, y + 20 + 11 * lines(label) + 4 + 15.0 * i, 11, false});
            }
            tallest = std::max(tallest, 11 * lines(label) + 15 * lines(value));
        }
        const double height = tallest + 26;
        out.add(FactsRulesOp{y, content_width, height});
        for (auto& op : texts) out.add(std::move(op));
        y += height + 12;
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
