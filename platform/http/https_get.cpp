/*
 * Creates an easy handle and sets its options, leaving the transfer to the caller, who owns the
 * handle from then on.
 */
#include "platform/http/https_get.hpp"

#include "platform/http/curl_library.hpp"

namespace tinkerly::platform {

std::expected<CurlEasy, std::string> new_https_get(const std::string& url, const HttpsOptions& options) {
    // Asked first because curl_easy_init could only answer null, without the loader's reason.
    if (auto ready = curl_library_ready(); !ready) return std::unexpected(ready.error());
    CurlEasy handle(curl_easy_init());
    if (!handle) return std::unexpected(std::string("the HTTP client could not be created"));
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // The L suffix matters: the value travels through a variadic call and is read there as a long.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.max_redirects);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The default of 30 seconds becomes 30000 ms. It limits the connection phase, not the
    // transfer.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count() * 1000));
    return handle;
}

}  // namespace tinkerly::platform
