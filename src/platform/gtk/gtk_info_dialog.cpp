#include "platform/gtk/gtk_info_dialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/cairo/cairo_handles.h"
#include "platform/gtk/gtk_color.h"
#include "platform/gtk/gtk_text.h"

namespace velmorant {
namespace {

constexpr int32_t kLabelFontHeight = 16;  // pixels at 96 per inch
constexpr int32_t kIconSize = 32;         // the desktop's default icon size at 96 per inch
constexpr char kLinkHint[] = "Click to open website";

struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

bool InsideAllocation(GtkWidget* widget, double x, double y) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  return x >= 0 && y >= 0 && x < allocation.width && y < allocation.height;
}

}  // namespace

GtkInfoDialog::GtkInfoDialog(bool use_glass, Shell& shell, GdkPixbuf* app_icon,
                             GdkPixbuf* maker_icon, DialogWindowEvents events)
    : window_(std::move(events)), dialog_(*this, shell) {
  const int32_t ppi = ScreenPixelsPerInch(gtk_widget_get_screen(window_.Widget()));
  Build();
  ApplyStyleTree(window_.Widget(), "label { font-family: \"" + font_family_ + "\"; font-size: " +
                                       std::to_string(ScaleForDpi(kLabelFontHeight, ppi)) +
                                       "px; }");

  dialog_.FormCreate(use_glass, ppi, [this](std::u16string_view text, int32_t pixels_per_inch) {
    return Measure(text, pixels_per_inch);
  });

  const InfoLayout& layout = dialog_.Layout();
  PlaceIcon(app_icon, ppi, layout.label_tops[0]);
  PlaceIcon(maker_icon, ppi, layout.label_tops[1]);
  gtk_widget_show_all(fixed_);
}

void GtkInfoDialog::Build() {
  GtkWidget* window = window_.Widget();
  GtkWindow* as_window = Window();
  gtk_window_set_resizable(as_window, FALSE);
  gtk_window_set_type_hint(as_window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_position(as_window, GTK_WIN_POS_CENTER);
  font_family_ = DialogFontFamily(window, "Tahoma");

  fixed_ = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed_);
  for (GtkWidget*& label : labels_) {
    label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_yalign(GTK_LABEL(label), 0);
    gtk_widget_set_direction(label, GTK_TEXT_DIR_LTR);
  }
  link_box_ = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(link_box_), FALSE);
  gtk_widget_add_events(link_box_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                       GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  gtk_widget_set_tooltip_text(link_box_, kLinkHint);
  gtk_container_add(GTK_CONTAINER(link_box_), labels_[Index(InfoLabel::Label2)]);
  for (InfoLabel label : {InfoLabel::Label1, InfoLabel::Label2, InfoLabel::Label3}) {
    gtk_fixed_put(GTK_FIXED(fixed_), Placed(label), 0, 0);
  }
  hand_ = GObjectPtr<GdkCursor>::Adopt(
      gdk_cursor_new_from_name(gtk_widget_get_display(window), "pointer"));

  SignalConnections& signals = window_.Signals();
  signals.Connect(window, "notify::is-active", G_CALLBACK(&GtkInfoDialog::OnActiveChanged), this);
  signals.Connect(window, "button-press-event", G_CALLBACK(&GtkInfoDialog::OnButtonPress), this);
  signals.Connect(link_box_, "button-press-event", G_CALLBACK(&GtkInfoDialog::OnLinkPress), this);
  signals.Connect(link_box_, "button-release-event", G_CALLBACK(&GtkInfoDialog::OnLinkRelease),
                  this);
  signals.Connect(link_box_, "enter-notify-event", G_CALLBACK(&GtkInfoDialog::OnLinkCrossing),
                  this);
  signals.Connect(link_box_, "leave-notify-event", G_CALLBACK(&GtkInfoDialog::OnLinkCrossing),
                  this);
}

GtkInfoDialog::~GtkInfoDialog() {
  if (recheck_ != 0) g_source_remove(recheck_);
}

