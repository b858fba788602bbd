#pragma once
// Completion token: await an operation and get its error code in a tuple instead of an exception.
#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>

namespace tinkerly::bridge {
inline constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);
}
