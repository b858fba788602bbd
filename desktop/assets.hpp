#pragma once
// The page assets compiled into the executable, brotli-compressed, with the CSP hashes of their inline
// scripts and styles (computed by tools/embed-assets when the table was generated).
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tinkerly::desktop {

// The pages are served on our own scheme, and only from this origin.
inline constexpr const char* kPageScheme = "tinkerly";
inline constexpr std::string_view kPageOrigin = "tinkerly://localhost";

struct EmbeddedAsset {
    const char* path;  // "/index.html"
    const char* mime_type;
    std::size_t size;
    std::size_t compressed_size;
    const char* compressed;
};

class AssetTable {
public:
    template <std::size_t N>
    AssetTable(const EmbeddedAsset (&assets)[N], const char* const* script_hashes, const char* const* style_hashes)
        : assets_(assets, assets + N), script_hashes_(list(script_hashes)), style_hashes_(list(style_hashes)) {}
    AssetTable(std::vector<EmbeddedAsset> assets, std::vector<std::string> script_hashes,
               std::vector<std::string> style_hashes)
        : assets_(std::move(assets)), script_hashes_(std::move(script_hashes)), style_hashes_(std::move(style_hashes)) {}

    // The asset for a request path: "/" means "/index.html"; a route without a file extension that is not an
    // asset is the page's own client-side route and gets "/index.html" too. nullptr when there is none.
    const EmbeddedAsset* resolve(std::string_view request_path) const;

    std::size_t size() const { return assets_.size(); }
    const std::vector<std::string>& script_hashes() const { return script_hashes_; }
    const std::vector<std::string>& style_hashes() const { return style_hashes_; }

private:
    static std::vector<std::string> list(const char* const* items) {
        std::vector<std::string> out;
        for (; items && *items; ++items) out.emplace_back(*items);
        return out;
    }
    const EmbeddedAsset* find(std::string_view path) const;

    std::vector<EmbeddedAsset> assets_;
    std::vector<std::string> script_hashes_;
    std::vector<std::string> style_hashes_;
};

// Decompresses one asset.
std::expected<std::string, std::string> decode_asset(const EmbeddedAsset& asset);

// The generated table of the application (the generated source defines it).
AssetTable embedded_assets();

// The web view's content-security policy with the table's hashes added.
std::string content_security_policy(const AssetTable& assets);

// What an embedded page writes as the nonce of its inline style; the asset server puts a fresh nonce in its place.
inline constexpr std::string_view kNoncePlaceholder = "__TINKERLY_NONCE__";

// An HTML page with every nonce placeholder replaced by `nonce`.
std::string fill_nonce(std::string html, std::string_view nonce);

// `policy` with `nonce` allowed for inline styles, added to its style-src directive.
std::string policy_with_nonce(std::string_view policy, std::string_view nonce);

// What the asset server answers one request of the page with; a backend only turns it into its web view's
// response.
struct AssetResponse {
    std::string mime_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// The response to a request for `uri` (with its path `path`): the decoded asset under the policy, an HTML page
// with `nonce` filled in and allowed. Fails for an address outside our origin, a missing or a corrupt asset.
std::expected<AssetResponse, std::string> asset_response(const AssetTable& assets, std::string_view policy,
                                                         std::string_view uri, std::string_view path,
                                                         std::string_view nonce);

}  // namespace tinkerly::desktop
