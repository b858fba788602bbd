/*
 * Fills in the configuration from compile-time constants and the embedded assets; the window opens
 * at 1040 by 720 and its minimum is set to 760 by 560.
 */
#include "app/core/app_config.hpp"

namespace tinkerly::core {

desktop::AppConfig build_app_config() {
    desktop::AppConfig config;
    config.identifier = kIdentifier;
    config.product_name = kProductName;
    config.version = kVersion;
    config.main_window.label = "main";
    config.main_window.page = "index.html";
    config.main_window.title = kProductName;
    config.main_window.width = 1040;
    config.main_window.height = 720;
    config.main_window.min_width = 760;
    config.main_window.min_height = 560;
    config.main_window.transparent = true;
    config.assets = std::make_shared<const desktop::AssetTable>(desktop::embedded_assets());
    // Derived from the asset table, so config.assets has to be set before this line dereferences
    // it.
    config.content_security_policy = desktop::content_security_policy(*config.assets);
    return config;
}

}  // namespace tinkerly::core
