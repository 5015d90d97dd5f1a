/*
 * Shows three labels and two icons in a window of their own, and turns its messages into calls on
 * the shared InfoDialog, which works back through the view methods here. Create runs at
 * construction and again on a density change: it renews the font and icons, then calls FormCreate
 * with a measuring callback. The rectangles that PlaceLabel stores serve painting, hit testing and
 * the link's tooltip alike. A loss of activation reaches InfoDialog from WM_ACTIVATE or from a
 * mouse hook on this thread.
 */
#include "platform/win32/win32_info_dialog.h"

#include <commctrl.h>
#include <windowsx.h>

#include <utility>

#include "app/app_names.h"
#include "platform/win32/win32_bitmaps.h"
#include "platform/win32/win32_diagnostics.h"

namespace velmorant {
namespace {

constexpr int32_t kLabelFontHeight = 16;  // pixels at 96 per inch
constexpr int32_t kIconSize = 32;         // the system's default icon size at 96 per inch
constexpr wchar_t kLinkHint[] = L"Click to open website";
// Shared by measuring and drawing, so that the measured box fits the drawn text. DT_NOPREFIX shows
// an ampersand as itself.
constexpr DWORD kLabelFormat = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_NOCLIP;
constexpr InfoLabel kLabels[] = {InfoLabel::Label1, InfoLabel::Label2, InfoLabel::Label3};

UniqueFont MakeLabelFont(int32_t pixels_per_inch) {
  return win32_dialog::MakeFont(u"Tahoma", ScaleForDpi(kLabelFontHeight, pixels_per_inch));
}

// A COLORREF has a zero top byte, so the mask drops whatever stands there: 0xFF800080 gives
// 0x800080.
COLORREF ToColorRef(ColorRef color) {
  return static_cast<COLORREF>(color & 0xFFFFFF);
}

// An empty loader gives an empty icon, which PaintInto leaves out.
UniqueIcon LoadAt(const win32_dialog::IconLoader& load, int32_t pixels) {
  return load ? load(pixels) : UniqueIcon();
}

// The dialog, or a window it owns (its link's tooltip, say).
bool WithinDialog(HWND window, HWND dialog) {
  // GA_ROOT climbs from a child control to its top-level window, and each GW_OWNER step goes on to
  // that window's owner. The walk ends without a match at a window nobody owns.
  for (HWND root = GetAncestor(window, GA_ROOT); root != nullptr; root = GetWindow(root, GW_OWNER)) {
    if (root == dialog) return true;
  }
  return false;
}

}  // namespace

Win32InfoDialog::Win32InfoDialog(HINSTANCE instance, HWND owner, bool use_glass,
                                 win32_dialog::IconLoader app_icon,
                                 win32_dialog::IconLoader maker_icon,
                                 win32_dialog::DialogWindowEvents events,
                                 win32_dialog::WebShell::Launcher launch_web)
    : use_glass_(use_glass),
      load_app_icon_(std::move(app_icon)),
      load_maker_icon_(std::move(maker_icon)),
      shell_(launch_web ? win32_dialog::WebShell(std::move(launch_web)) : win32_dialog::WebShell()),
      window_(instance, owner, std::move(events),
              [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
                return Handle(window, message, wparam, lparam);
              }),
      dialog_(*this, shell_) {
  if (window_.Handle() == nullptr) return;
  shell_.SetOwner(window_.Handle());
  // Comes before Create because PlaceLabel gives the tooltip its rectangle only if link_hint_ is
  // already set.
  MakeLinkHint();
  Create(win32_dialog::WindowPixelsPerInch(window_.Handle()));
  // A hook procedure gets no object pointer and finds its dialog through watching_, so one dialog
  // is served at a time; a second one made meanwhile has WM_ACTIVATE alone. The hook covers this
  // thread only, which is why it needs no module handle.
  if (watching_ == nullptr) {
    press_watch_.Reset(
        SetWindowsHookExW(WH_MOUSE, &Win32InfoDialog::WatchPresses, nullptr, GetCurrentThreadId()));
    if (press_watch_) watching_ = this;
  }
}

Win32InfoDialog::~Win32InfoDialog() {
  if (watching_ == this) watching_ = nullptr;
  press_watch_.Reset();
  // Destroyed here because dialog_ and labels_ are declared after window_ and would be gone by the
  // time its own destructor runs, while messages sent during destruction can still reach Handle.
  window_.Destroy();
}

Win32InfoDialog* Win32InfoDialog::watching_ = nullptr;

LRESULT CALLBACK Win32InfoDialog::WatchPresses(int code, WPARAM wparam, LPARAM lparam) {
  // Other codes go straight on: a negative one must not be processed, and HC_NOREMOVE marks a
  // message that was only peeked at, so the same press could be seen twice. The press itself is
  // passed on in either case.
  if (code == HC_ACTION) {
    Guarded(L"the Info dialog's mouse hook", 0, [&] {
      SeePress(wparam, *reinterpret_cast<const MOUSEHOOKSTRUCT*>(lparam));
      return LRESULT{0};
    });
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void Win32InfoDialog::SeePress(WPARAM message, const MOUSEHOOKSTRUCT& press) {
  // The non-client messages count too: a window that answers HTCAPTION for its surface, as this
  // dialog does, gets WM_NCLBUTTONDOWN where others get WM_LBUTTONDOWN.
  const bool pressed = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                       message == WM_MBUTTONDOWN || message == WM_NCLBUTTONDOWN ||
                       message == WM_NCRBUTTONDOWN || message == WM_NCMBUTTONDOWN;
  if (!pressed || watching_ == nullptr) return;
  const HWND dialog = watching_->window_.Handle();
  if (dialog != nullptr && press.hwnd != nullptr && !WithinDialog(press.hwnd, dialog)) {
    watching_->dialog_.OnActivate(false);
  }
}

void Win32InfoDialog::Create(int32_t pixels_per_inch) {
  // Set first, since PlaceLabel and SetClientSize read it and must see the new density once
  // FormCreate runs.
  pixels_per_inch_ = pixels_per_inch;
  font_ = MakeLabelFont(pixels_per_inch);
  // At 144 pixels per inch the 32 pixel icon is asked for at 48, the size PaintInto draws it, so
  // it need not be stretched.
  const int32_t icon_size = ScaleForDpi(kIconSize, pixels_per_inch);
  app_icon_ = LoadAt(load_app_icon_, icon_size);
  maker_icon_ = LoadAt(load_maker_icon_, icon_size);
  window_.SetIcons(load_app_icon_, pixels_per_inch);
  dialog_.FormCreate(use_glass_, pixels_per_inch,
                     [this](std::u16string_view text, int32_t ppi) { return Measure(text, ppi); });
  InvalidateRect(window_.Handle(), nullptr, TRUE);
}

void Win32InfoDialog::MakeLinkHint() {
  // As a popup, the tooltip is owned by the dialog's window: the system destroys it with the
  // dialog, and WithinDialog counts it as part of it.
  link_hint_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_.Handle(),
                               nullptr, window_.Instance(), nullptr);
  if (link_hint_ == nullptr) return;
  TTTOOLINFOW tool{};
  // The oldest layout every comctl32 takes, with or without the manifest.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  // TTF_SUBCLASS lets the tooltip watch the dialog's mouse messages by itself. Its rectangle stays
  // empty until PlaceLabel sends one.
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = window_.Handle();
  tool.uId = 1;
  tool.lpszText = const_cast<wchar_t*>(kLinkHint);
  SendMessageW(link_hint_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

LabelSize Win32InfoDialog::Measure(std::u16string_view text, int32_t pixels_per_inch) const {
  // Made for the density asked for and not borrowed from font_, so the answer does not depend on
  // what the dialog currently draws with.
  const UniqueFont font = MakeLabelFont(pixels_per_inch);
  const UniqueDc dc(CreateCompatibleDC(nullptr));
  if (!dc || !font) return {};
  // Declared after the DC and the font, so it is destroyed before them and the font is out of the
  // DC when it is deleted.
  const SelectedObject selected(dc.Get(), font.Get());
  const std::wstring wide = Wide(text);
  RECT area{0, 0, 0, 0};
  // DT_CALCRECT draws nothing and grows the empty rectangle to the text: one that ends at 120
  // across and 19 down is returned as {120, 19}.
  DrawTextW(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &area,
            kLabelFormat | DT_CALCRECT);
  return {area.right - area.left, area.bottom - area.top};
}

// Right and bottom lie just outside the label, as PtInRect expects: a place of (56, 12) and a size
// of 100 by 19 give {56, 12, 156, 31}.
RECT Win32InfoDialog::LabelRect(InfoLabel label) const {
  const PaintedLabel& painted = Of(label);
  return RECT{painted.place.x, painted.place.y, painted.place.x + painted.size.width,
              painted.place.y + painted.size.height};
}

// High contrast asks for the system's colours: the dialog's own navy and
// purple cannot be read on the dark face such a scheme gives it.
static bool HighContrastOn() {
  HIGHCONTRASTW scheme{};
  scheme.cbSize = sizeof scheme;
  // A failed query counts as high contrast being off.
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof scheme, &scheme, 0) != FALSE &&
         (scheme.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

ColorRef Win32InfoDialog::LabelTextColor(InfoLabel label, std::optional<ColorRef> own,
                                         bool high_contrast) {
  // The label's own colour is ignored here. COLOR_BTNTEXT is the system's partner to the button
  // face that PaintInto fills with, and the link keeps a colour that marks it as one.
  if (high_contrast) {
    return static_cast<ColorRef>(
        GetSysColor(label == InfoLabel::Label2 ? COLOR_HOTLIGHT : COLOR_BTNTEXT));
  }
  return own ? *own : static_cast<ColorRef>(GetSysColor(COLOR_WINDOWTEXT));
}

ColorRef Win32InfoDialog::LabelTextColor(InfoLabel label) const {
  // Asked afresh on each call, so a changed scheme shows at the next paint.
  return LabelTextColor(label, Of(label).color, HighContrastOn());
}

// The dialog has no caption of its own; the task switcher and the window
// menu show the program's name instead of a blank.
void Win32InfoDialog::SetTitle(std::u16string_view title) {
  const std::u16string shown = title.empty() ? InstanceName() : std::u16string(title);
  SetWindowTextW(window_.Handle(), Wide(shown).c_str());
}

// Only stores the text. PlaceLabel measures it, so a label must be placed again after its text
// changes.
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
    // The tooltip finds the tool by hwnd and uId, so both must match what MakeLinkHint registered.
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
  // Begins from the state without glass, so each early return below leaves the button face and
  // plain text.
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
  // Without the off-screen bitmap the dialog is painted straight to the target, which may flicker
  // but still shows it.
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
    // When Draw answers false, this label falls through to plain DrawTextW.
    if (glass_ && glass_text_ &&
        glass_text_->Draw(dc, text, area, color, painted.glow, kLabelFormat)) {
      continue;
    }
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, kLabelFormat);
  }

  // Both icons share one left edge, and each takes its top from the label beside it, so moving
  // Label1 or Label2 moves its icon as well.
  const int x = InfoDialog::IconX(pixels_per_inch_);
  const int size = ScaleForDpi(kIconSize, pixels_per_inch_);
  const std::pair<HICON, InfoLabel> icons[] = {{app_icon_.Get(), InfoLabel::Label1},
                                               {maker_icon_.Get(), InfoLabel::Label2}};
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
      // The default answer comes first, so that hits outside the client area keep their meaning.
      const LRESULT hit = DefWindowProcW(window, message, wparam, lparam);
      if (hit != HTCLIENT) return hit;
      // These macros keep the sign: on a screen left of the main one x can be -10, which LOWORD
      // would turn into 65526.
      POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ScreenToClient(window, &point);
      // A label takes its own presses; the rest of the surface moves the dialog.
      return OverLabel(point) ? HTCLIENT : HTCAPTION;
    }
    case WM_SETCURSOR: {
      if (reinterpret_cast<HWND>(wparam) != window || LOWORD(lparam) != HTCLIENT)
        return std::nullopt;
      POINT point{};
      // WM_SETCURSOR carries no position, so the pointer is asked for.
      GetCursorPos(&point);
      ScreenToClient(window, &point);
      if (!OverLabel(point, InfoLabel::Label2)) return std::nullopt;
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      // TRUE ends the handling; otherwise the default would put the window's own cursor back.
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // A click is a press and a release both on Label2. The capture brings the release here even
      // if the pointer has left the window.
      link_pressed_ = OverLabel(point, InfoLabel::Label2);
      if (link_pressed_) SetCapture(window);
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // The flag is read and cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once
      // and would clear it first.
      const bool click = std::exchange(link_pressed_, false) && OverLabel(point, InfoLabel::Label2);
      if (GetCapture() == window) ReleaseCapture();
      // Last: the browser taking the focus closes the dialog, later.
      if (click) dialog_.Label2Click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture midway cancels the press, so a later release does not open the link.
      link_pressed_ = false;
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since Paint fills the whole client area itself.
      return 1;
    case WM_PAINT: {
      const PaintScope paint(window);
      Paint(paint.Dc());
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_DPICHANGED: {
      // Where the system puts the window on the new screen; the labels then
      // size the client area again at the new density.
      const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      // The low word is the horizontal density, which equals the vertical one: 144 at a scale of
      // 150 percent.
      Create(LOWORD(wparam));
      return 0;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace velmorant
