/*
 * Fetches version.json and hands back the parsed value, with version_info_task moving the blocking
 * request to a thread pool so that the awaiting coroutine does not hold up its own thread.
 */
#include "app/update/version_info.hpp"

#include "app/update/json_read.hpp"
#include "desktop/runtime.hpp"
#include "platform/base/utf8.hpp"

namespace tinkerly::update {

std::expected<Json, std::string> fetch_version_json(const Fetcher& fetch, const std::string& site) {
    std::string address = site + "/version.json";
    auto reply = fetch({address, "", kVersionRecordCap});
    if (!reply) return std::unexpected(reply.error());
    if (reply->status < 200 || reply->status > 299)
        return std::unexpected("HTTP status " + std::to_string(reply->status) + " for " + address);
    // The conversion leaves valid text as it is, so a difference means the body held invalid
    // bytes.
    if (platform::to_valid_utf8(reply->body) != reply->body)
        return std::unexpected("the reply from " + address + " is not UTF-8 text");
    return read_json(reply->body);
}

asio::awaitable<core::Answer> version_info_task(asio::thread_pool& pool, Fetcher fetch, std::string site) {
    // The job owns the fetcher and the site, so it needs nothing from the caller while on the
    // pool.
    auto job = [fetch = std::move(fetch), site = std::move(site)] { return fetch_version_json(fetch, site); };
    auto outcome = co_await desktop::run_blocking(pool, std::move(job));
    if (!outcome) co_return std::unexpected(outcome.error());
    co_return std::move(*outcome);
}

}  // namespace tinkerly::update
