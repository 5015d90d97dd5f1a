#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "app/ports/popup_menu.h"
#include "app/ports/tray_icon.h"
#include "platform/gtk/gtk_popup_menu.h"
#include "platform/gtk/gtk_tray_icon.h"
#include "platform/gtk/sni_tray_icon.h"

namespace velmorant {

// The clock's one tray icon: a StatusNotifierItem while a watcher with a host
// is on the session bus (KDE, waybar, Xfce's panel and the like), else the
// XEmbed icon when an X11 tray is there; it moves between them as hosts come
// and go. Only one of them shows at a time: a desktop with both (an
// XEmbed-to-SNI proxy) would otherwise show the clock twice.
class GtkTrayChooser final : public TrayIcon {
 public:
  GtkTrayChooser(GdkPixbuf* icon, GtkPopupMenu& menu, TrayIconEvents events,
                 std::function<void(MenuItem)> menu_command);
  GtkTrayChooser(const GtkTrayChooser&) = delete;
  GtkTrayChooser& operator=(const GtkTrayChooser&) = delete;

  void SetVisible(bool visible) override;
  void SetHint(std::u16string_view hint) override;
  void AfterMenu() override {}
  bool InTray() const override;

 private:
  void SniHostChanged();

  TrayIconEvents events_;
  bool visible_ = false;
  GtkTrayIcon xembed_;
  SniTrayIcon sni_;
};

}  // namespace velmorant
