#pragma once
// A libcurl handle for one GET over https: redirects followed but only to https, the peer and host name
// checked against the system's certificate store (or a given CA file), no signals.
#include <curl/curl.h>

#include <chrono>
#include <expected>
#include <memory>
#include <string>

namespace tinkerly::platform {

struct CurlEasyFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyFree>;

struct HttpsOptions {
    long max_redirects = 10;
    std::chrono::seconds connect_timeout{30};
    std::string ca_file;  // empty: the system's store
};

std::expected<CurlEasy, std::string> new_https_get(const std::string& url, const HttpsOptions& options);

}  // namespace tinkerly::platform
