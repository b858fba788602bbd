// tinkerly.exe as a user meets it: the probe, then the running copy's window and tray icon, closing the
// window (hidden, not ended), a second start handing over and ending, and Quit from the tray menu ending the
// process through its exit hooks. Every wait is bounded and ends early when the process does.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "desktop/tray/win_tray.hpp"
#include "platform/base/win32.hpp"

namespace {

namespace fs = std::filesystem;

constexpr DWORD kBoundMs = 30000;
// The tray menu's third item, "quit".
constexpr WPARAM kQuitCommand = tinkerly::desktop::menu_command_id(2);

fs::path app_path() {
    const char* binary = std::getenv("TINKERLY_BINARY_DIR");
    return fs::path(binary ? binary : ".") / "app" / "tinkerly.exe";
}

std::wstring quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

using tinkerly::platform::win::Handle;

// A private profile: the application data, known folders and temporary files of the started copies.
class Profile {
public:
    Profile() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = fs::path(temp) / ("tinkerly-smoke-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root_);
        for (const char* sub : {"AppData/Local", "AppData/Roaming", "Temp"}) fs::create_directories(root_ / sub);
    }
    ~Profile() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& root() const { return root_; }

    // This process's environment with the profile's folders in place of the user's.
    std::wstring environment() const {
        std::wstring block;
        wchar_t* own = GetEnvironmentStringsW();
        for (const wchar_t* p = own; *p; p += wcslen(p) + 1) {
            std::wstring entry(p);
            std::wstring name = entry.substr(0, entry.find(L'='));
            for (auto& c : name) c = towupper(c);
            if (name == L"USERPROFILE" || name == L"LOCALAPPDATA" || name == L"APPDATA" || name == L"TEMP" ||
                name == L"TMP")
                continue;
            block += entry + L'\0';
        }
        FreeEnvironmentStringsW(own);
        block += L"USERPROFILE=" + root_.wstring() + L'\0';
        block += L"LOCALAPPDATA=" + (root_ / "AppData" / "Local").wstring() + L'\0';
        block += L"APPDATA=" + (root_ / "AppData" / "Roaming").wstring() + L'\0';
        block += L"TEMP=" + (root_ / "Temp").wstring() + L'\0';
        block += L"TMP=" + (root_ / "Temp").wstring() + L'\0';
        return block + L'\0';
    }

private:
    fs::path root_;
};

struct Started {
    PROCESS_INFORMATION info{};
    ~Started() {
        if (info.hProcess) {
            // A copy a failed check left running is ended, so the next test meets no primary copy.
            if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 99);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
};

// Starts tinkerly.exe with `args`; its standard output and error go to `output`.
void start(const Profile& profile, const std::wstring& args, const fs::path& output, Started& started) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle out(CreateFileW(output.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(out) << GetLastError();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out.get();
    startup.hStdError = out.get();
    std::wstring command = quoted(app_path()) + (args.empty() ? L"" : L" " + args);
    std::wstring environment = profile.environment();
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                               environment.data(), profile.root().c_str(), &startup, &started.info))
        << "error " << GetLastError() << " starting " << app_path();
}

// Polls `holds` until it does, `process` ends, or the bound passes.
bool wait_until(HANDLE process, const std::function<bool()>& holds) {
    const ULONGLONG end = GetTickCount64() + kBoundMs;
    while (!holds()) {
        if (GetTickCount64() >= end) return false;
        if (WaitForSingleObject(process, 20) == WAIT_OBJECT_0) return holds();
    }
    return true;
}

DWORD exit_code_within_bound(HANDLE process) {
    if (WaitForSingleObject(process, kBoundMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The top-level window of process `pid` with this class, and this title when one is given.
HWND find_window(DWORD pid, const wchar_t* window_class, const wchar_t* title) {
    struct Search {
        DWORD pid;
        const wchar_t* window_class;
        const wchar_t* title;
        HWND found = nullptr;
    } search{pid, window_class, title};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            wchar_t text[256] = {};
            if (owner != s->pid || !GetClassNameW(hwnd, text, 256) || wcscmp(text, s->window_class) != 0) return TRUE;
            if (s->title) {
                text[0] = L'\0';
                GetWindowTextW(hwnd, text, 256);
                if (wcscmp(text, s->title) != 0) return TRUE;
            }
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(AppWinSmoke, ProbeAnswersOneLineAndOpensNothing) {
    Profile profile;
    const fs::path output = profile.root() / "probe.txt";
    Started probe;
    ASSERT_NO_FATAL_FAILURE(start(profile, L"--a11y-status", output, probe));
    ASSERT_EQ(exit_code_within_bound(probe.info.hProcess), 0u);
    const std::string line = read_text(output);
    EXPECT_TRUE(line.starts_with("{\"path\":\"")) << line;
    EXPECT_TRUE(line.ends_with("tinkerly.exe\",\"trusted\":true}\n")) << line;
}

TEST(AppWinSmoke, WindowTraySecondStartAndQuitFromTheTray) {
    Profile profile;
    const fs::path log = profile.root() / "tinkerly.log";
    Started app;
    ASSERT_NO_FATAL_FAILURE(start(profile, L"", log, app));
    const DWORD pid = app.info.dwProcessId;
    HANDLE process = app.info.hProcess;

    HWND main = nullptr;
    ASSERT_TRUE(wait_until(process, [&] {
        main = find_window(pid, L"TinkerlyWindow", L"Tinkerly");
        return main && IsWindowVisible(main);
    })) << "no visible main window; the log:\n" << read_text(log);

    HWND tray = nullptr;
    ASSERT_TRUE(wait_until(process, [&] {
        tray = find_window(pid, tinkerly::desktop::kTrayWindowClass, nullptr);
        return tray && read_text(log).find("page stand-in: set_tray done") != std::string::npos;
    })) << "no tray icon; the log:\n" << read_text(log);

    // Closing the main window only hides it.
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(wait_until(process, [&] { return !IsWindowVisible(main); })) << read_text(log);
    EXPECT_TRUE(IsWindow(main));

    // A second start hands over, ends with 0, and the running copy shows its window again.
    Started second;
    ASSERT_NO_FATAL_FAILURE(start(profile, L"--from-second", profile.root() / "second.txt", second));
    EXPECT_EQ(exit_code_within_bound(second.info.hProcess), 0u) << read_text(profile.root() / "second.txt");
    EXPECT_TRUE(wait_until(process, [&] { return IsWindowVisible(main) && GetForegroundWindow() == main; }))
        << "visible " << IsWindowVisible(main) << "; the log:\n" << read_text(log);
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT) << "the running copy ended";

    // Quit from the tray menu: the process ends with 0 after its exit hooks.
    ASSERT_TRUE(PostMessageW(tray, WM_COMMAND, kQuitCommand, 0));
    EXPECT_EQ(exit_code_within_bound(process), 0u);
    EXPECT_NE(read_text(log).find("exit: code 0"), std::string::npos) << read_text(log);
}

}  // namespace
