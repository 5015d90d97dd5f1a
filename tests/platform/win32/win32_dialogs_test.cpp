/*
 * Runs the face and info dialogs as real windows and checks what they show, store and set off. The
 * fixture gives a Win32DialogHost the shared settings_ and preview_, with hooks that record colour
 * picks and web launches instead of opening anything. Tests open a dialog through the host, drive
 * it with messages or real input, then compare settings_, the recorded calls and the state of the
 * controls. Closing destroys the dialog and makes the host's pointer null, so a reference from
 * OpenFace or OpenInfo ends there. Painting is checked by drawing into a Canvas and reading its
 * pixels.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_names.h"
#include "dialogs/color_box_entries.h"
#include "platform/win32/win32_dialog_host.h"

namespace velmorant {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using win32_dialog::IsHttpsAddress;
using win32_dialog::WebShell;

// Logs the redraw calls by name in the order they come, since the tests compare the sequence and
// not just the set. Tests clear `calls` between steps.
class Win32RecordingPreview : public ClockPreview {
 public:
  void RenderFace() override { calls.push_back("RenderFace"); }
  void RenderFrame() override { calls.push_back("RenderFrame"); }
  void Flip() override { calls.push_back("Flip"); }
  void ClockTimerTimer() override { calls.push_back("ClockTimerTimer"); }
  std::vector<std::string> calls;
};

FaceSettings Win32Edited() {
  FaceSettings s;
  // All seven colours differ, so a box tied to the wrong field shows up. The values have red in
  // the low byte: 0x0000FF is red and 0xFF0000 blue.
  s.BKColor = 0x112233;     // custom
  s.FrameColor = 0x445566;  // custom
  s.SpotsColor = 0x778899;  // custom
  s.DotsColor = 0xAABBCC;   // custom
  s.PinColor = 0xC0C0C0;    // Silver
  s.HandsColor = 0x0000FF;  // Red
  s.SecColor = 0xFF0000;    // Blue
  s.Frame = false;
  s.Spots = true;
  s.Dots = false;
  s.Sec = true;
  // Levels count in 32nds: 20 / 32 is 62.5%, shown as 63%, and 5 / 32 is 15.6%, shown as 16%.
  s.SetBackLevel(20);
  s.SetTotalLevel(5);
  return s;
}

std::u16string TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  // The reported length may exceed the real one, so the string is cut to what was copied. The
  // extra unit in the buffer is for the terminating null.
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return FromWide(text);
}

// Where a control stands in its parent's client area.
RECT PlaceOf(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  // A RECT is laid out as two POINTs, so a count of 2 converts both corners from screen to parent
  // coordinates in one call.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

SIZE ClientSize(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  // A client rectangle starts at 0,0, so its right and bottom are the width and height.
  return {rect.right, rect.bottom};
}

// Reads the colour from the data of the selected entry, not from its name, so it works for the
// custom entry as well.
ColorRef ShownColor(HWND combo) {
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  return static_cast<ColorRef>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

LPARAM PointParam(int x, int y) {
  // Each coordinate is packed into 16 bits; negative ones survive only if the receiver reads them
  // as signed.
  return MAKELPARAM(x, y);
}

// A 32-bit top-down bitmap to paint into and read back, colours as COLORREF.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, which lets At index with y * width_.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.Reset(CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // The pixels belong to the bitmap, so this pointer is good only as long as bitmap_ lives.
    bits_ = static_cast<const uint32_t*>(bits);
    old_ = SelectObject(dc_.Get(), bitmap_.Get());
  }
  // A bitmap can't be deleted while it is selected into a device context, so the old one goes back
  // before the members are destroyed.
  ~Canvas() { SelectObject(dc_.Get(), old_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC Dc() const { return dc_.Get(); }
  COLORREF At(int x, int y) const {
    // GDI may batch its drawing; without the flush the memory could still hold the pixels from
    // before.
    GdiFlush();
    const uint32_t pixel = bits_[y * width_ + x];
    // The bitmap keeps red in bits 16 to 23 but a COLORREF keeps it in the low byte: pixel
    // 0x112233 comes back as 0x332211.
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  // Right and bottom are exclusive, and an empty area gives false. Nothing is clipped, so the area
  // must lie inside the canvas.
  bool AnyIn(const RECT& area, COLORREF color) const {
    for (LONG y = area.top; y < area.bottom; ++y) {
      for (LONG x = area.left; x < area.right; ++x) {
        if (At(x, y) == color) return true;
      }
    }
    return false;
  }

 private:
  int width_;
  UniqueDc dc_;
  UniqueBitmap bitmap_;
  const uint32_t* bits_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// An icon of one solid colour, so its pixels can be found where it is drawn.
UniqueIcon SolidIcon(COLORREF color, int size) {
  const ScreenDc screen;
  // Made from the screen's context because a bitmap compatible with a new memory context would be
  // monochrome.
  const UniqueBitmap image(CreateCompatibleBitmap(screen.Get(), size, size));
  const UniqueBitmap mask(CreateBitmap(size, size, 1, 1, nullptr));
  {
    // This scope ends before CreateIconIndirect runs, so neither bitmap is still selected into a
    // context when the icon is made from it.
    const UniqueDc dc(CreateCompatibleDC(screen.Get()));
    const UniqueBrush brush(CreateSolidBrush(color));
    const RECT all{0, 0, size, size};
    const SelectedObject on_image(dc.Get(), image.Get());
    FillRect(dc.Get(), &all, brush.Get());
    const SelectedObject on_mask(dc.Get(), mask.Get());
    // A zero mask bit means opaque, so an all-black mask lets the colour cover the whole square.
    FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.Get();
  info.hbmColor = image.Get();
  // The system copies both bitmaps into the icon, so the local ones can be freed on return.
  return UniqueIcon(CreateIconIndirect(&info));
}

// Two colours, so that one pixel tells which icon was drawn. The blue of 200 also differs from the
// navy of 128 used for label text.
constexpr COLORREF kAppIconColor = RGB(0, 200, 0);
constexpr COLORREF kMakerIconColor = RGB(0, 0, 200);

class Win32DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Win32DialogHooks hooks;
    // Stands in for the colour dialog: notes who asked and with which starting colour, then
    // answers with next_pick, where an empty value means cancel.
    hooks.pick_color = [this](HWND owner, ColorRef initial) {
      picks.emplace_back(owner, initial);
      return next_pick;
    };
    hooks.launch_web = [this](HWND owner, const std::wstring& address) {
      launched.emplace_back(owner, address);
    };
    // Builds an icon loader that notes each size asked for. The list is held by reference, so it
    // has to outlive the loader; both lists are members of the fixture.
    const auto icon = [](COLORREF color, std::vector<int32_t>& sizes) {
      return [color, &sizes](int32_t pixels) {
        sizes.push_back(pixels);
        return SolidIcon(color, pixels);
      };
    };
    host_ = std::make_unique<Win32DialogHost>(
        GetModuleHandleW(nullptr), settings_, preview_,
        Win32DialogIcons{icon(kAppIconColor, app_icon_sizes), icon(kMakerIconColor, maker_icon_sizes)},
        std::move(hooks));
  }
  void TearDown() override {
    // The host goes while the members its hooks write to are still alive. Pump then delivers what
    // is left and, with host_ null, skips the dialog handling.
    host_.reset();
    Pump();
  }

  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The dialogs get the first look, as keys such as Escape are handled there; a message they
      // took must not be dispatched a second time.
      if (host_ && host_->IsDialogMessage(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  // Waits for something that may arrive by way of the queue. The condition is tested before the
  // deadline, so one already met returns true at once; otherwise false comes after five seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump();
      Sleep(5);
    }
    return true;
  }

  // For checks that something does not happen: there is no condition to wait for, so messages are
  // served for the whole time.
  void PumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      Pump();
      Sleep(5);
    }
  }

  // Pumps after showing, so work the dialog posted to itself is done before a test looks at it.
  // The reference is valid until the dialog closes.
  Win32FaceDialog& OpenFace() {
    host_->ShowFaceDialog();
    Pump();
    return *host_->FaceDialogWindow();
  }

  Win32InfoDialog& OpenInfo(bool use_glass = false) {
    host_->ShowInfoDialog(use_glass);
    Pump();
    return *host_->InfoDialogWindow();
  }

  // Compares the live controls with `s`. It needs an open face dialog, since the host's pointer is
  // dereferenced unchecked.
  void ExpectControlsShow(const FaceSettings& s) {
    Win32FaceDialog& face = *host_->FaceDialogWindow();
    EXPECT_EQ(SendMessageW(face.TrackBar(FaceTrackBar::TrackBar1), TBM_GETPOS, 0, 0), s.BLT);
    EXPECT_EQ(SendMessageW(face.TrackBar(FaceTrackBar::TrackBar2), TBM_GETPOS, 0, 0), s.BLB);
    // The numbers don't follow the order of the fields in Win32Edited: DotsColor belongs to
    // ColorBox7 and PinColor to ColorBox4.
    const std::pair<FaceColorBox, ColorRef> colors[] = {
        {FaceColorBox::ColorBox1, s.BKColor},    {FaceColorBox::ColorBox2, s.FrameColor},
        {FaceColorBox::ColorBox3, s.SpotsColor}, {FaceColorBox::ColorBox4, s.PinColor},
        {FaceColorBox::ColorBox5, s.HandsColor}, {FaceColorBox::ColorBox6, s.SecColor},
        {FaceColorBox::ColorBox7, s.DotsColor}};
    for (const auto& [box, color] : colors) {
      const HWND combo = face.ColorBox(box);
      EXPECT_EQ(ShownColor(combo), color) << "ColorBox" << static_cast<int>(box);
      // A named colour shows under its name, any other in the custom entry.
      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0),
                static_cast<LRESULT>(ColorBoxIndexOf(color)))
          << "ColorBox" << static_cast<int>(box);
    }
    const std::pair<FaceCheckBox, bool> checks[] = {{FaceCheckBox::CheckBox2, s.Frame},
                                                    {FaceCheckBox::CheckBox3, s.Spots},
                                                    {FaceCheckBox::CheckBox4, s.Sec},
                                                    {FaceCheckBox::CheckBox5, s.Dots}};
    for (const auto& [box, on] : checks) {
      EXPECT_EQ(SendMessageW(face.CheckBox(box), BM_GETCHECK, 0, 0) == BST_CHECKED, on)
          << "CheckBox" << static_cast<int>(box);
    }
  }

  // The dialog edits this very object, so tests read the outcome of a click here.
  FaceSettings settings_ = Win32Edited();
  Win32RecordingPreview preview_;
  std::vector<int32_t> app_icon_sizes;  // each size a dialog loaded the icon at
  std::vector<int32_t> maker_icon_sizes;
  std::unique_ptr<Win32DialogHost> host_;
  std::optional<ColorRef> next_pick;
  std::vector<std::pair<HWND, ColorRef>> picks;
  std::vector<std::pair<HWND, std::wstring>> launched;
};

TEST_F(Win32DialogsTest, FaceDialogShowsTheSettingsAndChangesNone) {
  Win32FaceDialog& face = OpenFace();
  EXPECT_TRUE(IsWindowVisible(face.Window()));
  EXPECT_NE(GetWindowLongPtrW(face.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(TextOf(face.Window()).size(), 22u);
  ExpectControlsShow(Win32Edited());
  EXPECT_EQ(TextOf(face.Label(FaceLabel::Label1)), u"Backface Color ( Blending : 63% ):");
  EXPECT_EQ(TextOf(face.Label(FaceLabel::Label3)), u"Total Blending : 16%");
  // Filling the controls while opening must not count as an edit: nothing is written back and
  // nothing is redrawn.
  EXPECT_EQ(settings_, Win32Edited());
  EXPECT_THAT(preview_.calls, IsEmpty());
}

// The controls are driven as the user drives them, by keys and clicks, so
// their own notifications reach the dialog.
TEST_F(Win32DialogsTest, FaceControlsStoreAndRedraw) {
  Win32FaceDialog& face = OpenFace();

  const HWND total = face.TrackBar(FaceTrackBar::TrackBar1);
  SendMessageW(total, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(total, WM_KEYUP, VK_RIGHT, 0);
  EXPECT_EQ(settings_.BLT, 6);
  // Each level takes 8 off 256, so level 6 gives 256 - 48 = 208.
  EXPECT_EQ(settings_.TotalAlpha, 256 - 48);
  EXPECT_EQ(TextOf(face.Label(FaceLabel::Label3)), u"Total Blending : 19%");
  // Only presented again: the total alpha is applied when the frame is.
  EXPECT_THAT(preview_.calls, ElementsAre("Flip"));

  preview_.calls.clear();
  // End jumps to the top level of 32, where the alpha reaches 256 - 8 * 32 = 0.
  SendMessageW(face.TrackBar(FaceTrackBar::TrackBar2), WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(settings_.BLB, 32);
  EXPECT_EQ(settings_.BackAlpha, 0);
  EXPECT_EQ(TextOf(face.Label(FaceLabel::Label1)), u"Backface Color ( Blending : 100% ):");
  EXPECT_THAT(preview_.calls, ElementsAre("RenderFace", "RenderFrame", "Flip"));

  preview_.calls.clear();
  // BM_CLICK also notifies the dialog as a real click does; BM_SETCHECK would only change the
  // mark.
  SendMessageW(face.CheckBox(FaceCheckBox::CheckBox4), BM_CLICK, 0, 0);
  EXPECT_FALSE(settings_.Sec);
  // A check box also runs ClockTimerTimer after the redraw, which the blending bars above do not.
  EXPECT_THAT(preview_.calls, ElementsAre("RenderFace", "RenderFrame", "Flip", "ClockTimerTimer"));
  SendMessageW(face.CheckBox(FaceCheckBox::CheckBox2), BM_CLICK, 0, 0);
  EXPECT_TRUE(settings_.Frame);

  // Silver is followed by Red in the list.
  preview_.calls.clear();
  SendMessageW(face.ColorBox(FaceColorBox::ColorBox4), WM_KEYDOWN, VK_DOWN, 0);
  Pump();
  EXPECT_EQ(settings_.PinColor, 0x0000FFu);
  // PinColor is now the same red as HandsColor, so these two checks show that only the changed box
  // was stored.
  EXPECT_EQ(settings_.HandsColor, Win32Edited().HandsColor);
  EXPECT_EQ(settings_.DotsColor, Win32Edited().DotsColor);
  EXPECT_THAT(preview_.calls, ElementsAre("RenderFace", "RenderFrame", "Flip", "ClockTimerTimer"));
  EXPECT_THAT(picks, IsEmpty());
}

TEST_F(Win32DialogsTest, CustomEntryAsksForAColourAndACancelPutsTheOldOneBack) {
  Win32FaceDialog& face = OpenFace();
  const HWND hands = face.ColorBox(FaceColorBox::ColorBox5);

  // Set before the key, because the hook answers with whatever is here at the moment it is asked.
  // Home then selects entry 0, the custom one.
  next_pick = 0x123456;
  SendMessageW(hands, WM_KEYDOWN, VK_HOME, 0);
  // The question may come after the key message has returned, so the test waits for it.
  ASSERT_TRUE(PumpUntil([&] { return !picks.empty(); }));
  // The picker is owned by the dialog and starts from the colour in use, the red set by
  // Win32Edited.
  EXPECT_THAT(picks, ElementsAre(std::pair{face.Window(), ColorRef{0x0000FF}}));
  EXPECT_EQ(settings_.HandsColor, 0x123456u);
  EXPECT_EQ(SendMessageW(hands, CB_GETCURSEL, 0, 0), static_cast<LRESULT>(kCustomColorIndex));
  EXPECT_EQ(ShownColor(hands), 0x123456u);
  EXPECT_THAT(preview_.calls, ElementsAre("RenderFace", "RenderFrame", "Flip", "ClockTimerTimer"));

  SendMessageW(hands, WM_KEYDOWN, VK_DOWN, 0);  // Black
  Pump();
  ASSERT_EQ(settings_.HandsColor, 0x000000u);
  preview_.calls.clear();
  picks.clear();
  next_pick.reset();
  SendMessageW(hands, WM_KEYDOWN, VK_HOME, 0);
  ASSERT_TRUE(PumpUntil([&] { return !picks.empty(); }));
  // Gives a second question the chance to arrive, so that the count of one below means something.
  Pump();
  EXPECT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].second, 0x000000u);
  EXPECT_EQ(settings_.HandsColor, 0x000000u);
  // Entry 1 is Black, the selection before the cancelled pick.
  EXPECT_EQ(SendMessageW(hands, CB_GETCURSEL, 0, 0), 1);
  // The custom entry still holds the colour picked before.
  EXPECT_EQ(SendMessageW(hands, CB_GETITEMDATA, kCustomColorIndex, 0), 0x123456);
  // A cancel changes no setting, so there is nothing to redraw either.
  EXPECT_THAT(preview_.calls, IsEmpty());
}

TEST_F(Win32DialogsTest, ColorBoxEntriesShowTheirSwatchAndName) {
  Win32FaceDialog& face = OpenFace();
  const HWND combo = face.ColorBox(FaceColorBox::ColorBox1);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(kColorBoxEntryCount));
  // Entry 0 is the custom colour, so the tenth named one stands at index 10, written as 1 + 9.
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1 + 9, 0), 0x0000FF);  // Red, the tenth named

  Canvas canvas(200, 24);
  const std::pair<UINT, COLORREF> entries[] = {{kCustomColorIndex, 0x112233}, {1 + 10, 0x00FF00}};
  for (const auto& [index, color] : entries) {
    // Builds by hand the request an owner-drawn combo box sends to its parent, but with the canvas
    // as target, so the result can be read back.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(combo));
    item.itemID = index;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = combo;
    item.hDC = canvas.Dc();
    item.rcItem = RECT{0, 0, 200, 16};
    // The entry's colour travels in itemData, so it is taken from the real control as the system
    // would do.
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, index, 0));
    EXPECT_EQ(SendMessageW(face.Window(), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)),
              TRUE);
    EXPECT_EQ(canvas.At(8, 8), color) << index;
    // The search starts at x = 20, right of the 16-pixel-high entry's swatch, so only the name can
    // supply the text colour.
    EXPECT_TRUE(canvas.AnyIn(RECT{20, 0, 200, 16}, GetSysColor(COLOR_WINDOWTEXT))) << "no name";
  }
}

TEST_F(Win32DialogsTest, FaceLayoutFollowsTheDensity) {
  Win32FaceDialog& face = OpenFace();
  // Compares three things: the design scaled to `ppi`, the placement the dialog worked out, and
  // where the controls really stand. Widths and left edges may exceed the design to make room for
  // text; tops and the client height may not.
  const auto expect_layout = [&](int32_t ppi) {
    SCOPED_TRACE(ppi);
    // The design at this density, with the room the fonts need.
    const FacePlacement& placement = face.Placement();
    const SIZE client = ClientSize(face.Window());
    EXPECT_EQ(client.cx, placement.client_width);
    EXPECT_EQ(client.cy, ScaleForDpi(kFaceDialogClientHeight, ppi));
    EXPECT_GE(client.cx, ScaleForDpi(kFaceDialogClientWidth, ppi));
    for (size_t row = 0; row < kFaceDialogLayout.size(); ++row) {
      const FaceControlLayout& control = kFaceDialogLayout[row];
      const ControlRect design = ScaleForDpi(control.place, ppi);
      // Both arrays share their order, so one index finds a control's design and its placement.
      const ControlRect& want = placement.controls[row];
      const RECT got = PlaceOf(face.Control(control));
      SCOPED_TRACE(static_cast<int>(control.kind) * 100 + control.number);
      EXPECT_EQ(got.left, want.left);
      EXPECT_GE(want.left, design.left);
      EXPECT_EQ(got.top, design.top);
      // Labels may grow to their text; a drop-down's height is its entry's.
      if (control.kind == FaceControlKind::Label) {
        EXPECT_GE(got.right - got.left, want.width);
      } else {
        EXPECT_EQ(got.right - got.left, want.width);
      }
      EXPECT_GE(want.width, design.width);
      if (control.kind != FaceControlKind::ColorBox) {
        EXPECT_EQ(got.bottom - got.top, design.height);
      }
    }
    const HWND bar = face.TrackBar(FaceTrackBar::TrackBar1);
    EXPECT_EQ(SendMessageW(bar, TBM_GETTHUMBLENGTH, 0, 0), TrackBarThumbLength(ppi));
    const HWND combo = face.ColorBox(FaceColorBox::ColorBox3);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), ColorBoxItemHeight(16, ppi));
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)), sizeof font, &font);
    // A negative lfHeight asks for the height of the characters without the internal leading; a
    // positive one would mean the whole cell.
    EXPECT_EQ(font.lfHeight, -ScaleForDpi(kFaceDialogFontHeight, ppi));
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
  };
  // First at the density the dialog opened with, whatever this machine has.
  expect_layout(face.PixelsPerInch());

  // The window moved to a screen at 144 pixels per inch.
  RECT suggested{};
  // The suggestion is the present rectangle, so it brings no new size: the one checked at 144 has
  // to come from the layout.
  GetWindowRect(face.Window(), &suggested);
  SendMessageW(face.Window(), WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  expect_layout(144);
  EXPECT_EQ(face.PixelsPerInch(), 144);
}

// Wine's fonts are wider than the ones the layout was drawn with: the texts
// must still fit, the blending label as the dialog first shows it.
TEST_F(Win32DialogsTest, FaceTextsFitTheirControls) {
  // Set before opening, so the label is measured with the text it starts with: 15 / 32 is 46.9%,
  // shown as 47%.
  settings_.SetTotalLevel(15);
  Win32FaceDialog& face = OpenFace();
  const auto font_of = [](HWND control) {
    return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  };
  const HWND label = face.Label(FaceLabel::Label3);
  ASSERT_EQ(TextOf(label), u"Total Blending : 47%");
  const RECT place = PlaceOf(label);
  EXPECT_GE(place.right - place.left, win32_dialog::TextWidth(font_of(label), Wide(TextOf(label))));
  EXPECT_LE(place.right, PlaceOf(face.TrackBar(FaceTrackBar::TrackBar1)).left);

  const SIZE client = ClientSize(face.Window());
  for (int number = 1; number <= 7; ++number) {
    SCOPED_TRACE(number);
    const HWND combo = face.ColorBox(static_cast<FaceColorBox>(number));
    // The widest of the custom name and all named colours decides, since any of them can be
    // selected.
    int32_t longest = win32_dialog::TextWidth(font_of(combo), Wide(kCustomColorName));
    for (const ColorBoxEntry& entry : kNamedColors) {
      longest = std::max(longest, win32_dialog::TextWidth(font_of(combo), Wide(entry.name)));
    }
    // The selection field draws a square swatch as high as itself, then the name.
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    const LONG field_height = info.rcItem.bottom - info.rcItem.top;
    // Of the field's width the swatch takes as much as the field's height, and 2 pixels go as
    // well; the rest must hold the longest name.
    EXPECT_GE(info.rcItem.right - info.rcItem.left - field_height - 2, longest);
    EXPECT_LE(PlaceOf(combo).right, client.cx);
  }
  // Side by side, the columns keep apart.
  for (const auto& [left, right] : {std::pair{FaceColorBox::ColorBox2, FaceColorBox::ColorBox4},
                                    std::pair{FaceColorBox::ColorBox3, FaceColorBox::ColorBox5},
                                    std::pair{FaceColorBox::ColorBox7, FaceColorBox::ColorBox6}}) {
    EXPECT_LT(PlaceOf(face.ColorBox(left)).right, PlaceOf(face.ColorBox(right)).left);
  }
}

TEST_F(Win32DialogsTest, FaceSurfaceMovesTheDialogButLabelsAndControlsDoNot) {
  Win32FaceDialog& face = OpenFace();
  // Finds the window under a point and asks it for a hit test, as the system does before a press.
  // The search uses client coordinates but WM_NCHITTEST wants screen ones, so both are needed.
  const auto hit_at = [&](POINT client) {
    POINT screen = client;
    ClientToScreen(face.Window(), &screen);
    HWND target = ChildWindowFromPointEx(face.Window(), client, CWP_SKIPINVISIBLE);
    return std::pair{target, SendMessageW(target, WM_NCHITTEST, 0, PointParam(screen.x, screen.y))};
  };
  const auto [surface, surface_hit] = hit_at(POINT{8, 300});
  EXPECT_EQ(surface, face.Window());
  // HTCAPTION makes the system treat a press on the bare surface like one on the title bar, so
  // dragging moves the window.
  EXPECT_EQ(surface_hit, HTCAPTION);

  const RECT label = PlaceOf(face.Label(FaceLabel::Label3));
  const auto [on_label, label_hit] = hit_at(POINT{label.left + 2, label.top + 4});
  EXPECT_EQ(on_label, face.Label(FaceLabel::Label3));
  // A plain static control answers HTTRANSPARENT, which would hand the press to the dialog behind
  // it and drag that.
  EXPECT_EQ(label_hit, HTCLIENT);

  const RECT check = PlaceOf(face.CheckBox(FaceCheckBox::CheckBox5));
  EXPECT_EQ(hit_at(POINT{check.left + 4, check.top + 4}).second, HTCLIENT);
}

TEST_F(Win32DialogsTest, FaceDialogIsReusedThenRebuiltAfterClosing) {
  Win32FaceDialog* first = &OpenFace();
  const HWND window = first->Window();
  // Hidden but not closed, the dialog still exists, so the next call must show the same object
  // again.
  ShowWindow(window, SW_HIDE);
  host_->ShowFaceDialog();
  EXPECT_EQ(host_->FaceDialogWindow(), first);
  EXPECT_TRUE(IsWindowVisible(window));

  SendMessageW(first->CheckBox(FaceCheckBox::CheckBox2), BM_CLICK, 0, 0);
  SendMessageW(first->TrackBar(FaceTrackBar::TrackBar1), WM_KEYDOWN, VK_END, 0);
  // A copy taken before closing, to compare with what the rebuilt dialog shows.
  const FaceSettings edited = settings_;
  ASSERT_TRUE(edited.Frame);
  // End stops this bar at 16, half of the other bar's 32, hence the 50% further down.
  ASSERT_EQ(edited.BLT, 16);

  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  // The pointer is null as soon as the close command returns; `first` must not be used from here
  // on.
  EXPECT_EQ(host_->FaceDialogWindow(), nullptr);
  EXPECT_FALSE(IsWindow(window));

  preview_.calls.clear();
  OpenFace();
  ExpectControlsShow(edited);
  EXPECT_EQ(TextOf(host_->FaceDialogWindow()->Label(FaceLabel::Label3)), u"Total Blending : 50%");
  EXPECT_EQ(settings_, edited);
  EXPECT_THAT(preview_.calls, IsEmpty());
}

// Escape reaches a dialog through IsDialogMessage, as from the keyboard.
TEST_F(Win32DialogsTest, EscapeClosesEitherDialog) {
  // Functions instead of handles, so that each dialog is opened only when its turn comes.
  const std::function<HWND()> dialogs[] = {
      [&] { return OpenFace().Window(); },
      [&] { return OpenInfo().Window(); },
  };
  for (const auto& open : dialogs) {
    const HWND window = open();
    SetForegroundWindow(window);
    SetFocus(window);
    MSG escape{window, WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {}};
    // Same order as in Pump: the host looks first, and only what it leaves is dispatched.
    if (!host_->IsDialogMessage(escape)) DispatchMessageW(&escape);
    // The window may go only after more messages are handled, so its end is waited for.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
  }
  EXPECT_EQ(host_->FaceDialogWindow(), nullptr);
  EXPECT_EQ(host_->InfoDialogWindow(), nullptr);
}

// The navy and purple labels could not be read on a high-contrast scheme's
// dark face: there the system's own text and link colours stand. (Wine
// cannot turn the scheme on, so the choice is checked by itself.)
TEST_F(Win32DialogsTest, InfoLabelsTakeTheSystemsColoursInHighContrast) {
  Win32InfoDialog& info = OpenInfo();
  EXPECT_EQ(info.LabelTextColor(InfoLabel::Label3), kNavy);
  // This form takes the contrast flag as an argument, so both outcomes can be checked whatever
  // scheme is active.
  EXPECT_EQ(Win32InfoDialog::LabelTextColor(InfoLabel::Label3, kNavy, false), kNavy);
  EXPECT_EQ(Win32InfoDialog::LabelTextColor(InfoLabel::Label3, kNavy, true),
            static_cast<ColorRef>(GetSysColor(COLOR_BTNTEXT)));
  EXPECT_EQ(Win32InfoDialog::LabelTextColor(InfoLabel::Label2, kPurple, true),
            static_cast<ColorRef>(GetSysColor(COLOR_HOTLIGHT)));
}

TEST_F(Win32DialogsTest, InfoDialogPaintsItsLabelsAndIconsInPlace) {
  Win32InfoDialog& info = OpenInfo();
  const int32_t ppi = info.PixelsPerInch();
  EXPECT_EQ(info.LabelText(InfoLabel::Label1), InfoHeadingText());
  EXPECT_EQ(info.LabelText(InfoLabel::Label2), InfoLinkText());
  EXPECT_EQ(info.LabelText(InfoLabel::Label3), InfoBuildText());
  EXPECT_EQ(TextOf(info.Window()), InstanceName());
  EXPECT_FALSE(info.Glass());

  const RECT heading = info.LabelRect(InfoLabel::Label1);
  const RECT link = info.LabelRect(InfoLabel::Label2);
  const RECT build = info.LabelRect(InfoLabel::Label3);
  EXPECT_EQ(heading.left, ScaleForDpi(64, ppi));
  EXPECT_EQ(heading.top, ScaleForDpi(16, ppi));
  EXPECT_EQ(link.left, heading.left);
  EXPECT_EQ(build.left, heading.left);
  // The labels stand one below the other without touching.
  EXPECT_GT(link.top, heading.bottom);
  EXPECT_GT(build.top, link.bottom);
  const SIZE client = ClientSize(info.Window());
  const LONG widest = std::max({heading.right, link.right, build.right}) - heading.left;
  // The text starts at 64 and the width adds 96 to the widest label, which leaves 32 free on the
  // right, all scaled by the density.
  EXPECT_EQ(client.cx, ScaleForDpi(96, ppi) + widest);

  Canvas canvas(client.cx, client.cy);
  // Paints into the given context instead of the screen, so a window lying on top can't spoil the
  // pixels.
  SendMessageW(info.Window(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
  EXPECT_EQ(canvas.At(client.cx - 2, client.cy - 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_TRUE(canvas.AnyIn(heading, GetSysColor(COLOR_WINDOWTEXT)));
  EXPECT_TRUE(canvas.AnyIn(link, RGB(128, 0, 128)));
  EXPECT_TRUE(canvas.AnyIn(build, RGB(0, 0, 128)));
  const int icon_x = InfoDialog::IconX(ppi);
  // Two pixels inside the icon's corner; further down, two pixels to its left must be plain
  // background, which pins the left edge.
  EXPECT_EQ(canvas.At(icon_x + 2, heading.top + 2), kAppIconColor);
  EXPECT_EQ(canvas.At(icon_x + 2, link.top + 2), kMakerIconColor);
  EXPECT_EQ(canvas.At(icon_x - 2, link.top + 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_FALSE(canvas.AnyIn(RECT{icon_x, build.top, icon_x + 8, build.bottom}, kMakerIconColor));
}

// Measures an icon through its bitmaps; a null icon or a failed query gives 0 by 0.
SIZE IconSize(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
  // GetIconInfo hands out copies that the caller has to delete, so both are put into owners right
  // away.
  const UniqueBitmap color(info.hbmColor);
  const UniqueBitmap mask(info.hbmMask);
  BITMAP bitmap{};
  GetObjectW(color ? color.Get() : mask.Get(), sizeof bitmap, &bitmap);
  // An icon without a colour bitmap stacks two masks in one, so the real height is half of the
  // bitmap's.
  return {bitmap.bmWidth, color ? bitmap.bmHeight : bitmap.bmHeight / 2};
}

// Owned by a hidden window, the dialogs get no task-bar button of their own;
// they show the program's icon at the sizes the shell draws it.
TEST_F(Win32DialogsTest, DialogsAreOwnedAndCarryTheProgramsIcons) {
  const HWND owner = host_->Owner();
  ASSERT_NE(owner, nullptr);
  EXPECT_FALSE(IsWindowVisible(owner));
  const int big = GetSystemMetrics(SM_CXICON);
  const int small = GetSystemMetrics(SM_CXSMICON);
  // Building the list opens both dialogs before the first pass, so they are checked while both
  // exist.
  for (const HWND dialog : {OpenFace().Window(), OpenInfo().Window()}) {
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
    // This style would force a task-bar button even on a window that has an owner.
    EXPECT_EQ(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    const auto icon = [&](WPARAM which) {
      return IconSize(reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, which, 0)));
    };
    EXPECT_EQ(icon(ICON_BIG).cx, big);
    EXPECT_EQ(icon(ICON_BIG).cy, big);
    EXPECT_EQ(icon(ICON_SMALL).cx, small);
    EXPECT_EQ(icon(ICON_SMALL).cy, small);
  }
  // The Info dialog draws both icons at 32 pixels at 96 per inch, loaded at that size.
  const int32_t drawn = ScaleForDpi(32, host_->InfoDialogWindow()->PixelsPerInch());
  // Exactly one load, at the drawn size. The program's icon is also loaded for the window's big
  // and small icons, so there the size only has to be among the others.
  EXPECT_THAT(maker_icon_sizes, ElementsAre(drawn));
  EXPECT_THAT(app_icon_sizes, ::testing::Contains(drawn));

  // The icons of the program's resources come at the size asked for.
  const UniqueIcon loaded = win32_dialog::ResourceIcon(nullptr, IDI_APPLICATION)(20);
  EXPECT_EQ(IconSize(loaded.Get()).cx, 20);
}

TEST_F(Win32DialogsTest, InfoDialogFollowsTheDensityToTheSuggestedPlace) {
  Win32InfoDialog& info = OpenInfo();
  RECT before{};
  GetWindowRect(info.Window(), &before);
  // Moved by 40 and 30 and doubled in size, so that place and size can be told apart in the
  // checks.
  const RECT suggested{before.left + 40, before.top + 30,
                       before.left + 40 + 2 * (before.right - before.left),
                       before.top + 30 + 2 * (before.bottom - before.top)};
  // Forgets the loads made while opening, so only those caused by the new density are counted.
  app_icon_sizes.clear();
  maker_icon_sizes.clear();
  SendMessageW(info.Window(), WM_DPICHANGED, MAKEWPARAM(192, 192),
               reinterpret_cast<LPARAM>(&suggested));

  EXPECT_EQ(info.PixelsPerInch(), 192);
  RECT after{};
  GetWindowRect(info.Window(), &after);
  EXPECT_EQ(after.left, suggested.left);
  EXPECT_EQ(after.top, suggested.top);
  const RECT heading = info.LabelRect(InfoLabel::Label1);
  EXPECT_EQ(heading.left, ScaleForDpi(64, 192));
  EXPECT_EQ(heading.top, ScaleForDpi(16, 192));
  const LONG widest = std::max({heading.right, info.LabelRect(InfoLabel::Label2).right,
                                info.LabelRect(InfoLabel::Label3).right}) -
                      heading.left;
  // The place comes from the suggestion but the width from the measured labels, so the doubled
  // rectangle does not decide it.
  EXPECT_EQ(ClientSize(info.Window()).cx, ScaleForDpi(96, 192) + widest);
  // 32 pixels at 96 per inch become 64 at 192. The icons are loaded again at that size.
  EXPECT_THAT(maker_icon_sizes, ElementsAre(64));
  EXPECT_THAT(app_icon_sizes, ::testing::Contains(64));
}

TEST_F(Win32DialogsTest, InfoDialogIsReusedAndClosesWhenItLosesActivation) {
  Win32InfoDialog* info = &OpenInfo(true);
  const HWND window = info->Window();
  // The dialog must hold the activation first, or it could not lose it below.
  EXPECT_EQ(GetActiveWindow(), window);
  host_->ShowInfoDialog(false);
  // A second call with another glass choice still gives the open dialog and builds no new one.
  EXPECT_EQ(host_->InfoDialogWindow(), info);

  UniqueWindow other(CreateWindowExW(0, WC_STATICW, L"other", WS_POPUP | WS_VISIBLE,
                                                   0, 0, 50, 50, nullptr, nullptr, nullptr,
                                                   nullptr));
  SetActiveWindow(other.Get());
  ASSERT_TRUE(PumpUntil([&] { return host_->InfoDialogWindow() == nullptr; }));
  EXPECT_FALSE(IsWindow(window));

  OpenInfo();
  EXPECT_NE(host_->InfoDialogWindow(), nullptr);
}

// Like the clock: it takes presses but never the activation.
LRESULT CALLBACK NoActivateProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The press is still delivered but the activation stays where it was, so the dialog can't learn
  // of the press by being deactivated.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(Win32DialogsTest, APressOnAWindowThatTakesNoActivationClosesTheInfoDialog) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = NoActivateProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"VelmorantTestNoActivate";
  RegisterClassW(&window_class);
  UniqueWindow clock(CreateWindowExW(WS_EX_TOPMOST, window_class.lpszClassName, L"",
                                                   WS_POPUP, 900, 20, 100, 100, nullptr, nullptr,
                                                   window_class.hInstance, nullptr));
  // Shown without activation, as a press on it later must not be its first chance to take any.
  ShowWindow(clock.Get(), SW_SHOWNOACTIVATE);

  const HWND window = OpenInfo().Window();
  ASSERT_EQ(GetActiveWindow(), window);
  // A press inside the dialog keeps it.
  RECT dialog{};
  GetWindowRect(window, &dialog);
  // Real input, not sent messages: the system itself must pick the window under the cursor and ask
  // it about activation. This moves the actual cursor.
  const auto press_at = [](int x, int y) {
    SetCursorPos(x, y);
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    return SendInput(2, inputs, sizeof(INPUT)) == 2;
  };
  ASSERT_TRUE(press_at(dialog.right - 4, dialog.bottom - 4));
  // Time enough for a wrong close to happen before the next check.
  PumpFor(std::chrono::milliseconds(300));
  ASSERT_NE(host_->InfoDialogWindow(), nullptr);

  // The window covers 900 to 1000 across and 20 to 120 down, so this is its centre.
  ASSERT_TRUE(press_at(950, 70));
  EXPECT_TRUE(PumpUntil([&] { return host_->InfoDialogWindow() == nullptr; }));
  EXPECT_FALSE(IsWindow(window));
  UnregisterClassW(window_class.lpszClassName, window_class.hInstance);
}

TEST_F(Win32DialogsTest, OnlyAClickOnTheLinkOpensTheMakersAddress) {
  Win32InfoDialog& info = OpenInfo();
  const HWND window = info.Window();
  const RECT link = info.LabelRect(InfoLabel::Label2);
  const RECT build = info.LabelRect(InfoLabel::Label3);
  const POINT on_link{(link.left + link.right) / 2, (link.top + link.bottom) / 2};
  // Takes separate points for press and release, since a click counts only when both fall on the
  // link.
  const auto press = [&](UINT down, UINT up, POINT at, POINT release) {
    SendMessageW(window, down, 0, PointParam(at.x, at.y));
    SendMessageW(window, up, 0, PointParam(release.x, release.y));
  };

  // Three that must open nothing: the wrong button, a press that leaves the link before the
  // release, and one that only ends on it.
  press(WM_RBUTTONDOWN, WM_RBUTTONUP, on_link, on_link);
  press(WM_LBUTTONDOWN, WM_LBUTTONUP, on_link, POINT{build.left + 2, build.top + 2});
  press(WM_LBUTTONDOWN, WM_LBUTTONUP, POINT{build.left + 2, build.top + 2}, on_link);
  EXPECT_THAT(launched, IsEmpty());
  press(WM_LBUTTONDOWN, WM_LBUTTONUP, on_link, on_link);
  EXPECT_THAT(launched, ElementsAre(std::pair{window, Wide(MakerWebAddress())}));

  // Labels take their presses; the free surface moves the dialog.
  const auto hit = [&](POINT client) {
    ClientToScreen(window, &client);
    return SendMessageW(window, WM_NCHITTEST, 0, PointParam(client.x, client.y));
  };
  EXPECT_EQ(hit(on_link), HTCLIENT);
  EXPECT_EQ(hit(POINT{build.left + 2, build.top + 2}), HTCLIENT);
  // Near the bottom left corner, clear of labels and icons.
  EXPECT_EQ(hit(POINT{4, ClientSize(window).cy - 4}), HTCAPTION);
}

TEST(Win32DialogShell, OpensOnlyHttpsAddresses) {
  std::vector<std::wstring> launched;
  WebShell shell([&](HWND, const std::wstring& address) { launched.push_back(address); });
  // Refused are other schemes, file paths, a missing scheme or host, a user name before the host,
  // a space or a non-ASCII letter in the host, and the empty text.
  for (std::u16string_view refused :
       {u"http://brontavellicor.example", u"file:///C:/Windows/notepad.exe",
        u"C:\\Windows\\notepad.exe", u"javascript:alert(1)", u"https://", u"https:///path",
        u"https://user@evil.example", u"brontavellicor.example", u"https://a b.example",
        u"https://\u00e9.example", u""}) {
    EXPECT_FALSE(IsHttpsAddress(refused));
    // OpenWebAddress must make the check itself, so it is called even with addresses the predicate
    // has just refused.
    shell.OpenWebAddress(refused);
  }
  EXPECT_THAT(launched, IsEmpty());
  shell.OpenWebAddress(MakerWebAddress());
  shell.OpenWebAddress(u"HTTPS://Brontavellicor.example/about");
  // The scheme is matched without regard to case, and the address is handed on exactly as written.
  EXPECT_THAT(launched, ElementsAre(L"https://brontavellicor.example",
                                    L"HTTPS://Brontavellicor.example/about"));
}

}  // namespace
}  // namespace velmorant
