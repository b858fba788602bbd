// The Win32 half of the automation platform: windows, processes, the input desktop, pointer and Esc, the
// user's name, the shell and child processes. Each method makes the system calls, converts the types and
// closes what it opened; every rule about what the answers mean lives in the automation backend. Windows only.
#define SECURITY_WIN32
#include <windows.h>
// After windows.h.
#include <objbase.h>
#include <secext.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <optional>
#include <vector>
#include <utility>

#include "platform/automation/com_win.hpp"
#include "platform/base/win32.hpp"
#include "platform/automation/uia_win.hpp"
#include "platform/process/process.hpp"
#include "platform/process/process_os.hpp"

namespace tinkerly::plat {
namespace {

// Standard output kept from a captured child; the rest is read and dropped so the child never blocks.
constexpr std::size_t max_captured_output = 16u << 20;

using platform::win::Handle;

HWND to_hwnd(Hwnd h) { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(h)); }
Hwnd from_hwnd(HWND h) { return static_cast<Hwnd>(reinterpret_cast<std::intptr_t>(h)); }

std::string narrow(const wchar_t* text, std::size_t length) { return com::to_utf8(text, length); }
std::string narrow(const std::wstring& text) { return narrow(text.data(), text.size()); }

Handle open_null(bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return Handle(::CreateFileW(L"NUL", write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

struct Started {
  Handle process;
  DWORD error = 0;
};

// Starts the program with the standard handles given (all three or none), through the process facility's
// one starter: the child inherits those handles only.
Started start(const SpawnSpec& spec, HANDLE in, HANDLE out, HANDLE err) {
  Started result;
  auto started = platform::os::start_process(
      {com::to_wide(spec.program),
       com::to_wide(platform::windows_command_line(platform::path_from_utf8(spec.program), spec.args)),
       platform::os::environment_block(spec.env_add), spec.no_window, in, out, err});
  if (!started) {
    result.error = started.error();
    return result;
  }
  *result.process.put() = static_cast<HANDLE>(*started);
  return result;
}

class WindowsOs final : public Os {
 public:
  Hwnd foreground_window() override { return from_hwnd(::GetForegroundWindow()); }

  std::optional<std::string> process_image_path(Pid pid) override {
    Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return std::nullopt;
    wchar_t path[1024];
    DWORD size = 1024;
    if (!::QueryFullProcessImageNameW(process.get(), 0, path, &size)) return std::nullopt;
    return narrow(path, size);
  }

  Elevation process_elevation(Pid pid) override {
    Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return Elevation::Unknown;
    Handle token;
    if (!::OpenProcessToken(process.get(), TOKEN_QUERY, token.put())) return Elevation::Unknown;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size)) {
      return Elevation::Unknown;
    }
    return elevation.TokenIsElevated ? Elevation::Elevated : Elevation::NotElevated;
  }

  std::optional<std::string> input_desktop_name() override {
    platform::win::Owned<HDESK, ::CloseDesktop> desktop(
        ::OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS));
    if (!desktop) return std::nullopt;
    wchar_t name[64] = {};
    DWORD needed = 0;
    if (!::GetUserObjectInformationW(desktop.get(), UOI_NAME, name, sizeof name, &needed)) return std::nullopt;
    return narrow(name, ::wcsnlen(name, 64));
  }

  std::optional<Hwnd> find_child_window(Hwnd parent, std::string_view class_name) override {
    std::wstring wide = com::to_wide(class_name);
    HWND child = ::FindWindowExW(to_hwnd(parent), nullptr, wide.c_str(), nullptr);
    if (!child) return std::nullopt;
    return from_hwnd(child);
  }

  std::optional<Pid> window_process(Hwnd window) override {
    DWORD pid = 0;
    if (::GetWindowThreadProcessId(to_hwnd(window), &pid) == 0) return std::nullopt;
    return static_cast<Pid>(pid);
  }

  bool is_iconic(Hwnd window) override { return ::IsIconic(to_hwnd(window)) != FALSE; }
  void restore_window(Hwnd window) override { ::ShowWindow(to_hwnd(window), SW_RESTORE); }
  bool set_foreground_window(Hwnd window) override { return ::SetForegroundWindow(to_hwnd(window)) != FALSE; }

  std::optional<std::pair<std::int32_t, std::int32_t>> cursor_pos() override {
    POINT p{};
    if (!::GetCursorPos(&p)) return std::nullopt;
    return std::pair<std::int32_t, std::int32_t>{p.x, p.y};
  }

  std::unique_ptr<EscapeReader> escape_reader() override {
    class AsyncKeyReader final : public EscapeReader {
     public:
      AsyncKeyReader() { ::GetAsyncKeyState(VK_ESCAPE); }  // forgets presses from before the first read
      EscapeState read() override {
        const SHORT state = ::GetAsyncKeyState(VK_ESCAPE);
        return {(state & 0x8000) != 0, (state & 0x0001) != 0};
      }
    };
    return std::make_unique<AsyncKeyReader>();
  }

  std::optional<std::string> user_display_name() override {
    wchar_t name[256];
    ULONG size = 256;
    if (!::GetUserNameExW(NameDisplay, name, &size)) return std::nullopt;
    return narrow(name, size);
  }

  std::optional<std::string> env(std::string_view name) override {
    std::wstring wide = com::to_wide(name);
    DWORD needed = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring value(needed, L'\0');
    DWORD length = ::GetEnvironmentVariableW(wide.c_str(), value.data(), needed);
    if (length >= needed) return std::nullopt;  // changed in between
    value.resize(length);
    return narrow(value);
  }

  bool com_initialize_sta() override {
    return SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  }
  void com_uninitialize() override { ::CoUninitialize(); }

  bool shell_execute(std::string_view file, std::optional<std::string_view> params) override {
    std::wstring wide_file = com::to_wide(file);
    std::wstring wide_params = params ? com::to_wide(*params) : std::wstring();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = wide_file.c_str();
    info.lpParameters = params ? wide_params.c_str() : nullptr;
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
  }

  SpawnResult spawn(const SpawnSpec& spec) override {
    Handle in, out, err;
    if (spec.null_stdio) {
      in = open_null(false);
      out = open_null(true);
      err = open_null(true);
      if (!in || !out || !err) return {false, ::GetLastError()};
    }
    Started started = start(spec, in.get(), out.get(), err.get());
    return {static_cast<bool>(started.process), started.error};
  }

  CaptureResult run_capture(const SpawnSpec& spec) override {
    CaptureResult result;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle read_end, write_end;
    if (!::CreatePipe(read_end.put(), write_end.put(), &inherit, 0) ||
        !::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0)) {
      result.error = ::GetLastError();
      return result;
    }
    Handle in = open_null(false), err = open_null(true);
    if (!in || !err) {
      result.error = ::GetLastError();
      return result;
    }
    Started started = start(spec, in.get(), write_end.get(), err.get());
    // Only the child holds the write end now, so the read ends when the child does.
    write_end.reset();
    if (!started.process) {
      result.error = started.error;
      return result;
    }
    result.started = true;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(read_end.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
      const std::size_t room = max_captured_output - std::min(max_captured_output, result.out.size());
      result.out.append(buffer, std::min<std::size_t>(room, got));
    }
    ::WaitForSingleObject(started.process.get(), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(started.process.get(), &code);
    result.exit_code = code;
    return result;
  }

  bool is_file(std::string_view path) override {
    std::wstring wide = com::to_wide(path);
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  std::optional<std::vector<std::string>> list_dir(std::string_view path) override {
    std::wstring pattern = com::to_wide(path);
    if (!pattern.empty() && pattern.back() != L'\\') pattern.push_back(L'\\');
    pattern.push_back(L'*');
    WIN32_FIND_DATAW entry;
    platform::win::Owned<HANDLE, ::FindClose> find(::FindFirstFileW(pattern.c_str(), &entry));
    if (find.get() == INVALID_HANDLE_VALUE) {
      (void)find.release();
      return std::nullopt;
    }
    std::vector<std::string> names;
    do {
      std::wstring_view name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(narrow(entry.cFileName, name.size()));
    } while (::FindNextFileW(find.get(), &entry));
    return names;
  }

  std::string system_error_text(std::uint32_t error) override {
    return platform::os_error_text(static_cast<int>(error));
  }

  std::string hresult_text(std::int32_t hr) override {
    wchar_t* text = nullptr;
    DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    platform::win::Owned<wchar_t*, ::LocalFree> owned(text);
    if (length == 0 || !text) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "Error 0x%08X", static_cast<unsigned>(hr));
      return buf;
    }
    return narrow(text, length);
  }
};

}  // namespace

std::unique_ptr<Os> windows_os() { return std::make_unique<WindowsOs>(); }

}  // namespace tinkerly::plat
