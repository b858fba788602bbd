// The Win32 half of the automation platform, against the system it runs on (Wine in CI). Wine's texts are not
// Windows' own, so codes are pinned and texts only where they are ours.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "platform/automation/uia_win.hpp"

namespace tinkerly::plat {
namespace {

// This test program is also the child the capture tests start: with the marker set it prints TINKERLY_APP and
// ends with 3 before the tests begin.
[[maybe_unused]] const bool child_mode = [] {
  wchar_t marker[8];
  if (::GetEnvironmentVariableW(L"TINKERLY_UIA_OS_CHILD", marker, 8) == 0) return false;
  wchar_t wide[256];
  DWORD w = ::GetEnvironmentVariableW(L"TINKERLY_APP", wide, 256);
  char utf8[1024];
  int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(w), utf8, sizeof utf8, nullptr, nullptr);
  DWORD written = 0;
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::WriteFile(out, utf8, static_cast<DWORD>(length), &written, nullptr);
  ::WriteFile(out, "\n", 1, &written, nullptr);
  ::ExitProcess(3);
  return true;
}();

std::string self_path() {
  wchar_t path[1024];
  DWORD n = ::GetModuleFileNameW(nullptr, path, 1024);
  char utf8[4096];
  int length = ::WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(n), utf8, sizeof utf8, nullptr, nullptr);
  return std::string(utf8, static_cast<std::size_t>(length));
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A private folder under the temporary folder, removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    path_ = std::wstring(base) + L"tinkerly-uia-os-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    for (const auto& f : files_) ::DeleteFileW(f.c_str());
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) ::RemoveDirectoryW(it->c_str());
    ::RemoveDirectoryW(path_.c_str());
  }
  std::wstring file(const std::wstring& name) {
    std::wstring full = path_ + L"\\" + name;
    HANDLE h = ::CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ::CloseHandle(h);
    files_.push_back(full);
    return full;
  }
  std::wstring folder(const std::wstring& name) {
    std::wstring full = path_ + L"\\" + name;
    ::CreateDirectoryW(full.c_str(), nullptr);
    folders_.push_back(full);
    return full;
  }
  std::string utf8() const {
    char out[4096];
    int n = ::WideCharToMultiByte(CP_UTF8, 0, path_.data(), static_cast<int>(path_.size()), out, sizeof out, nullptr,
                                  nullptr);
    return std::string(out, static_cast<std::size_t>(n));
  }

 private:
  std::wstring path_;
  std::vector<std::wstring> files_, folders_;
};

TEST(UiaOs, ProcessFacts) {
  auto os = windows_os();
  auto image = os->process_image_path(::GetCurrentProcessId());
  ASSERT_TRUE(image);
  EXPECT_TRUE(lower(*image).ends_with("\\uia_win_test.exe")) << *image;
  EXPECT_NE(os->process_elevation(::GetCurrentProcessId()), Elevation::Unknown);
  // A process that does not exist.
  EXPECT_EQ(os->process_image_path(0xFFFFFFF0u), std::nullopt);
  EXPECT_EQ(os->process_elevation(0xFFFFFFF0u), Elevation::Unknown);
  EXPECT_TRUE(os->input_desktop_name().has_value());
}

TEST(UiaOs, EnvironmentFilesAndFolders) {
  auto os = windows_os();
  ::SetEnvironmentVariableW(L"TINKERLY_UIA_OS_TEST", L"Zo\u00eb \U0001F600");
  EXPECT_EQ(os->env("TINKERLY_UIA_OS_TEST"), "Zo\xc3\xab \xf0\x9f\x98\x80");
  ::SetEnvironmentVariableW(L"TINKERLY_UIA_OS_TEST", nullptr);
  EXPECT_EQ(os->env("TINKERLY_UIA_OS_TEST"), std::nullopt);

  TempFolder temp;
  temp.file(L"caf\u00e9.txt");
  temp.folder(L"sub");
  const std::string base = temp.utf8();
  EXPECT_TRUE(os->is_file(base + "\\caf\xc3\xa9.txt"));
  EXPECT_FALSE(os->is_file(base + "\\sub"));
  EXPECT_FALSE(os->is_file(base + "\\missing.txt"));
  auto entries = os->list_dir(base);
  ASSERT_TRUE(entries);
  std::sort(entries->begin(), entries->end());
  EXPECT_EQ(*entries, (std::vector<std::string>{"caf\xc3\xa9.txt", "sub"}));
  EXPECT_EQ(os->list_dir(base + "\\missing"), std::nullopt);
}

TEST(UiaOs, ChildProcesses) {
  auto os = windows_os();
  SpawnSpec child{self_path(),
                  {"--gtest_list_tests"},
                  {{"TINKERLY_UIA_OS_CHILD", "1"}, {"TINKERLY_APP", "Caf\xc3\xa9 \"x\""}},
                  true,
                  false};
  auto run = os->run_capture(child);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exit_code, 3u);
  EXPECT_EQ(run.out, "Caf\xc3\xa9 \"x\"\n");

  child.null_stdio = true;
  EXPECT_TRUE(os->spawn(child).started);

  TempFolder temp;
  SpawnSpec missing{temp.utf8() + "\\missing.exe", {}, {}, false, false};
  auto spawned = os->spawn(missing);
  EXPECT_FALSE(spawned.started);
  EXPECT_EQ(spawned.error, ERROR_FILE_NOT_FOUND);
  auto captured = os->run_capture(missing);
  EXPECT_FALSE(captured.started);
  EXPECT_EQ(captured.error, ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(os->system_error_text(ERROR_FILE_NOT_FOUND).ends_with(" (os error 2)"));
  EXPECT_FALSE(os->hresult_text(E_ACCESSDENIED).empty());
}

TEST(UiaOs, WindowsAndInput) {
  auto os = windows_os();
  // A message-only window, which needs no display: a child of the message-only parent.
  WNDCLASSW cls{};
  cls.lpfnWndProc = ::DefWindowProcW;
  cls.hInstance = ::GetModuleHandleW(nullptr);
  cls.lpszClassName = L"TinkerlyUiaOsTest";
  ::RegisterClassW(&cls);
  HWND window = ::CreateWindowExW(0, cls.lpszClassName, L"window", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  cls.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  const auto as_id = [](HWND h) { return static_cast<Hwnd>(reinterpret_cast<std::intptr_t>(h)); };
  EXPECT_EQ(os->find_child_window(as_id(HWND_MESSAGE), "TinkerlyUiaOsTest"), as_id(window));
  EXPECT_EQ(os->find_child_window(as_id(HWND_MESSAGE), "NoSuchClass"), std::nullopt);
  EXPECT_EQ(os->window_process(as_id(window)), ::GetCurrentProcessId());
  EXPECT_FALSE(os->is_iconic(as_id(window)));
  ::DestroyWindow(window);
  EXPECT_EQ(os->window_process(as_id(window)), std::nullopt);

  auto escape = os->escape_reader();
  ASSERT_NE(escape, nullptr);
  EXPECT_FALSE(escape->read().down);
}

TEST(UiaOs, ShellCallsRunInTheirOwnApartment) {
  auto os = windows_os();
  bool initialised = false, opened = true;
  TempFolder temp;
  std::thread shell([&] {
    initialised = os->com_initialize_sta();
    opened = os->shell_execute(temp.utf8() + "\\missing.txt", std::nullopt);
    if (initialised) os->com_uninitialize();
  });
  shell.join();
  EXPECT_TRUE(initialised);
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace tinkerly::plat
