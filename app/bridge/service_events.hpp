#pragma once
// The long-lived subscription to the service's events: forwards each event to the page, raises the main
// window on "phone_link", reconnects 5 s after a loss and at once after a locale change.
#include <asio.hpp>
#include <memory>

#include "app/bridge/clock.hpp"
#include "desktop/app_handle.hpp"

namespace tinkerly::bridge {

// Runs until the runtime stops. Spawn it once from the setup hook.
asio::awaitable<void> listen_service_events(std::shared_ptr<desktop::AppHandle> app);

// The same with an injected clock for the reconnect wait (tests).
asio::awaitable<void> listen_service_events(std::shared_ptr<desktop::AppHandle> app,
                                            std::shared_ptr<Clock> clock);

}  // namespace tinkerly::bridge
