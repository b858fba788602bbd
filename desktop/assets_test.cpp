/*
 * Checks how page assets are looked up, decompressed and answered, and how the content-security
 * policy is assembled. The fixture compresses two small texts with Brotli at run time and builds a
 * table over them, so the tests do not depend on the generated assets. Lookups, decoding and whole
 * responses run against that table, while the nonce functions are tested on plain strings.
 */
#include "desktop/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace tinkerly::desktop {
namespace {

std::string compress(const std::string& text) {
    // On input size is the buffer's capacity; the encoder overwrites it with the number of bytes
    // written, which the resize below uses to drop the unused tail.
    size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::string out(size, '\0');
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const uint8_t*>(text.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

class AssetTableTest : public ::testing::Test {
protected:
    // Both strings must stay declared before the table and unmodified: its entries keep raw
    // pointers into their buffers, and members are initialized in declaration order.
    std::string index = compress("<html>index</html>");
    std::string script = compress("console.log(1)");
    // 18 and 14 are the uncompressed lengths of the two texts; the compressed lengths come from
    // the strings.
    AssetTable table{{{"/index.html", "text/html", 18, index.size(), index.data()},
                      {"/_app/start.js", "text/javascript", 14, script.size(), script.data()}},
                     {"'sha256-abc='"},
                     {}};
};

TEST_F(AssetTableTest, ResolvesFilesRootAndClientRoutes) {
    struct Case {
        const char* request;
        const char* asset;  // nullptr: not found
    };
    // The extension decides a miss: /fix has none and falls back to the index page, while
    // /missing.js gives nullptr. A query string does not take part in the match.
    const Case cases[] = {
        {"/", "/index.html"},           {"", "/index.html"},
        {"/index.html", "/index.html"}, {"/_app/start.js", "/_app/start.js"},
        {"/fix", "/index.html"},        {"/settings?x=1", "/index.html"},
        {"/missing.js", nullptr},       {"/_app/start.js?v=2", "/_app/start.js"},
    };
    for (const auto& c : cases) {
        const EmbeddedAsset* found = table.resolve(c.request);
        if (!c.asset) {
            EXPECT_EQ(found, nullptr) << c.request;
        } else {
            // ASSERT leaves the test here on null, before found is dereferenced below.
            ASSERT_NE(found, nullptr) << c.request;
            EXPECT_STREQ(found->path, c.asset);
        }
    }
}

TEST_F(AssetTableTest, DecodesAndRefusesCorruptData) {
    EXPECT_EQ(decode_asset(*table.resolve("/")).value(), "<html>index</html>");
    EmbeddedAsset broken{"/x.js", "text/javascript", 14, 3, "abc"};
    EXPECT_FALSE(decode_asset(broken).has_value());
}

TEST_F(AssetTableTest, PolicyKeepsDirectiveOrderAndAddsHashes) {
    EXPECT_EQ(content_security_policy(table),
              "base-uri 'none'; connect-src 'self' ipc: http://ipc.localhost; default-src 'self'; "
              "form-action 'none'; frame-src blob:; img-src 'self' data:; object-src 'none'; "
              "style-src-attr 'unsafe-inline'; script-src 'self' 'sha256-abc='; style-src 'self'");
}

TEST_F(AssetTableTest, ResponseCarriesThePolicyAndServesOnlyOurOrigin) {
    using Headers = std::vector<std::pair<std::string, std::string>>;
    auto page = asset_response(table, "default-src 'self'", "tinkerly://localhost/fix", "/fix", "n1");
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->mime_type, "text/html");
    EXPECT_EQ(page->body, "<html>index</html>");
    // Vectors compare element by element, so the header order is fixed too; the script check below
    // relies on the policy coming first.
    EXPECT_EQ(page->headers, (Headers{{"Content-Security-Policy", "default-src 'self'; style-src 'nonce-n1'"},
                                      {"Content-Type", "text/html"},
                                      {"X-Content-Type-Options", "nosniff"}}));
    auto script = asset_response(table, "default-src 'self'", "tinkerly://localhost/_app/start.js", "/_app/start.js", "n1");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->headers.front().second, "default-src 'self'") << "no nonce outside HTML";

    for (const char* uri : {"tinkerly://localhost", "tinkerly://localhost.evil/", "https://localhost/",
                            "tinkerly://localhost/missing.js"}) {
        EXPECT_FALSE(asset_response(table, "p", uri, "/missing.js", "n1")) << uri;
    }
}

TEST(Nonce, FillsEveryPlaceholderAndAllowsItForStylesOnly) {
    EXPECT_EQ(fill_nonce("<style nonce=\"__TINKERLY_NONCE__\">a</style><style nonce=\"__TINKERLY_NONCE__\">", "n1"),
              "<style nonce=\"n1\">a</style><style nonce=\"n1\">");
    EXPECT_EQ(fill_nonce("<p>no placeholder</p>", "n1"), "<p>no placeholder</p>");
    // style-src-attr shares its first letters with style-src and comes earlier, so a plain prefix
    // search would put the nonce in the wrong directive.
    EXPECT_EQ(policy_with_nonce("default-src 'self'; style-src-attr 'unsafe-inline'; script-src 'self'; style-src 'self' 'sha256-x='", "n1"),
              "default-src 'self'; style-src-attr 'unsafe-inline'; script-src 'self'; style-src 'self' 'sha256-x=' 'nonce-n1'");
    // With no style-src to extend, a new directive holding just the nonce is appended.
    EXPECT_EQ(policy_with_nonce("default-src 'self'", "n1"), "default-src 'self'; style-src 'nonce-n1'");
}

}  // namespace
}  // namespace tinkerly::desktop
