#pragma once

#include <memory>
#include <optional>

#include "app/ports/desktop.h"
#include "app/ports/mouse_button.h"
#include "app/settings_store.h"
#include "calendar/language.h"
#include "dialogs/face_dialog.h"
#include "render/direct2d_renderer.h"
#include "render/gdiplus_renderer.h"
#include "render/renderer_stages.h"

namespace velmorant {

// The clock itself: the main window's whole behaviour. The desktop layer
// creates it, calls FormCreate, forwards every event to the handler of the
// same name and calls FormDestroy when the window has closed; it decides
// nothing of its own.
class MainForm final : public ClockPreview {
 public:
  explicit MainForm(const Desktop& desktop);
  ~MainForm() override;
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  void FormCreate();
  void FormDestroy();

  // The clock timer's tick; the Face dialog runs it too after a change.
  void ClockTimerTimer() override;
  // The save timer's: a change the user made is saved.
  void SaveTimerTimer();

  // System messages.
  void WMPaint() { Flip(); }
  void WMEndSession() { SaveSettings(); }
  void WMTimeChange();
  void WMDisplayChange();
  void WMDwmCompositionChanged();
  // The system moved or sized the window itself (a window manager keeping it
  // off a panel, say): the clock takes the place it really has.
  void WMWindowPosChanged(WindowPlacement actual);

  // Pointer over the clock, in window coordinates.
  void FormMouseDown(MouseButton button, int32_t x, int32_t y);
  void FormMouseMove(int32_t x, int32_t y);
  void FormMouseUp(MouseButton button, int32_t x, int32_t y);
  void FormMouseEnter();
  void FormMouseLeave();
  // The system took the pointer from the clock while a button was held (another
  // window's capture or grab): the drag or resize ends where it is.
  void FormPointerLost();

  // Pointer over the tray icon, in screen coordinates.
  void TrayIconMouseDown();
  void TrayIconMouseMove();
  void TrayIconMouseUp(MouseButton button, int32_t x, int32_t y);
  // A notification area appeared or went away.
  void TrayIconShownChanged();
  // Another start of the program found this one running: a hidden clock
  // shows, as it may have no tray left to be shown from.
  void ShowRequested();

  // A popup menu item was chosen.
  void MenuCommand(MenuItem item);
  void SetLanguage(LanguageId language);

  // Presents FrameBitmap at the window's place with the total alpha.
  void Flip() override;
  // The current renderer's stages, for the Face dialog's live preview.
  void RenderFace() override { stages_.RenderFace(); }
  void RenderFrame() override { stages_.RenderFrame(); }

  ClockModel& Model() { return model_; }
  const ClockModel& Model() const { return model_; }
  LanguageId Language() const { return language_; }
  bool ClockShown() const { return clock_shown_; }
  bool CompositionEnabled() const { return composition_enabled_; }
  bool UsesDirect2D() const { return stages_.Bound() == direct2d_renderer_.get(); }

 private:
  void FormShow();
  void FormHide();
  AppSettings CurrentSettings() const;
  void SaveSoonIfChanged();
  void AllocateBitmaps();
  void SelectRenderer();
  void ArmClockTimer();
  void SaveSettings();
  void ShowHideCaption();
  void EnableHideItem();
  ScreenRect Screen() const;
  void Rebuild();

  Desktop desktop_;
  ClockModel model_;
  RendererStages stages_;
  std::unique_ptr<GdiPlusRenderer> gdiplus_renderer_;
  std::unique_ptr<Direct2DRenderer> direct2d_renderer_;
  std::shared_ptr<OwnedBitmap> face_bitmap_;
  std::shared_ptr<OwnedBitmap> frame_bitmap_;

  LanguageId language_ = LanguageId::English;
  bool clock_shown_ = true;
  bool composition_enabled_ = false;
  bool composition_query_loaded_ = false;
  bool auto_start_available_ = true;        // asked once, at creation
  SettingsLoad settings_load_;              // what the stored settings gave at creation
  AppSettings saved_;                       // as last loaded or saved
  bool save_armed_ = false;
  std::optional<bool> direct2d_supported_;  // asked once, then kept

  // Pointer state.
  bool dragging_ = false;
  bool resizing_ = false;
  bool resize_moved_ = false;
  int32_t press_x_ = 0;
  int32_t press_y_ = 0;
  int32_t press_size_ = 0;
  int32_t last_drag_size_ = 0;  // never reset
  int32_t geometry_side_ = 0;   // the side DialGeometry was last built for
};

}  // namespace velmorant
