#include "app/main_form.h"

#include <algorithm>

#include "app/app_names.h"
#include "app/placement.h"
#include "app/settings_store.h"
#include "calendar/time_hint.h"
#include "render/dial_geometry.h"

namespace velmorant {
namespace {

constexpr MenuItem kLanguageItems[] = {MenuItem::Persian1, MenuItem::N1, MenuItem::English1};

// Stands in for an entry that cannot start this copy: whatever entry exists
// may start another copy of the user's, and this one cannot make a better one.
class UntouchedAutoStart final : public AutoStartEntry {
 public:
  bool Set(std::u16string_view) override { return false; }
  bool Remove() override { return false; }
};

}  // namespace

MainForm::MainForm(const Desktop& desktop) : desktop_(desktop) {}

MainForm::~MainForm() = default;

ScreenRect MainForm::Screen() const {
  return desktop_.system.PrimaryScreen();
}

void MainForm::AllocateBitmaps() {
  const ScreenRect screen = Screen();
  const int32_t side = std::max(1, std::min(screen.width, screen.height));
  // The old pair goes before the new one is made: at most two live at once.
  model_.FaceBitmap = {};
  model_.FrameBitmap = {};
  face_bitmap_.reset();
  frame_bitmap_.reset();
  face_bitmap_ = desktop_.bitmaps.Create(side);
  frame_bitmap_ = desktop_.bitmaps.Create(side);
  model_.FaceBitmap = face_bitmap_ ? face_bitmap_->View() : PixelBitmap{};
  model_.FrameBitmap = frame_bitmap_ ? frame_bitmap_->View() : PixelBitmap{};
}

void MainForm::SelectRenderer() {
  if (!direct2d_supported_) direct2d_supported_ = desktop_.system.Direct2DSupported();
  if (composition_enabled_ && *direct2d_supported_) {
    stages_.Bind(*direct2d_renderer_);
  } else {
    stages_.Bind(*gdiplus_renderer_);
  }
}

void MainForm::ArmClockTimer() {
  const LocalDateTime now = desktop_.clock.Now();
  desktop_.timer.SetInterval(model_.settings.Sec ? 1000 - now.Millisecond()
                                                 : 60000 - 1000 * now.Second());
}

void MainForm::FormCreate() {
  gdiplus_renderer_ = std::make_unique<GdiPlusRenderer>(model_, desktop_.clock, desktop_.gdiplus);
  direct2d_renderer_ =
      std::make_unique<Direct2DRenderer>(model_, desktop_.clock, desktop_.direct2d);

  composition_enabled_ = false;
  composition_query_loaded_ = false;
  AllocateBitmaps();
  const int32_t major = desktop_.system.MajorVersion().value_or(0);
  composition_enabled_ = false;
  stages_.Bind(*gdiplus_renderer_);
  if (major >= 6 && desktop_.system.LoadCompositionQuery()) {
    composition_query_loaded_ = true;
    composition_enabled_ = desktop_.system.IsCompositionEnabled();
    SelectRenderer();
  }
  desktop_.window.MakeLayered();

  // Defaults: the top right corner of the work area, half the screen's
  // smaller side.
  const ScreenRect screen = Screen();
  const ScreenRect work_area = desktop_.system.PrimaryWorkArea();
  AppSettings settings;
  settings.width = std::min(screen.width, screen.height) / 2;
  settings.height = settings.width;
  settings.top = work_area.top;
  settings.left = work_area.left + work_area.width - settings.width;
  settings_load_ = velmorant::LoadSettings(desktop_.registry, settings);
  desktop_.window.SetStayOnTop(settings.on_top);
  desktop_.menu.SetChecked(MenuItem::Stayontop1, settings.on_top);
  // Greyed, the item still shows what the user chose, which is saved as it was.
  auto_start_available_ = desktop_.auto_start.Available();
  desktop_.menu.SetChecked(MenuItem::StartwithWindows1, settings.auto_run);
  desktop_.menu.SetEnabled(MenuItem::StartwithWindows1, auto_start_available_);
  clock_shown_ = settings.clock_shown;
  model_.settings = settings.face;

  // A stored language out of range becomes Tajik, not the default English.
  SetLanguage(IsLanguageId(settings.language) ? static_cast<LanguageId>(settings.language)
                                              : LanguageId::Tajik);
  model_.settings.SetTotalLevel(model_.settings.BLT);
  model_.settings.SetBackLevel(model_.settings.BLB);

  // The height follows the width.
  const int32_t side = StartSide(settings.width, screen);
  const ScreenPoint place = ClampPlace(settings.left, settings.top, side, screen);
  model_.placement = {place.x, place.y, side, side};

  dragging_ = resizing_ = resize_moved_ = false;
  Rebuild();
  ArmClockTimer();

  // A hidden clock lives only in the tray until the user shows it; with no
  // tray to live in, it starts shown rather than be lost.
  if (!clock_shown_ && !desktop_.tray.InTray()) clock_shown_ = true;
  ShowHideCaption();
  EnableHideItem();
  desktop_.menu.SetEnabled(MenuItem::ChooseColors1, clock_shown_);
  desktop_.menu.SetEnabled(MenuItem::Stayontop1, clock_shown_);
  desktop_.timer.SetEnabled(clock_shown_);
  desktop_.menu.SetRightToLeft(language_ == LanguageId::Persian);
  desktop_.window.SetCaption(WindowCaption());
  desktop_.tray.SetVisible(true);
  if (clock_shown_) {
    desktop_.window.Show();
    FormShow();
  }
  // What creation made of the stored settings (clamped, say) is saved at exit
  // only, as before; later changes soon.
  saved_ = CurrentSettings();
}

void MainForm::Rebuild() {
  BuildDialGeometry(model_.placement.Fw, model_.geometry);
  geometry_side_ = model_.placement.Fw;
}

// Hiding needs a tray to show the clock again from; a hidden clock can
// always be shown.
void MainForm::EnableHideItem() {
  desktop_.menu.SetEnabled(MenuItem::Hide1, desktop_.tray.InTray() || !clock_shown_);
}

void MainForm::TrayIconShownChanged() {
  if (!desktop_.tray.InTray() && !clock_shown_) {
    clock_shown_ = true;
    desktop_.window.Show();
    FormShow();
  }
  EnableHideItem();
}

void MainForm::ShowRequested() {
  if (!clock_shown_) MenuCommand(MenuItem::Hide1);
}

void MainForm::ShowHideCaption() {
  desktop_.menu.SetCaption(
      MenuItem::Hide1,
      MenuCaptionText(language_, clock_shown_ ? MenuCaption::Hide : MenuCaption::Show));
}

void MainForm::FormShow() {
  desktop_.menu.SetCaption(MenuItem::Hide1, MenuCaptionText(language_, MenuCaption::Hide));
  desktop_.menu.SetEnabled(MenuItem::ChooseColors1, true);
  desktop_.menu.SetEnabled(MenuItem::Stayontop1, true);
  const LocalDateTime now = desktop_.clock.Now();
  model_.shown = {now.Hour() % 12, now.Minute(), now.Second()};
  stages_.RenderFace();
  stages_.RenderFrame();
  Flip();
  ArmClockTimer();
  desktop_.timer.SetEnabled(true);
}

void MainForm::FormHide() {
  desktop_.timer.SetEnabled(false);
  desktop_.menu.SetCaption(MenuItem::Hide1, MenuCaptionText(language_, MenuCaption::Show));
  desktop_.menu.SetEnabled(MenuItem::ChooseColors1, false);
  desktop_.menu.SetEnabled(MenuItem::Stayontop1, false);
}

void MainForm::ClockTimerTimer() {
  ArmClockTimer();
  stages_.RenderTick();
  Flip();
  SaveSoonIfChanged();
}

// Settings are saved a moment after they change, all changes of that moment
// at once, and not while nothing changes: a tick only compares.
void MainForm::SaveSoonIfChanged() {
  // Armed once: a tick that re-armed it would put the save off for good.
  if (save_armed_ || CurrentSettings() == saved_) return;
  save_armed_ = true;
  constexpr int32_t kSaveDelayMs = 1500;
  desktop_.save_timer.SetInterval(kSaveDelayMs);
  desktop_.save_timer.SetEnabled(true);
}

void MainForm::SaveTimerTimer() {
  desktop_.save_timer.SetEnabled(false);
  save_armed_ = false;
  if (CurrentSettings() != saved_) SaveSettings();
}

void MainForm::FormDestroy() {
  SaveSettings();
  if (composition_query_loaded_) {
    desktop_.system.UnloadCompositionQuery();
    composition_query_loaded_ = false;
  }
  model_.FaceBitmap = {};
  model_.FrameBitmap = {};
  face_bitmap_.reset();
  frame_bitmap_.reset();
  // The GDI+ renderer frees its pen and brush with it.
  stages_ = {};
  gdiplus_renderer_.reset();
  direct2d_renderer_.reset();
}

AppSettings MainForm::CurrentSettings() const {
  AppSettings settings;
  settings.language = static_cast<int32_t>(language_);
  settings.on_top = desktop_.window.IsStayOnTop();
  settings.clock_shown = clock_shown_;
  settings.auto_run = desktop_.menu.IsChecked(MenuItem::StartwithWindows1);
  settings.left = model_.placement.Fx;
  settings.top = model_.placement.Fy;
  settings.width = model_.placement.Fw;
  settings.height = model_.placement.Fh;
  settings.face = model_.settings;
  return settings;
}

void MainForm::SaveSettings() {
  desktop_.save_timer.SetEnabled(false);
  save_armed_ = false;
  const AppSettings settings = CurrentSettings();
  UntouchedAutoStart untouched;
  velmorant::SaveSettings(desktop_.registry,
                          auto_start_available_ ? desktop_.auto_start : untouched, settings,
                          desktop_.system.ProgramPath(), settings_load_);
  saved_ = settings;
}

void MainForm::WMTimeChange() {
  stages_.RenderFace();
  stages_.RenderFrame();
  if (desktop_.window.IsVisible()) Flip();
}

void MainForm::WMDisplayChange() {
  desktop_.timer.SetEnabled(false);
  AllocateBitmaps();
  // A smaller screen shrinks the clock and pulls it back in; the 255-pixel
  // minimum does not apply here.
  const ScreenRect screen = Screen();
  WindowPlacement& p = model_.placement;
  const int32_t side = DisplayChangeSide(p.Fh, screen);
  const ScreenPoint place = ClampPlace(p.Fx, p.Fy, side, screen);
  p = {place.x, place.y, side, side};
  Rebuild();
  stages_.RenderFace();
  stages_.RenderFrame();
  if (desktop_.window.IsVisible()) {
    Flip();
    desktop_.timer.SetEnabled(true);
  }
}

void MainForm::WMDwmCompositionChanged() {
  desktop_.timer.SetEnabled(false);
  AllocateBitmaps();
  composition_enabled_ = false;
  if (composition_query_loaded_) composition_enabled_ = desktop_.system.IsCompositionEnabled();
  SelectRenderer();
  stages_.RenderFace();
  stages_.RenderFrame();
  if (desktop_.window.IsVisible()) {
    Flip();
    desktop_.timer.SetEnabled(true);
  }
}

void MainForm::WMWindowPosChanged(WindowPlacement actual) {
  WindowPlacement& p = model_.placement;
  p.Fx = actual.Fx;
  p.Fy = actual.Fy;
  // A size the system imposed needs a dial drawn for it; the clock stays
  // square and within the bitmaps.
  const int32_t side = DisplayChangeSide(std::min(actual.Fw, actual.Fh), Screen());
  if (side <= 0 || side == p.Fw) return;
  p.Fw = p.Fh = side;
  Rebuild();
  stages_.RenderFace();
  stages_.RenderFrame();
  if (desktop_.window.IsVisible()) Flip();
}

void MainForm::Flip() {
  desktop_.window.Present(
      {model_.placement, frame_bitmap_, model_.settings.TotalAlpha, model_.frame_changes});
  model_.frame_changes.Reset();
}

void MainForm::FormMouseDown(MouseButton button, int32_t x, int32_t y) {
  desktop_.window.SetCursor(PointerCursor::Hand);
  desktop_.window.SetHint(u"");
  press_x_ = x;
  press_y_ = y;
  press_size_ = model_.placement.Fw;
  resize_moved_ = false;
  if (button == MouseButton::Left) {
    dragging_ = true;
  } else if (button == MouseButton::Right) {
    desktop_.window.SetCursor(PointerCursor::SizeAll);
    resizing_ = true;
  }
}

void MainForm::FormMouseMove(int32_t x, int32_t y) {
  const ScreenRect screen = Screen();
  WindowPlacement& p = model_.placement;
  if (dragging_) {
    // Keeps the pressed point of the clock under the pointer.
    const ScreenPoint place =
        ClampPlace(int64_t{p.Fx} + x - press_x_, int64_t{p.Fy} + y - press_y_, p.Fw, screen);
    if (place.x != p.Fx || place.y != p.Fy) {
      p.Fx = place.x;
      p.Fy = place.y;
      Flip();
    }
  }
  if (resizing_) {
    // Only horizontal travel counts; the top left corner stays.
    const int32_t side = ResizeSide(int64_t{press_size_} + x - press_x_, p.Fx, p.Fy, screen);
    p.Fw = p.Fh = side;
    // Against the geometry's own side, not only the last drag's: a display
    // change in between may have rebuilt the dial for another side.
    if (side != last_drag_size_ || side != geometry_side_) {
      Rebuild();
      stages_.RenderFace();
      stages_.RenderFrame();
      Flip();
    }
    last_drag_size_ = side;
    resize_moved_ = true;
  }
}

void MainForm::FormMouseUp(MouseButton button, int32_t x, int32_t y) {
  desktop_.window.SetCursor(PointerCursor::Hand);
  if (button == MouseButton::Left) {
    desktop_.window.SetHint(BuildTimeHint(desktop_.clock, language_));
  }
  const bool open_menu = button == MouseButton::Right && !resize_moved_;
  dragging_ = resizing_ = resize_moved_ = false;
  if (open_menu) {
    const std::optional<MenuItem> chosen =
        desktop_.menu.Popup(model_.placement.Fx + x, model_.placement.Fy + y);
    if (chosen) MenuCommand(*chosen);
  }
  SaveSoonIfChanged();
}

void MainForm::FormMouseEnter() {
  // A drag that outruns the window enters it again and again: the cursor and
  // the hint stay as the press set them.
  if (dragging_ || resizing_) return;
  desktop_.window.SetCursor(PointerCursor::Hand);
  desktop_.window.SetHint(BuildTimeHint(desktop_.clock, language_));
}

void MainForm::FormMouseLeave() {
  dragging_ = resizing_ = resize_moved_ = false;
}

void MainForm::FormPointerLost() {
  if (!dragging_ && !resizing_) return;
  dragging_ = resizing_ = resize_moved_ = false;
  desktop_.window.SetCursor(PointerCursor::Hand);
  SaveSoonIfChanged();
}

void MainForm::TrayIconMouseDown() {
  desktop_.tray.SetHint(u"");
  desktop_.dialogs.BringAppToFront();
}

void MainForm::TrayIconMouseMove() {
  desktop_.tray.SetHint(BuildTimeHint(desktop_.clock, language_));
}

void MainForm::TrayIconMouseUp(MouseButton button, int32_t x, int32_t y) {
  if (button != MouseButton::Right) return;
  desktop_.window.SetForeground();
  const std::optional<MenuItem> chosen = desktop_.menu.Popup(x, y);
  desktop_.tray.AfterMenu();
  if (chosen) MenuCommand(*chosen);
}

void MainForm::MenuCommand(MenuItem item) {
  switch (item) {
    case MenuItem::ChooseColors1:
      desktop_.dialogs.ShowFaceDialog();
      break;
    case MenuItem::Persian1:
      SetLanguage(LanguageId::Persian);
      break;
    case MenuItem::N1:
      SetLanguage(LanguageId::Tajik);
      break;
    case MenuItem::English1:
      SetLanguage(LanguageId::English);
      break;
    case MenuItem::Stayontop1: {
      const bool on_top = !desktop_.menu.IsChecked(MenuItem::Stayontop1);
      desktop_.window.SetStayOnTop(on_top);
      desktop_.menu.SetChecked(MenuItem::Stayontop1, on_top);
      break;
    }
    case MenuItem::Hide1:
      if (desktop_.window.IsVisible()) {
        if (!desktop_.tray.InTray()) break;  // greyed: nowhere to show it again from
        clock_shown_ = false;
        desktop_.window.Hide();
        FormHide();
      } else {
        clock_shown_ = true;
        desktop_.window.Show();
        FormShow();
      }
      EnableHideItem();
      break;
    case MenuItem::StartwithWindows1:
      if (!auto_start_available_) break;  // greyed
      desktop_.menu.SetChecked(MenuItem::StartwithWindows1,
                               !desktop_.menu.IsChecked(MenuItem::StartwithWindows1));
      // The log-on entry follows the check mark at once.
      SaveSettings();
      break;
    case MenuItem::About1:
      desktop_.dialogs.ShowInfoDialog(composition_enabled_);
      break;
    case MenuItem::Exit1:
      desktop_.window.Close();
      break;
    case MenuItem::Languages1:
      break;
  }
  SaveSoonIfChanged();
}

void MainForm::SetLanguage(LanguageId language) {
  language_ = language;
  PopupMenu& menu = desktop_.menu;
  menu.SetCaption(MenuItem::ChooseColors1, MenuCaptionText(language, MenuCaption::Face));
  menu.SetCaption(MenuItem::Languages1, MenuCaptionText(language, MenuCaption::Language));
  menu.SetCaption(MenuItem::Stayontop1, MenuCaptionText(language, MenuCaption::OnTop));
  ShowHideCaption();
  menu.SetCaption(MenuItem::StartwithWindows1, MenuCaptionText(language, MenuCaption::AutoRun));
  menu.SetCaption(MenuItem::About1, MenuCaptionText(language, MenuCaption::Info));
  menu.SetCaption(MenuItem::Exit1, MenuCaptionText(language, MenuCaption::Exit));
  for (const MenuItem item : kLanguageItems) menu.SetChecked(item, false);
  menu.SetChecked(kLanguageItems[static_cast<int>(language)], true);
  menu.SetRightToLeft(language == LanguageId::Persian);
}

}  // namespace velmorant
