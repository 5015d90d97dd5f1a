#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <array>

#include "dialogs/info_dialog.h"
#include "platform/gtk/gtk_dialog_window.h"

namespace velmorant {

// The Info dialog as a GTK window: three labels beside the application's and
// the maker's icons. It closes as soon as it loses the focus. With glass on a
// compositing screen its background is translucent; otherwise it is the
// theme's ordinary window background.
class GtkInfoDialog final : public InfoDialogView {
 public:
  // The icons may be null; the caller keeps them and the shell alive.
  GtkInfoDialog(bool use_glass, Shell& shell, GdkPixbuf* app_icon, GdkPixbuf* maker_icon,
                DialogWindowEvents events);
  ~GtkInfoDialog() override;
  GtkInfoDialog(const GtkInfoDialog&) = delete;
  GtkInfoDialog& operator=(const GtkInfoDialog&) = delete;

  GtkWindow* Window() const { return window_.Window(); }
  GtkLabel* Label(InfoLabel label) const { return GTK_LABEL(labels_[Index(label)]); }
  // Glass asked for and the screen able to show it.
  bool Glass() const { return glass_; }

  void SetTitle(std::u16string_view title) override;
  void SetLabelText(InfoLabel label, std::u16string_view text) override;
  void SetLabelColor(InfoLabel label, ColorRef color) override;
  void PlaceLabel(InfoLabel label, int32_t left, int32_t top) override;
  void SetClientSize(int32_t width, int32_t height) override;
  void SetGlass(bool on) override;
  void SetLabelGlow(InfoLabel label, int32_t glow_size) override;
  void Close() override;
  // A button went down on another of the clock's windows: as a click
  // outside, it deactivates the dialog, which a window that takes no focus
  // (the clock on Wayland) never does by itself.
  void ClickedElsewhere() { dialog_.OnActivate(false); }

 private:
  static size_t Index(InfoLabel label) { return static_cast<size_t>(label) - 1; }
  // Label2 sits in an event box that takes its clicks.
  GtkWidget* Placed(InfoLabel label) const;
  void Build();
  void PlaceIcon(GdkPixbuf* icon, int32_t pixels_per_inch, int32_t top);
  LabelSize Measure(std::u16string_view text, int32_t pixels_per_inch) const;

  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer);
  static void OnActiveChanged(GObject* window, GParamSpec*, gpointer self);
  static gboolean OnRecheckActive(gpointer self);
  bool ButtonHeld() const;
  void CheckActive();
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnLinkPress(GtkWidget*, GdkEventButton*, gpointer);
  static gboolean OnLinkRelease(GtkWidget* link, GdkEventButton* event, gpointer self);
  static gboolean OnLinkCrossing(GtkWidget* link, GdkEventCrossing* event, gpointer self);

  DialogWindow window_;
  GtkWidget* fixed_ = nullptr;  // the window's hierarchy owns the widgets
  std::array<GtkWidget*, 3> labels_{};
  GtkWidget* link_box_ = nullptr;
  GObjectPtr<GdkCursor> hand_;
  std::string font_family_;
  bool glass_ = false;
  guint recheck_ = 0;  // a deactivation seen while a button was held
  int rechecks_released_ = 0;  // rechecks since the buttons came up
  bool closing_ = false;
  InfoDialog dialog_;
};

}  // namespace velmorant
