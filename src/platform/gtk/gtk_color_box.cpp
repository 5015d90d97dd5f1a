/*
 * Shows a list of colours as a GTK combo box and turns the user's picks into a single callback.
 * The list store is the only record of the colours: rows are drawn from it, and Selected reads the
 * active row's number back from it. A named row is accepted at once, while the custom row first
 * runs the chooser and takes its answer into the store. Changes made by the code itself run under
 * updating_, because GTK reports them through the same signal as a user's pick, and shown_ keeps
 * the last accepted row for a cancelled pick to return to.
 */
#include "platform/gtk/gtk_color_box.h"

#include <utility>

#include "dialogs/color_box_entries.h"
#include "platform/gtk/gtk_color.h"
#include "platform/gtk/gtk_text.h"

namespace velmorant {
namespace {

enum Column { kSwatch, kName, kColor, kColumns };

constexpr int kSwatchWidth = 22;
constexpr int kSwatchHeight = 12;

// A filled rectangle with a dark edge, so that white and light colours show.
GdkPixbuf* Swatch(ColorRef color) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kSwatchWidth, kSwatchHeight);
  gdk_pixbuf_fill(pixbuf, 0x404040FF);
  // The sub-pixbuf shares its parent's pixels, so filling this inner 20 by 10 area paints the
  // swatch itself and leaves a one-pixel dark edge.
  GdkPixbuf* inside = gdk_pixbuf_new_subpixbuf(pixbuf, 1, 1, kSwatchWidth - 2, kSwatchHeight - 2);
  const guint32 red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
  // GdkPixbuf wants the fill as red, green, blue, alpha from the high byte down, the reverse of
  // ColorRef. The colour 0x123456 has red 0x56, green 0x34 and blue 0x12, and becomes 0x563412FF.
  gdk_pixbuf_fill(inside, red << 24 | green << 16 | blue << 8 | 0xFF);
  g_object_unref(inside);
  return pixbuf;
}

void SetRow(GtkListStore* store, GtkTreeIter* row, std::u16string_view name, ColorRef color) {
  GdkPixbuf* swatch = Swatch(color);
  // The store takes its own reference to the pixbuf and copies the text, so both may be released
  // after the call. The -1 ends the column list.
  gtk_list_store_set(store, row, kSwatch, swatch, kName, GtkText(name).c_str(), kColor,
                     static_cast<guint>(color), -1);
  g_object_unref(swatch);
}

// The chooser runs modal, in a main loop of its own; at most one is open.
GtkDialog* open_chooser = nullptr;

// Blocks until the user answers, while other events are still handled in the dialog's nested loop.
// Any response but OK, closing the dialog included, gives an empty result.
std::optional<ColorRef> AskGtk(GtkWidget* box, ColorRef current, const std::string& title) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(box);
  GtkWidget* dialog = gtk_color_chooser_dialog_new(
      title.empty() ? nullptr : title.c_str(), GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
  const GdkRGBA start = ToGdkRgba(current);
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &start);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  std::optional<ColorRef> chosen;
  open_chooser = GTK_DIALOG(dialog);
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  open_chooser = nullptr;
  if (response == GTK_RESPONSE_OK) {
    GdkRGBA rgba{};
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
    chosen = FromGdkRgba(rgba);
  }
  // gtk_dialog_run leaves the dialog alive, which is why the colour can still be read from it
  // above and why it must be destroyed here.
  gtk_widget_destroy(dialog);
  return chosen;
}

}  // namespace

void CancelOpenColorChooser() {
  // The response makes gtk_dialog_run return in AskGtk, which destroys the dialog and reports no
  // colour, so OnChanged puts the old row back.
  if (open_chooser != nullptr) gtk_dialog_response(open_chooser, GTK_RESPONSE_CANCEL);
}