GtkWidget* GtkInfoDialog::Placed(InfoLabel label) const {
  return label == InfoLabel::Label2 ? link_box_ : labels_[Index(label)];
}

// At a scale above one the icon is drawn at the device's pixels: a pixbuf
// would be stretched from logical ones, blurred.
void GtkInfoDialog::PlaceIcon(GdkPixbuf* icon, int32_t pixels_per_inch, int32_t top) {
  if (icon == nullptr) return;
  const int scale = std::max(1, gtk_widget_get_scale_factor(window_.Widget()));
  const int32_t size = ScaleForDpi(kIconSize, pixels_per_inch);
  const int32_t pixels = size * scale;
  GObjectPtr<GdkPixbuf> scaled;
  if (gdk_pixbuf_get_width(icon) != pixels || gdk_pixbuf_get_height(icon) != pixels) {
    scaled = GObjectPtr<GdkPixbuf>::Adopt(
        gdk_pixbuf_scale_simple(icon, pixels, pixels, GDK_INTERP_BILINEAR));
  }
  const CairoSurfacePtr surface(
      gdk_cairo_surface_create_from_pixbuf(scaled ? scaled.Get() : icon, scale, nullptr));
  GtkWidget* image = gtk_image_new_from_surface(surface.get());
  gtk_fixed_put(GTK_FIXED(fixed_), image, InfoDialog::IconX(pixels_per_inch), top);
}

LabelSize GtkInfoDialog::Measure(std::u16string_view text, int32_t pixels_per_inch) const {
  auto layout = GObjectPtr<PangoLayout>::Adopt(
      gtk_widget_create_pango_layout(window_.Widget(), GtkText(text).c_str()));
  std::unique_ptr<PangoFontDescription, FontDescriptionDeleter> font(pango_font_description_new());
  pango_font_description_set_family(font.get(), font_family_.c_str());
  pango_font_description_set_absolute_size(
      font.get(),
      ScaleForDpi(kLabelFontHeight, pixels_per_inch) * static_cast<double>(PANGO_SCALE));
  pango_layout_set_font_description(layout.Get(), font.get());
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout.Get(), &width, &height);
  return {width, height};
}

void GtkInfoDialog::SetTitle(std::u16string_view title) {
  gtk_window_set_title(Window(), GtkText(title).c_str());
}

void GtkInfoDialog::SetLabelText(InfoLabel label, std::u16string_view text) {
  gtk_label_set_text(Label(label), GtkText(text).c_str());
}

// A high-contrast theme's own colours stand: the dialog's navy and purple
// could not be read on the dark face of its inverse.
static bool HighContrastTheme() {
  gchar* raw = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &raw, nullptr);
  const bool high_contrast = raw != nullptr && g_str_has_prefix(raw, "HighContrast");
  g_free(raw);
  return high_contrast;
}

void GtkInfoDialog::SetLabelColor(InfoLabel label, ColorRef color) {
  if (HighContrastTheme()) return;
  ApplyStyle(labels_[Index(label)], "label { color: " + CssColor(color) + "; }");
}

void GtkInfoDialog::PlaceLabel(InfoLabel label, int32_t left, int32_t top) {
  gtk_fixed_move(GTK_FIXED(fixed_), Placed(label), left, top);
}

void GtkInfoDialog::SetClientSize(int32_t width, int32_t height) {
  gtk_widget_set_size_request(fixed_, width, height);
}

// Glass needs a compositor to see through the window; without one the
// dialog keeps the theme's background.
void GtkInfoDialog::SetGlass(bool on) {
  GtkWidget* window = window_.Widget();
  GdkScreen* screen = gtk_widget_get_screen(window);
  GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
  glass_ = on && rgba != nullptr && gdk_screen_is_composited(screen);
  if (!glass_) return;
  gtk_widget_set_visual(window, rgba);
  gtk_widget_set_app_paintable(window, TRUE);
  window_.Signals().Connect(window, "draw", G_CALLBACK(&GtkInfoDialog::OnDraw), this);
}

