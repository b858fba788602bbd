/*
 * Fetches the speech model over HTTPS into a partial file, checks its SHA-256 digest and only then
 * gives it the final name. ensure_model looks for the model under a process-wide lock and calls
 * download_model, which shares one Transfer with three curl callbacks: on_header notes that a
 * final response has come, on_body writes and reports, on_tick ends a silent transfer. What they
 * leave in the Transfer then decides between "offline" and "download".
 */
#include "app/speech/model_download.hpp"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/files/file.hpp"
#include "platform/http/https_get.hpp"

namespace tinkerly::speech {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One transfer's state, shared by curl's callbacks.
struct Transfer {
    CURL* curl = nullptr;
    fs::path partial;
    const ModelProgress* progress = nullptr;
    std::chrono::milliseconds read_timeout{};

    bool headers_done = false;  // the final response's headers have all arrived
    bool io_failed = false;
    bool stalled = false;
    std::optional<Clock::time_point> last_byte;  // set once the request is out
    std::optional<platform::OutputFile> file;
    bool file_made = false;
    std::uintmax_t written = 0, last_reported = 0, total = 0;

    // Makes the partial file when the first body bytes come, with the headers already read; an
    // unknown length, -1 in curl, becomes a total of 0. file_made records the attempt, not its
    // success: a failed call has to end the transfer, because the next one would return true
    // without a file.
    bool open_partial() {
        if (file_made) return true;
        file_made = true;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        total = length > 0 ? static_cast<std::uintmax_t>(length) : 0;
        std::error_code ec;
        fs::create_directories(partial.parent_path(), ec);
        if (ec) return false;
        auto made = platform::OutputFile::create(partial);
        if (!made) return false;
        file.emplace(std::move(*made));
        return true;
    }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    t->last_byte = Clock::now();
    if (bytes == 2 && data[0] == '\r' && data[1] == '\n') {
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        // Curl passes on the headers of each response in a redirect chain, so their end counts
        // only when the status is neither 1xx nor 3xx: 302 leaves the flag alone, 200 and 404 set
        // it.
        if (status >= 200 && (status < 300 || status >= 400)) t->headers_done = true;
    }
    return bytes;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    t->last_byte = Clock::now();
    if (!t->open_partial() || !t->file->write_all(std::string_view(data, bytes))) {
        t->io_failed = true;
        return 0;  // aborts the transfer
    }
    t->written += bytes;
    // Measured from the last report, with nothing extra at the end: a body of 2.5 MiB gives two
    // messages.
    if (t->written - t->last_reported >= kProgressStep) {
        t->last_reported = t->written;
        (*t->progress)(Json{{"done", t->written}, {"total", t->total}});
    }
    return bytes;
}

// curl's own low-speed limit averages over seconds; this is a plain "no byte for read_timeout".
int on_tick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    auto now = Clock::now();
    // Until curl has a pretransfer time the request isn't out, and connect_timeout bounds that
    // phase; silence is measured from the first tick after it.
    if (!t->last_byte) {
        curl_off_t sent_at = 0;
        curl_easy_getinfo(t->curl, CURLINFO_PRETRANSFER_TIME_T, &sent_at);
        if (sent_at > 0) t->last_byte = now;
        return 0;
    }
    if (now - *t->last_byte >= t->read_timeout) {
        t->stalled = true;
        return 1;
    }
    return 0;
}

std::mutex& model_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

fs::path model_path_in(const fs::path& app_data) { return app_data / "models" / "ggml-base-q5_1.bin"; }

fs::path partial_path(const fs::path& model) {
    fs::path p = model;
    p.replace_extension("part");
    return p;
}

bool model_present(const fs::path& model) {
    std::error_code ec;
    return fs::is_regular_file(model, ec);
}

bool verify_model_digest(const fs::path& file, const std::string& expected) {
    static const bool ready = sodium_init() >= 0;
    if (!ready) return false;
    auto in = platform::InputFile::open(file);
    if (!in) return false;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::array<unsigned char, 8192> chunk;
    for (;;) {
        auto n = in->read(reinterpret_cast<char*>(chunk.data()), chunk.size());
        if (!n) return false;
        if (*n == 0) break;
        crypto_hash_sha256_update(&state, chunk.data(), static_cast<unsigned long long>(*n));
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest;
    crypto_hash_sha256_final(&state, digest.data());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex;
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return expected == hex.data();
}

std::expected<void, std::string> download_model(const ModelSource& source, const fs::path& model,
                                                const ModelProgress& progress) {
    platform::HttpsOptions options;
    options.connect_timeout = source.connect_timeout;
    options.ca_file = source.ca_file;
    auto handle = platform::new_https_get(source.url, options);
    if (!handle) return std::unexpected(std::string("offline"));

    Transfer t;
    t.curl = handle->get();
    t.partial = partial_path(model);
    t.progress = &progress;
    t.read_timeout = source.read_timeout;
    CURL* h = handle->get();
    // Turns a status of 400 or more into an error code, so the text of an error page isn't saved
    // as the model.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_tick);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 65536L);

    CURLcode code = curl_easy_perform(h);
    // Closes the file before removing it, and removes it only if this call tried to make it: a
    // failure before the first body byte touches nothing on disk.
    auto fail = [&](const char* answer) -> std::expected<void, std::string> {
        t.file.reset();
        if (t.file_made) {
            std::error_code ignored;
            fs::remove(t.partial, ignored);
        }
        return std::unexpected(std::string(answer));
    };
    if (code != CURLE_OK) {
        // An HTTP error counts by its code alone, since curl may give up before on_header sees the
        // blank line. Too many redirects set none of the three and answer "offline".
        bool reached = t.headers_done || t.io_failed || code == CURLE_HTTP_RETURNED_ERROR;
        return fail(reached ? "download" : "offline");
    }
    // After an empty body no callback has made the file; it is made here and left to the digest
    // check.
    if (!t.open_partial() || !t.file->sync()) return fail("download");
    // Closed before it is read back and renamed: Windows renames no open file.
    t.file.reset();
    if (!verify_model_digest(t.partial, source.sha256)) return fail("download");
    std::error_code ec;
    // symlink_status also sees a dangling link. A folder has to go first because a file can't be
    // renamed over it; an old regular file is left for the rename to replace.
    if (fs::exists(fs::symlink_status(model, ec)) && !model_present(model)) fs::remove_all(model, ec);
    fs::rename(t.partial, model, ec);
    if (ec) return fail("download");
    return {};
}

std::expected<void, std::string> ensure_model(const ModelSource& source, const fs::path& model,
                                              const ModelProgress& progress) {
    std::lock_guard lock(model_lock());
    // Checked under the lock: outside it, two callers could both find nothing and write the same
    // partial file.
    if (model_present(model)) return {};
    return download_model(source, model, progress);
}

}  // namespace tinkerly::speech
