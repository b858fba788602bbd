#pragma once
// One HTTP GET as the update code sees it. The real fetcher is libcurl (curl_fetch.hpp); tests pass their own.
#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace tinkerly::update {

struct FetchRequest {
    std::string url;
    std::string accept;         // the Accept header; empty sends none
    std::size_t max_bytes = 0;  // a longer body fails the fetch
};

struct FetchReply {
    long status = 0;
    std::string body;
};

// Fails with the client's text (no connection, TLS, a non-https address or redirect, a body over the cap).
using Fetcher = std::function<std::expected<FetchReply, std::string>(const FetchRequest&)>;

}  // namespace tinkerly::update
