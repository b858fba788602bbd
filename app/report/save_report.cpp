/*
 * Turns a save_report call into two files in Downloads, a PDF and the caller's JSON text, and
 * answers with the PDF's path. save_report checks the document, the name and the folder before the
 * first write. Device facts are read through the functions of ReportEnvironment, and a fact that
 * cannot be read stays unset instead of failing the call. The JSON goes second because its name
 * comes from the name the PDF was really given.
 */
#include "app/report/save_report.hpp"

#include <array>
#include <charconv>
#include <cstdlib>

#include "app/report/render.hpp"
#include "app/report/text.hpp"
#include "app/shell/registry.hpp"
#include "platform/base/utf8.hpp"
#include "platform/folders/folders.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::report {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Skips what Windows reads as the prefix of a path: a drive ("C:"), a UNC share ("\\server\share"), or a
// device or verbatim prefix ("\\?\C:", "\\?\UNC\server\share", "\\.\device").
std::string_view strip_prefix(std::string_view path) {
    // Drops `count` components, each with the separator after it. It stops quietly when the text
    // runs out, so "server\share" with a count of 2 leaves an empty rest.
    auto skip_components = [](std::string_view s, int count) {
        for (int i = 0; i < count; ++i) {
            std::size_t j = 0;
            while (j < s.size() && !is_separator(s[j])) ++j;
            s.remove_prefix(j);
            if (!s.empty()) s.remove_prefix(1);
        }
        return s;
    };
    auto is_drive = [](std::string_view s) {
        return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
    };
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        std::string_view rest = path.substr(2);
        if (rest.size() >= 2 && (rest[0] == '?' || rest[0] == '.') && is_separator(rest[1])) {
            rest.remove_prefix(2);
            // "\\?\UNC\server\share\r" loses "UNC\" here, then server and share, which leaves "r".
            if (rest.size() >= 4 && rest.substr(0, 3) == "UNC" && is_separator(rest[3])) {
                return skip_components(rest.substr(4), 2);
            }
            if (is_drive(rest)) return rest.substr(2);
            return skip_components(rest, 1);
        }
        return skip_components(rest, 2);
    }
    if (is_drive(path)) return path.substr(2);
    return path;
}

bool is_reserved_device(std::string_view name) {
    // Windows reserves these with any extension and ignores blanks before it ("nul .pdf" is still NUL).
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    static constexpr std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
    for (auto p : plain) {
        if (base == p) return true;
    }
    if (base.size() >= 4 && (base.starts_with("COM") || base.starts_with("LPT"))) {
        // Just one digit may follow: "COM1" is a device, while "COM10" leaves "10" and is an
        // ordinary name.
        std::string_view digit = std::string_view(base).substr(3);
        if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') return true;
        // The superscript digits take two bytes each in UTF-8, so they are compared as strings,
        // not as one char.
        if (digit == "\u00b9" || digit == "\u00b2" || digit == "\u00b3") return true;
    }
    return false;
}

bool windows_can_hold(std::string_view name) {
    // Read as unsigned: where char is signed, the UTF-8 bytes of "Отчёт" would be negative and be
    // refused as control characters. Separators are not listed below because report_file_name has
    // already split on them.
    for (unsigned char c : name) {
        if (c < 0x20) return false;
        switch (c) {
            case ':': case '*': case '?': case '"': case '<': case '>': case '|': return false;
            default: break;
        }
    }
    return !is_reserved_device(name);
}

// from_chars takes no plus sign, so one is removed first; the digit check then refuses "-22631"
// and "22631a". 99999999999 does not fit 32 bits, fails in from_chars and gives false.
bool reads_as_build_of_windows_11(std::string_view build) {
    if (build.starts_with('+')) build.remove_prefix(1);
    if (build.empty()) return false;
    for (char c : build) {
        if (c < '0' || c > '9') return false;
    }
    std::uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(build.data(), build.data() + build.size(), value);
    return ec == std::errc() && ptr == build.data() + build.size() && value >= 22000;
}

bool is_valid_utf8(std::string_view s) { return platform::to_valid_utf8(s) == s; }

std::string doc_error(const std::string& reason) {
    return "invalid args `doc` for command `save_report`: " + reason;
}

}  // namespace

ReportEnvironment system_environment() {
    return ReportEnvironment{
        [] { return platform::downloads_dir(); },
        []() -> std::optional<std::string> {
            // The text is copied because a later change to the environment may invalidate the
            // pointer.
            const char* value = std::getenv("COMPUTERNAME");
            if (!value) return std::nullopt;
            return std::string(value);
        },
        [](const std::vector<std::string>& args) { return shell::run_reg_exe(args); },
        system_files(),
    };
}

