#pragma once
// The product's identity, compiled in.

namespace tinkerly::core {

inline constexpr const char* kProductName = "Tinkerly";
inline constexpr const char* kVersion = "0.9.0";
inline constexpr const char* kIdentifier = "com.tinkerly.app";

}  // namespace tinkerly::core
