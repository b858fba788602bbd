/*
 * Turns JSON into a Doc with tables of field readers, stopping at the first fault and returning
 * its message. read_record walks the table of one record type; the table's entries read texts,
 * pairs or lists, and the lists of sections and rows lead back into read_record. For raw text,
 * DuplicateFinder first scans the tokens, because a parsed object can no longer show a repeated
 * key. The text is then parsed and takes the same path as a ready value.
 */
#include "app/report/doc.hpp"

#include <set>

namespace tinkerly::report {
namespace {

using Error = std::string;


// Returns the bare unexpected, which converts to whatever expected type the calling reader
// returns. The number 7 in place of a text gives "invalid type: integer `7`, expected a string".
std::unexpected<Error> mismatch(const Json& value, std::string_view expected) {
    return std::unexpected("invalid type: " + describe_json_value(value) + ", expected " + std::string(expected));
}

std::expected<std::string, Error> read_text(const Json& value) {
    if (!value.is_string()) return mismatch(value, "a string");
    return value.get<std::string>();
}

std::expected<Pair, Error> read_pair(const Json& value) {
    if (!value.is_array()) return mismatch(value, "a tuple of size 2");
    // The length is checked before the elements, so an array of three numbers is refused for its
    // length and not for its types.
    if (value.size() != 2) {
        return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected a tuple of size 2");
    }
    Pair pair;
    for (std::size_t i = 0; i < 2; ++i) {
        auto text = read_text(value[i]);
        if (!text) return std::unexpected(text.error());
        pair[i] = std::move(*text);
    }
    return pair;
}

// The first bad element ends the read and drops the items gathered so far. Its message is passed
// on unchanged, without the element's position.
template <typename T, typename ReadOne>
std::expected<std::vector<T>, Error> read_list(const Json& value, ReadOne read_one) {
    if (!value.is_array()) return mismatch(value, "a sequence");
    std::vector<T> items;
    items.reserve(value.size());
    for (const Json& item : value) {
        auto one = read_one(item);
        if (!one) return std::unexpected(one.error());
        items.push_back(std::move(*one));
    }
    return items;
}

// One record type: its name for messages and the reader of each field, by position.
template <typename Record>
struct Field {
    std::string_view key;
    // A plain function pointer, so a table can mix text_into instances with lambdas as long as the
    // lambdas capture nothing.
    std::expected<void, Error> (*read)(const Json&, Record&);
};

// N is the size of the field table and doubles as the required array length: a Row has 2 fields,
// so ["ok"] gives "invalid length 1, expected struct Row with 2 elements". Reordering a table
// changes both the accepted array form and which fault is reported first.
template <typename Record, std::size_t N>
std::expected<Record, Error> read_record(const Json& value, std::string_view name,
                                         const std::array<Field<Record>, N>& fields) {
    Record record{};
    const std::string expected = "struct " + std::string(name);
    if (value.is_array()) {
        if (value.size() != N) {
            return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected " + expected +
                                   " with " + std::to_string(N) + " elements");
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (auto ok = fields[i].read(value[i], record); !ok) return std::unexpected(ok.error());
        }
        return record;
    }
    if (!value.is_object()) return mismatch(value, expected);
    // Fields are checked in declared order: the first one missing or malformed in that order decides.
    for (const auto& field : fields) {
        auto it = value.find(std::string(field.key));
        // A key that is present with null is not missing; it goes to its reader, which refuses it
        // by type.
        if (it == value.end()) return std::unexpected("missing field `" + std::string(field.key) + "`");
        if (auto ok = field.read(*it, record); !ok) return std::unexpected(ok.error());
    }
    return record;
}

// Reads a text field into its member.
template <typename Record, std::string Record::*member>
std::expected<void, Error> text_into(const Json& value, Record& record) {
    auto text = read_text(value);
    if (!text) return std::unexpected(text.error());
    record.*member = std::move(*text);
    return {};
}

const std::array<Field<Row>, 2> kRowFields = {
    Field<Row>{"state", text_into<Row, &Row::state>},
    Field<Row>{"text", text_into<Row, &Row::text>},
};

std::expected<Row, Error> read_row(const Json& v) { return read_record<Row>(v, "Row", kRowFields); }

// The position of rows, index 1, is repeated in DuplicateFinder::child_kind for sections written
// as arrays; keep the two in step.
const std::array<Field<Section>, 2> kSectionFields = {
    Field<Section>{"title", text_into<Section, &Section::title>},
    Field<Section>{"rows", [](const Json& v, Section& s) -> std::expected<void, Error> {
                       auto rows = read_list<Row>(v, read_row);
                       if (!rows) return std::unexpected(rows.error());
                       s.rows = std::move(*rows);
                       return {};
                   }},
};

std::expected<Section, Error> read_section(const Json& v) {
    return read_record<Section>(v, "Section", kSectionFields);
}

// The order here is the array form of a Doc. sections stands at index 9, and
// DuplicateFinder::child_kind relies on both that number and the key's name.
const std::array<Field<Doc>, 10> kDocFields = {
    Field<Doc>{"lang", text_into<Doc, &Doc::lang>},
    Field<Doc>{"title", text_into<Doc, &Doc::title>},
    Field<Doc>{"date", text_into<Doc, &Doc::date>},
    Field<Doc>{"tone", text_into<Doc, &Doc::tone>},
    Field<Doc>{"outcome", text_into<Doc, &Doc::outcome>},
    Field<Doc>{"summary", text_into<Doc, &Doc::summary>},
    Field<Doc>{"facts", [](const Json& v, Doc& d) -> std::expected<void, Error> {
                   auto facts = read_list<Pair>(v, read_pair);
                   if (!facts) return std::unexpected(facts.error());
                   d.facts = std::move(*facts);
                   return {};
               }},
    Field<Doc>{"device", [](const Json& v, Doc& d) -> std::expected<void, Error> {
                   auto pair = read_pair(v);
                   if (!pair) return std::unexpected(pair.error());
                   d.device = std::move(*pair);
                   return {};
               }},
    Field<Doc>{"id", text_into<Doc, &Doc::id>},
    Field<Doc>{"sections", [](const Json& v, Doc& d) -> std::expected<void, Error> {
                   auto sections = read_list<Section>(v, read_section);
                   if (!sections) return std::unexpected(sections.error());
                   d.sections = std::move(*sections);
                   return {};
               }},
};

// Finds a key given twice in a Doc, Section or Row object of a JSON text. Which container is a record follows
// from where it sits: the root, the entries of the sections list, the entries of a section's rows list.
class DuplicateFinder : public nlohmann::json_sax<Json> {
public:
    // Set just before the scan is stopped. It tells a repeated key from broken JSON, since both
    // make sax_parse return false.
    std::optional<std::string> duplicate;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        // Key events occur inside an object, whose start has already pushed a frame, so there is
        // one to look at.
        Frame& f = frames_.back();
        // Kept for child_kind, which needs the key to classify a container that starts as this
        // key's value.
        f.key = name;
        // Keys are collected for records alone, so an ignored object such as {"a": 1, "a": 2}
        // under an unknown key passes.
        if (is_record(f.kind) && !f.keys.insert(name).second) {
            duplicate = name;
            return false;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // The kind says what a container's position makes it, not its shape: a record written as an
    // array has the same kind with object false, and simply receives no keys.
    enum class Kind { doc, section_list, section, row_list, row, other };
    struct Frame {
        Kind kind;
        bool object;
        std::size_t index = 0;  // position of the next value in an array
        std::string key;        // key of the next value in an object
        std::set<std::string> keys;
    };
    // The containers open at the moment, innermost last; empty before the root starts and after it
    // ends.
    std::vector<Frame> frames_;

    static bool is_record(Kind k) { return k == Kind::doc || k == Kind::section || k == Kind::row; }

    // The kind of a container that starts as the next value of the innermost frame.
    Kind child_kind() const {
        if (frames_.empty()) return Kind::doc;
        const Frame& p = frames_.back();
        switch (p.kind) {
            // In an object the last key decides. In an array the count of finished values does:
            // after the nine values from lang to id the index is 9, so the next container is the
            // sections list.
            case Kind::doc: return (p.object ? p.key == "sections" : p.index == 9) ? Kind::section_list : Kind::other;
            case Kind::section_list: return Kind::section;
            case Kind::section: return (p.object ? p.key == "rows" : p.index == 1) ? Kind::row_list : Kind::other;
            case Kind::row_list: return Kind::row;
            default: return Kind::other;
        }
    }
    bool open(bool object) {
        // child_kind runs before the new frame is added, so it still sees the parent as the
        // innermost one.
        frames_.push_back(Frame{child_kind(), object});
        return true;
    }
    bool close() {
        frames_.pop_back();
        // With its own frame gone, the finished container counts as one value of its parent. A
        // parent's index therefore stays put while a child is open.
        return value();
    }
    bool value() {
        // Objects are tracked by key, so positions advance in arrays alone; a scalar at the root
        // has no frame to update.
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
        return true;
    }
};

}  // namespace

std::expected<Doc, std::string> read_doc(const Json& value) {
    try {
        auto doc = read_record<Doc>(value, "Doc", kDocFields);
        return doc;
    } catch (const std::exception& e) {
        // The readers return their faults as values; this turns an exception thrown beneath them
        // into the same kind of error.
        return std::unexpected(std::string(e.what()));
    }
}

std::expected<Doc, std::string> read_doc_text(std::string_view text) {
    DuplicateFinder finder;
    bool ok = Json::sax_parse(text, &finder);
    // Checked before ok, because a duplicate also stops the scan and would otherwise be reported
    // as invalid JSON.
    if (finder.duplicate) return std::unexpected("duplicate field `" + *finder.duplicate + "`");
    if (!ok) return std::unexpected(std::string("the text is not valid JSON"));
    // The scan built no value, so the text is parsed again, without a callback and with exceptions
    // off; a failure then gives a discarded value.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::unexpected(std::string("the text is not valid JSON"));
    return read_doc(value);
}

}  // namespace tinkerly::report
