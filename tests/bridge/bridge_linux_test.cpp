// The service pipe on Linux: a socket served by another user is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/pipe/pipe.hpp"

using namespace tinkerly;

namespace {

// A server run by another user must not be taken for the service.
TEST(PeerCheck, SocketServedByAnotherUserIsRefused) {
    // Switching to another user in the child needs root, so the test is skipped without it.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a server as another user";
    passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    char tmpl[] = "/tmp/peer-test-XXXXXX";
    // mkdtemp makes a folder that just its owner can enter; the mode is widened so that the other
    // user can create the socket in it.
    std::filesystem::path dir = mkdtemp(tmpl);
    ::chmod(dir.c_str(), 0777);
    auto path = dir / "tinkerly.sock";
    // The child writes one byte here once it listens, so the parent does not connect too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: after setuid has given up root, setgid would be refused.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) _exit(3);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) _exit(4);
        (void)!::write(ready[1], "x", 1);
        int c = ::accept(fd, nullptr, nullptr);
        char buf[1];
        (void)!::read(c, buf, 1);
        _exit(0);
    }
    char buf[1];
    ASSERT_EQ(::read(ready[0], buf, 1), 1);
    asio::io_context io;
    auto stream = platform::pipe::service_connector(path.string())->connect(io.get_executor());
    ASSERT_FALSE(stream);
    // The connection itself can succeed, as the child is listening and the folder is open to all;
    // the refusal comes back as a permission error.
    EXPECT_EQ(stream.error().code, EACCES);
    EXPECT_EQ(stream.error().text, "Permission denied (os error 13)");
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit codes 3 and 4 would point to the child's own setup.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::filesystem::remove_all(dir);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
