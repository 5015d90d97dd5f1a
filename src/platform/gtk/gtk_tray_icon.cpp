#include "platform/gtk/gtk_tray_icon.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/cairo/cairo_handles.h"
#include "platform/gtk/gtk_icons.h"
#include "platform/gtk/gtk_text.h"

// GtkStatusIcon is deprecated in favour of desktop-specific protocols, but it
// is GTK 3's way to the XEmbed tray that X11 desktops offer.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace velmorant {
namespace {

// GDK thaws a toplevel's updates on every MapNotify, assuming an unmap froze
// them first; the tray host maps GtkStatusIcon's XEmbed plug without one, and
// GDK reports its own imbalance, harmlessly, on every start in a tray. Only
// that one message is dropped; every other goes to GLib's default handler.
void DropTrayMapNotice(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  constexpr std::string_view kNotice =
      "gdk_window_thaw_toplevel_updates: assertion "
      "'window->update_and_descendants_freeze_count > 0' failed";
  if (message != nullptr && kNotice == message) return;
  g_log_default_handler(domain, level, message, nullptr);
}

// The image inside GtkStatusIcon's XEmbed plug, which GTK gives no other way
// to; null should its make-up change. It realizes the plug, which docks it,
// so only an icon that is shown may be asked.
GtkImage* StatusImage(GtkStatusIcon* status) {
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(display)) return nullptr;
  const guint32 xid = gtk_status_icon_get_x11_window_id(status);
  GdkWindow* plug_window = xid != 0 ? gdk_x11_window_lookup_for_display(display, xid) : nullptr;
  gpointer plug = nullptr;
  if (plug_window != nullptr) gdk_window_get_user_data(plug_window, &plug);
  if (plug == nullptr || !GTK_IS_BIN(plug)) return nullptr;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(plug));
  return child != nullptr && GTK_IS_IMAGE(child) ? GTK_IMAGE(child) : nullptr;
}

}  // namespace

GtkTrayIcon::GtkTrayIcon(GdkPixbuf* icon, TrayIconEvents events)
    : events_(std::move(events)), pixbuf_(GObjectPtr<GdkPixbuf>::Share(icon)) {
  GdkScreen* screen = gdk_screen_get_default();
  GdkDisplay* display = gdk_screen_get_display(screen);
  // XEmbed is an X11 protocol: on Wayland a GtkStatusIcon has nowhere to go.
  if (!GDK_IS_X11_DISPLAY(display)) return;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const std::string selection =
      "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
  tray_selection_ = XInternAtom(xdisplay, selection.c_str(), False);
  manager_ = XInternAtom(xdisplay, "MANAGER", False);
  // A tray host that takes the selection tells the root window; GDK listens
  // there already. Watching before looking leaves no gap for one to slip in.
  root_ = gdk_screen_get_root_window(screen);
  gdk_window_add_filter(root_, OnRootEvent, this);
  if (TrayHostThere()) CreateStatusIcon();
}

GtkTrayIcon::~GtkTrayIcon() {
  hint_expiry_.Cancel();
  StopWaitingForHost();
  if (icon_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(icon_, this);
  gtk_status_icon_set_visible(GTK_STATUS_ICON(icon_), FALSE);
  g_object_unref(icon_);
}

// Once made, the icon finds every later tray host by itself.
void GtkTrayIcon::CreateStatusIcon() {
  StopWaitingForHost();
  static const guint notice_filter =
      g_log_set_handler("Gdk", G_LOG_LEVEL_CRITICAL, DropTrayMapNotice, nullptr);
  (void)notice_filter;
  GtkStatusIcon* status = pixbuf_ ? gtk_status_icon_new_from_pixbuf(pixbuf_.Get())
                                  : gtk_status_icon_new_from_icon_name("velmorant");
  icon_ = G_OBJECT(status);
  // Until the tray host gives its size, the icon asks for 16 device pixels,
  // as at single scale: GtkStatusIcon's 16 logical pixels would get a slot
  // twice as wide as high in an unscaled tray, which keeps that width once
  // the icon fits its height. Done while the new icon is shown, as it starts.
  if (GtkImage* image = StatusImage(status)) {
    DrawIcon(image, std::max(1, 16 / gtk_widget_get_scale_factor(GTK_WIDGET(image))));
  }
  gtk_status_icon_set_title(status, "Velmorant");
  gtk_status_icon_set_name(status, "velmorant");
  gtk_status_icon_set_has_tooltip(status, TRUE);
  gtk_status_icon_set_visible(status, visible_);
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(OnPress), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(OnRelease), this);
  g_signal_connect(icon_, "query-tooltip", G_CALLBACK(OnQueryTooltip), this);
  g_signal_connect(icon_, "notify::embedded", G_CALLBACK(OnEmbeddedChanged), this);
  g_signal_connect(icon_, "size-changed", G_CALLBACK(OnSizeChanged), this);
}