GtkColorBox::GtkColorBox(std::function<void()> on_change)
    : on_change_(std::move(on_change)),
      chooser_([this](GtkWidget* box, ColorRef current) {
        // The title is read when the chooser opens, so one set after construction still applies.
        return AskGtk(box, current, chooser_title_);
      }) {
  store_ = gtk_list_store_new(kColumns, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_UINT);
  GtkTreeIter row;
  gtk_list_store_append(store_, &row);
  // Rows are found by index later on, so the order of appending must match kCustomColorIndex and
  // the indexes ColorBoxIndexOf returns.
  SetRow(store_, &row, kCustomColorName, 0x000000);
  for (const ColorBoxEntry& entry : kNamedColors) {
    gtk_list_store_append(store_, &row);
    SetRow(store_, &row, entry.name, entry.color);
  }
  combo_ = gtk_combo_box_new_with_model(GTK_TREE_MODEL(store_));
  // Sinking the floating reference makes this object an owner, so the combo stays valid even if
  // its container is destroyed first.
  g_object_ref_sink(combo_);
  swatch_ = gtk_cell_renderer_pixbuf_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo_), swatch_, FALSE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo_), swatch_, "pixbuf", kSwatch);
  GtkCellRenderer* name = gtk_cell_renderer_text_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo_), name, TRUE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo_), name, "text", kName);
  g_signal_connect(combo_, "changed", G_CALLBACK(OnChanged), this);
}

GtkColorBox::~GtkColorBox() {
  // A container may keep the combo alive longer than this object, and a handler left connected
  // would then get a dangling pointer.
  g_signal_handlers_disconnect_by_data(combo_, this);
  g_object_unref(combo_);
  g_object_unref(store_);
}

void GtkColorBox::SetItemHeight(int height) {
  gtk_cell_renderer_set_fixed_size(swatch_, -1, height);
}

void GtkColorBox::SetCustom(ColorRef color) {
  GtkTreeIter row;
  if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &row, nullptr, kCustomColorIndex)) {
    SetRow(store_, &row, kCustomColorName, color);
  }
}

void GtkColorBox::Select(ColorRef color) {
  const size_t index = ColorBoxIndexOf(color);
  // A colour without a named row is stored before the row becomes active, so the box never shows
  // the previous custom colour for it.
  if (index == kCustomColorIndex) SetCustom(color);
  updating_ = true;
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo_), static_cast<gint>(index));
  updating_ = false;
  shown_ = static_cast<int>(index);
}

ColorRef GtkColorBox::Selected() const {
  GtkTreeIter row;
  // With no active row the result is 0, the same value as black.
  if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(combo_), &row)) return 0;
  guint color = 0;
  gtk_tree_model_get(GTK_TREE_MODEL(store_), &row, kColor, &color, -1);
  return static_cast<ColorRef>(color);
}

void GtkColorBox::OnChanged(GtkComboBox* combo, gpointer data) {
  auto* self = static_cast<GtkColorBox*>(data);
  if (self->updating_) return;
  const int index = gtk_combo_box_get_active(combo);
  if (index < 0) return;
  if (index == static_cast<int>(kCustomColorIndex)) {
    GtkTreeIter row;
    guint current = 0;
    // The chooser starts from the row shown before the pick: coming from row 5, it opens on row
    // 5's colour and not on the old custom one.
    if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(self->store_), &row, nullptr, self->shown_)) {
      gtk_tree_model_get(GTK_TREE_MODEL(self->store_), &row, kColor, &current, -1);
    }
    const std::optional<ColorRef> chosen = self->chooser_(self->combo_, current);
    if (!chosen) {
      // Cancelled: the box shows what it showed before.
      self->updating_ = true;
      gtk_combo_box_set_active(combo, self->shown_);
      self->updating_ = false;
      return;
    }
    self->SetCustom(*chosen);
  }
  // The row and any custom colour are settled before the callback, so a listener that calls
  // Selected gets the new value.
  self->shown_ = index;
  self->on_change_();
}

}  // namespace velmorant
