#pragma once
// The version record the update site publishes for the page (version.json), handed on unchanged.
#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <cstddef>
#include <string>

#include "app/core/command.hpp"
#include "app/update/fetch.hpp"

namespace tinkerly::update {

inline constexpr std::size_t kVersionRecordCap = 10u << 20;  // 10 MiB

// Blocking: GET <site>/version.json and parse the body as any JSON value.
std::expected<Json, std::string> fetch_version_json(const Fetcher& fetch, const std::string& site);

// Runs fetch_version_json on `pool` and answers its value or error.
asio::awaitable<core::Answer> version_info_task(asio::thread_pool& pool, Fetcher fetch, std::string site);

}  // namespace tinkerly::update
