#include "app/update/curl_fetch.hpp"

#include <gtest/gtest.h>

namespace tinkerly::update {
namespace {

// Refused by the client itself, before any connection is tried.
TEST(CurlFetch, RefusesPlainHttp) {
    auto reply = curl_fetch({"http://127.0.0.1:9/version.json", "", 1024});
    ASSERT_FALSE(reply);
    EXPECT_NE(reply.error().find("http"), std::string::npos) << reply.error();
    EXPECT_NE(reply.error().find("not supported"), std::string::npos) << reply.error();
}

}  // namespace
}  // namespace tinkerly::update
