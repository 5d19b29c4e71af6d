#pragma once

#include <glib-object.h>

#include <memory>

namespace hv {

// Drops one GObject reference when the owning pointer goes away.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

// Owns one reference to a GObject of type T.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace hv
