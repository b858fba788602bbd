/*
 * Turns a state, animation frame, display scale and theme into a table key, looks the key up and
 * decodes the PNG found there into RGBA pixels. The steps share no state. An unknown key falls
 * back to the first entry, whereas a decoding failure comes back as an error text.
 */
#include "app/shell/tray_icons.hpp"

#include <memory>
#include <png.h>

namespace tinkerly::shell {
namespace {

// Releases what libpng allocated for the image, not the struct itself, which lives on the stack.
struct PngImageFree {
    void operator()(png_image* image) const { png_image_free(image); }
};

}  // namespace

std::string tray_icon_kind(std::string_view state, int frame) {
    if (state == "problem") return "look";
    if (state == "fixing") return "fixing" + std::to_string(frame);
    return "fine";
}

int tray_icon_size(std::optional<double> scale_factor) {
    if (!scale_factor) return 16;
    // For example 1.25 gives 20, 1.5 gives 24 and 2.0 gives 32.
    const double s = *scale_factor;
    if (s < 1.2) return 16;
    if (s < 1.4) return 20;
    if (s < 1.75) return 24;
    return 32;
}

std::string tray_icon_key(std::string_view state, int frame, std::optional<double> scale_factor, bool light) {
    return tray_icon_kind(state, frame) + (light ? "-light-" : "-dark-") +
           std::to_string(tray_icon_size(scale_factor));
}

// The table must not be empty, as front() would then be undefined.
const TrayIconEntry& find_tray_icon(std::string_view key) {
    auto table = tray_icon_table();
    for (const auto& entry : table) {
        if (entry.key == key) return entry;
    }
    return table.front();
}

std::expected<desktop::RgbaImage, std::string> decode_png(std::span<const std::uint8_t> png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::unique_ptr<png_image, PngImageFree> guard(&image);
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        return std::unexpected(std::string("the tray image could not be decoded: ") + image.message);
    }
    // Must be set before PNG_IMAGE_SIZE, which depends on the format: a 16 x 16 image needs 16 x
    // 16 x 4 = 1024 bytes.
    image.format = PNG_FORMAT_RGBA;
    desktop::RgbaImage out;
    out.width = image.width;
    out.height = image.height;
    // The images are tray-sized; refuse anything absurd rather than allocate for it.
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        return std::unexpected(std::string("the tray image has an unusable size"));
    }
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, matching the buffer's size.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        return std::unexpected(std::string("the tray image could not be decoded: ") + image.message);
    }
    return out;
}

}  // namespace tinkerly::shell
