/*
 * Adds a language to a finished PDF by appending to it, leaving the bytes already there as they
 * are. The last startxref leads to the trailer and the trailer names the catalog; a copy of the
 * catalog with the new entry is then written at the end with its own cross-reference section and
 * trailer. PDF readers start from the end of the file, so the new copy replaces the old one, while
 * /Prev keeps the other objects reachable. Input of an unexpected shape gives an error and no
 * output.
 */
#include "app/report/pdf_language.hpp"

#include <charconv>
#include <cstdio>
#include <optional>

#include "app/report/text.hpp"

namespace tinkerly::report {
namespace {

std::unexpected<std::string> unreadable(std::string_view what) {
    return std::unexpected("the PDF writer's output has no readable " + std::string(what));
}

bool is_pdf_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_pdf_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_pdf_space(s.back())) s.remove_suffix(1);
    return s;
}

// The unsigned number that starts at `pos` after optional white space.
std::optional<unsigned long long> number_at(std::string_view s, std::size_t pos, std::size_t* end = nullptr) {
    while (pos < s.size() && is_pdf_space(s[pos])) ++pos;
    unsigned long long value = 0;
    auto [ptr, ec] = std::from_chars(s.data() + pos, s.data() + s.size(), value);
    // A sign, a missing digit or a value too large for the type all end here as "no number".
    if (ec != std::errc() || ptr == s.data() + pos) return std::nullopt;
    // The index is relative to `s`, so a caller can read the next number from there.
    if (end) *end = static_cast<std::size_t>(ptr - s.data());
    return value;
}

// "/Key <number>" inside a dictionary text.
std::optional<unsigned long long> dict_number(std::string_view dict, std::string_view key, std::size_t* end = nullptr) {
    std::size_t at = dict.find(key);
    while (at != std::string_view::npos) {
        std::size_t after = at + key.size();
        // White space must follow the key, so that a longer name beginning with the same letters
        // is passed over.
        if (after < dict.size() && is_pdf_space(dict[after])) return number_at(dict, after, end);
        at = dict.find(key, after);
    }
    return std::nullopt;
}

}  // namespace

std::string pdf_text_string(std::string_view text) {
    bool printable = true;
    // Bytes of multi-byte UTF-8 characters are 0x80 or more and fail this test, as control
    // characters do. An empty text passes and becomes "()".
    for (unsigned char c : text) printable = printable && c >= 0x20 && c <= 0x7e;
    if (printable) {
        std::string out = "(";
        for (char c : text) {
            if (c == '(' || c == ')' || c == '\\') out += '\\';
            out += c;
        }
        return out + ")";
    }
    std::string out = "<FEFF";
    char hex[8];
    auto unit = [&](unsigned u) {
        std::snprintf(hex, sizeof hex, "%04X", u);
        out += hex;
    };
    for (char32_t c : code_points(text)) {
        if (c >= 0x10000) {
            // Characters above U+FFFF take a surrogate pair: U+1F600 leaves 0xF600, which gives
            // D83D and DE00.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out + ">";
}

std::expected<std::string, std::string> set_document_language(std::string pdf, std::string_view lang) {
    // This view and those cut from it point into `pdf` and become invalid once it grows, so the
    // new catalog and trailer are built as separate strings before the first append.
    const std::string_view all(pdf);
    const std::size_t startxref = all.rfind("startxref");
    if (startxref == std::string_view::npos) return unreadable("startxref");
    const auto previous_xref = number_at(all, startxref + 9);
    if (!previous_xref) return unreadable("startxref");

    const std::size_t trailer = all.rfind("trailer", startxref);
    if (trailer == std::string_view::npos) return unreadable("trailer");
    const std::size_t dict_open = all.find("<<", trailer);
    const std::size_t dict_close = all.rfind(">>", startxref);
    if (dict_open == std::string_view::npos || dict_close == std::string_view::npos || dict_close < dict_open) {
        return unreadable("trailer");
    }
    const std::string_view trailer_body = all.substr(dict_open + 2, dict_close - dict_open - 2);
    // A trailer that already has /Prev belongs to an updated file; a second /Prev in the copied
    // body would be ambiguous.
    if (trailer_body.find("/Prev") != std::string_view::npos) return unreadable("trailer");
    const auto size = dict_number(trailer_body, "/Size");
    std::size_t root_end = 0;
    const auto root = dict_number(trailer_body, "/Root", &root_end);
    if (!size || !root) return unreadable("trailer");
    // A reference reads "/Root 12 0 R": dict_number took the 12 and left root_end behind it, so
    // this reads the 0.
    const auto generation = number_at(trailer_body, root_end);
    if (!generation) return unreadable("trailer");

    // The catalog object as written: "<root> <generation> obj << ... >> endobj".
    const std::string header = std::to_string(*root) + " " + std::to_string(*generation) + " obj";
    std::size_t object = all.find(header);
    // "1 0 obj" is also found inside "11 0 obj"; a match counts only at the start of the file or
    // after white space.
    while (object != std::string_view::npos && object > 0 && !is_pdf_space(all[object - 1])) {
        object = all.find(header, object + 1);
    }
    if (object == std::string_view::npos) return unreadable("catalog");
    const std::size_t body_start = object + header.size();
    const std::size_t endobj = all.find("endobj", body_start);
    if (endobj == std::string_view::npos) return unreadable("catalog");
    std::string_view catalog = trim(all.substr(body_start, endobj - body_start));
    if (!catalog.starts_with("<<") || !catalog.ends_with(">>") || catalog.find("/Lang") != std::string_view::npos) {
        return unreadable("catalog");
    }
    catalog.remove_suffix(2);
    const std::string new_catalog = std::string(trim(catalog)) + "\n   /Lang " + pdf_text_string(lang) + "\n>>";
    // The other entries are carried over. /Size stays right because the update reuses an object
    // number and adds none.
    const std::string new_trailer = std::string(trim(trailer_body)) + "\n   /Prev " + std::to_string(*previous_xref);

    if (!pdf.ends_with('\n')) pdf += '\n';
    // Taken after the newline is added, so the offset points at the first digit of the object
    // header.
    const std::size_t object_offset = pdf.size();
    pdf += header + "\n" + new_catalog + "\nendobj\n";
    const std::size_t xref_offset = pdf.size();
    char entry[32];
    // A cross-reference entry must be exactly 20 bytes: ten digits, a blank, five digits, a blank,
    // "n", and a two-byte line end, here blank and newline.
    std::snprintf(entry, sizeof entry, "%010zu %05llu n \n", object_offset, *generation);
    // "<root> 1" opens a subsection that covers just the catalog object.
    pdf += "xref\n" + std::to_string(*root) + " 1\n" + entry;
    pdf += "trailer\n<< " + new_trailer + "\n>>\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
    return pdf;
}

}  // namespace tinkerly::report
