#pragma once

#include <wayland-client.h>

#include <memory>

namespace velmorant {

// One Wayland proxy, destroyed with its holder by the protocol's own
// destructor request.
template <typename T, void (*Destroy)(T*)>
struct WaylandDeleter {
  void operator()(T* proxy) const { Destroy(proxy); }
};
template <typename T, void (*Destroy)(T*)>
using WaylandPtr = std::unique_ptr<T, WaylandDeleter<T, Destroy>>;

// The protocol's destructors are static inline: a holder kept in a class
// names one with external linkage.
inline void DestroyCallback(wl_callback* callback) {
  wl_callback_destroy(callback);
}
using CallbackPtr = WaylandPtr<wl_callback, DestroyCallback>;

}  // namespace velmorant
