/*
 * Frees GLib objects, strings and errors with the function each needs when a unique_ptr goes out
 * of scope; GObjectPtr takes over the caller's reference and never adds one of its own.
 */
#pragma once
// Owning pointers for GLib/GObject resources.
#include <glib-object.h>

#include <memory>

namespace tinkerly::desktop {

struct GObjectUnref {
    void operator()(void* object) const {
        if (object) g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
    void operator()(GError* e) const {
        if (e) g_error_free(e);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

}  // namespace tinkerly::desktop
