// Build-time tool: turns a folder of page assets into a C++ source with a brotli-compressed asset table and
// the CSP hashes of every inline <script> and <style> element of the HTML files.
//
//   embed-assets <output.cpp> <folder> [<folder> ...]   (a file in a later folder replaces one of the same path)
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string brotli(const std::string& data) {
    size_t size = BrotliEncoderMaxCompressedSize(data.size());
    if (size == 0) size = data.size() + 1024;
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const uint8_t*>(data.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        std::cerr << "embed-assets: brotli failed\n";
        std::exit(1);
    }
    out.resize(size);
    return out;
}

std::string sha256_source(const std::string& content) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(content.data()), content.size());
    char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(b64) + "'";
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The contents of every <tag ...>...</tag> element without a src attribute.
std::vector<std::string> inline_elements(const std::string& html, const std::string& tag) {
    std::vector<std::string> found;
    const std::string lowered = lower(html);
    const std::string open = "<" + tag;
    const std::string close = "</" + tag;
    size_t pos = 0;
    while ((pos = lowered.find(open, pos)) != std::string::npos) {
        size_t after = pos + open.size();
        if (after < lowered.size() && !std::isspace(static_cast<unsigned char>(lowered[after])) && lowered[after] != '>') {
            pos = after;
            continue;
        }
        size_t tag_end = lowered.find('>', after);
        if (tag_end == std::string::npos) break;
        std::string attributes = lowered.substr(after, tag_end - after);
        size_t end = lowered.find(close, tag_end);
        if (end == std::string::npos) break;
        bool external = attributes.find("src=") != std::string::npos;
        if (!external) found.push_back(html.substr(tag_end + 1, end - tag_end - 1));
        pos = end + close.size();
    }
    return found;
}

std::string mime_type(const fs::path& path) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html"},        {".js", "text/javascript"},   {".mjs", "text/javascript"},
        {".css", "text/css"},          {".json", "application/json"}, {".svg", "image/svg+xml"},
        {".png", "image/png"},         {".ico", "image/x-icon"},     {".woff2", "font/woff2"},
        {".woff", "font/woff"},        {".ttf", "font/ttf"},         {".txt", "text/plain"},
        {".webmanifest", "application/manifest+json"}};
    auto it = types.find(lower(path.extension().string()));
    return it == types.end() ? "application/octet-stream" : it->second;
}

void write_bytes(std::ostream& out, const std::string& bytes) {
    out << "\"";
    int column = 0;
    for (unsigned char c : bytes) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\%03o", c);
        out << buf;
        if (++column == 40) {
            out << "\"\n\"";
            column = 0;
        }
    }
    out << "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || sodium_init() < 0) {
        std::cerr << "usage: embed-assets <output.cpp> <folder>...\n";
        return 2;
    }
    std::map<std::string, fs::path> files;  // asset path ("/index.html") -> file
    for (int i = 2; i < argc; ++i) {
        fs::path root(argv[i]);
        if (!fs::is_directory(root)) {
            std::cerr << "embed-assets: not a folder: " << root << "\n";
            return 1;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            files["/" + fs::relative(entry.path(), root).generic_string()] = entry.path();
        }
    }
    std::set<std::string> script_hashes, style_hashes;
    std::ostringstream table;
    for (const auto& [asset, file] : files) {
        std::string content = read_file(file);
        if (file.extension() == ".html") {
            for (const auto& s : inline_elements(content, "script")) script_hashes.insert(sha256_source(s));
            for (const auto& s : inline_elements(content, "style")) style_hashes.insert(sha256_source(s));
        }
        std::string packed = brotli(content);
        table << "    {\"" << asset << "\", \"" << mime_type(file) << "\", " << content.size() << ", " << packed.size()
              << ",\n     ";
        write_bytes(table, packed);
        table << "},\n";
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "// Generated by tools/embed-assets; do not edit.\n#include \"desktop/assets.hpp\"\n\n"
           "namespace tinkerly::desktop {\nnamespace {\nconst EmbeddedAsset kAssets[] = {\n"
        << table.str() << "};\nconst char* const kScriptHashes[] = {";
    for (const auto& h : script_hashes) out << "\"" << h << "\", ";
    out << "nullptr};\nconst char* const kStyleHashes[] = {";
    for (const auto& h : style_hashes) out << "\"" << h << "\", ";
    out << "nullptr};\n}  // namespace\n\n"
           "AssetTable embedded_assets() { return AssetTable(kAssets, kScriptHashes, kStyleHashes); }\n\n"
           "}  // namespace tinkerly::desktop\n";
    return out ? 0 : 1;
}
