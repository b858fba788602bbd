#pragma once
// TrayIconTable: the 50 built-in tray images by key "<kind>-<theme>-<size>", and the rules that pick one.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/tray/tray.hpp"

namespace tinkerly::shell {

struct TrayIconEntry {
    std::string_view key;
    std::span<const std::uint8_t> png;
};

// Ordered by kind (fine, look, fixing0, fixing1, fixing2), theme (light, dark), size (16, 20, 24, 32, 36).
std::span<const TrayIconEntry> tray_icon_table();

// "look" for "problem", "fixing<frame>" for "fixing", "fine" for anything else (exact, case-sensitive).
std::string tray_icon_kind(std::string_view state, int frame);

// 16 without a scale factor or below 1.2, 20 below 1.4, 24 below 1.75, else 32.
int tray_icon_size(std::optional<double> scale_factor);

std::string tray_icon_key(std::string_view state, int frame, std::optional<double> scale_factor, bool light);

// The entry with that key, or the table's first entry when there is none.
const TrayIconEntry& find_tray_icon(std::string_view key);

// Decodes a PNG into straight RGBA; the error text says why it could not.
std::expected<desktop::RgbaImage, std::string> decode_png(std::span<const std::uint8_t> png);

}  // namespace tinkerly::shell
