#pragma once
// The built-in application configuration: identity, the main window, the content-security policy and the
// embedded page assets. Nothing here is read from a file at run time.
#include <memory>

#include "desktop/gtk/gtk_app.hpp"

namespace tinkerly::core {

inline constexpr const char* kProductName = "Tinkerly";
inline constexpr const char* kVersion = "0.9.0";
inline constexpr const char* kIdentifier = "com.tinkerly.app";

// Builds the configuration and decodes nothing yet: the asset table stays compressed until served.
desktop::AppConfig build_app_config();

}  // namespace tinkerly::core
