// Built with a libcurl file name that does not exist: every call must fail as a value, never crash.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "platform/http/curl_library.hpp"
#include "platform/http/https_get.hpp"

namespace tinkerly::platform {
namespace {

TEST(CurlMissing, ReadyAndHandleSayTheLibraryIsMissing) {
    auto ready = curl_library_ready();
    ASSERT_FALSE(ready);
    // rfind with start 0 can match only at the front, so the message must begin with kCurlMissing;
    // the loader's text after it must name the file.
    EXPECT_EQ(ready.error().rfind(kCurlMissing, 0), 0u) << ready.error();
    EXPECT_NE(ready.error().find("libtinkerly-absent-curl.so.4"), std::string::npos) << ready.error();

    auto handle = new_https_get("https://example.invalid/", HttpsOptions{});
    ASSERT_FALSE(handle);
    // new_https_get asks curl_library_ready before anything else and passes its error on
    // unchanged, so both texts are equal.
    EXPECT_EQ(handle.error(), ready.error());
}

// Null handles are enough here, because each forwarding function looks for the library before it
// uses its arguments. The functions without a result pass by simply returning.
TEST(CurlMissing, EachCallFailsTheWayCurlDoes) {
    EXPECT_EQ(curl_easy_init(), nullptr);
    EXPECT_EQ(curl_easy_setopt(nullptr, CURLOPT_URL, "https://example.invalid/"), CURLE_FAILED_INIT);
    EXPECT_EQ(curl_easy_perform(nullptr), CURLE_FAILED_INIT);
    long status = 0;
    EXPECT_EQ(curl_easy_getinfo(nullptr, CURLINFO_RESPONSE_CODE, &status), CURLE_FAILED_INIT);
    EXPECT_STREQ(curl_easy_strerror(CURLE_COULDNT_CONNECT), kCurlMissing);
    EXPECT_EQ(curl_slist_append(nullptr, "Accept: */*"), nullptr);
    curl_slist_free_all(nullptr);

    EXPECT_EQ(curl_url(), nullptr);
    EXPECT_EQ(curl_url_set(nullptr, CURLUPART_URL, "https://example.invalid/", 0), CURLUE_BAD_HANDLE);
    char* part = nullptr;
    EXPECT_EQ(curl_url_get(nullptr, CURLUPART_SCHEME, &part, 0), CURLUE_BAD_HANDLE);
    // The failed call must leave the output pointer as it was.
    EXPECT_EQ(part, nullptr);
    EXPECT_STREQ(curl_url_strerror(CURLUE_BAD_HANDLE), kCurlMissing);
    curl_url_cleanup(nullptr);
    curl_free(nullptr);
}

}  // namespace
}  // namespace tinkerly::platform
