// The rendered PDF as poppler reads it: page size and count, document information, embedded font subsets,
// the texts in order, and the colours of a rendered page. Linux only: poppler's tools are Linux programs.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/report/render.hpp"
#include "app/report/test_docs.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::report {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder and the means to run poppler's tools on a PDF written there.
class PdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("report-pdf-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path path = dir_ / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a tool opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string tool(const std::string& program, std::vector<std::string> args) {
        // A failed run is recorded without stopping the test; the caller then searches whatever
        // output there is, or an empty text.
        auto out = platform::run_and_capture("/usr/bin/" + program, args);
        EXPECT_TRUE(out && out->exit_code == 0) << program;
        return out ? out->standard_output : std::string();
    }

    fs::path dir_;
};

TEST_F(PdfTest, IsAnA4DocumentWithInfoAndEmbeddedSubsets) {
    auto pdf = render_report_pdf(three_page_doc(), DeviceFacts{"DESKTOP-7", "Windows 11 Pro 23H2"});
    ASSERT_TRUE(pdf) << pdf.error();
    const fs::path file = write("r.pdf", *pdf);

    const std::string info = tool("pdfinfo", {file.string()});
    EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595.28 x 841.89 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Отчёт Tinkerly\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Creator:         Tinkerly\n"), std::string::npos) << info;

    const std::string fonts = tool("pdffonts", {file.string()});
    EXPECT_NE(fonts.find("+Inter-Regular"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("+Inter-SemiBold"), std::string::npos) << fonts;
    std::istringstream lines(fonts);
    std::string line;
    int faces = 0;
    while (std::getline(lines, line)) {
        // Skips the table's heading lines and fonts of other families, so the flags are checked
        // for Inter subsets alone.
        if (line.find("+Inter-") == std::string::npos) continue;
        ++faces;
        EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;  // embedded, subset, with ToUnicode
    }
    // A lower bound, because one face may be embedded as more than one subset.
    EXPECT_GE(faces, 2);

    // The catalog carries the language in the update appended after cairo's output.
    EXPECT_NE(pdf->find("/Lang (ru-RU)\n"), std::string::npos);
}

TEST_F(PdfTest, GivesTheTextsBackInOrder) {
    auto pdf = render_report_pdf(three_page_doc(), DeviceFacts{"DESKTOP-7", std::nullopt});
    ASSERT_TRUE(pdf) << pdf.error();
    const fs::path file = write("r.pdf", *pdf);
    // The "-" sends the text to standard output, where tool() captures it.
    std::string text = tool("pdftotext", {file.string(), "-"});
    // Poppler keeps the blanks of "1 / 3" only in some fonts; the page numbers are checked without them.
    for (std::size_t p = text.find(" / "); p != std::string::npos; p = text.find(" / ", p)) text.replace(p, 3, "/");
    // Each search starts behind the previous match, so the list checks order as well as presence.
    // "Tinkerly" first matches the header's product name, and the title has to follow it.
    std::size_t at = 0;
    for (const std::string expected :
         {"Tinkerly", "Отчёт Tinkerly", "19 декабря 2025 г., 10:42", "Нужно проверить", "Адаптер беспроводной сети",
          "ОБЛАСТЬ ПРОБЛЕМЫ", "КОМПЬЮТЕР", "Сеть", "DESKTOP-7", "Раздел 1", "Строка 1.1:", "Tinkerly · run-77", "1/3",
          "Раздел 3", "2/3", "Строка 3.20:", "3/3"}) {
        std::size_t found = text.find(expected, at);
        ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << expected << "\n" << text;
        at = found + expected.size();
    }
    EXPECT_EQ(text.find("СИСТЕМА"), std::string::npos);  // no system fact, no column
}

TEST_F(PdfTest, LeavesAnEmptyTitleUnsetAndASinglePageUnnumbered) {
    auto pdf = render_report_pdf(untitled_one_page_doc(), {});
    ASSERT_TRUE(pdf) << pdf.error();
    const fs::path file = write("r.pdf", *pdf);
    const std::string info = tool("pdfinfo", {file.string()});
    EXPECT_EQ(info.find("Title:"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(pdf->find("/Lang ()"), std::string::npos);
    EXPECT_EQ(tool("pdftotext", {file.string(), "-"}).find("1 / 1"), std::string::npos);
}

// Reads the colour of one pixel of a PNG page.
std::uint32_t pixel(const fs::path& png, int x, int y) {
    // For a missing or broken file cairo returns a surface in an error state, not null, so the
    // status decides whether there are pixels to read.
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    // Wider than 24 bits, so an unreadable image differs from every real colour and the comparison
    // fails.
    std::uint32_t rgb = 0xffffffff;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        // Pending drawing has to reach the memory buffer before it is read directly.
        cairo_surface_flush(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        std::uint32_t argb;
        // Rows lie stride bytes apart, which can be more than width times 4. The four bytes form
        // one native-endian word with red in bits 16 to 23, and the mask drops the top byte. x and
        // y must lie inside the image.
        std::memcpy(&argb, data + y * stride + x * 4, 4);
        rgb = argb & 0xffffff;
    }
    cairo_surface_destroy(image);
    return rgb;
}

TEST_F(PdfTest, RendersTheColoursOfEachPageKind) {
    Doc d = three_page_doc();
    // A set tone fixes the badge's fill and marker colours that the probes below expect.
    d.tone = "ok";
    auto pdf = render_report_pdf(d, {});
    ASSERT_TRUE(pdf) << pdf.error();
    const fs::path file = write("r.pdf", *pdf);
    // At 72 dpi one pixel is one point, so the probes use layout coordinates directly. pdftoppm
    // appends the page number to the given prefix.
    tool("pdftoppm", {"-r", "72", "-png", file.string(), (dir_ / "page").string()});
    const fs::path first = dir_ / "page-1.png", later = dir_ / "page-2.png";
    ASSERT_TRUE(fs::exists(first) && fs::exists(later));
    struct Probe {
        fs::path page;
        int x, y;
        std::uint32_t colour;
        const char* what;
    };
    // The footer probe at y = 831 lies about 19 points under the text baseline at 811.89, clear of
    // rule and text.
    for (const Probe& p : std::vector<Probe>{
             {first, 10, 10, 0x202020, "header band"},
             {first, 400, 240, 0xdfefe6, "ok badge"},
             {first, 68, 202, 0x188a4a, "ok badge marker"},
             {first, 300, 841 - 10, 0xffffff, "below the footer"},
             {later, 10, 10, 0xffffff, "no band on later pages"},
         }) {
        EXPECT_EQ(pixel(p.page, p.x, p.y), p.colour) << p.what;
    }
    // With this variable set to a folder, the two rendered pages are also copied there for
    // viewing.
    if (const char* keep = std::getenv("TINKERLY_KEEP_REPORT_PAGES")) {
        // Removed first: MinGW's copy_file fails with "File exists" for overwrite_existing.
        for (const auto& [page, name] : {std::pair{first, "page-1.png"}, std::pair{later, "page-2.png"}}) {
            fs::remove(fs::path(keep) / name);
            fs::copy_file(page, fs::path(keep) / name);
        }
    }
}

// The header shows the page's own mark: a rounded square in the accent colour filling (48, 31) to (74, 57), with a
// tick in the band's colour.
TEST_F(PdfTest, DrawsTheLogoInItsBox) {
    Doc d = three_page_doc();
    d.sections.clear();
    auto pdf = render_report_pdf(d, {});
    ASSERT_TRUE(pdf) << pdf.error();
    // 144 dpi gives two pixels per point, fine enough to probe just inside and outside the logo's
    // edges. One page is rendered, since the header is on the first.
    tool("pdftoppm", {"-r", "144", "-f", "1", "-l", "1", "-png", write("l.pdf", *pdf).string(), (dir_ / "l").string()});
    const fs::path page = dir_ / "l-1.png";
    ASSERT_TRUE(fs::exists(page));
    struct Probe {
        double x, y;
        std::uint32_t colour;
        const char* what;
    };
    // The square's corner radius is 6 * 1.3 = 7.8 points, centred at (55.8, 38.8) for the top-left
    // corner. (48.6, 31.6) is about 10.2 away and shows the band; (51, 34) is about 6.8 away and
    // shows the square. The tick's corners land on (55.8, 44.65), (59.7, 48.55) and (66.2, 40.75),
    // and its two probes sit near the middle of the strokes.
    for (const Probe& p : std::vector<Probe>{
             {48.6, 44, 0x60cdff, "square, left edge"},
             {73.2, 44, 0x60cdff, "square, right edge"},
             {61, 31.6, 0x60cdff, "square, top edge"},
             {61, 56.2, 0x60cdff, "square, bottom edge"},
             {51, 34, 0x60cdff, "square, inside the top-left rounding"},
             {47.2, 44, 0x202020, "band left of the square"},
             {74.8, 44, 0x202020, "band right of the square"},
             {61, 30.2, 0x202020, "band above the square"},
             {61, 57.8, 0x202020, "band below the square"},
             {48.6, 31.6, 0x202020, "band in the rounded-off corner"},
             {57.7, 46.6, 0x202020, "tick, short stroke"},
             {63, 44.6, 0x202020, "tick, long stroke"},
             {61, 40, 0x60cdff, "square above the tick"},
             {86, 52, 0x202020, "band after the logo, before the name"},
         }) {
        auto hex = [](std::uint32_t rgb) {
            char text[8];
            // Seven characters and the terminator fill the buffer. The failure value of pixel() is
            // cut to "#ffffff", which no probe here expects.
            std::snprintf(text, sizeof text, "#%06x", rgb);
            return std::string(text);
        };
        EXPECT_EQ(hex(pixel(page, static_cast<int>(2 * p.x), static_cast<int>(2 * p.y))), hex(p.colour)) << p.what;
    }
}

TEST_F(PdfTest, DrawsEachRowStatesMarker) {
    Doc d;
    d.title = "Markers";
    d.date = "today";
    d.tone = "past";
    d.outcome = "Undone";
    d.id = "m";
    // "look" and "bad" share one colour, and the empty state falls back to the same grey as
    // "past".
    const std::vector<std::pair<std::string, std::uint32_t>> states = {
        {"step", 0x0b6bcb}, {"ok", 0x188a4a}, {"look", 0xe09b00}, {"bad", 0xe09b00}, {"past", 0x596072}, {"", 0x596072}};
    Section section{"Rows", {}};
    // The rows follow the order of the list, so index k below finds both the marker and its
    // expected colour.
    for (const auto& [state, colour] : states) section.rows.push_back({state, "row " + state});
    d.sections = {section};
    auto pdf = render_report_pdf(d, {});
    ASSERT_TRUE(pdf) << pdf.error();
    tool("pdftoppm", {"-r", "144", "-png", write("m.pdf", *pdf).string(), (dir_ / "m").string()});
    // Rows start at 291 and take 21 each; a marker's square starts at (49, y + 0.5) and is 13 wide. The probe
    // sits just below the centre, inside the disc or diamond and clear of the mark drawn on it.
    EXPECT_EQ(pixel(dir_ / "m-1.png", 2 * 300, 2 * 200), 0xeef1f6u) << "grey badge of another tone";
    for (std::size_t k = 0; k < states.size(); ++k) {
        // For k = 2 the row starts at 333 and its marker is centred on (55.5, 340). The probe
        // reads pixel (111, 688), which is (55.5, 344): below the digit's baseline at about 342.8
        // and still inside the diamond, whose lower tip is near 346.
        const double y = 291 + 21.0 * static_cast<double>(k);
        EXPECT_EQ(pixel(dir_ / "m-1.png", 111, static_cast<int>(2 * (y + 11))), states[k].second)
            << "state \"" << states[k].first << "\"";
    }
}

}  // namespace
}  // namespace tinkerly::report
