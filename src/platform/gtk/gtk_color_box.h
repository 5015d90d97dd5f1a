#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "render/face_settings.h"

namespace velmorant {

// A colour box: a drop-down list of swatches with their names, the custom
// entry first, then the 16 standard and the 4 extended colours. Choosing the
// custom entry asks for a colour in GTK's colour chooser; a colour that no
// named entry holds shows as the custom entry with its swatch.
class GtkColorBox {
 public:
  // Asks the user for a colour, starting from `current`; empty when cancelled.
  using Chooser = std::function<std::optional<ColorRef>(GtkWidget* box, ColorRef current)>;

  // `on_change` runs when the user picks a colour, never for Select.
  explicit GtkColorBox(std::function<void()> on_change);
  ~GtkColorBox();
  GtkColorBox(const GtkColorBox&) = delete;
  GtkColorBox& operator=(const GtkColorBox&) = delete;

  GtkWidget* Widget() const { return combo_; }
  void Select(ColorRef color);
  ColorRef Selected() const;
  // The list's row height, in pixels.
  void SetItemHeight(int height);
  // Replaces GTK's colour chooser (tests answer for the user).
  void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }
  // The title of GTK's colour chooser, in the interface language.
  void SetChooserTitle(std::string title) { chooser_title_ = std::move(title); }

 private:
  static void OnChanged(GtkComboBox* combo, gpointer self);
  void SetCustom(ColorRef color);

  std::function<void()> on_change_;
  Chooser chooser_;
  std::string chooser_title_;
  GtkListStore* store_ = nullptr;
  GtkWidget* combo_ = nullptr;  // referenced: it outlives no handler of ours
  GtkCellRenderer* swatch_ = nullptr;
  int shown_ = 0;          // the row shown before the user's pick
  bool updating_ = false;  // our own change of the selection
};

// Answers an open GTK colour chooser as Cancel, so that a program leaving
// its main loop is not held inside the chooser's own until the user closes it.
void CancelOpenColorChooser();

}  // namespace velmorant
