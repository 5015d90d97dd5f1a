#include "platform/gtk/gtk_shm_presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

namespace velmorant {

// The image, the memory behind it and the server's attachment, undone in the
// reverse order. The segment is marked for removal as soon as the server has
// attached it, so that no crash of ours can leave it behind.
struct ShmPresenter::Segment {
  Display* display = nullptr;
  XShmSegmentInfo info{};
  XImage* image = nullptr;
  GC gc = nullptr;
  bool attached = false;

  ~Segment() {
    if (attached) XShmDetach(display, &info);
    if (gc != nullptr) XFreeGC(display, gc);
    if (image != nullptr) {
      image->data = nullptr;  // the memory is the segment's, not malloc's
      XDestroyImage(image);
    }
    if (info.shmaddr != nullptr && info.shmaddr != reinterpret_cast<char*>(-1)) {
      shmdt(info.shmaddr);
    }
    if (info.shmid >= 0 && !attached) shmctl(info.shmid, IPC_RMID, nullptr);
    if (attached) XFlush(display);
  }
};

std::unique_ptr<ShmPresenter> ShmPresenter::Create(GdkWindow* window, int32_t side) {
  if (window == nullptr || side <= 0 || !GDK_IS_X11_WINDOW(window)) return nullptr;
  GdkDisplay* gdk_display = gdk_window_get_display(window);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  if (!XShmQueryExtension(display)) return nullptr;
  // The frame holds 0xAARRGGBB words in this machine's byte order.
  Visual* visual = GDK_VISUAL_XVISUAL(gdk_window_get_visual(window));
  const int depth = gdk_visual_get_depth(gdk_window_get_visual(window));
  const int native_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if ((depth != 32 && depth != 24) || visual->red_mask != 0xff0000 ||
      visual->green_mask != 0xff00 || visual->blue_mask != 0xff ||
      ImageByteOrder(display) != native_order) {
    return nullptr;
  }

  auto segment = std::make_unique<Segment>();
  segment->display = display;
  segment->info.shmid = -1;
  segment->image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap,
                                   nullptr, &segment->info, static_cast<unsigned>(side),
                                   static_cast<unsigned>(side));
  if (segment->image == nullptr || segment->image->bits_per_pixel != 32) return nullptr;
  const size_t bytes = static_cast<size_t>(segment->image->bytes_per_line) * side;
  segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment->info.shmid < 0) return nullptr;
  segment->info.shmaddr = static_cast<char*>(shmat(segment->info.shmid, nullptr, 0));
  if (segment->info.shmaddr == reinterpret_cast<char*>(-1)) return nullptr;
  segment->image->data = segment->info.shmaddr;
  segment->info.readOnly = True;

  // A server on another machine refuses the attachment, asynchronously.
  gdk_x11_display_error_trap_push(gdk_display);
  XShmAttach(display, &segment->info);
  XSync(display, False);
  const bool refused = gdk_x11_display_error_trap_pop(gdk_display) != 0;
  shmctl(segment->info.shmid, IPC_RMID, nullptr);
  if (refused) return nullptr;
  segment->attached = true;

  XGCValues values{};
  values.graphics_exposures = False;
  segment->gc = XCreateGC(display, GDK_WINDOW_XID(window), GCGraphicsExposures, &values);
  return std::make_unique<ShmPresenter>(window, side, std::move(segment));
}

ShmPresenter::ShmPresenter(GdkWindow* window, int32_t side, std::unique_ptr<Segment> segment)
    : window_(GDK_WINDOW(g_object_ref(window))), capacity_(side), segment_(std::move(segment)) {}

ShmPresenter::~ShmPresenter() {
  segment_.reset();
  g_object_unref(window_);
}

void ShmPresenter::Put(const PixelBitmap& frame, int32_t side, uint32_t alpha,
                       const FrameChanges& changes) {
  if (gdk_window_is_destroyed(window_) || frame.Empty() || side <= 0 || side > capacity_) return;
  // The image is laid out for this side, rows packed, so that a smaller dial
  // touches only as much shared memory as it needs.
  XImage* image = segment_->image;
  image->width = image->height = side;
  image->bytes_per_line = side * static_cast<int32_t>(sizeof(uint32_t));
  const PixelRect whole{0, 0, side, side};
  const auto put = [&](PixelRect rect) {
    const PixelRect copied =
        CopyFaded(frame, rect, side, alpha, reinterpret_cast<uint8_t*>(image->data),
                  image->bytes_per_line);
    if (copied.width <= 0) return;
    XShmPutImage(segment_->display, GDK_WINDOW_XID(window_), segment_->gc, image, copied.left,
                 copied.top, copied.left, copied.top, static_cast<unsigned>(copied.width),
                 static_cast<unsigned>(copied.height), False);
  };
  if (changes.All()) {
    put(whole);
  } else {
    for (const PixelRect& rect : changes) put(rect);
  }
  // GDK flushes only when its loop next waits; the tick should show now.
  XFlush(segment_->display);
}

}  // namespace velmorant
