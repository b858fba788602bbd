#pragma once
// The report record the page hands to save_report, and the device facts the command adds to it.
#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.hpp"

namespace tinkerly::report {

struct Row {
    std::string state;
    std::string text;
};

struct Section {
    std::string title;
    std::vector<Row> rows;
};

using Pair = std::array<std::string, 2>;

struct Doc {
    std::string lang;
    std::string title;
    std::string date;
    std::string tone;
    std::string outcome;
    std::string summary;
    std::vector<Pair> facts;
    Pair device;  // labels of the computer and the system columns
    std::string id;
    std::vector<Section> sections;
};

struct DeviceFacts {
    std::optional<std::string> computer;
    std::optional<std::string> system;
};

// Reads a Doc strictly: every field required, texts must be strings, pairs hold exactly two strings, each record
// may also be an array of its field values in declared order, unknown keys are ignored. The error is the
// reader's message, e.g. "missing field `lang`" or "invalid length 3, expected a tuple of size 2".
std::expected<Doc, std::string> read_doc(const Json& value);

// The same rules over a JSON text, plus the one rule a parsed value can no longer show: a key given twice in one
// object is refused ("duplicate field `title`").
std::expected<Doc, std::string> read_doc_text(std::string_view text);

}  // namespace tinkerly::report
