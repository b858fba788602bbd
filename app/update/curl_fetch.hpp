#pragma once
#include "app/update/fetch.hpp"

namespace tinkerly::update {

// Blocking GET with a new libcurl handle per call: https only, redirects followed but only to https, the
// system's certificate store. Gives up when connecting takes 30 s or the transfer stalls for 60 s.
std::expected<FetchReply, std::string> curl_fetch(const FetchRequest& request);

}  // namespace tinkerly::update
