/*
 * Looks up the compiled-in page files by path and decodes two of them, to confirm that the main
 * page, the overlay and the version file are present with their script hashes and nonce marker.
 */
#include <gtest/gtest.h>

#include "desktop/assets.hpp"

namespace tinkerly::desktop {
namespace {

TEST(EmbeddedAssets, HoldThePageAndItsInlineScriptHash) {
    AssetTable assets = embedded_assets();
    const EmbeddedAsset* index = assets.resolve("/");
    // Stops here if the page is missing, since the pointer is dereferenced next.
    ASSERT_NE(index, nullptr);
    auto html = decode_asset(*index);
    ASSERT_TRUE(html.has_value());
    EXPECT_NE(html->find("<script"), std::string::npos);
    EXPECT_NE(assets.resolve("/overlay.html"), nullptr);
    EXPECT_NE(assets.resolve("/_app/version.json"), nullptr);
    EXPECT_FALSE(assets.script_hashes().empty());
}

TEST(EmbeddedAssets, OverlayCarriesOneInlineStyleMarkedForTheNonce) {
    AssetTable assets = embedded_assets();
    const EmbeddedAsset* overlay = assets.resolve("/overlay.html");
    ASSERT_NE(overlay, nullptr);
    auto html = decode_asset(*overlay).value();
    const std::string marked = "<style nonce=\"" + std::string(kNoncePlaceholder) + "\">";
    EXPECT_NE(html.find(marked), std::string::npos);
    // Starting one character past the marked tag keeps it from matching itself, so a hit means a
    // second style follows.
    EXPECT_EQ(html.find("<style", html.find(marked) + 1), std::string::npos);
    EXPECT_EQ(html.find("stylesheet"), std::string::npos);
    EXPECT_EQ(assets.resolve("/overlay.css"), nullptr);
}

}  // namespace
}  // namespace tinkerly::desktop
