// The Linux half: the runtime folder and the socket in it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "desktop/single_instance.hpp"

namespace tinkerly::desktop {
namespace {

// Every test of this program keeps its locks and sockets in a folder of its own.
class PrivateRuntimeFolder : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/tinkerly-si-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

private:
    std::filesystem::path dir_;
};
const auto* const kFolder = ::testing::AddGlobalTestEnvironment(new PrivateRuntimeFolder);

TEST(SingleInstanceLinux, SocketIsOwnerOnlyAndAStaleOneIsReplaced) {
    auto dir = user_runtime_dir();
    ASSERT_TRUE(dir.has_value()) << dir.error();
    const auto socket_path = *dir / "com.example.stale.sock";
    // A copy that ended without cleaning up left its socket, with no one listening.
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    auto first = SingleInstance::acquire("com.example.stale", {});
    ASSERT_TRUE(first.has_value()) << first.error();
    struct stat info {};
    ASSERT_EQ(::lstat(socket_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto second = SingleInstance::acquire("com.example.stale", {{"tinkerly"}, "/"});
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(second->role(), SingleInstance::Role::secondary);
    first->release();
    EXPECT_FALSE(std::filesystem::exists(socket_path));
}

}  // namespace
}  // namespace tinkerly::desktop
