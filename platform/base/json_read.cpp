#include "platform/base/json_read.hpp"

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tinkerly {
namespace {

// "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." gives
// "syntax error ..."; "[json.exception.out_of_range.406] number overflow ..." gives "number overflow ...".
std::string without_prefix(const std::string& what) {
    if (what.rfind("[json.exception.", 0) != 0) return what;
    auto colon = what.find(": ");
    if (what.find("parse error") != std::string::npos && colon != std::string::npos) return what.substr(colon + 2);
    auto bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// The offset of the first bracket that opens a level beyond `max_depth`, read the way the JSON reader
// tokenises (brackets inside strings do not count). Only asked once the reader has got that far without a
// syntax error, so both agree on every byte before it.
std::size_t first_bracket_beyond(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return i;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return text.size();
}

// Builds the value from the reader's events, as the library's own builder does, and stops at the first
// level beyond the bound or (when asked) the first key given twice in one object. Every container on the
// open path is held by pointer; a parent never grows while its last child is open, so none moves.
class BoundedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    BoundedBuilder(Json& root, DuplicateKeys duplicates, std::size_t max_depth)
        : root_(root), duplicates_(duplicates), max_depth_(max_depth) {}

    bool null() { return put(Json(nullptr)) != nullptr; }
    bool boolean(bool value) { return put(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) { return put(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t&) { return put(Json(value)) != nullptr; }
    bool string(string_t& value) { return put(Json(std::move(value))) != nullptr; }
    bool binary(binary_t& value) { return put(Json::binary(std::move(value))) != nullptr; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name) {
        Json& object = *open_.back();
        if (duplicates_ == DuplicateKeys::refuse && object.contains(name)) {
            error = JsonReadError{JsonReadError::Kind::duplicate_key, "duplicate field `" + name + "`", 0};
            return false;
        }
        slot_ = &object[std::move(name)];
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& exception) {
        error = JsonReadError{JsonReadError::Kind::syntax, without_prefix(exception.what()), 0};
        // A syntax error names the last byte read; a number out of range only that the text held one.
        if constexpr (std::is_same_v<Exception, Json::parse_error>) {
            error->byte = position == 0 ? 0 : position - 1;
            position_known = true;
        }
        return false;
    }

    std::optional<JsonReadError> error;
    bool position_known = false;
    bool too_deep = false;

private:
    Json* put(Json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }
    bool open(Json&& container) {
        if (open_.size() >= max_depth_) {
            too_deep = true;
            return false;
        }
        open_.push_back(put(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    DuplicateKeys duplicates_;
    std::size_t max_depth_;
    std::vector<Json*> open_;
    Json* slot_ = nullptr;
};

}  // namespace

std::string JsonReadError::text(std::string_view json_text) const {
    if (kind == Kind::duplicate_key) return fault;
    std::size_t row = 1, col = 0;
    for (std::size_t i = 0; i < json_text.size() && i < byte; ++i) {
        if (json_text[i] == '\n') {
            ++row;
            col = 0;
        } else {
            ++col;
        }
    }
    return fault + " at line " + std::to_string(row) + " column " + std::to_string(col);
}

std::expected<Json, JsonReadError> parse_json(std::string_view text, DuplicateKeys duplicates, std::size_t max_depth) {
    Json value;
    BoundedBuilder builder(value, duplicates, max_depth);
    bool complete = false;
    try {
        complete = Json::sax_parse(text, &builder);
    } catch (const Json::exception& e) {
        // The reader reports its faults through the builder; this is only for a library that throws instead.
        return std::unexpected(JsonReadError{JsonReadError::Kind::syntax, without_prefix(e.what()), text.size()});
    }
    if (complete) return value;
    if (builder.too_deep) {
        return std::unexpected(JsonReadError{JsonReadError::Kind::too_deep,
                                             "nesting deeper than " + std::to_string(max_depth) + " levels",
                                             first_bracket_beyond(text, max_depth)});
    }
    if (builder.error) {
        if (builder.error->kind == JsonReadError::Kind::syntax && !builder.position_known) {
            builder.error->byte = text.size();
        }
        return std::unexpected(std::move(*builder.error));
    }
    return std::unexpected(JsonReadError{JsonReadError::Kind::syntax, "the text is not valid JSON", text.size()});
}

}  // namespace tinkerly
