#include "platform/thread/thread.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace tinkerly::platform {
namespace {

// A named thread reads its own name back (winpthreads' getter answered "" on Windows), threads keep their own
// names, and a long name is cut to what the systems keep.
TEST(ThreadNames, EachThreadKeepsItsOwnName) {
    std::string first, second;
    std::thread a([&] {
        name_this_thread("uia");
        first = this_thread_name();
    });
    std::thread b([&] {
        name_this_thread("a-very-long-thread-name");
        second = this_thread_name();
    });
    a.join();
    b.join();
    EXPECT_EQ(first, "uia");
    EXPECT_EQ(second, "a-very-long-thr");
}

}  // namespace
}  // namespace tinkerly::platform