void GtkInfoDialog::SetLabelGlow(InfoLabel label, int32_t glow_size) {
  if (!glass_) return;
  ApplyStyle(labels_[Index(label)], "label { text-shadow: 0 0 " + std::to_string(glow_size) +
                                        "px rgba(255, 255, 255, 0.9); }");
}

void GtkInfoDialog::Close() {
  // A click on the clock and the loss of activation it brings both close it.
  if (closing_) return;
  closing_ = true;
  // Closing destroys the dialog, and the host deletes it then; from the idle
  // that gtk_window_close queues, not from inside this call.
  if (gtk_widget_get_realized(window_.Widget())) {
    gtk_window_close(Window());
  } else {
    gtk_widget_destroy(window_.Widget());
  }
}

gboolean GtkInfoDialog::OnDraw(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0.92, 0.94, 0.97, 0.55);
  cairo_paint(cr);
  cairo_restore(cr);
  return FALSE;
}

// Moving the dialog by a free spot hands the pointer to the window manager,
// whose grab takes the focus for the move: that is no loss of activation, as
// moving a window on Windows does not deactivate it. A deactivation while a
// button is held is decided once the buttons have been up for a while: the
// window manager gives the focus back only after it has seen the release,
// which on a busy machine can take a few hundred milliseconds.
void GtkInfoDialog::OnActiveChanged(GObject*, GParamSpec*, gpointer data) {
  static_cast<GtkInfoDialog*>(data)->CheckActive();
}

void GtkInfoDialog::CheckActive() {
  if (gtk_window_is_active(window_.Window())) return;
  if (ButtonHeld()) {
    if (recheck_ == 0) recheck_ = g_timeout_add(200, OnRecheckActive, this);
    rechecks_released_ = 0;
    return;
  }
  dialog_.OnActivate(false);
}

gboolean GtkInfoDialog::OnRecheckActive(gpointer data) {
  auto* self = static_cast<GtkInfoDialog*>(data);
  constexpr int kRechecksAfterRelease = 3;
  if (self->ButtonHeld()) {
    self->rechecks_released_ = 0;
    return G_SOURCE_CONTINUE;
  }
  if (++self->rechecks_released_ < kRechecksAfterRelease) return G_SOURCE_CONTINUE;
  self->recheck_ = 0;
  self->CheckActive();  // may delete the dialog: nothing after this
  return G_SOURCE_REMOVE;
}

bool GtkInfoDialog::ButtonHeld() const {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_.Window()));
  if (window == nullptr) return false;
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  GdkModifierType state{};
  gdk_window_get_device_position(window, pointer, nullptr, nullptr, &state);
  constexpr int kButtons = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK;
  return (state & kButtons) != 0;
}

gboolean GtkInfoDialog::OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self) {
  const auto& labels = static_cast<GtkInfoDialog*>(self)->labels_;
  return MoveOnFreePress(widget, *event, {labels[0], labels[2]}) ? TRUE : FALSE;
}

// The press belongs to the link, so it does not start moving the dialog.
gboolean GtkInfoDialog::OnLinkPress(GtkWidget*, GdkEventButton*, gpointer) {
  return TRUE;
}

gboolean GtkInfoDialog::OnLinkRelease(GtkWidget* link, GdkEventButton* event, gpointer self) {
  if (event->button == GDK_BUTTON_PRIMARY && InsideAllocation(link, event->x, event->y)) {
    static_cast<GtkInfoDialog*>(self)->dialog_.Label2Click();
  }
  return TRUE;
}

gboolean GtkInfoDialog::OnLinkCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self) {
  auto* dialog = static_cast<GtkInfoDialog*>(self);
  GdkWindow* surface = gtk_widget_get_window(dialog->window_.Widget());
  if (surface != nullptr) {
    gdk_window_set_cursor(surface, event->type == GDK_ENTER_NOTIFY ? dialog->hand_.Get() : nullptr);
  }
  return FALSE;
}

}  // namespace velmorant