std::optional<std::string> report_file_name(std::string_view name) {
    std::string_view rest = strip_prefix(name);
    // The last component that is neither empty nor "." wins, so "a/." gives "a". A ".." does
    // count, so that "a/.." is refused below instead of being read as "a".
    std::optional<std::string_view> last;
    while (!rest.empty()) {
        std::size_t j = 0;
        while (j < rest.size() && !is_separator(rest[j])) ++j;
        std::string_view part = rest.substr(0, j);
        if (!part.empty() && part != ".") last = part;
        rest.remove_prefix(j);
        if (!rest.empty()) rest.remove_prefix(1);
    }
    if (!last || *last == ".." || !windows_can_hold(*last)) return std::nullopt;
    return std::string(*last);
}

std::string with_extension(std::string_view name, std::string_view extension) {
    return std::string(split_extension(name).first) + "." + std::string(extension);
}

std::optional<std::string> reg_value_text(std::string_view output, std::string_view name) {
    std::size_t start = 0;
    while (start <= output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string trimmed = trim_white_space(line);
        const std::size_t type = trimmed.find("REG_SZ");
        // The text before the type must be the whole name, so "ProductNameX" does not answer for
        // "ProductName". REG_EXPAND_SZ does not contain "REG_SZ" and is passed over.
        if (type != std::string::npos && trim_white_space(std::string_view(trimmed).substr(0, type)) == name) {
            // 6 is the length of "REG_SZ". A value without data gives an empty string, which
            // differs from nothing found.
            return trim_white_space(std::string_view(trimmed).substr(type + 6));
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> system_text(std::string_view output) {
    auto product = reg_value_text(output, "ProductName");
    if (!product) return std::nullopt;
    // Windows 11 may still call itself Windows 10 in ProductName, so the build decides: with
    // 22631, "Windows 10 Pro" becomes "Windows 11 Pro".
    if (auto build = reg_value_text(output, "CurrentBuild"); build && reads_as_build_of_windows_11(*build)) {
        if (std::size_t at = product->find("Windows 10"); at != std::string::npos) product->replace(at, 10, "Windows 11");
    }
    if (auto version = reg_value_text(output, "DisplayVersion"); version && !version->empty()) {
        return *product + " " + *version;
    }
    return product;
}

DeviceFacts read_device_facts(const ReportEnvironment& env) {
    DeviceFacts facts;
    // A name that is unset, not valid UTF-8 or blank after trimming leaves the fact unset.
    if (auto raw = env.computer_name(); raw && is_valid_utf8(*raw)) {
        std::string name = trim_white_space(*raw);
        if (!name.empty()) facts.computer = std::move(name);
    }
    if (auto output = env.run_reg_exe({"query", "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"})) {
        facts.system = system_text(*output);
    }
    return facts;
}

core::Answer save_report(std::string_view name, const Json& doc_value, std::string_view json,
                         const ReportEnvironment& env) {
    auto doc = read_doc(doc_value);
    if (!doc) return std::unexpected(doc_error(doc.error()));

    auto file_name = report_file_name(name);
    if (!file_name) return std::unexpected(std::string("bad file name"));
    auto downloads = env.downloads_dir();
    if (!downloads) return std::unexpected(std::string("unknown path"));
    // Read only now, so that a refused document, name or folder costs no registry query.
    const DeviceFacts facts = read_device_facts(env);

    auto pdf = render_report_pdf(*doc, facts);
    if (!pdf) return std::unexpected(pdf.error());
    // The device check cuts at the first dot and with_extension at the last, so changing the
    // extension cannot turn an accepted name into a device name.
    auto pdf_path = write_new_file(*env.files, *downloads, with_extension(*file_name, "pdf"), *pdf);
    if (!pdf_path) return std::unexpected(pdf_path.error());

    // Built from the PDF's final name, not the requested one: if "x.pdf" was taken and "x (1).pdf"
    // written, the JSON asks for "x (1).json". When the JSON fails, the PDF stays.
    const std::string written = platform::to_utf8(pdf_path->filename());
    if (written.empty()) return std::unexpected(std::string("bad file name"));
    auto json_path = write_new_file(*env.files, *downloads, with_extension(written, "json"), json);
    if (!json_path) return std::unexpected(json_path.error());
    return Json(platform::to_utf8(*pdf_path));
}

void register_report_commands(core::CommandBodies& bodies) {
    bodies["save_report"] = core::MainBody([](const core::CommandArgs& args, const core::CommandContext&) -> core::Answer {
        try {
            // One statement each: the order of a call's arguments is unspecified, and this is the reading order.
            const std::string name = args.text("name");
            const Json& doc = args.json("doc");
            const std::string json = args.text("json");
            return save_report(name, doc, json, system_environment());
        } catch (const std::exception& e) {
            // Exceptions, such as those for a missing or mistyped argument, become the command's
            // error text.
            return std::unexpected(std::string(e.what()));
        }
    });
}

}  // namespace tinkerly::report
