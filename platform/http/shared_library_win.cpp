// Libraries opened at run time on Windows: LoadLibraryW, from the program's own folder or System32 only.
#include <windows.h>

#include "platform/http/shared_library.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::platform {

SharedLibrary* open_shared_library(const char* file) {
    // LoadLibraryExW takes UTF-16, so the UTF-8 name goes through a path instead of the ANSI code
    // page.
    std::wstring name = path_from_utf8(file).wstring();
    // The two flags replace the usual search order and also govern the libraries this one depends
    // on.
    HMODULE module = ::LoadLibraryExW(name.c_str(), nullptr,
                                      LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    return reinterpret_cast<SharedLibrary*>(module);
}

void* shared_library_symbol(SharedLibrary* library, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

void close_shared_library(SharedLibrary* library) { ::FreeLibrary(reinterpret_cast<HMODULE>(library)); }

// Call it right after the failure and on the same thread, since any later system call may
// overwrite the last error.
std::string shared_library_error(const char* file) {
    return std::string(file) + ": " + os_error_text(static_cast<int>(::GetLastError()));
}

}  // namespace tinkerly::platform
