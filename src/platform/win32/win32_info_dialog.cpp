#include "platform/win32/win32_info_dialog.h"

#include <commctrl.h>
#include <windowsx.h>

#include <utility>

#include "platform/win32/win32_bitmaps.h"
#include "platform/win32/win32_dialog_system.h"

namespace velmorant {
namespace {

constexpr int32_t kLabelFontHeight = 16;  // pixels at 96 per inch
constexpr int32_t kIconSize = 32;         // the system's default icon size at 96 per inch
constexpr wchar_t kLinkHint[] = L"Click to open website";
constexpr DWORD kLabelFormat = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_NOCLIP;
constexpr InfoLabel kLabels[] = {InfoLabel::Label1, InfoLabel::Label2, InfoLabel::Label3};

UniqueFont MakeLabelFont(int32_t pixels_per_inch) {
  return win32_dialog::MakeFont(u"Tahoma", ScaleForDpi(kLabelFontHeight, pixels_per_inch));
}

COLORREF ToColorRef(ColorRef color) {
  return static_cast<COLORREF>(color & 0xFFFFFF);
}

}  // namespace

Win32InfoDialog::Win32InfoDialog(HINSTANCE instance, bool use_glass, HICON app_icon,
                                 HICON maker_icon, win32_dialog::DialogWindowEvents events,
                                 win32_dialog::WebShell::Launcher launch_web)
    : use_glass_(use_glass),
      app_icon_(app_icon),
      maker_icon_(maker_icon),
      shell_(launch_web ? win32_dialog::WebShell(std::move(launch_web)) : win32_dialog::WebShell()),
      window_(instance, std::move(events),
              [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
                return Handle(window, message, wparam, lparam);
              }),
      dialog_(*this, shell_) {
  if (window_.Handle() == nullptr) return;
  shell_.SetOwner(window_.Handle());
  MakeLinkHint();
  Create(win32_dialog::WindowPixelsPerInch(window_.Handle()));
  if (watching_ == nullptr) {
    press_watch_.Reset(
        SetWindowsHookExW(WH_MOUSE, &Win32InfoDialog::WatchPresses, nullptr, GetCurrentThreadId()));
    if (press_watch_) watching_ = this;
  }
}

Win32InfoDialog::~Win32InfoDialog() {
  if (watching_ == this) watching_ = nullptr;
  press_watch_.Reset();
  window_.Destroy();
}

Win32InfoDialog* Win32InfoDialog::watching_ = nullptr;

LRESULT CALLBACK Win32InfoDialog::WatchPresses(int code, WPARAM wparam, LPARAM lparam) {
  const bool press = wparam == WM_LBUTTONDOWN || wparam == WM_RBUTTONDOWN ||
                     wparam == WM_MBUTTONDOWN || wparam == WM_NCLBUTTONDOWN ||
                     wparam == WM_NCRBUTTONDOWN || wparam == WM_NCMBUTTONDOWN;
  if (code == HC_ACTION && press && watching_ != nullptr) {
    const HWND dialog = watching_->window_.Handle();
    const HWND target = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lparam)->hwnd;
    // The dialog's own tooltip has the dialog as its root owner.
    if (dialog != nullptr && target != nullptr && GetAncestor(target, GA_ROOTOWNER) != dialog) {
      watching_->dialog_.OnActivate(false);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void Win32InfoDialog::Create(int32_t pixels_per_inch) {
  pixels_per_inch_ = pixels_per_inch;
  font_ = MakeLabelFont(pixels_per_inch);
  dialog_.FormCreate(use_glass_, pixels_per_inch,
                     [this](std::u16string_view text, int32_t ppi) { return Measure(text, ppi); });
  InvalidateRect(window_.Handle(), nullptr, TRUE);
}

void Win32InfoDialog::MakeLinkHint() {
  link_hint_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_.Handle(),
                               nullptr, window_.Instance(), nullptr);
  if (link_hint_ == nullptr) return;
  TTTOOLINFOW tool{};
  // The oldest layout every comctl32 takes, with or without the manifest.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = window_.Handle();
  tool.uId = 1;
  tool.lpszText = const_cast<wchar_t*>(kLinkHint);
  SendMessageW(link_hint_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

LabelSize Win32InfoDialog::Measure(std::u16string_view text, int32_t pixels_per_inch) const {
  const UniqueFont font = MakeLabelFont(pixels_per_inch);
  const UniqueDc dc(CreateCompatibleDC(nullptr));
  if (!dc || !font) return {};
  const SelectedObject selected(dc.Get(), font.Get());
  const std::wstring wide = Wide(text);
  RECT area{0, 0, 0, 0};
  DrawTextW(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &area,
            kLabelFormat | DT_CALCRECT);
  return {area.right - area.left, area.bottom - area.top};
}

RECT Win32InfoDialog::LabelRect(InfoLabel label) const {
  const PaintedLabel& painted = Of(label);
  return RECT{painted.place.x, painted.place.y, painted.place.x + painted.size.width,
              painted.place.y + painted.size.height};
}

ColorRef Win32InfoDialog::LabelTextColor(InfoLabel label) const {
  const PaintedLabel& painted = Of(label);
  return painted.color ? *painted.color : static_cast<ColorRef>(GetSysColor(COLOR_WINDOWTEXT));
}

void Win32InfoDialog::SetTitle(std::u16string_view title) {
  SetWindowTextW(window_.Handle(), Wide(title).c_str());
}

void Win32InfoDialog::SetLabelText(InfoLabel label, std::u16string_view text) {
  Of(label).text = text;
}

void Win32InfoDialog::SetLabelColor(InfoLabel label, ColorRef color) {
  Of(label).color = color;
}

void Win32InfoDialog::PlaceLabel(InfoLabel label, int32_t left, int32_t top) {
  PaintedLabel& painted = Of(label);
  painted.place = POINT{left, top};
  painted.size = Measure(painted.text, pixels_per_inch_);
  if (label == InfoLabel::Label2 && link_hint_ != nullptr) {
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = window_.Handle();
    tool.uId = 1;
    tool.rect = LabelRect(label);
    SendMessageW(link_hint_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void Win32InfoDialog::SetClientSize(int32_t width, int32_t height) {
  window_.SetClientSize(width, height, pixels_per_inch_);
}

void Win32InfoDialog::SetGlass(bool on) {
  glass_ = false;
  glass_text_.reset();
  if (!on || window_.Handle() == nullptr) return;
  // Glass text needs the visual styles; without them the labels would have
  // no alpha and vanish into the glass, so the dialog keeps its button face.
  auto text = std::make_unique<win32_dialog::GlassText>(window_.Handle());
  if (!text->Ready() || !win32_dialog::ExtendGlassOverClient(window_.Handle())) return;
  glass_text_ = std::move(text);
  glass_ = true;
}

void Win32InfoDialog::SetLabelGlow(InfoLabel label, int32_t glow_size) {
  Of(label).glow = glow_size;
}

// Deferred: the window may be in the middle of changing activation.
void Win32InfoDialog::Close() {
  if (window_.Handle() != nullptr) PostMessageW(window_.Handle(), WM_CLOSE, 0, 0);
}

void Win32InfoDialog::Paint(HDC target) const {
  RECT client{};
  GetClientRect(window_.Handle(), &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;

  // Drawn off screen in 32 bits: glass needs the alpha, and the labels do not flicker.
  void* bits = nullptr;
  const UniqueBitmap bitmap = CreateTopDownDib(target, width, height, &bits);
  const UniqueDc memory(CreateCompatibleDC(target));
  if (!bitmap || !memory) return PaintInto(target, client);
  const SelectedObject selected(memory.Get(), bitmap.Get());
  PaintInto(memory.Get(), client);
  BitBlt(target, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
}

void Win32InfoDialog::PaintInto(HDC dc, const RECT& client) const {
  // Black with no alpha is clear glass.
  FillRect(
      dc, &client,
      glass_ ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)) : GetSysColorBrush(COLOR_BTNFACE));

  const SelectedObject font(dc, font_.Get());
  SetBkMode(dc, TRANSPARENT);
  for (InfoLabel label : kLabels) {
    const PaintedLabel& painted = Of(label);
    const std::wstring text = Wide(painted.text);
    RECT area = LabelRect(label);
    const COLORREF color = ToColorRef(LabelTextColor(label));
    if (glass_ && glass_text_ &&
        glass_text_->Draw(dc, text, area, color, painted.glow, kLabelFormat)) {
      continue;
    }
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, kLabelFormat);
  }

  const int x = InfoDialog::IconX(pixels_per_inch_);
  const int size = ScaleForDpi(kIconSize, pixels_per_inch_);
  const std::pair<HICON, InfoLabel> icons[] = {{app_icon_, InfoLabel::Label1},
                                               {maker_icon_, InfoLabel::Label2}};
  for (const auto& [icon, beside] : icons) {
    if (icon != nullptr)
      DrawIconEx(dc, x, Of(beside).place.y, icon, size, size, 0, nullptr, DI_NORMAL);
  }
}

bool Win32InfoDialog::OverLabel(POINT client_point, std::optional<InfoLabel> only) const {
  for (InfoLabel label : kLabels) {
    if (only && label != *only) continue;
    const RECT area = LabelRect(label);
    if (PtInRect(&area, client_point)) return true;
  }
  return false;
}

std::optional<LRESULT> Win32InfoDialog::Handle(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      dialog_.OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return std::nullopt;
    case WM_NCHITTEST: {
      const LRESULT hit = DefWindowProcW(window, message, wparam, lparam);
      if (hit != HTCLIENT) return hit;
      POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ScreenToClient(window, &point);
      // A label takes its own presses; the rest of the surface moves the dialog.
      return OverLabel(point) ? HTCLIENT : HTCAPTION;
    }
    case WM_SETCURSOR: {
      if (reinterpret_cast<HWND>(wparam) != window || LOWORD(lparam) != HTCLIENT)
        return std::nullopt;
      POINT point{};
      GetCursorPos(&point);
      ScreenToClient(window, &point);
      if (!OverLabel(point, InfoLabel::Label2)) return std::nullopt;
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      link_pressed_ = OverLabel(point, InfoLabel::Label2);
      if (link_pressed_) SetCapture(window);
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      const bool click = std::exchange(link_pressed_, false) && OverLabel(point, InfoLabel::Label2);
      if (GetCapture() == window) ReleaseCapture();
      // Last: the browser taking the focus closes the dialog, later.
      if (click) dialog_.Label2Click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      link_pressed_ = false;
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      const PaintScope paint(window);
      Paint(paint.Dc());
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_DPICHANGED:
      Create(LOWORD(wparam));
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace velmorant
