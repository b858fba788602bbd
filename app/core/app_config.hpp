#pragma once
// The built-in application configuration: identity, the main window, the content-security policy and the
// embedded page assets. Nothing here is read from a file at run time.
#include <memory>

#include "app/core/identity.hpp"
#include "desktop/app_config.hpp"

namespace tinkerly::core {

// Builds the configuration and decodes nothing yet: the asset table stays compressed until served.
desktop::AppConfig build_app_config();

}  // namespace tinkerly::core
