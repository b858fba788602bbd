// Libraries opened at run time on Linux: dlopen.
#include <dlfcn.h>

#include "platform/http/shared_library.hpp"

namespace tinkerly::platform {

SharedLibrary* open_shared_library(const char* file) {
    return static_cast<SharedLibrary*>(::dlopen(file, RTLD_NOW | RTLD_LOCAL));
}

void* shared_library_symbol(SharedLibrary* library, const char* name) { return ::dlsym(library, name); }

void close_shared_library(SharedLibrary* library) { ::dlclose(library); }

// dlerror's text names the file already.
std::string shared_library_error(const char*) {
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown reason";
}

}  // namespace tinkerly::platform
