#pragma once
// libcurl is opened on first use instead of being linked: loading libcurl.so.4 with its tree (TLS, LDAP, SASL,
// SSH, RTMP, p11-kit ...) and their constructors cost about 25 ms before main on every start, and the downloads
// (update, speech model) come long after start, off the main thread.
//
// curl_library.cpp defines the curl functions the application calls (curl.h stays the header for types and
// constants); each forwards to the opened library. When it cannot be opened they fail the way curl does:
// curl_easy_init and curl_url give nullptr, the others an error code, the strerror functions kCurlMissing.
#include <expected>
#include <string>

namespace tinkerly::platform {

inline constexpr const char* kCurlMissing = "the download library (libcurl) could not be loaded";

// Opens libcurl once for the process (thread-safe; it stays loaded); the error says why it could not be.
std::expected<void, std::string> curl_library_ready();

}  // namespace tinkerly::platform
