/*
 * Turns a straight RGBA image into a GdkPixbuf that holds its own copy of the pixels, once width,
 * height and byte count agree.
 */
#include "desktop/tray/gtk_images.hpp"

namespace tinkerly::desktop {
namespace {

struct GBytesUnref {
    void operator()(GBytes* bytes) const {
        if (bytes) g_bytes_unref(bytes);
    }
};

}  // namespace

std::expected<GObjectPtr<GdkPixbuf>, std::string> to_pixbuf(const RgbaImage& image) {
    // Widened before multiplying: in 32 bits, 65536 x 65536 x 4 would wrap to 0 and match an empty
    // buffer.
    const std::size_t expected_size = std::size_t{image.width} * image.height * 4;
    if (image.width == 0 || image.height == 0 || image.pixels.size() != expected_size) {
        return std::unexpected(std::string("the tray image is malformed"));
    }
    // g_bytes_new copies and the pixbuf takes its own reference, so the image may change
    // afterwards.
    std::unique_ptr<GBytes, GBytesUnref> bytes(g_bytes_new(image.pixels.data(), image.pixels.size()));
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                  static_cast<int>(image.width), static_cast<int>(image.height),
                                                  static_cast<int>(image.width * 4));
    if (!pixbuf) return std::unexpected(std::string("the tray image could not be converted"));
    return GObjectPtr<GdkPixbuf>(pixbuf);
}

}  // namespace tinkerly::desktop
