#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "dialogs/info_dialog.h"
#include "platform/win32/win32_dialog_glass.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_dialog_shell.h"
#include "platform/win32/win32_dialog_system.h"
#include "platform/win32/win32_dialog_window.h"

namespace velmorant {

// The Info dialog as a Win32 window: three labels painted on its surface
// beside the application's and the maker's icons, the middle one a link in
// purple under a hand cursor. It closes as soon as it loses activation.
// Labels and icons follow the density of the screen the window is on.
// With glass, the whole client area is a sheet of glass and the labels glow;
// where the window manager cannot, it keeps the button face.
class Win32InfoDialog final : public InfoDialogView {
 public:
  // `owner` may be null. The loaders give the icons at each size the dialog
  // draws them; either may be empty.
  Win32InfoDialog(HINSTANCE instance, HWND owner, bool use_glass,
                  win32_dialog::IconLoader app_icon, win32_dialog::IconLoader maker_icon,
                  win32_dialog::DialogWindowEvents events,
                  win32_dialog::WebShell::Launcher launch_web);
  ~Win32InfoDialog() override;
  Win32InfoDialog(const Win32InfoDialog&) = delete;
  Win32InfoDialog& operator=(const Win32InfoDialog&) = delete;

  HWND Window() const { return window_.Handle(); }
  // Glass asked for and the window manager able to show it.
  bool Glass() const { return glass_; }
  int32_t PixelsPerInch() const { return pixels_per_inch_; }
  const std::u16string& LabelText(InfoLabel label) const { return Of(label).text; }
  // In client coordinates.
  RECT LabelRect(InfoLabel label) const;
  ColorRef LabelTextColor(InfoLabel label) const;
  // The colour a label is drawn in: its own, or the window text's, unless a
  // high-contrast scheme is on, whose text and link colours then stand.
  static ColorRef LabelTextColor(InfoLabel label, std::optional<ColorRef> own,
                                 bool high_contrast);
  int32_t LabelGlow(InfoLabel label) const { return Of(label).glow; }
  // The client area as WM_PAINT draws it.
  void Paint(HDC dc) const;

  void SetTitle(std::u16string_view title) override;
  void SetLabelText(InfoLabel label, std::u16string_view text) override;
  void SetLabelColor(InfoLabel label, ColorRef color) override;
  void PlaceLabel(InfoLabel label, int32_t left, int32_t top) override;
  void SetClientSize(int32_t width, int32_t height) override;
  void SetGlass(bool on) override;
  void SetLabelGlow(InfoLabel label, int32_t glow_size) override;
  void Close() override;

 private:
  struct PaintedLabel {
    std::u16string text;
    std::optional<ColorRef> color;  // the window text colour when empty
    POINT place{};
    LabelSize size;
    int32_t glow = 0;
  };

  static size_t Index(InfoLabel label) { return static_cast<size_t>(label) - 1; }
  const PaintedLabel& Of(InfoLabel label) const { return labels_[Index(label)]; }
  PaintedLabel& Of(InfoLabel label) { return labels_[Index(label)]; }

  void Create(int32_t pixels_per_inch);
  void MakeLinkHint();
  LabelSize Measure(std::u16string_view text, int32_t pixels_per_inch) const;
  void PaintInto(HDC dc, const RECT& client) const;
  bool OverLabel(POINT client_point, std::optional<InfoLabel> only = std::nullopt) const;
  std::optional<LRESULT> Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK WatchPresses(int code, WPARAM wparam, LPARAM lparam);
  static void SeePress(WPARAM message, const MOUSEHOOKSTRUCT& press);

  bool use_glass_;
  win32_dialog::IconLoader load_app_icon_;
  win32_dialog::IconLoader load_maker_icon_;
  // At the size they are drawn; they outlive the window that paints them.
  UniqueIcon app_icon_;
  UniqueIcon maker_icon_;
  win32_dialog::WebShell shell_;
  UniqueFont font_;
  std::unique_ptr<win32_dialog::GlassText> glass_text_;
  win32_dialog::DialogWindow window_;
  HWND link_hint_ = nullptr;  // a tooltip the dialog owns and destroys
  std::array<PaintedLabel, 3> labels_{};
  int32_t pixels_per_inch_ = 96;
  bool glass_ = false;
  bool link_pressed_ = false;
  InfoDialog dialog_;
  // A press on another window of the program counts as leaving the dialog,
  // though the clock takes presses without taking the activation.
  UniqueHook press_watch_;
  static Win32InfoDialog* watching_;  // the one dialog press_watch_ serves
};

}  // namespace velmorant
