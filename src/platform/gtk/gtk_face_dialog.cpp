/*
 * Builds the dialog's widgets from a layout table and carries calls both ways between them and
 * dialog_. Build walks the table once and stores each control in an array slot under its component
 * number; the accessors go from number to widget, and NumberOf goes back. User input arrives in
 * static signal handlers, which work out the sender's number and call the matching dialog_
 * handler. In the other direction dialog_ acts on the widgets through the overrides, and setting a
 * track bar or check box there can raise the same signals as the user does. Build puts no settings
 * into the controls; dialog_ gets its turn at every show, through FormShow.
 */
#include "platform/gtk/gtk_face_dialog.h"

#include <cmath>
#include <string>

#include "platform/gtk/gtk_color.h"
#include "platform/gtk/gtk_text.h"

namespace velmorant {
namespace {

// How far a page step moves the thumb. It is the adjustment's page increment, not its page size,
// which stays 0.
constexpr int32_t kTrackBarPageSize = 2;

// Turns a component enum into an array slot. MakeControl files widgets by the layout's number, so
// the enumerators' values must equal those numbers.
size_t Index(auto number) {
  return static_cast<size_t>(number);
}

// The font and the controls' sizes follow the screen's density; the theme's
// button padding would make a colour box taller than its place.
std::string StyleSheet(const std::string& family, int32_t pixels_per_inch) {
  // The quotes keep a family name with spaces in one piece; the name itself must not contain a
  // double quote, which would end the CSS string early.
  return "* { font-family: \"" + family +
         "\"; font-size: " + std::to_string(ScaleForDpi(kFaceDialogFontHeight, pixels_per_inch)) +
         "px; }\n" + "combobox button { min-height: 0; padding: 0 4px; }\n" +
         "scale slider { min-width: " + std::to_string(TrackBarThumbLength(pixels_per_inch)) +
         "px; }\n";
}

GtkWidget* MakeTrackBar(FaceTrackBar bar) {
  const double maximum = TrackBarMaximum(bar);
  // An adjustment stops at its upper bound less its page size, so the last argument is 0: with a
  // maximum of 10 and a page size of 2 the thumb could get no further than 8.
  GtkAdjustment* adjustment = gtk_adjustment_new(0, 0, maximum, 1, kTrackBarPageSize, 0);
  GtkWidget* scale = gtk_scale_new(GTK_ORIENTATION_HORIZONTAL, adjustment);
  GtkScale* as_scale = GTK_SCALE(scale);
  gtk_scale_set_draw_value(as_scale, FALSE);
  gtk_scale_set_digits(as_scale, 0);
  // Dragging then yields whole positions only. This stays after the call that turns the drawn
  // value off, since that call also changes the range's rounding.
  gtk_range_set_round_digits(GTK_RANGE(scale), 0);
  gtk_scale_set_has_origin(as_scale, FALSE);
  // Marks on both sides, at the two ends only.
  for (double end : {0.0, maximum}) {
    gtk_scale_add_mark(as_scale, end, GTK_POS_TOP, nullptr);
    gtk_scale_add_mark(as_scale, end, GTK_POS_BOTTOM, nullptr);
  }
  return scale;
}

// The list's rows as tall as a 96-dpi design row of 16 pixels would be here.
constexpr int32_t kDesignItemHeight = 16;

GtkWidget* MakeLabel(const FaceControlLayout& control) {
  GtkWidget* label = gtk_label_new(GtkText(control.text).c_str());
  // GTK centres a label's text in its space by default; 0 on both axes starts it at the top left
  // corner of the place the layout gives.
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  return label;
}

// Gives the place in unscaled design units, so callers do their sums first and scale the result. A
// control that the table lacks yields a value-initialized rectangle.
ControlRect PlaceOf(FaceControlKind kind, int32_t number) {
  for (const FaceControlLayout& control : kFaceDialogLayout) {
    if (control.kind == kind && control.number == number) return control.place;
  }
  return {};
}

// Compares addresses only, which lets a GtkRange or GtkToggleButton pointer match the GtkWidget
// pointer of the same object. Empty slots are null and match no live widget; 0 also stands for not
// found.
template <size_t N>
int32_t NumberOf(const std::array<GtkWidget*, N>& widgets, const void* widget) {
  for (size_t i = 0; i < N; ++i) {
    if (widgets[i] == widget) return static_cast<int32_t>(i);
  }
  return 0;
}

}  // namespace

// dialog_ receives this view before Build has made a single control, so its constructor must not
// call back into it.
GtkFaceDialog::GtkFaceDialog(FaceSettings& settings, ClockPreview& preview,
                             DialogWindowEvents events, LanguageId language)
    : window_(std::move(events)), language_(language), dialog_(settings, *this, preview) {
  Build();
}

GtkRange* GtkFaceDialog::TrackBar(FaceTrackBar bar) const {
  return GTK_RANGE(track_bars_[Index(bar)]);
}

// The box must be in the layout: an empty slot would be dereferenced here.
GtkColorBox& GtkFaceDialog::ColorBox(FaceColorBox box) const {
  return *color_boxes_[Index(box)];
}

GtkToggleButton* GtkFaceDialog::CheckBox(FaceCheckBox box) const {
  return GTK_TOGGLE_BUTTON(check_boxes_[Index(box)]);
}

GtkLabel* GtkFaceDialog::Label(FaceLabel label) const {
  return GTK_LABEL(labels_[Index(label)]);
}

void GtkFaceDialog::SetCaption(std::u16string_view caption) {
  gtk_window_set_title(Window(), GtkText(caption).c_str());
}

// GTK keeps the value within the bar's range and emits "value-changed" if it differs from the old
// one, so OnValueChanged runs inside this call.
void GtkFaceDialog::SetTrackBarPosition(FaceTrackBar bar, int32_t position) {
  gtk_range_set_value(TrackBar(bar), position);
}

void GtkFaceDialog::SelectColor(FaceColorBox box, ColorRef color) {
  ColorBox(box).Select(color);
}

ColorRef GtkFaceDialog::SelectedColor(FaceColorBox box) const {
  return ColorBox(box).Selected();
}

// The blending labels change their text, and a font wider than the design's
// (DejaVu standing in for Tahoma) would run "Total Blending : 50%" into its
// track bar: such a text is drawn smaller until it fits its room.
void GtkFaceDialog::SetLabelText(FaceLabel label, std::u16string_view text) {
  GtkLabel* widget = Label(label);
  // Drops the shrinking done for the previous text, so that the new one is measured at full size;
  // otherwise a short text after a long one would stay small.
  gtk_label_set_attributes(widget, nullptr);
  gtk_label_set_text(widget, GtkText(text).c_str());
  const int room = label_room_[Index(label)];
  if (room <= 0) return;
  int width = 0;
  pango_layout_get_pixel_size(gtk_label_get_layout(widget), &width, nullptr);
  if (width <= room) return;
  PangoAttrList* attributes = pango_attr_list_new();
  // The scale is room over width: a text 125 pixels wide with room for 100 is drawn at 0.8. The
  // list takes over the attribute, and the label holds its own reference to the list, so only ours
  // is released below.
  pango_attr_list_insert(attributes, pango_attr_scale_new(static_cast<double>(room) / width));
  gtk_label_set_attributes(widget, attributes);
  pango_attr_list_unref(attributes);
}

// A real change of state emits "toggled", so OnToggled runs before this returns; setting the state
// the box already has emits nothing.
void GtkFaceDialog::SetChecked(FaceCheckBox box, bool checked) {
  gtk_toggle_button_set_active(CheckBox(box), checked ? TRUE : FALSE);
}

// Creates one control and files it under its number; at() throws if the number is beyond the array
// for that kind.
GtkWidget* GtkFaceDialog::MakeControl(const FaceControlLayout& control) {
  const auto number = static_cast<size_t>(control.number);
  switch (control.kind) {
    case FaceControlKind::Label:
      return labels_.at(number) = MakeLabel(control);
    case FaceControlKind::TrackBar:
      return track_bars_.at(number) = MakeTrackBar(static_cast<FaceTrackBar>(control.number));
    case FaceControlKind::ColorBox:
      // The callback tells dialog_ that a colour changed, but not in which box.
      color_boxes_.at(number) =
          std::make_unique<GtkColorBox>([this] { dialog_.ColorBoxsChange(); });
      return color_boxes_.at(number)->Widget();
    case FaceControlKind::CheckBox:
      return check_boxes_.at(number) =
                 gtk_check_button_new_with_label(GtkText(control.text).c_str());
  }
  return nullptr;
}

void GtkFaceDialog::Build() {
  GtkWidget* window = window_.Widget();
  GtkWindow* as_window = Window();
  // A window that cannot be resized takes its size from its content, here the request made for the
  // fixed surface below.
  gtk_window_set_resizable(as_window, FALSE);
  gtk_window_set_type_hint(as_window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_position(as_window, GTK_WIN_POS_CENTER);

  const int32_t ppi = ScreenPixelsPerInch(gtk_widget_get_screen(window));
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, ScaleForDpi(kFaceDialogClientWidth, ppi),
                              ScaleForDpi(kFaceDialogClientHeight, ppi));
  gtk_container_add(GTK_CONTAINER(window), fixed);
  for (const FaceControlLayout& control : kFaceDialogLayout) {
    GtkWidget* widget = MakeControl(control);
    const ControlRect place = ScaleForDpi(control.place, ppi);
    gtk_widget_set_size_request(widget, place.width, place.height);
    gtk_fixed_put(GTK_FIXED(fixed), widget, place.left, place.top);
  }
  ApplyStyleTree(window, StyleSheet(DialogFontFamily(window, "Tahoma"), ppi));

  SignalConnections& signals = window_.Signals();
  signals.Connect(window, "show", G_CALLBACK(&GtkFaceDialog::OnShow), this);
  signals.Connect(window, "button-press-event", G_CALLBACK(&GtkFaceDialog::OnButtonPress), this);
  // Label1 has its own row; Label3 may reach as far as its track bar.
  constexpr int32_t kGap = 4;
  const ControlRect label1 = PlaceOf(FaceControlKind::Label, 1);
  const ControlRect label3 = PlaceOf(FaceControlKind::Label, 3);
  const ControlRect bar1 = PlaceOf(FaceControlKind::TrackBar, 1);
  label_room_[Index(FaceLabel::Label1)] = ScaleForDpi(label1.width, ppi);
  // For example, a label at 16 and a bar at 100 leave 100 - 16 - 4 = 80 design units, which is 120
  // pixels at 144 per inch. Labels without an entry keep 0 and are never shrunk.
  label_room_[Index(FaceLabel::Label3)] = ScaleForDpi(bar1.left - label3.left - kGap, ppi);
  const int item_height = ColorBoxItemHeight(kDesignItemHeight, ppi);
  // The arrays have a slot for every number up to the highest, used or not, hence the null checks
  // in these loops.
  for (const auto& box : color_boxes_) {
    if (box) box->SetItemHeight(item_height);
  }
  for (GtkWidget* box : check_boxes_) {
    if (box != nullptr) {
      signals.Connect(box, "toggled", G_CALLBACK(&GtkFaceDialog::OnToggled), this);
    }
  }
  for (GtkWidget* bar : track_bars_) {
    if (bar != nullptr) {
      signals.Connect(bar, "value-changed", G_CALLBACK(&GtkFaceDialog::OnValueChanged), this);
    }
  }
  const std::string title = GtkText(DialogTextOf(language_, DialogText::ColorChooserTitle));
  for (const auto& box : color_boxes_) {
    if (box) box->SetChooserTitle(title);
  }
  // Without a compositor the X server shows premultiplied colours over
  // black: the user should learn why blending darkens rather than shows the
  // desktop. The note has the last row, under the track bars.
  no_compositor_note_ = gtk_label_new(GtkText(DialogTextOf(language_, DialogText::NoCompositorNote)).c_str());
  gtk_label_set_xalign(GTK_LABEL(no_compositor_note_), 0);
  gtk_label_set_ellipsize(GTK_LABEL(no_compositor_note_), PANGO_ELLIPSIZE_END);
  // In Persian it reads from the right; GTK mirrors the alignment with it.
  if (language_ == LanguageId::Persian) {
    gtk_widget_set_direction(no_compositor_note_, GTK_TEXT_DIR_RTL);
  }
  const ControlRect bar = PlaceOf(FaceControlKind::TrackBar, 1);
  // Runs from the bar's lower edge to the bottom of the client area, with 16 units free on either
  // side: a bar at 200 that is 30 high, in a client height of 260, leaves a note 30 high at 230.
  const ControlRect note = ScaleForDpi(
      ControlRect{16, bar.top + bar.height, kFaceDialogClientWidth - 32,
                  kFaceDialogClientHeight - bar.top - bar.height},
      ppi);
  gtk_widget_set_size_request(no_compositor_note_, note.width, note.height);
  gtk_fixed_put(GTK_FIXED(fixed), no_compositor_note_, note.left, note.top);
  GdkScreen* screen = gtk_widget_get_screen(window);
  signals.Connect(screen, "composited-changed",
                  G_CALLBACK(&GtkFaceDialog::OnCompositedChanged), this);
  gtk_widget_show_all(fixed);
  // Keeps a later gtk_widget_show_all on the window from showing the note while a compositor runs.
  gtk_widget_set_no_show_all(no_compositor_note_, TRUE);
  // The signal reports changes only, so the state at the start is applied by hand.
  OnCompositedChanged(screen, this);
}

void GtkFaceDialog::OnCompositedChanged(GdkScreen* screen, gpointer data) {
  auto* self = static_cast<GtkFaceDialog*>(data);
  gtk_widget_set_visible(self->no_compositor_note_, !gdk_screen_is_composited(screen));
}

void GtkFaceDialog::OnShow(GtkWidget*, gpointer self) {
  static_cast<GtkFaceDialog*>(self)->dialog_.FormShow();
}

void GtkFaceDialog::OnToggled(GtkToggleButton* button, gpointer self) {
  auto* dialog = static_cast<GtkFaceDialog*>(self);
  const bool checked = gtk_toggle_button_get_active(button) != FALSE;
  switch (static_cast<FaceCheckBox>(NumberOf(dialog->check_boxes_, button))) {
    case FaceCheckBox::CheckBox2:
      return dialog->dialog_.CheckBox2Click(checked);
    case FaceCheckBox::CheckBox3:
      return dialog->dialog_.CheckBox3Click(checked);
    case FaceCheckBox::CheckBox4:
      return dialog->dialog_.CheckBox4Click(checked);
    case FaceCheckBox::CheckBox5:
      return dialog->dialog_.CheckBox5Click(checked);
  }
}

void GtkFaceDialog::OnValueChanged(GtkRange* range, gpointer self) {
  auto* dialog = static_cast<GtkFaceDialog*>(self);
  // Rounds to the nearest position, as a plain cast would turn 6.999 into 6.
  const auto position = static_cast<int32_t>(std::lround(gtk_range_get_value(range)));
  switch (static_cast<FaceTrackBar>(NumberOf(dialog->track_bars_, range))) {
    case FaceTrackBar::TrackBar1:
      return dialog->dialog_.TrackBar1Change(position);
    case FaceTrackBar::TrackBar2:
      return dialog->dialog_.TrackBar2Change(position);
  }
}

// Labels have no input window of their own, so a press on one arrives here as a press on the
// window. TRUE ends the handling of the event; FALSE leaves it to GTK.
gboolean GtkFaceDialog::OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self) {
  const auto& labels = static_cast<GtkFaceDialog*>(self)->labels_;
  return MoveOnFreePress(widget, *event, {labels[1], labels[3], labels[5], labels[6]}) ? TRUE
                                                                                       : FALSE;
}

}  // namespace velmorant
