/*
 * Performs one GET with libcurl and returns the status and body, or an error text. The handle
 * comes from new_https_get; this code adds the header, the stall limit and the size limit, then
 * blocks in curl_easy_perform while on_data collects the body in a Sink. The size is limited
 * twice: by libcurl when the server announces a length, and by the Sink for what really arrives.
 */
#include "app/update/curl_fetch.hpp"

#include <memory>

#include "platform/http/https_get.hpp"

namespace tinkerly::update {
namespace {

// libcurl doesn't copy a header list, so the list must live until the transfer is over and be
// freed by its owner.
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Sink {
    std::string body;
    std::size_t max_bytes = 0;
    bool over = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::size_t bytes = size * count;
    // body.size() never exceeds max_bytes, so the subtraction can't wrap, whereas adding the sizes
    // could. With a limit of 1024 and 1000 bytes stored, 24 more fit and a block of 25 is refused
    // whole.
    if (bytes > sink->max_bytes - sink->body.size()) {
        sink->over = true;
        return 0;  // aborts the transfer
    }
    sink->body.append(data, bytes);
    return bytes;
}

std::string too_large(const FetchRequest& request) {
    return "the reply from " + request.url + " is larger than " + std::to_string(request.max_bytes) + " bytes";
}

}  // namespace

std::expected<FetchReply, std::string> curl_fetch(const FetchRequest& request) {
    auto handle = platform::new_https_get(request.url, platform::HttpsOptions{});
    if (!handle) return std::unexpected(handle.error());
    CURL* h = handle->get();

    std::unique_ptr<curl_slist, ListFree> headers;
    if (!request.accept.empty()) {
        headers.reset(curl_slist_append(nullptr, ("Accept: " + request.accept).c_str()));
        // curl_slist_append returns null when it can't allocate; going on would silently send the
        // request without the header.
        if (!headers) return std::unexpected(std::string("the HTTP client could not be created"));
    }

    Sink sink;
    sink.max_bytes = request.max_bytes;
    // libcurl writes here during the transfer, so the buffer must outlive it. Starting empty shows
    // later whether a message was written.
    char error[CURL_ERROR_SIZE] = {};
    // Together with the next option: less than 1 byte per second for 60 seconds ends the transfer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_data);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    CURLcode code = curl_easy_perform(h);
    // Checked before the general errors, because an abort by on_data reaches us as a mere write
    // error, which wouldn't tell the user about the size.
    if (sink.over || code == CURLE_FILESIZE_EXCEEDED) return std::unexpected(too_large(request));
    if (code != CURLE_OK) {
        std::string text = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code));
        return std::unexpected(text + " (" + request.url + ")");
    }
    FetchReply reply;
    // libcurl writes a long through this pointer, so the field's type must stay long. The status
    // isn't judged here; that is left to the caller.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(sink.body);
    return reply;
}

}  // namespace tinkerly::update
