#include "platform/gtk/wayland_handles.h"
#include "platform/gtk/wayland_shm_buffers.h"

#include <fcntl.h>
#include <gdk/gdkwayland.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cairo/pixel_rects.h"
#include "platform/gtk/faded_copy.h"
#include "platform/gtk/gtk_display_loss.h"
#include "platform/linux/unique_fd.h"

namespace velmorant {
namespace {

void DestroyWrapper(wl_display* wrapper) { wl_proxy_wrapper_destroy(wrapper); }

using QueuePtr = WaylandPtr<wl_event_queue, wl_event_queue_destroy>;
using WrapperPtr = WaylandPtr<wl_display, DestroyWrapper>;
using RegistryPtr = WaylandPtr<wl_registry, wl_registry_destroy>;
using ShmPtr = WaylandPtr<wl_shm, wl_shm_destroy>;
using PoolPtr = WaylandPtr<wl_shm_pool, wl_shm_pool_destroy>;
using BufferPtr = WaylandPtr<wl_buffer, wl_buffer_destroy>;

constexpr int32_t kBytesPerPixel = 4;

void Warn(const char* what) {
  std::fprintf(stderr, "velmorant: %s (%s); the clock is drawn through GTK instead\n", what,
               std::strerror(errno));
}

}  // namespace

// GDK's connection with a queue of our own, so that the buffers' events are
// never dispatched by, nor dispatch, GDK's.
struct WaylandShmBuffers::Connection {
  wl_display* display = nullptr;
  QueuePtr queue;
  WrapperPtr wrapper;
  RegistryPtr registry;
  ShmPtr shm;

  // Destroyed before the queue their events go to.
  ~Connection() {
    shm.reset();
    registry.reset();
    wrapper.reset();
  }
};

struct WaylandShmBuffers::Buffer {
  // Made for one attachment: see Present.
  BufferPtr buffer;
  int32_t offset = 0;
  uint8_t* pixels = nullptr;
  // What the frame changed since this buffer last took it.
  FrameChanges stale;
};

// The memory both buffers live in: one file, mapped here and in the
// compositor.
struct WaylandShmBuffers::Memory {
  UniqueFd fd;
  void* data = MAP_FAILED;
  size_t size = 0;
  PoolPtr pool;

