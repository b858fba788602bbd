#pragma once
// A library opened by name at run time (dlopen / LoadLibraryW): only the calls, no decisions.
#include <string>

namespace tinkerly::platform {

struct SharedLibrary;  // the system's handle

SharedLibrary* open_shared_library(const char* file);
void* shared_library_symbol(SharedLibrary* library, const char* name);
void close_shared_library(SharedLibrary* library);
// Why the last open or lookup of `file` failed, in the system's words, naming the file.
std::string shared_library_error(const char* file);

}  // namespace tinkerly::platform
