#pragma once
// Sets /Lang in the document catalog of a finished PDF, which cairo has no call for.
#include <expected>
#include <string>
#include <string_view>

namespace tinkerly::report {

// Appends an incremental update that rewrites the catalog with /Lang set to `lang` (an empty text too).
// The input must have a classic cross-reference table and trailer, as cairo writes them.
std::expected<std::string, std::string> set_document_language(std::string pdf, std::string_view lang);

// The PDF text-string form of `text`: a literal string for printable ASCII, else UTF-16BE hex with a BOM.
std::string pdf_text_string(std::string_view text);

}  // namespace tinkerly::report
