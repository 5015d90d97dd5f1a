#pragma once

#include <X11/X.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "app/ports/mouse_button.h"
#include "app/ports/tray_icon.h"
#include "platform/gtk/gtk_hint_expiry.h"
#include "platform/gtk/gtk_object_ptr.h"

namespace velmorant {

struct TrayIconEvents {
  std::function<void()> press;
  std::function<void()> hover;  // the pointer rests on the icon
  std::function<void(MouseButton, int32_t, int32_t)> release;
  std::function<void()> shown_changed;  // a tray host took the icon or let it go
};

// The notification-area icon over XEmbed (GtkStatusIcon), which docks again
// by itself when the tray host restarts; on a display other than X11 there is
// none. The GtkStatusIcon is made only once
// a tray host is there: making it loads the toolkit's fonts, megabytes that a
// clock on a desktop without a tray would keep for nothing.
class GtkTrayIcon final : public TrayIcon {
 public:
  GtkTrayIcon(GdkPixbuf* icon, TrayIconEvents events);
  ~GtkTrayIcon() override;
  GtkTrayIcon(const GtkTrayIcon&) = delete;
  GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

  void SetVisible(bool visible) override;
  void SetHint(std::u16string_view hint) override;
  void AfterMenu() override {}
  // Docked, or a tray host is there to dock in (the icon docks a moment
  // after the main loop starts).
  bool InTray() const override;

 private:
  void CreateStatusIcon();
  bool TrayHostThere() const;
  void StopWaitingForHost();
  static GdkFilterReturn OnRootEvent(GdkXEvent* xevent, GdkEvent*, gpointer self);
  static gboolean OnPress(GObject*, GdkEventButton* event, gpointer self);
  static gboolean OnRelease(GObject*, GdkEventButton* event, gpointer self);
  static void OnEmbeddedChanged(GObject*, GParamSpec*, gpointer self);
  static gboolean OnSizeChanged(GtkStatusIcon* status, gint size, gpointer self);
  // The icon in GtkStatusIcon's image, `size` logical pixels square; false
  // when there is none to draw.
  bool DrawIcon(GtkImage* image, int size) const;
  void HideHint();
  static gboolean OnQueryTooltip(GObject*, gint, gint, gboolean, GtkTooltip* tooltip,
                                 gpointer self);

  TrayIconEvents events_;
  GObjectPtr<GdkPixbuf> pixbuf_;
  GdkWindow* root_ = nullptr;   // watched until a tray host comes
  Atom tray_selection_ = None;  // _NET_SYSTEM_TRAY_S<screen>, owned by the tray host
  Atom manager_ = None;
  GObject* icon_ = nullptr;  // the GtkStatusIcon, once a tray host is there
  bool visible_ = false;
  std::string hint_;
  HintExpiry hint_expiry_{[this] { HideHint(); }};
};

}  // namespace velmorant
