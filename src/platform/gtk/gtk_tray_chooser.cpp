/*
 * Keeps two tray back-ends in step and lets the XEmbed one show only while the other has no host.
 * The wanted visibility is remembered, so a host that comes or goes later can switch them without
 * the caller's help.
 */
#include "platform/gtk/gtk_tray_chooser.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_icons.h"

namespace velmorant {
namespace {

// The sizes StatusNotifierItem hosts draw at; each is one of our icon files,
// so the host need not scale.
constexpr int kSniIconSizes[] = {16, 22, 24, 32, 48};

std::vector<SniPixmap> SniIcons() {
  std::vector<SniPixmap> pixmaps;
  for (const int size : kSniIconSizes) {
    const PixbufPtr icon = LoadAppIcon(size);
    SniPixmap pixmap = ToSniPixmap(icon.get());
    if (!pixmap.argb.empty()) pixmaps.push_back(std::move(pixmap));
  }
  // A shortfall is only reported; the sizes that did load are still used.
  if (pixmaps.size() != std::size(kSniIconSizes)) {
    std::fprintf(stderr, "velmorant: the tray item has %zu of its %zu icon sizes\n", pixmaps.size(),
                 std::size(kSniIconSizes));
  }
  return pixmaps;
}

}  // namespace

// Members initialise in declaration order: both icons copy their callbacks from events_, not from
// the moved-from parameter, and xembed_ exists before sni_ can report a host.
GtkTrayChooser::GtkTrayChooser(GdkPixbuf* icon, GtkPopupMenu& menu, TrayIconEvents events,
                               std::function<void(MenuItem)> menu_command)
    : events_(std::move(events)),
      xembed_(icon, {.press = events_.press,
                     .hover = events_.hover,
                     .release = events_.release,
                     .shown_changed = events_.shown_changed}),
      sni_(SniIcons(), menu,
           {.press = events_.press,
            .hover = events_.hover,
            .release = events_.release,
            .menu_command = std::move(menu_command),
            .host_changed = [this] { SniHostChanged(); }}) {}

void GtkTrayChooser::SetVisible(bool visible) {
  visible_ = visible;
  sni_.SetVisible(visible);
  xembed_.SetVisible(visible && !sni_.HostThere());
}

// Both get the hint, so whichever takes over already has the current one.
void GtkTrayChooser::SetHint(std::u16string_view hint) {
  sni_.SetHint(hint);
  xembed_.SetHint(hint);
}

bool GtkTrayChooser::InTray() const {
  return sni_.HostThere() || xembed_.InTray();
}

// The switch comes before the notification, so a listener finds the XEmbed icon already updated.
void GtkTrayChooser::SniHostChanged() {
  xembed_.SetVisible(visible_ && !sni_.HostThere());
  events_.shown_changed();
}

}  // namespace velmorant