void GtkTrayIcon::StopWaitingForHost() {
  if (root_ != nullptr) gdk_window_remove_filter(root_, OnRootEvent, this);
  root_ = nullptr;
}

GdkFilterReturn GtkTrayIcon::OnRootEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkTrayIcon*>(data);
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type == ClientMessage && event->xclient.message_type == self->manager_ &&
      static_cast<Atom>(event->xclient.data.l[1]) == self->tray_selection_) {
    self->CreateStatusIcon();
  }
  return GDK_FILTER_CONTINUE;
}

void GtkTrayIcon::SetVisible(bool visible) {
  visible_ = visible;
  if (icon_ != nullptr) gtk_status_icon_set_visible(GTK_STATUS_ICON(icon_), visible);
}

bool GtkTrayIcon::InTray() const {
  if (icon_ != nullptr && gtk_status_icon_is_embedded(GTK_STATUS_ICON(icon_))) return true;
  return TrayHostThere();
}

bool GtkTrayIcon::TrayHostThere() const {
  if (tray_selection_ == None) return false;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  return XGetSelectionOwner(xdisplay, tray_selection_) != None;
}

void GtkTrayIcon::OnEmbeddedChanged(GObject*, GParamSpec*, gpointer data) {
  static_cast<GtkTrayIcon*>(data)->events_.shown_changed();
}

// GtkStatusIcon would draw the icon at the nearest of the toolkit's stock
// sizes, 16 logical pixels at least, from a pixbuf of single scale: at double
// scale in a tray 24 device pixels high, that is a blurred icon of 32, cut off
// by the tray. It is drawn here instead, at the tray's size in device pixels.
gboolean GtkTrayIcon::OnSizeChanged(GtkStatusIcon* status, gint size, gpointer self) {
  GtkImage* image = size > 0 ? StatusImage(status) : nullptr;
  return image != nullptr && static_cast<GtkTrayIcon*>(self)->DrawIcon(image, size);
}

// Our icon file of that many device pixels where there is one, so that the
// icon is as sharp as the files.
bool GtkTrayIcon::DrawIcon(GtkImage* image, int size) const {
  const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(image)));
  const int pixels = size * scale;
  PixbufPtr icon = LoadAppIcon(pixels);
  if ((!icon || gdk_pixbuf_get_width(icon.get()) != pixels) && pixbuf_) {
    icon.reset(gdk_pixbuf_scale_simple(pixbuf_.Get(), pixels, pixels, GDK_INTERP_HYPER));
  }
  if (!icon) return false;
  const CairoSurfacePtr surface(gdk_cairo_surface_create_from_pixbuf(icon.get(), scale, nullptr));
  gtk_image_set_from_surface(image, surface.get());
  return true;
}

void GtkTrayIcon::SetHint(std::u16string_view hint) {
  hint_ = GtkText(hint);
}

gboolean GtkTrayIcon::OnPress(GObject*, GdkEventButton* event, gpointer data) {
  if (event->type == GDK_BUTTON_PRESS) static_cast<GtkTrayIcon*>(data)->events_.press();
  return FALSE;
}

gboolean GtkTrayIcon::OnRelease(GObject*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GtkTrayIcon*>(data);
  const MouseButton button = event->button == 1   ? MouseButton::Left
                             : event->button == 3 ? MouseButton::Right
                                                  : MouseButton::Middle;
  self->events_.release(button, static_cast<int32_t>(event->x_root),
                        static_cast<int32_t>(event->y_root));
  return TRUE;
}

// The hint is composed when the pointer comes to rest on the icon.
gboolean GtkTrayIcon::OnQueryTooltip(GObject*, gint, gint, gboolean, GtkTooltip* tooltip,
                                     gpointer data) {
  auto* self = static_cast<GtkTrayIcon*>(data);
  self->events_.hover();
  if (self->hint_.empty()) return FALSE;
  gtk_tooltip_set_text(tooltip, self->hint_.c_str());
  // It goes after a few seconds; the next hover composes a new one.
  self->hint_expiry_.Shown();
  return TRUE;
}

void GtkTrayIcon::HideHint() {
  if (icon_ == nullptr) return;
  GtkStatusIcon* status = GTK_STATUS_ICON(icon_);
  gtk_status_icon_set_has_tooltip(status, FALSE);
  gtk_status_icon_set_has_tooltip(status, TRUE);
}

}  // namespace velmorant
