#pragma once

#include <gtk/gtk.h>

#include <array>
#include <memory>

#include "calendar/language.h"
#include "dialogs/face_dialog.h"
#include "platform/gtk/gtk_color_box.h"
#include "platform/gtk/gtk_dialog_window.h"

namespace velmorant {

// The Face dialog as a GTK window: the controls of kFaceDialogLayout on a
// fixed surface, scaled to the screen's density. The controls' signals run
// the dialog's handlers, which store every change at once.
class GtkFaceDialog final : public FaceDialogView {
 public:
  // `language` chooses the texts GTK shows that the dialog's own table lacks.
  GtkFaceDialog(FaceSettings& settings, ClockPreview& preview, DialogWindowEvents events,
                LanguageId language = LanguageId::English);
  ~GtkFaceDialog() override = default;
  GtkFaceDialog(const GtkFaceDialog&) = delete;
  GtkFaceDialog& operator=(const GtkFaceDialog&) = delete;

  GtkWindow* Window() const { return window_.Window(); }
  GtkRange* TrackBar(FaceTrackBar bar) const;
  GtkColorBox& ColorBox(FaceColorBox box) const;
  GtkToggleButton* CheckBox(FaceCheckBox box) const;
  GtkLabel* Label(FaceLabel label) const;
  // Shown under the blending controls while no compositor runs.
  GtkWidget* NoCompositorNote() const { return no_compositor_note_; }

  void SetCaption(std::u16string_view caption) override;
  void SetTrackBarPosition(FaceTrackBar bar, int32_t position) override;
  void SelectColor(FaceColorBox box, ColorRef color) override;
  ColorRef SelectedColor(FaceColorBox box) const override;
  void SetLabelText(FaceLabel label, std::u16string_view text) override;
  void SetChecked(FaceCheckBox box, bool checked) override;

 private:
  void Build();
  GtkWidget* MakeControl(const FaceControlLayout& control);

  static void OnShow(GtkWidget*, gpointer self);
  static void OnCompositedChanged(GdkScreen* screen, gpointer self);
  static void OnToggled(GtkToggleButton* button, gpointer self);
  static void OnValueChanged(GtkRange* range, gpointer self);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);

  DialogWindow window_;
  // Indexed by the component's number; the window's hierarchy owns the
  // widgets, each colour box keeps its own until it goes, before the window.
  std::array<std::unique_ptr<GtkColorBox>, 8> color_boxes_{};
  std::array<GtkWidget*, 3> track_bars_{};
  std::array<GtkWidget*, 6> check_boxes_{};
  std::array<GtkWidget*, 7> labels_{};
  std::array<int, 7> label_room_{};  // the widest a label's text may be, 0: any
  LanguageId language_;
  GtkWidget* no_compositor_note_ = nullptr;
  FaceDialog dialog_;
};

}  // namespace velmorant
