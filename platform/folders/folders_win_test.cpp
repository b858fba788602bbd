// The per-user folders on Windows, against the environment Windows sets up for the user's profile.
#include "platform/folders/folders.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace tinkerly::platform {
namespace {

// Settings and the speech model roam with the user, as %APPDATA% does; LocalAppData would stay on one computer.
TEST(FoldersWin, AppDataIsTheRoamingFolderWithOurIdentifier) {
    const wchar_t* roaming = _wgetenv(L"APPDATA");
    ASSERT_NE(roaming, nullptr);
    auto folder = app_data_dir();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(*folder, std::filesystem::path(roaming) / L"com.tinkerly.app");
}

}  // namespace
}  // namespace tinkerly::platform
