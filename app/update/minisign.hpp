#pragma once
// Checking a minisign signature (Ed25519, plain or over the BLAKE2b-512 digest of the file) with libsodium.
// Keys and signatures arrive as base64 of the whole minisign file text (comment line included).
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tinkerly::update {

struct PublicKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

std::expected<PublicKey, std::string> parse_public_key(std::string_view base64_file);

// Checks `signature_base64` over `data` against `key`, and then that its trusted comment names
// `version` (a blank-separated word "version:<version>", compared as text). Fails with a sentence.
std::expected<void, std::string> verify_signature(const PublicKey& key, std::string_view signature_base64,
                                                  std::string_view data, std::string_view version);

}  // namespace tinkerly::update
