#include "platform/http/curl_library.hpp"

#include <curl/curl.h>

#include <cstdarg>
#include <memory>

#include "platform/http/shared_library.hpp"

// The missing-library test builds this file with a name that does not exist.
#ifndef TINKERLY_CURL_LIBRARY_FILE
#define TINKERLY_CURL_LIBRARY_FILE "libcurl.so.4"
#endif

namespace tinkerly::platform {
namespace {

// Taking each type from the curl.h declaration keeps the pointers in step with the header. A
// function added here also needs its resolve call in open_curl, or its pointer stays null, and a
// forwarding definition below.
struct CurlFunctions {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_strerror) url_strerror = nullptr;
    decltype(&::curl_free) free = nullptr;
};

struct LibraryClose {
    void operator()(SharedLibrary* library) const { close_shared_library(library); }
};

std::string loader_error() {
    return std::string(kCurlMissing) + ": " + shared_library_error(TINKERLY_CURL_LIBRARY_FILE);
}

template <typename Function>
bool resolve(SharedLibrary* library, const char* name, Function& into) {
    into = reinterpret_cast<Function>(shared_library_symbol(library, name));
    return into != nullptr;
}

std::expected<CurlFunctions, std::string> open_curl() {
    std::unique_ptr<SharedLibrary, LibraryClose> library(open_shared_library(TINKERLY_CURL_LIBRARY_FILE));
    if (!library) return std::unexpected(loader_error());
    SharedLibrary* l = library.get();
    CurlFunctions f;
    bool complete = resolve(l, "curl_global_init", f.global_init) && resolve(l, "curl_easy_init", f.easy_init) &&
                    resolve(l, "curl_easy_cleanup", f.easy_cleanup) &&
                    resolve(l, "curl_easy_setopt", f.easy_setopt) &&
                    resolve(l, "curl_easy_perform", f.easy_perform) &&
                    resolve(l, "curl_easy_getinfo", f.easy_getinfo) &&
                    resolve(l, "curl_easy_strerror", f.easy_strerror) &&
                    resolve(l, "curl_slist_append", f.slist_append) &&
                    resolve(l, "curl_slist_free_all", f.slist_free_all) && resolve(l, "curl_url", f.url) &&
                    resolve(l, "curl_url_cleanup", f.url_cleanup) && resolve(l, "curl_url_set", f.url_set) &&
                    resolve(l, "curl_url_get", f.url_get) && resolve(l, "curl_url_strerror", f.url_strerror) &&
                    resolve(l, "curl_free", f.free);
    if (!complete) return std::unexpected(loader_error());
    if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return std::unexpected(std::string("the download library (libcurl) could not be started"));
    // Stays loaded for the life of the process: transfers on worker threads may run until exit.
    library.release();
    return f;
}

// A local static is initialised once even when several threads arrive together; the others wait
// for it. A failed open is stored too, so it is not tried again.
const std::expected<CurlFunctions, std::string>& opened() {
    static const std::expected<CurlFunctions, std::string> curl = open_curl();
    return curl;
}

// The pointer aims into the static above, so callers may keep it without owning it.
const CurlFunctions* curl() {
    const auto& loaded = opened();
    return loaded ? &*loaded : nullptr;
}

}  // namespace

std::expected<void, std::string> curl_library_ready() {
    if (const auto& loaded = opened(); !loaded) return std::unexpected(loaded.error());
    return {};
}

}  // namespace tinkerly::platform

using tinkerly::platform::curl;
using tinkerly::platform::kCurlMissing;

// Hidden, so they stay ours: the executable exports its symbols (WebKitGTK's link flags carry
// --export-dynamic) and libcurl calls its own public functions through the dynamic linker, which would
// otherwise bind those calls to these. The names are in parentheses because curl.h also defines some of them
// as function-like macros.
// (A Windows executable exports nothing, so the build defines it empty there.)
#ifndef NOT_EXPORTED
#define NOT_EXPORTED __attribute__((visibility("hidden")))
#endif