  ~Memory() {
    pool.reset();
    if (data != MAP_FAILED) munmap(data, size);
  }
};

namespace {

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t) {
  auto* connection = static_cast<WaylandShmBuffers::Connection*>(data);
  if (std::strcmp(interface, wl_shm_interface.name) == 0 && !connection->shm) {
    connection->shm.reset(
        static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

}  // namespace

std::unique_ptr<WaylandShmBuffers> WaylandShmBuffers::Create(GdkDisplay* gdk_display) {
  // The frame's words are the compositor's ARGB8888 only in little-endian order.
  if (std::endian::native != std::endian::little || !GDK_IS_WAYLAND_DISPLAY(gdk_display)) {
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  connection->display = gdk_wayland_display_get_wl_display(gdk_display);
  connection->queue.reset(wl_display_create_queue(connection->display));
  if (!connection->queue) return nullptr;
  connection->wrapper.reset(static_cast<wl_display*>(wl_proxy_create_wrapper(connection->display)));
  if (!connection->wrapper) return nullptr;
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(connection->wrapper.get()),
                     connection->queue.get());
  connection->registry.reset(wl_display_get_registry(connection->wrapper.get()));
  if (!connection->registry) return nullptr;
  wl_registry_add_listener(connection->registry.get(), &kRegistryListener, connection.get());
  if (wl_display_roundtrip_queue(connection->display, connection->queue.get()) < 0 ||
      !connection->shm) {
    return nullptr;
  }
  return std::make_unique<WaylandShmBuffers>(std::move(connection));
}

WaylandShmBuffers::WaylandShmBuffers(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

// The buffers and their memory go before the connection's queue.
WaylandShmBuffers::~WaylandShmBuffers() {
  for (auto& buffer : buffers_) buffer.reset();
  memory_.reset();
}

// Both buffers for a dial of `side`, in one file; made again only when the
// side changes, a resize that GTK itself draws.
bool WaylandShmBuffers::Allocate(int32_t side) {
  for (auto& buffer : buffers_) buffer.reset();
  memory_.reset();
  side_ = 0;
  const size_t frame_bytes = static_cast<size_t>(side) * side * kBytesPerPixel;
  auto memory = std::make_unique<Memory>();
  memory->size = frame_bytes * buffers_.size();
  memory->fd = UniqueFd(memfd_create("velmorant-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!memory->fd.valid()) {
    Warn("no memory to share with the compositor");
    return false;
  }
  if (ftruncate(memory->fd.get(), static_cast<off_t>(memory->size)) != 0) {
    Warn("no memory to share with the compositor");
    return false;
  }
  // The compositor maps the file too: it must never shrink under it.
  fcntl(memory->fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
  memory->data =
      mmap(nullptr, memory->size, PROT_READ | PROT_WRITE, MAP_SHARED, memory->fd.get(), 0);
  if (memory->data == MAP_FAILED) {
    Warn("cannot map the memory shared with the compositor");
    return false;
  }
  memory->pool.reset(wl_shm_create_pool(connection_->shm.get(), memory->fd.get(),
                                        static_cast<int32_t>(memory->size)));
  for (size_t i = 0; i < buffers_.size(); ++i) {
    auto buffer = std::make_unique<Buffer>();
    const size_t offset = i * frame_bytes;
    buffer->offset = static_cast<int32_t>(offset);
    buffer->pixels = static_cast<uint8_t*>(memory->data) + offset;
    buffer->stale.MarkAll();
    buffers_[i] = std::move(buffer);
  }
  memory_ = std::move(memory);
  side_ = side;
  attached_ = nullptr;
  return true;
}

// The frame the surface does not show. It was replaced by the last attach,
// which a compositor has long taken by the next tick; frames that come
// faster (a slider dragged in the Face dialog) go through GTK instead, so
// that memory the compositor may still read is never written.
WaylandShmBuffers::Buffer* WaylandShmBuffers::FreeBuffer() {
  // A buffer that GTK's frame replaced is still released, into the queue of
  // our own, where nothing else would ever take the event off.
  wl_display_dispatch_queue_pending(connection_->display, connection_->queue.get());
  constexpr gint64 kTakenUs = 100'000;
  const gint64 now = g_get_monotonic_time();
  if (attached_ != nullptr && now - attached_at_ < kTakenUs) return nullptr;
  return attached_ == buffers_[0].get() ? buffers_[1].get() : buffers_[0].get();
}

void WaylandShmBuffers::Missed(const FrameChanges& changes) {
  for (auto& buffer : buffers_) {
    if (!buffer) continue;
    if (changes.All()) buffer->stale.MarkAll();
    for (const PixelRect& rect : changes) buffer->stale.Mark(rect);
  }
}

bool WaylandShmBuffers::Present(wl_surface* surface, int scale, const PixelBitmap& frame,
                                int32_t side, uint32_t alpha, const FrameChanges& changes) {
  if (changes.None()) return true;
  Buffer* buffer = nullptr;
  if (surface != nullptr && !frame.Empty() && side > 0 && side <= frame.Side() &&
      (side == side_ || Allocate(side))) {
    buffer = FreeBuffer();
  }
  if (buffer == nullptr) {
    Missed(changes);
    return false;
  }
  // Every buffer lacks this frame's changes; the one taken now catches up on
  // all it lacks.
  Missed(changes);
  const ptrdiff_t stride = static_cast<ptrdiff_t>(side) * kBytesPerPixel;
  const PixelRect whole{0, 0, side, side};
  if (buffer->stale.All()) {
    CopyFaded(frame, whole, side, alpha, buffer->pixels, stride);
  } else {
    for (const PixelRect& rect : buffer->stale) CopyFaded(frame, rect, side, alpha, buffer->pixels, stride);
  }
  buffer->stale.Reset();

  // The buffer differs from what the surface showed only where the frame
  // changed.
  const bool by_buffer =
      wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
  const auto damage = [&](PixelRect rect) {
    const PixelRect r = Intersection(rect, whole);
    if (r.width <= 0 || r.height <= 0) return;
    if (by_buffer) {
      wl_surface_damage_buffer(surface, r.left, r.top, r.width, r.height);
    } else {
      wl_surface_damage(surface, r.left / scale, r.top / scale, (r.width + scale - 1) / scale + 1,
                        (r.height + scale - 1) / scale + 1);
    }
  };
  // A wl_buffer is made for each attachment, and the one it replaces is
  // destroyed first: a compositor tells when it is done with a buffer, and
  // that release would wake the clock a second time every tick. Its memory
  // is not written until it is replaced, as the protocol asks.
  if (attached_ != nullptr) attached_->buffer.reset();
  buffer->buffer.reset(wl_shm_pool_create_buffer(memory_->pool.get(), buffer->offset, side, side,
                                                 side * kBytesPerPixel, WL_SHM_FORMAT_ARGB8888));
  wl_surface_set_buffer_scale(surface, scale);
  wl_surface_attach(surface, buffer->buffer.get(), 0, 0);
  if (changes.All()) {
    damage(whole);
  } else {
    for (const PixelRect& rect : changes) damage(rect);
  }
  wl_surface_commit(surface);
  attached_ = buffer;
  attached_at_ = g_get_monotonic_time();
  // GDK flushes only when its loop next waits; the tick should show now. A
  // compositor gone since the loop last looked would have GDK end the
  // program on its next flush, before the settings are saved.
  if (wl_display_flush(connection_->display) < 0 && errno == EPIPE) DisplayLost();
  return true;
}

}  // namespace velmorant
