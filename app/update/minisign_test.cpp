/*
 * Drives parse_public_key and verify_signature with tables of prepared keys and signatures,
 * comparing complete error texts. The rows rely on the order of the checks in verify_signature: a
 * failing row gets through the earlier checks and is stopped by the one whose message it expects.
 */
#include "app/update/minisign.hpp"

#include <gtest/gtest.h>

#include "app/update/test_vectors.hpp"

namespace tinkerly::update {
namespace {

namespace tv = test_vectors;

// The first case fails in the outer decoding, the second on the line count and the third on the
// decoded size.
TEST(Minisign, PublicKeyFile) {
    EXPECT_TRUE(parse_public_key(tv::k_a_pub));
    struct Case {
        std::string_view key;
        const char* error;
    } cases[] = {
        {"not base64!", "the update key is not valid base64"},
        {"aGVsbG8=", "the update key is not a minisign public key"},  // "hello": one line
        // a signature file in place of a key: the second line decodes to 74 bytes
        {tv::k_v100_sig, "the update key is not a minisign Ed25519 public key"},
    };
    for (const auto& c : cases) {
        auto key = parse_public_key(c.key);
        ASSERT_FALSE(key) << c.error;
        EXPECT_EQ(key.error(), c.error);
    }
}

TEST(Minisign, SignatureChecks) {
    auto key_a = parse_public_key(tv::k_a_pub);
    auto key_b = parse_public_key(tv::k_b_pub);
    ASSERT_TRUE(key_a && key_b);
    // One extra byte must break both the prehashed and the legacy form. The rows hold only views
    // and references, so this string and both keys have to outlive the table.
    const std::string tampered = std::string(tv::kPackage) + "x";
    // In the "edited comment" row the requested version, 2.0.0, matches the edited text, so only
    // the second signature can refuse it. The "version prefix only" row has two good signatures
    // and fails on the text comparison alone.
    struct Case {
        const char* name;
        const PublicKey& key;
        std::string_view signature;
        std::string_view data;
        std::string_view version;
        const char* error;  // nullptr: verifies
    } cases[] = {
        {"prehashed", *key_a, tv::k_v100_sig, tv::kPackage, "1.0.0", nullptr},
        {"legacy", *key_a, tv::k_legacy_sig, tv::kPackage, "1.0.0", nullptr},
        {"other key", *key_a, tv::k_keyb_sig, tv::kPackage, "1.0.0", "the package was signed with another key"},
        {"checked with key B", *key_b, tv::k_v100_sig, tv::kPackage, "1.0.0",
         "the package was signed with another key"},
        {"changed package", *key_a, tv::k_v100_sig, tampered, "1.0.0", "the package signature does not verify"},
        {"changed legacy package", *key_a, tv::k_legacy_sig, tampered, "1.0.0",
         "the package signature does not verify"},
        {"edited comment", *key_a, tv::k_forged_sig, tv::kPackage, "2.0.0",
         "the signature's trusted comment does not verify"},
        {"no version", *key_a, tv::k_nover_sig, tv::kPackage, "1.0.0",
         "the package signature was not made for version 1.0.0"},
        {"other version", *key_a, tv::k_v080_sig, tv::kPackage, "1.0.0",
         "the package signature was not made for version 1.0.0"},
        {"version prefix only", *key_a, tv::k_v100_sig, tv::kPackage, "1.0",
         "the package signature was not made for version 1.0"},
        {"not base64", *key_a, "%%%", tv::kPackage, "1.0.0", "the package signature is not valid base64"},
        {"a key, not a signature", *key_a, tv::k_a_pub, tv::kPackage, "1.0.0",
         "the package signature is not a minisign signature"},
    };
    for (const auto& c : cases) {
        auto verified = verify_signature(c.key, c.signature, c.data, c.version);
        if (c.error == nullptr) {
            // The streamed error() is evaluated only when the expectation fails, which is when
            // there is an error to read.
            EXPECT_TRUE(verified) << c.name << ": " << verified.error();
        } else {
            ASSERT_FALSE(verified) << c.name;
            EXPECT_EQ(verified.error(), c.error) << c.name;
        }
    }
}

}  // namespace
}  // namespace tinkerly::update
