#pragma once
// What the GTK tray backends share: GObject ownership and the tray image as a GdkPixbuf.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib-object.h>

#include <expected>
#include <memory>
#include <string>

#include "desktop/tray/tray.hpp"

namespace tinkerly::desktop {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A malformed image (no pixels, or not width x height x 4 bytes) is an error.
std::expected<GObjectPtr<GdkPixbuf>, std::string> to_pixbuf(const RgbaImage& image);

}  // namespace tinkerly::desktop
