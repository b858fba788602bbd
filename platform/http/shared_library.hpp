#pragma once
// A library opened by name at run time (dlopen / LoadLibraryW): only the calls, no decisions.
#include <string>

namespace tinkerly::platform {

struct SharedLibrary;  // the system's handle

SharedLibrary* open_shared_library(const char* file);
void* shared_library_symbol(SharedLibrary* library, const char* name);
void close_shared_library(SharedLibrary* library);
// Why the last open or lookup failed, in the system's words.
std::string shared_library_error();

}  // namespace tinkerly::platform
