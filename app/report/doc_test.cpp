/*
 * Tests the report reader through both of its entries, read_doc for parsed values and
 * read_doc_text for raw text. The refusal cases for values alter a fresh good_doc, which reads
 * without fault, so the error can be traced to the change. The text cases are put together from
 * string pieces, because a repeated key would be lost in a parsed value.
 */
#include "app/report/doc.hpp"

#include <gtest/gtest.h>

namespace tinkerly::report {
namespace {

// Parsed anew on each call, so a test can alter its copy freely. The empty summary and the section
// without rows are valid.
Json good_doc() {
    return Json::parse(R"({
        "lang": "de-DE", "title": "Tinkerly-Bericht", "date": "19. Dezember 2025", "tone": "ok",
        "outcome": "Behoben", "summary": "", "facts": [["Problembereich", "Netzwerk"]],
        "device": ["Computer", "System"], "id": "r1",
        "sections": [{"title": "Details", "rows": [{"state": "ok", "text": "WLAN an"}]}, {"title": "Leer", "rows": []}]
    })");
}

TEST(ReadDoc, ReadsObjectsAndTheArrayFormAlike) {
    auto doc = read_doc(good_doc());
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->lang, "de-DE");
    EXPECT_EQ(doc->device[1], "System");
    ASSERT_EQ(doc->sections.size(), 2u);
    EXPECT_EQ(doc->sections[0].rows[0].text, "WLAN an");

    // Every record as an array of its fields, in declared order.
    auto array = read_doc(Json::parse(R"(["en", "T", "D", "weird", "O", "S", [], ["C", "Sy"], "id",
                                          [["Sec", [["step", "one"], {"state": "x", "text": "two"}]]]])"));
    ASSERT_TRUE(array) << array.error();
    // tone is taken as any string and is not compared with a list of known values.
    EXPECT_EQ(array->tone, "weird");
    EXPECT_EQ(array->sections[0].rows[0].state, "step");
    // This row is an object inside a Doc written as arrays: each record may choose its form
    // independently of its parent.
    EXPECT_EQ(array->sections[0].rows[1].text, "two");
}

TEST(ReadDoc, RefusesWithTheReadersMessage) {
    struct Case {
        const char* name;
        // Alters the good document in place just before it is read.
        std::function<void(Json&)> change;
        std::string error;
    };
    // Messages carry no path, so a row without text gives just "missing field `text`". In the case
    // that erases two keys, title is second in the field table and id ninth, so title is reported
    // although id was erased first.
    const std::vector<Case> cases = {
        {"null summary", [](Json& d) { d["summary"] = nullptr; }, "invalid type: null, expected a string"},
        {"number id", [](Json& d) { d["id"] = 7; }, "invalid type: integer `7`, expected a string"},
        {"device of three", [](Json& d) { d["device"] = {"a", "b", "c"}; },
         "invalid length 3, expected a tuple of size 2"},
        {"fact of one", [](Json& d) { d["facts"] = Json::array({Json::array({"a"})}); },
         "invalid length 1, expected a tuple of size 2"},
        {"device as text", [](Json& d) { d["device"] = "x"; }, "invalid type: string \"x\", expected a tuple of size 2"},
        {"sections as map", [](Json& d) { d["sections"] = Json::object(); }, "invalid type: map, expected a sequence"},
        {"first missing in declared order", [](Json& d) { d.erase("id"); d.erase("title"); }, "missing field `title`"},
        {"row without text", [](Json& d) { d["sections"][0]["rows"][0].erase("text"); }, "missing field `text`"},
        {"section as text", [](Json& d) { d["sections"][0] = "s"; }, "invalid type: string \"s\", expected struct Section"},
        {"row array too short", [](Json& d) { d["sections"][0]["rows"][0] = {"ok"}; },
         "invalid length 1, expected struct Row with 2 elements"},
        {"doc as number", [](Json& d) { d = 1.5; }, "invalid type: floating point `1.5`, expected struct Doc"},
    };
    for (const auto& c : cases) {
        Json doc = good_doc();
        c.change(doc);
        auto read = read_doc(doc);
        // Must stop the case on success, since error() may not be read while a Doc is held.
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error(), c.error) << c.name;
    }
}

// Declared keys are the ones looked up, so extra goes unnoticed; an empty string is still a string
// and an empty array still a sequence.
TEST(ReadDoc, AcceptsExtraKeysEmptiesAndAnyState) {
    Json doc = good_doc();
    doc["extra"] = {{"anything", 1}};
    doc["sections"] = Json::array();
    doc["title"] = "";
    doc["facts"] = Json::array();
    EXPECT_TRUE(read_doc(doc));
}

TEST(ReadDocText, RefusesAKeyGivenTwiceInARecord) {
    // Leaves the sections list open, so a case adds its sections, if it has some, and closes with
    // "]}". head below ends in a comma, which lets a further key be slipped in between the two.
    const std::string tail = R"("device": ["C", "S"], "id": "i", "sections": [)";
    const std::string head = R"({"lang": "en", "title": "T", "date": "", "tone": "", "outcome": "", "summary": "", "facts": [], )";
    struct Case {
        std::string text;
        // nullopt means that the text must be accepted.
        std::optional<std::string> error;
    };
    // Keys are remembered per object, so two sections may both have a title, while a second title
    // inside one section is refused.
    const std::vector<Case> cases = {
        {head + tail + "]}", std::nullopt},
        {head + R"("title": "again", )" + tail + "]}", "duplicate field `title`"},
        {head + tail + R"({"title": "s", "title": "t", "rows": []}]})", "duplicate field `title`"},
        {head + tail + R"({"title": "s", "rows": [{"state": "ok", "state": "x", "text": ""}]}]})", "duplicate field `state`"},
        // The same key in objects that are not records, or in two different records, is fine.
        {head + R"("extra": {"a": 1, "a": 2}, )" + tail + R"({"title": "s", "rows": []}, {"title": "s", "rows": []}]})",
         std::nullopt},
    };
    for (const auto& c : cases) {
        auto read = read_doc_text(c.text);
        if (c.error) {
            ASSERT_FALSE(read) << c.text;
            EXPECT_EQ(read.error(), *c.error);
        } else {
            // The streamed text is evaluated just when the check fails, which is also when error()
            // may be read.
            EXPECT_TRUE(read) << c.text << ": " << read.error();
        }
    }
}

}  // namespace
}  // namespace tinkerly::report