extern "C" {

NOT_EXPORTED CURL*(curl_easy_init)() { return curl() != nullptr ? curl()->easy_init() : nullptr; }

NOT_EXPORTED void(curl_easy_cleanup)(CURL* handle) {
    if (curl() != nullptr) curl()->easy_cleanup(handle);
}

// curl reads the value by the option's type, which is the option's number rounded down to 10000s.
NOT_EXPORTED CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...) {
    const auto* f = curl();
    if (f == nullptr) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode code = CURLE_UNKNOWN_OPTION;
    // CURLOPT_URL is 10002, which gives 10000 and is read as a pointer; CURLOPT_FOLLOWLOCATION is
    // 52, which gives 0 and is read as a long. The value must be read with its real type because
    // C++ cannot hand variadic arguments on to another variadic function as they stand. A number
    // in none of these groups keeps CURLE_UNKNOWN_OPTION and does not reach the library.
    switch (option / 10000 * 10000) {
        case CURLOPTTYPE_LONG: code = f->easy_setopt(handle, option, va_arg(args, long)); break;
        case CURLOPTTYPE_OBJECTPOINT:
        case CURLOPTTYPE_BLOB: code = f->easy_setopt(handle, option, va_arg(args, void*)); break;
        case CURLOPTTYPE_FUNCTIONPOINT: code = f->easy_setopt(handle, option, va_arg(args, void (*)())); break;
        case CURLOPTTYPE_OFF_T: code = f->easy_setopt(handle, option, va_arg(args, curl_off_t)); break;
    }
    va_end(args);
    return code;
}

NOT_EXPORTED CURLcode(curl_easy_perform)(CURL* handle) {
    return curl() != nullptr ? curl()->easy_perform(handle) : CURLE_FAILED_INIT;
}

// Every piece of information is written through the one pointer that follows it.
NOT_EXPORTED CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...) {
    const auto* f = curl();
    if (f == nullptr) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    CURLcode code = f->easy_getinfo(handle, info, va_arg(args, void*));
    va_end(args);
    return code;
}

// Without the library there is no text to look up, so the code is ignored and the constant is
// returned.
NOT_EXPORTED const char*(curl_easy_strerror)(CURLcode code) {
    return curl() != nullptr ? curl()->easy_strerror(code) : kCurlMissing;
}

NOT_EXPORTED curl_slist*(curl_slist_append)(curl_slist* list, const char* text) {
    return curl() != nullptr ? curl()->slist_append(list, text) : nullptr;
}

NOT_EXPORTED void(curl_slist_free_all)(curl_slist* list) {
    if (curl() != nullptr) curl()->slist_free_all(list);
}

NOT_EXPORTED CURLU*(curl_url)() { return curl() != nullptr ? curl()->url() : nullptr; }

NOT_EXPORTED void(curl_url_cleanup)(CURLU* url) {
    if (curl() != nullptr) curl()->url_cleanup(url);
}

NOT_EXPORTED CURLUcode(curl_url_set)(CURLU* url, CURLUPart part, const char* content, unsigned int flags) {
    return curl() != nullptr ? curl()->url_set(url, part, content, flags) : CURLUE_BAD_HANDLE;
}

NOT_EXPORTED CURLUcode(curl_url_get)(CURLU* url, CURLUPart part, char** content, unsigned int flags) {
    return curl() != nullptr ? curl()->url_get(url, part, content, flags) : CURLUE_BAD_HANDLE;
}

NOT_EXPORTED const char*(curl_url_strerror)(CURLUcode code) {
    return curl() != nullptr ? curl()->url_strerror(code) : kCurlMissing;
}

// Memory handed out by the opened library, such as the text from curl_url_get, goes back through
// its own free function.
NOT_EXPORTED void(curl_free)(void* pointer) {
    if (curl() != nullptr) curl()->free(pointer);
}

}  // extern "C"
