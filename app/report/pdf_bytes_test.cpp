// The rendered PDF read in-process, on every system (poppler's checks are in pdf_test.cpp, on Linux): the page
// objects, their A4 media box, the embedded font subsets by name, the language update, and PDF text strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "app/report/pdf_language.hpp"
#include "app/report/render.hpp"
#include "app/report/test_docs.hpp"

namespace tinkerly::report {
namespace {

std::size_t count(std::string_view all, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = all.find(what); at != std::string_view::npos; at = all.find(what, at + what.size())) ++n;
    return n;
}

// Page objects, not the page tree ("/Type /Pages").
std::size_t pages(std::string_view pdf) { return count(pdf, "/Type /Page") - count(pdf, "/Type /Pages"); }

// What a reader finds in the file: three A4 pages, the document information, both Inter faces embedded as
// subsets with their maps back to text, and the language in the catalog.
TEST(PdfBytes, PagesInformationFontsAndLanguage) {
    auto pdf = render_report_pdf(three_page_doc(), DeviceFacts{"DESKTOP-7", "Windows 11 Pro 23H2"});
    ASSERT_TRUE(pdf) << pdf.error();
    const std::string_view all(*pdf);
    EXPECT_TRUE(all.starts_with("%PDF-1.5\n"));
    EXPECT_TRUE(all.ends_with("%%EOF\n"));
    EXPECT_EQ(pages(all), 3u);
    EXPECT_NE(all.find("/Count 3\n"), std::string_view::npos);
    EXPECT_EQ(count(all, "/MediaBox [ 0 0 595.28 841.89 ]"), 3u);
    EXPECT_NE(all.find("/Title " + pdf_text_string("Отчёт Tinkerly") + "\n"), std::string_view::npos);
    EXPECT_NE(all.find("/Creator (Tinkerly)\n"), std::string_view::npos);
    for (const std::string face : {"Inter-Regular", "Inter-SemiBold"}) {
        // A subset's name is six capital letters, "+" and the face's own name.
        const std::size_t at = all.find("/FontName /");
        bool found = false;
        for (std::size_t p = at; p != std::string_view::npos; p = all.find("/FontName /", p + 1)) {
            const std::string_view name = all.substr(p + 11, 7 + face.size() + 1);
            found = found || (name.substr(6, 1) == "+" && name.substr(7) == face + "\n" &&
                              std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }));
        }
        EXPECT_TRUE(found) << face;
    }
    const std::size_t descriptors = count(all, "/Type /FontDescriptor");
    EXPECT_GE(descriptors, 2u);
    EXPECT_EQ(count(all, "/FontFile2 "), descriptors);  // every face embedded
    EXPECT_EQ(count(all, "/ToUnicode "), descriptors);
    EXPECT_NE(all.find("/Lang (ru-RU)\n"), std::string_view::npos);
}

TEST(PdfBytes, EmptyTitleAndLanguageOnOnePage) {
    auto pdf = render_report_pdf(untitled_one_page_doc(), {});
    ASSERT_TRUE(pdf) << pdf.error();
    EXPECT_EQ(pages(*pdf), 1u);
    EXPECT_EQ(pdf->find("/Title"), std::string::npos);
    EXPECT_NE(pdf->find("/Lang ()"), std::string::npos);
}

TEST(PdfTextString, EscapesAndEncodes) {
    EXPECT_EQ(pdf_text_string("en-GB"), "(en-GB)");
    EXPECT_EQ(pdf_text_string(""), "()");
    EXPECT_EQ(pdf_text_string("a(b)\\"), "(a\\(b\\)\\\\)");
    EXPECT_EQ(pdf_text_string("ё"), "<FEFF0451>");
    EXPECT_EQ(pdf_text_string("\n"), "<FEFF000A>");
}

}  // namespace
}  // namespace tinkerly::report
