/*
 * Checks how report text is measured, wrapped and placed, without producing a PDF. The first tests
 * cover the fonts, text widths, wrapping, upper-casing and the rounded rectangle path. The layout
 * tests build a Doc, run layout_report on it and read the drawing operations of each page through
 * ops_of and texts_equal. Positions are in points with y growing downwards, and many expected
 * values are written as sums that show the parts they are made of. One set of loaded fonts serves
 * the whole program.
 */
#include <gtest/gtest.h>

#include "app/report/fonts.hpp"
#include "app/report/layout.hpp"
#include "app/report/render.hpp"
#include "app/report/text.hpp"

namespace tinkerly::report {
namespace {

// Loads the fonts on first use and hands out the same object afterwards. Without fonts no test
// here could say anything, so a failed load aborts the program.
const ReportFonts& fonts() {
    static const ReportFonts loaded = [] {
        auto f = ReportFonts::load();
        if (!f) std::abort();
        return std::move(*f);
    }();
    return loaded;
}

using Lines = std::vector<std::string>;

TEST(Fonts, AreInter4WithTheWholeCoverage) {
    for (bool bold : {false, true}) {
        const FontFace& face = fonts().face(bold);
        // Advances are given in these units, so at size 10 one unit is 10/2048 of a point.
        EXPECT_EQ(face.units_per_em(), 2048u);
        // The gaps between the ranges are deliberate limits of the check: U+00AD, U+0149, U+047A
        // to U+047F and U+049E to U+049F, for example, are not asked for.
        std::vector<std::pair<char32_t, char32_t>> ranges = {
            {0x20, 0x7e}, {0xa0, 0xac}, {0xae, 0xff}, {0x100, 0x148}, {0x14a, 0x17f}, {0x218, 0x21b},
            {0x400, 0x479}, {0x480, 0x49d}, {0x4a0, 0x4ff}, {0x2013, 0x2014}, {0x2018, 0x201e}, {0x2026, 0x2026},
            {0x20ac, 0x20ac}, {0x2116, 0x2116}, {0x2122, 0x2122}, {0x2190, 0x2193}, {0x2212, 0x2212}, {0x2713, 0x2713}};
        for (auto [from, to] : ranges) {
            // Glyph 0 is the font's "missing character" glyph, so anything else means the
            // character is mapped.
            for (char32_t c = from; c <= to; ++c) EXPECT_NE(face.glyph(c), 0u) << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(TextWidth, SumsNominalAdvancesAndCountsUnmappedAsHalfAnEm) {
    // Measured one at a time, so that their sum can be compared with the width of the pair.
    const double a = text_width(fonts(), "a", false, 10), v = text_width(fonts(), "V", false, 10);
    EXPECT_GT(a, 0);
    // No kerning: "AV" is exactly the sum of its letters.
    EXPECT_DOUBLE_EQ(text_width(fonts(), "aV", false, 10), a + v);
    EXPECT_GT(text_width(fonts(), "a", true, 10), a);
    EXPECT_DOUBLE_EQ(text_width(fonts(), "\U000F0000", false, 10), 5.0);  // not in the font
    EXPECT_DOUBLE_EQ(text_width(fonts(), "", true, 10), 0.0);
}

TEST(WrapText, FollowsTheParagraphAndWordRules) {
    const double wide = 400;
    // Taking the measured width of "abc" as the limit makes the break fall exactly after three
    // letters, whatever the font's metrics are.
    const double abc = text_width(fonts(), "abc", false, 10);
    struct Case {
        std::string text;
        double width;
        Lines lines;
    };
    // Runs of white space become one space and vanish at line ends, while each newline starts a
    // new line, so "a\n" gives a trailing empty line and "" gives one empty line. A word wider
    // than the line starts on a line of its own and is cut there: "x abcdef" leaves "x" alone
    // although the line had room. At width 1 each line still takes one letter, so wrapping always
    // moves on.
    const std::vector<Case> cases = {
        {"a  b ", wide, {"a b"}},
        {" a b ", wide, {"a b"}},
        {"a\n\nb", wide, {"a", "", "b"}},
        {"", wide, {""}},
        {"a\n", wide, {"a", ""}},
        {"   ", wide, {""}},
        {"a\u00a0\u2003b\tc", wide, {"a b c"}},  // Unicode white space collapses too
        {"abcdef", abc, {"abc", "def"}},
        {"x abcdef", abc, {"x", "abc", "def"}},
        {"W", 1, {"W"}},
        {"WW", 1, {"W", "W"}},
        {"ab ab", text_width(fonts(), "ab ab", false, 10), {"ab ab"}},  // exactly the width still fits
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_text(fonts(), c.text, false, 10, c.width), c.lines) << c.text;
}

// Each line fits, and no line could have taken the next word: the greedy wrap at that width.
void expect_greedy(const Lines& lines, bool bold, double size, double width) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(text_width(fonts(), lines[i], bold, size), width) << lines[i];
        // The last line has no follower, and an empty line stands for a paragraph break. The check
        // suits text without newlines: a line ended by a newline may well have had room for the
        // next word.
        if (i + 1 < lines.size() && !lines[i].empty()) {
            // When the next line holds a single word, find gives npos and substr takes the whole
            // line.
            const std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
            EXPECT_GT(text_width(fonts(), lines[i] + " " + next_word, bold, size), width) << lines[i];
        }
    }
}

TEST(WrapText, HandlesTheFourLanguagesAndAnUnbrokenWord) {
    const std::vector<std::string> texts = {
        "Tinkerly found that the wireless adapter had been switched off in the network settings and switched it on.",
        "Tinkerly hat festgestellt, dass der WLAN-Adapter in den Netzwerkeinstellungen ausgeschaltet war; Größe, Straße.",
        "Tinkerly ha rilevato che l'adattatore senza fili era disattivato nelle impostazioni di rete: è già attivo.",
        "Tinkerly обнаружил, что беспроводной адаптер был отключён в параметрах сети, и включил его снова. Ёлка, № 5.",
    };
    for (const auto& text : texts) {
        auto lines = wrap_text(fonts(), text, false, 10.5, 200);
        // Several lines are needed for the greedy check to compare anything.
        EXPECT_GE(lines.size(), 3u) << text;
        expect_greedy(lines, false, 10.5, 200);
        // Each character has its own glyph, so the widths above come from real advances and not
        // from the half em used for unmapped characters.
        for (char32_t c : code_points(text)) EXPECT_NE(fonts().regular.glyph(c), 0u);
    }
    // A word without any space can only be cut by width. 477.28 is the width that report rows wrap
    // at.
    const std::string word(300, 'W');
    auto lines = wrap_text(fonts(), word, false, 10.5, 477.28);
    std::string joined;
    for (const auto& l : lines) {
        EXPECT_LE(text_width(fonts(), l, false, 10.5), 477.28);
        joined += l;
    }
    // Joined without separators, the pieces must give the word back: no letter is lost or doubled
    // at a cut, and no hyphen is added.
    EXPECT_EQ(joined, word);
    EXPECT_GT(lines.size(), 5u);
}

TEST(UpperCase, IsFullUnicodeUpperCasing) {
    EXPECT_EQ(to_upper("Problem area"), "PROBLEM AREA");
    // The text grows from six letters to seven, so the result cannot be sized from the input.
    EXPECT_EQ(to_upper("Straße"), "STRASSE");
    EXPECT_EQ(to_upper("Area è già"), "AREA È GIÀ");
    EXPECT_EQ(to_upper("Проблема ёж"), "ПРОБЛЕМА ЁЖ");
}

TEST(RoundedRect, PlacesTheCornerCurves) {
    Path p = rounded_rect(10, 20, 100, 50, 10);
    // One move, a line and a curve for each of four corners, and the closing segment.
    ASSERT_EQ(p.size(), 10u);
    EXPECT_EQ(p[0].kind, PathSegment::move);
    EXPECT_DOUBLE_EQ(p[0].x1, 20);
    EXPECT_DOUBLE_EQ(p[1].x1, 100);
    // The rectangle spans x 10 to 110 and y 20 to 70. The first corner runs from (100, 20) to
    // (110, 30), and its control points lie 5.522848 along the tangents: radius 10 times
    // 0.5522848, the usual factor for drawing a quarter circle as one cubic curve.
    EXPECT_DOUBLE_EQ(p[2].x1, 100 + 5.522848);
    EXPECT_DOUBLE_EQ(p[2].y2, 30 - 5.522848);
    EXPECT_DOUBLE_EQ(p[2].x3, 110);
    EXPECT_DOUBLE_EQ(p[2].y3, 30);
    EXPECT_EQ(p[9].kind, PathSegment::close);
    Path square = rounded_rect(0, 0, 4, 2, 0);
    EXPECT_DOUBLE_EQ(square[2].x1, 4);  // no rounding: the controls sit on the corner
    EXPECT_DOUBLE_EQ(square[2].y3, 0);
}

// --- the layout pass, on its drawing operations --------------------------------------------------------------

Doc base_doc() {
    // Leaves summary, facts and sections empty, so the page ends with the badge until a test adds
    // more. With one-line texts the badge covers y 181 to 231, which the positions in the later
    // tests build on.
    Doc d;
    d.lang = "en-GB";
    d.title = "Tinkerly report";
    d.date = "19 December 2025, 10:42";
    d.tone = "ok";
    d.outcome = "Fixed";
    d.device = {"Computer", "System"};
    d.id = "run-1";
    return d;
}

template <typename Op>
std::vector<Op> ops_of(const Page& page) {
    // Copies the operations of one kind in drawing order, so front() and back() of the result are
    // the first and last drawn.
    std::vector<Op> out;
    for (const auto& op : page.ops) {
        if (auto* o = std::get_if<Op>(&op)) out.push_back(*o);
    }
    return out;
}

// Matches a whole drawn line. A text that was wrapped is not found by its full wording, and labels
// must be given in the upper case they are drawn in. Callers use at(0), which throws when nothing
// matched.
std::vector<TextLineOp> texts_equal(const Page& page, const std::string& text) {
    std::vector<TextLineOp> out;
    for (const auto& t : ops_of<TextLineOp>(page)) {
        if (t.text == text) out.push_back(t);
    }
    return out;
}

TEST(Layout, PlacesTheHeadingBlock) {
    Doc d = base_doc();
    auto pages = layout_report(d, {}, fonts());
    ASSERT_EQ(pages.size(), 1u);
    const Page& p = pages[0];
    ASSERT_TRUE(std::holds_alternative<HeaderOp>(p.ops.front()));
    auto title = texts_equal(p, "Tinkerly report");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_DOUBLE_EQ(title[0].y, 132);
    EXPECT_DOUBLE_EQ(title[0].x, 48);
    EXPECT_TRUE(title[0].bold);
    EXPECT_DOUBLE_EQ(title[0].size, 24);
    EXPECT_DOUBLE_EQ(texts_equal(p, d.date).at(0).y, 152);
    EXPECT_EQ(texts_equal(p, d.date).at(0).colour, colour::muted);
    auto badge = ops_of<ToneBadgeOp>(p);
    ASSERT_EQ(badge.size(), 1u);
    EXPECT_DOUBLE_EQ(badge[0].y, 181);
    EXPECT_DOUBLE_EQ(badge[0].height, 50);
    // 595.28, the width of an A4 page in points, less a margin of 48 on both sides.
    EXPECT_DOUBLE_EQ(badge[0].width, 499.28);
    auto outcome = texts_equal(p, "Fixed").at(0);
    EXPECT_DOUBLE_EQ(outcome.y, 211);
    EXPECT_DOUBLE_EQ(outcome.x, 94);
    EXPECT_EQ(outcome.colour, 0x188a4au);
    EXPECT_TRUE(ops_of<FactsRulesOp>(p).empty());  // no facts, no device facts: no table

    // A blank summary adds nothing; a real one adds its lines; an empty title and date still take a line.
    d.summary = " \t ";
    // A summary of white space alone counts as absent, so the badge keeps the height it has for
    // the outcome only.
    EXPECT_DOUBLE_EQ(ops_of<ToneBadgeOp>(layout_report(d, {}, fonts())[0]).at(0).height, 50);
    d.summary = "The adapter was off.";
    auto with_summary = layout_report(d, {}, fonts())[0];
    EXPECT_DOUBLE_EQ(ops_of<ToneBadgeOp>(with_summary).at(0).height, 50 + 20);
    // The outcome's baseline lies 30 below the badge top at 181. The summary's first line comes 20
    // + 2 further down, at 233.
    EXPECT_DOUBLE_EQ(texts_equal(with_summary, d.summary).at(0).y, 181 + 30 + 20 + 2);
    d.title = "";
    d.date = "";
    // Both lines keep their height when empty, so the badge does not move up.
    EXPECT_DOUBLE_EQ(ops_of<ToneBadgeOp>(layout_report(d, {}, fonts())[0]).at(0).y, 181);
}

TEST(Layout, WrapsEachRoleAtItsWidth) {
    const std::string words =
        "Tinkerly checked the wireless adapter, the router's answer, the name servers and the proxy settings of "
        "the connection, and then it looked at the firewall rules and the power settings of the network card once more";
    Doc d = base_doc();
    d.title = words;
    d.date = words;
    d.outcome = words;
    d.summary = words;
    d.sections = {{words, {{"ok", words}}}};
    auto pages = layout_report(d, {}, fonts());
    // The layout does not label its lines, so a role is recognised by the combination of x, size
    // and weight, which differs for each of the six.
    struct Role {
        const char* name;
        double x, size;
        bool bold;
        double width;
    };
    // The right edge of the content is 48 + 499.28 = 547.28. Title, date, section title and row
    // use all the space from their x to that edge, as in 547.28 - 70 = 477.28. Outcome and summary
    // stop 16 earlier, inside the badge: 547.28 - 94 - 16 = 437.28.
    for (const Role& r : std::vector<Role>{{"title", 48, 24, true, 499.28},
                                           {"date", 48, 11, false, 499.28},
                                           {"outcome", 94, 15, true, 437.28},
                                           {"summary", 94, 11, false, 437.28},
                                           {"section title", 58, 12.5, true, 489.28},
                                           {"row", 70, 10.5, false, 477.28}}) {
        Lines lines;
        // Lines are gathered over all pages, because the long texts may push the rows past the
        // first one.
        for (const auto& page : pages) {
            for (const auto& t : ops_of<TextLineOp>(page)) {
                if (t.x == r.x && t.size == r.size && t.bold == r.bold) lines.push_back(t.text);
            }
        }
        SCOPED_TRACE(r.name);
        // With a single line the wrap width would not be tested at all.
        EXPECT_GE(lines.size(), 2u);
        expect_greedy(lines, r.bold, r.size, r.width);
    }
}

TEST(Layout, ColoursTheBadgeByTone) {
    struct Case {
        std::string tone;
        Rgb background, text;
    };
    // Only "ok" and "look" have colours of their own. "bad" and the upper-case "OK" share the pair
    // of "past", so unknown tones fall back to it and the comparison heeds case.
    for (const auto& c : std::vector<Case>{{"ok", 0xdfefe6, 0x188a4a}, {"look", 0xf7ecdb, 0x8a4d00},
                                           {"past", 0xeef1f6, 0x596072}, {"bad", 0xeef1f6, 0x596072},
                                           {"OK", 0xeef1f6, 0x596072}}) {
        Doc d = base_doc();
        d.tone = c.tone;
        auto p = layout_report(d, {}, fonts())[0];
        auto badge = ops_of<ToneBadgeOp>(p).at(0);
        EXPECT_EQ(badge.background, c.background) << c.tone;
        // The tone is passed on unchanged even when its colours are the fallback ones.
        EXPECT_EQ(badge.tone, c.tone);
        EXPECT_EQ(texts_equal(p, "Fixed").at(0).colour, c.text) << c.tone;
    }
}

TEST(Layout, PutsFactsAndDeviceFactsInColumns) {
    Doc d = base_doc();
    d.facts = {{"Problem area", "Network and internet connection through the wireless adapter"}};
    auto p = layout_report(d, DeviceFacts{"DESKTOP-7", "Windows 11 Pro 23H2"}, fonts())[0];
    // One fact and two device facts fill three equal columns, each about 166.43 wide.
    const double c = 499.28 / 3;
    auto label = texts_equal(p, "PROBLEM AREA");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_DOUBLE_EQ(label[0].y, 253 + 20);
    EXPECT_TRUE(label[0].bold);
    EXPECT_DOUBLE_EQ(label[0].size, 8);
    EXPECT_DOUBLE_EQ(texts_equal(p, "COMPUTER").at(0).x, 48 + c);
    EXPECT_DOUBLE_EQ(texts_equal(p, "SYSTEM").at(0).x, 48 + 2 * c);
    // The table starts at 253, which is 22 below the badge's end at 231. A label's baseline is 20
    // below that, and the first value line another 11 + 4, at 288.
    EXPECT_DOUBLE_EQ(texts_equal(p, "DESKTOP-7").at(0).y, 253 + 20 + 11 + 4);

    // The long value wraps at the column width less 12 (154.43).
    Lines value;
    for (const auto& t : ops_of<TextLineOp>(p)) {
        // The date is also drawn at x 48 in size 11, so the limit on y keeps it out of the value's
        // lines.
        if (t.x == 48 && t.size == 11 && t.y > 253) value.push_back(t.text);
    }
    ASSERT_GE(value.size(), 2u);
    expect_greedy(value, false, 11, c - 12);
    auto rules = ops_of<FactsRulesOp>(p).at(0);
    EXPECT_DOUBLE_EQ(rules.y, 253);
    // The tallest column sets the height: 11 for the label, 15 for each value line and 26 of
    // padding. Two lines would give 67.
    EXPECT_DOUBLE_EQ(rules.height, 11 + 15 * static_cast<double>(value.size()) + 26);

    // Only the device facts that are known get a column.
    auto one = layout_report(base_doc(), DeviceFacts{std::nullopt, "Windows 10 Home"}, fonts())[0];
    // An unknown computer name leaves no gap; the system fact moves to the left margin.
    EXPECT_DOUBLE_EQ(texts_equal(one, "SYSTEM").at(0).x, 48);
    EXPECT_TRUE(texts_equal(one, "COMPUTER").empty());
}

TEST(Layout, MarksRowsByStateAndNumbersThemByPosition) {
    Doc d = base_doc();
    d.sections = {{"Empty", {}},
                  {"Done", {{"ok", "a"}, {"step", "b"}, {"step", "c"}, {"look", "d"}, {"bad", "e"}, {"past", "f"}}}};
    auto p = layout_report(d, {}, fonts())[0];
    EXPECT_TRUE(texts_equal(p, "Empty").empty());  // a section without rows is left out, title too
    auto bars = ops_of<SectionBarOp>(p);
    ASSERT_EQ(bars.size(), 1u);
    // The badge ends at 231 and the empty table position is 253, so the first section opens 22
    // lower, at 275. The empty section before it takes no space.
    EXPECT_DOUBLE_EQ(bars[0].y, 253 + 22);
    EXPECT_DOUBLE_EQ(texts_equal(p, "Done").at(0).x, 58);
    auto markers = ops_of<RowMarkerOp>(p);
    ASSERT_EQ(markers.size(), 6u);
    const std::vector<std::string> states = {"ok", "step", "step", "look", "bad", "past"};
    for (std::size_t k = 0; k < markers.size(); ++k) {
        EXPECT_EQ(markers[k].state, states[k]);
        // The index counts every row of the section from 0, whatever its state: the two "step"
        // rows get 1 and 2, not 0 and 1.
        EXPECT_EQ(markers[k].index, k);
        // The first row starts 16 below the bar at 275, and each one-line row takes 21, so row 2
        // lies at 333.
        EXPECT_DOUBLE_EQ(markers[k].y, 291 + 21.0 * k);
    }
    EXPECT_DOUBLE_EQ(texts_equal(p, "a").at(0).y, 291 + 10.5);
    EXPECT_DOUBLE_EQ(texts_equal(p, "a").at(0).x, 70);
}

Section rows(const std::string& title, std::size_t n) {
    // Each row is short enough for one line and so takes 21 points, which lets the page break
    // tests work out exactly where a row ends.
    Section s{title, {}};
    for (std::size_t i = 0; i < n; ++i) s.rows.push_back({"step", "row " + std::to_string(i)});
    return s;
}

TEST(Layout, BreaksPagesForRowsAndSections) {
    Doc d = base_doc();
    // Rows start at 291 and take 21 each: row 22 ends at 774 and stays, row 23 would end at 795.
    d.sections = {rows("First", 30), rows("Second", 2)};
    auto pages = layout_report(d, {}, fonts());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(ops_of<RowMarkerOp>(pages[0]).back().index, 22u);
    // The header is drawn on the first page only, so rows on a following page can start at the top
    // margin of 48.
    EXPECT_FALSE(std::holds_alternative<HeaderOp>(pages[1].ops.front()));
    // Row numbering goes on across the break.
    auto moved = ops_of<RowMarkerOp>(pages[1]).front();
    EXPECT_EQ(moved.index, 23u);
    EXPECT_DOUBLE_EQ(moved.y, 48);
    EXPECT_DOUBLE_EQ(texts_equal(pages[1], "row 23").at(0).y, 58.5);

    // A section whose title and first row no longer fit opens the next page at 70.
    d.sections = {rows("First", 23), rows("Second", 2)};
    // The 23 rows end at 291 + 23 * 21 = 774, as in the case before, so there is no room left
    // below them for a title and a row.
    pages = layout_report(d, {}, fonts());
    ASSERT_EQ(pages.size(), 2u);
    // The gap of 22 above a section is kept at the top of a page: 48 + 22 = 70. The first row
    // follows 16 lower, at 86.
    EXPECT_DOUBLE_EQ(ops_of<SectionBarOp>(pages[1]).at(0).y, 70);
    EXPECT_DOUBLE_EQ(texts_equal(pages[1], "Second").at(0).y, 70);
    EXPECT_DOUBLE_EQ(ops_of<RowMarkerOp>(pages[1]).at(0).y, 86);
}

TEST(Layout, ContinuesARowTallerThanAPage) {
    Doc d = base_doc();
    std::string tall;
    // Each line ends in a newline, so the row also has an empty line after the last numbered one;
    // the count below looks only at lines that start with "line ".
    for (int i = 0; i < 80; ++i) tall += "line " + std::to_string(i) + "\n";
    d.sections = {{"Long", {{"ok", "short"}, {"step", tall}, {"ok", "after"}}}};
    auto pages = layout_report(d, {}, fonts());
    ASSERT_EQ(pages.size(), 3u);
    std::size_t lines = 0;
    for (const auto& page : pages) {
        for (const auto& t : ops_of<TextLineOp>(page)) {
            // Checks the baseline of each line, including the parts that were carried over.
            EXPECT_LE(t.y, page::bottom) << t.text;
            lines += t.text.starts_with("line ") ? 1 : 0;
        }
    }
    EXPECT_EQ(lines, 80u);
    EXPECT_EQ(ops_of<RowMarkerOp>(pages[0]).size(), 2u);  // the tall row starts right under the first one
    // The middle page holds nothing but the continued text, and a continuation does not repeat the
    // row's marker.
    EXPECT_TRUE(ops_of<RowMarkerOp>(pages[1]).empty());
    // The carried-over text starts at the top margin with the same 10.5 baseline offset as an
    // ordinary first line.
    EXPECT_DOUBLE_EQ(ops_of<TextLineOp>(pages[1]).front().y, 48 + 10.5);
}

}  // namespace
}  // namespace tinkerly::report

namespace tinkerly::report {
namespace {

// Every text line and box of every page stays above the footer, and every line of the input is drawn once.
void expect_nothing_runs_off(const std::vector<Page>& pages, const std::string& marker, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const auto& op : pages[p].ops) {
            if (auto* t = std::get_if<TextLineOp>(&op)) {
                EXPECT_LE(t->y, page::bottom) << "page " << p << ": " << t->text;
                EXPECT_GT(t->y, 0) << t->text;
                // Counts drawn lines, not occurrences, so the marker must be in each input line
                // once and in no other text of the document. A lost or repeated line changes the
                // count.
                if (t->text.find(marker) != std::string::npos) ++seen;
            } else if (auto* b = std::get_if<ToneBadgeOp>(&op)) {
                // Boxes may reach 2 points below the limit that holds for text baselines.
                EXPECT_LE(b->y + b->height, page::bottom + 2) << "badge on page " << p;
            } else if (auto* f = std::get_if<FactsRulesOp>(&op)) {
                EXPECT_LE(f->y + f->height, page::bottom + 2) << "facts on page " << p;
            }
        }
    }
    EXPECT_EQ(seen, count);
}

// Numbers the lines from 0: "zq" and 3 give zq0, zq1 and zq2. The last newline is removed, because
// it would add an empty line when wrapped. n must be at least 1, since pop_back needs a text that
// is not empty.
std::string numbered_lines(const std::string& word, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += word + std::to_string(i) + "\n";
    text.pop_back();
    return text;
}

TEST(Layout, ContinuesAnOverlongHeadingBlockOnTheNextPages) {
    struct Case {
        const char* what;
        std::function<void(Doc&)> change;
        std::size_t lines, pages;
    };
    // Each case makes one part of the heading block too long and names how many lines must be
    // drawn and on how many pages.
    const std::vector<Case> cases = {
        {"title", [](Doc& d) { d.title = numbered_lines("zq", 30); }, 30, 2},
        {"summary", [](Doc& d) { d.summary = numbered_lines("zq", 80); }, 80, 3},
        {"outcome", [](Doc& d) { d.outcome = numbered_lines("zq", 40); }, 40, 2},
        {"fact value", [](Doc& d) { d.facts = {{"Area", numbered_lines("zq", 100)}}; }, 100, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Doc d = base_doc();
        c.change(d);
        d.sections = {{"After", {{"ok", "last row"}}}};
        // The device facts make sure there is a facts table after the badge in each case, so the
        // parts below an overlong one are moved as well.
        auto pages = layout_report(d, DeviceFacts{"PC", "Windows"}, fonts());
        EXPECT_EQ(pages.size(), c.pages);
        expect_nothing_runs_off(pages, "zq", c.lines);
        // Only the first part of a badge carries the tone marker.
        std::size_t markers = 0;
        for (const auto& page : pages) {
            for (const auto& b : ops_of<ToneBadgeOp>(page)) markers += b.marker ? 1 : 0;
        }
        // A badge that is split yields one operation per page, and just one of them may have
        // marker set.
        EXPECT_EQ(markers, 1u);
        // The section after the long part must end up on the last page, drawn once.
        EXPECT_EQ(texts_equal(pages.back(), "last row").size(), 1u);
    }
}

}  // namespace
}  // namespace tinkerly::report
