#include "app/update/update_commands.hpp"

#include "app/update/curl_fetch.hpp"
#include "app/update/site.hpp"
#include "app/update/update_now.hpp"
#include "app/update/version_info.hpp"
#include "desktop/runtime.hpp"

namespace tinkerly::update {
namespace {

asio::awaitable<core::Answer> version_info(core::CommandArgs, core::CommandContext ctx) {
    co_return co_await version_info_task(ctx.app->runtime().blocking_pool(), curl_fetch, std::string(UPDATE_SITE));
}

// The network, the check and the start of the installer are blocking work; the process ends on the pool
// thread once the installer runs.
asio::awaitable<core::Answer> update_now(core::CommandArgs, core::CommandContext ctx) {
    auto job = [] { return run_update(application_update_setup()); };
    auto outcome = co_await desktop::run_blocking(ctx.app->runtime().blocking_pool(), std::move(job));
    if (!outcome) co_return std::unexpected(outcome.error());
    co_return std::move(*outcome);
}

}  // namespace

void register_update_commands(core::CommandBodies& bodies) {
    bodies["version_info"] = core::TaskBody(version_info);
    bodies["update_now"] = core::TaskBody(update_now);
}

}  // namespace tinkerly::update
