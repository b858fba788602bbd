/*
 * Turns a page request into a response from the embedded, Brotli-compressed assets. asset_response
 * checks the origin, resolves the path to a table entry, unpacks it and, for HTML, puts one nonce
 * into both the body and the policy header. The two must carry the same value, or the browser
 * refuses the page's inline styles. The policy passed in is text such as content_security_policy
 * builds from the table's script and style hashes.
 */
#include "desktop/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace tinkerly::desktop {

const EmbeddedAsset* AssetTable::find(std::string_view path) const {
    // Exact comparison, leading slash included; the first of two equal paths wins.
    auto it = std::find_if(assets_.begin(), assets_.end(), [&](const EmbeddedAsset& a) { return path == a.path; });
    return it == assets_.end() ? nullptr : &*it;
}

const EmbeddedAsset* AssetTable::resolve(std::string_view request_path) const {
    auto query = request_path.find_first_of("?#");
    std::string_view path = request_path.substr(0, query);
    if (path.empty() || path == "/") return find("/index.html");
    if (const auto* asset = find(path)) return asset;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path counts as the
    // last segment.
    auto last_segment = path.substr(path.rfind('/') + 1);
    // A path without a dot is taken for a route inside the page: "/settings/wifi" gets the index
    // page, while "/img/missing.png" stays not found.
    if (last_segment.find('.') == std::string_view::npos) return find("/index.html");
    return nullptr;
}

std::expected<std::string, std::string> decode_asset(const EmbeddedAsset& asset) {
    std::string out(asset.size, '\0');
    // Goes in as the buffer's capacity and comes back as the bytes written, so a stream that
    // unpacks to less than the recorded size is caught below too.
    std::size_t decoded = asset.size;
    auto result = BrotliDecoderDecompress(asset.compressed_size, reinterpret_cast<const uint8_t*>(asset.compressed),
                                          &decoded, reinterpret_cast<uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) {
        return std::unexpected(std::string("asset ") + asset.path + " is corrupt");
    }
    return out;
}

std::string content_security_policy(const AssetTable& assets) {
    // The application's own directives, in this order; the framework's IPC origin is the unencrypted form.
    std::string policy =
        "base-uri 'none'; connect-src 'self' ipc: http://ipc.localhost; default-src 'self'; form-action 'none'; "
        "frame-src blob:; img-src 'self' data:; object-src 'none'; style-src-attr 'unsafe-inline'";
    auto add = [&](const char* directive, const std::vector<std::string>& hashes) {
        policy += "; ";
        policy += directive;
        policy += " 'self'";
        // Hashes go in verbatim, so they must already carry the quotes the policy syntax wants.
        for (const auto& h : hashes) policy += " " + h;
    };
    add("script-src", assets.script_hashes());
    add("style-src", assets.style_hashes());
    return policy;
}

std::string fill_nonce(std::string html, std::string_view nonce) {
    // The search resumes behind the inserted nonce, so inserted text is never scanned again.
    for (auto at = html.find(kNoncePlaceholder); at != std::string::npos; at = html.find(kNoncePlaceholder, at + nonce.size()))
        html.replace(at, kNoncePlaceholder.size(), nonce);
    return html;
}

std::expected<AssetResponse, std::string> asset_response(const AssetTable& assets, std::string_view policy,
                                                         std::string_view uri, std::string_view path,
                                                         std::string_view nonce) {
    const EmbeddedAsset* asset = nullptr;
    // The slash must follow the origin directly; otherwise a longer host name starting with the
    // same text would match.
    if (uri.size() > kPageOrigin.size() && uri.starts_with(kPageOrigin) && uri[kPageOrigin.size()] == '/')
        asset = assets.resolve(path.empty() ? "/" : path);
    if (!asset) return std::unexpected(std::string("not found"));
    auto body = decode_asset(*asset);
    if (!body) return std::unexpected(body.error());
    // Every page gets its own nonce for the inline style it marks with the placeholder.
    const bool html = std::string_view(asset->mime_type).starts_with("text/html");
    AssetResponse response{asset->mime_type, {}, html ? fill_nonce(std::move(*body), nonce) : std::move(*body)};
    response.headers = {
        {"Content-Security-Policy", html ? policy_with_nonce(policy, nonce) : std::string(policy)},
        {"Content-Type", asset->mime_type},
        {"X-Content-Type-Options", "nosniff"},
    };
    return response;
}

std::string policy_with_nonce(std::string_view policy, std::string_view nonce) {
    std::string out;
    bool added = false;
    while (!policy.empty()) {
        auto end = policy.find(';');
        std::string_view directive = policy.substr(0, end);
        policy = end == std::string_view::npos ? std::string_view{} : policy.substr(end + 1);
        if (!out.empty()) out += ';';
        out += directive;
        auto name = directive.substr(directive.find_first_not_of(' '));
        // The trailing space keeps style-src-attr from matching. With nonce N, "style-src 'self'"
        // becomes "style-src 'self' 'nonce-N'".
        if (name == "style-src" || name.starts_with("style-src ")) {
            out += " 'nonce-";
            out += nonce;
            out += "'";
            added = true;
        }
    }
    // Without a style-src directive, styles would fall under default-src, which carries no nonce.
    if (!added) out += std::string(out.empty() ? "" : "; ") + "style-src 'nonce-" + std::string(nonce) + "'";
    return out;
}

}  // namespace tinkerly::desktop
