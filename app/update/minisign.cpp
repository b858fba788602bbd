/*
 * Decodes minisign keys and signatures and checks a package against them. Both arrive in two
 * layers of base64: the outer one gives the file's text, whose second line is decoded again into
 * binary fields. verify_signature checks the layout and key id, then the signature over the data,
 * then the second signature over the comment, and only then looks for the version in that comment.
 * The one thing kept between calls is whether libsodium started.
 */
#include "app/update/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace tinkerly::update {
namespace {

bool sodium_ready() {
    // sodium_init returns 1 when the library was already started, so only a negative result is a
    // failure. The static runs it once, even with several threads calling.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::expected<std::string, std::string> from_base64(std::string_view text, std::string_view what) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // The output cannot outgrow the input, since four characters give at most three bytes. Given
    // an end pointer, libsodium reports where it stopped instead of failing on leftovers, so `end`
    // has to be compared: "%%%" stops at its first character.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          "\r\n", &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::unexpected(std::string(what) + " is not valid base64");
    out.resize(length);
    return out;
}

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\nb\n" gives two.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    return lines;
}

constexpr std::string_view trusted_prefix = "trusted comment: ";

// The first word that starts with the tag decides, and later ones are not looked at. The rest of
// that word must match entirely, so "version:1.0.0" does not name 1.0.
bool names_version(std::string_view comment, std::string_view version) {
    constexpr std::string_view tag = "version:";
    while (!comment.empty()) {
        auto blank = comment.find_first_of(" \t");
        std::string_view word = comment.substr(0, blank);
        if (word.substr(0, tag.size()) == tag) return word.substr(tag.size()) == version;
        if (blank == std::string_view::npos) break;
        comment.remove_prefix(blank + 1);
    }
    return false;
}

}  // namespace

std::expected<PublicKey, std::string> parse_public_key(std::string_view base64_file) {
    auto file = from_base64(base64_file, "the update key");
    if (!file) return std::unexpected(file.error());
    auto lines = lines_of(*file);
    if (lines.size() < 2) return std::unexpected(std::string("the update key is not a minisign public key"));
    auto raw = from_base64(lines[1], "the update key");
    if (!raw) return std::unexpected(raw.error());
    // 2 bytes of algorithm, 8 of key id and 32 of key make 42; the size test also keeps the copies
    // below within bounds.
    if (raw->size() != 42 || raw->compare(0, 2, "Ed") != 0)
        return std::unexpected(std::string("the update key is not a minisign Ed25519 public key"));
    PublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

std::expected<void, std::string> verify_signature(const PublicKey& key, std::string_view signature_base64,
                                                  std::string_view data, std::string_view version) {
    if (!sodium_ready()) return std::unexpected(std::string("the signature library could not start"));
    auto file = from_base64(signature_base64, "the package signature");
    if (!file) return std::unexpected(file.error());
    auto lines = lines_of(*file);
    if (lines.size() < 4 || lines[2].substr(0, trusted_prefix.size()) != trusted_prefix)
        return std::unexpected(std::string("the package signature is not a minisign signature"));
    auto raw = from_base64(lines[1], "the package signature");
    if (!raw) return std::unexpected(raw.error());
    auto global = from_base64(lines[3], "the package signature");
    if (!global) return std::unexpected(global.error());
    // The first part is 2 + 8 + 64 bytes. Sizes are tested before any byte is indexed. "Ed" means
    // the data itself was signed, "ED" its digest.
    if (raw->size() != 74 || global->size() != 64 || ((*raw)[0] != 'E') || ((*raw)[1] != 'd' && (*raw)[1] != 'D'))
        return std::unexpected(std::string("the package signature is not a minisign Ed25519 signature"));
    if (std::memcmp(raw->data() + 2, key.key_id.data(), 8) != 0)
        return std::unexpected(std::string("the package was signed with another key"));

    const auto* signature = reinterpret_cast<const unsigned char*>(raw->data() + 10);
    bool prehashed = (*raw)[1] == 'D';
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    const unsigned char* message = reinterpret_cast<const unsigned char*>(data.data());
    unsigned long long message_size = data.size();
    if (prehashed) {
        crypto_generichash(digest.data(), digest.size(), message, message_size, nullptr, 0);
        message = digest.data();
        message_size = digest.size();
    }
    if (crypto_sign_verify_detached(signature, message, message_size, key.key.data()) != 0)
        return std::unexpected(std::string("the package signature does not verify"));

    std::string_view comment = lines[2].substr(trusted_prefix.size());
    // The second signature covers the first one's 64 bytes followed by the comment without its
    // prefix. This ties the comment to this signature, so one copied from another signature fails.
    std::string signed_text(raw->data() + 10, 64);
    signed_text.append(comment);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(signed_text.data()), signed_text.size(),
                                    key.key.data()) != 0)
        return std::unexpected(std::string("the signature's trusted comment does not verify"));
    // The version is read only after the comment has verified; before that it is text anyone could
    // have changed.
    if (!names_version(comment, version))
        return std::unexpected("the package signature was not made for version " + std::string(version));
    return {};
}

}  // namespace tinkerly::update
