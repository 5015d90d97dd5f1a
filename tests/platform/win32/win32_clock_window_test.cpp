/*
 * Drives a real clock window, its timer, popup menu and tray icon on the test's own thread and
 * checks what comes back. Where a test watches callbacks, it puts lambdas over local variables
 * into the event struct before it constructs the object that calls them. SendMessageW to a window
 * of the same thread runs the handler before it returns, so such results are checked at once;
 * queued messages and timer ticks need Pump or PumpUntil first. The test of a refused icon puts a
 * lambda in the shell's place and compares the exact order of calls.
 */
#include "platform/win32/win32_clock_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/win32/win32_bitmaps.h"
#include "platform/win32/win32_clock_timer.h"
#include "platform/win32/win32_popup_menu.h"
#include "platform/win32/win32_tray_icon.h"

namespace velmorant {
namespace {

// Delivers what is queued for this thread's windows.
void Pump() {
  // The null window handle takes messages for every window of this thread; the loop ends on an
  // empty queue and does not wait for more.
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

TEST(Win32ClockWindowTest, PresentsThroughUpdateLayeredWindowAtThePlacement) {
  // Stays empty until the callback runs, so one variable tells both whether a move was reported
  // and where to.
  std::optional<WindowPlacement> moved;
  ClockWindowEvents events;
  events.moved_by_system = [&](WindowPlacement p) { moved = p; };
  Win32ClockWindow window(::GetModuleHandleW(nullptr), events);
  ASSERT_NE(window.Handle(), nullptr);
  window.MakeLayered();
  const LONG_PTR style = ::GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE);
  EXPECT_NE(style & WS_EX_LAYERED, 0);
  EXPECT_NE(style & WS_EX_TOOLWINDOW, 0);

  Win32BitmapFactory factory;
  // Made with 300 while the placement below asks for 260 by 260, so the size checks show that the
  // window follows the placement.
  const std::shared_ptr<OwnedBitmap> frame = factory.Create(300);
  ASSERT_NE(frame, nullptr);
  frame->View().Row(150)[150] = 0xFF204080;
  window.Show();
  window.Present({{37, 41, 260, 260}, frame, 200, {}});
  EXPECT_TRUE(window.LastPresentSucceeded());
  // Anything the presentation left in the queue is delivered before `moved` is checked, so a late
  // report would be caught too.
  Pump();
  RECT rect{};
  ASSERT_TRUE(::GetWindowRect(window.Handle(), &rect));
  EXPECT_EQ(rect.left, 37);
  EXPECT_EQ(rect.top, 41);
  EXPECT_EQ(rect.right - rect.left, 260);
  EXPECT_EQ(rect.bottom - rect.top, 260);
  EXPECT_TRUE(window.IsVisible());
  EXPECT_FALSE(moved) << "a presentation is no move by the system";

  // The system puts the window elsewhere: the clock hears of it.
  ::SetWindowPos(window.Handle(), nullptr, 100, 120, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  ASSERT_TRUE(moved);
  // SWP_NOSIZE ignores the two zeros in the call above: the corner becomes 100,120 and the size
  // stays at the presented 260 by 260.
  EXPECT_EQ(*moved, (WindowPlacement{100, 120, 260, 260}));

  window.SetStayOnTop(true);
  EXPECT_NE(::GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  window.SetStayOnTop(false);
  EXPECT_EQ(::GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  window.Hide();
  EXPECT_FALSE(window.IsVisible());
}

TEST(Win32ClockWindowTest, SystemMessagesReachTheirHandlers) {
  int ends = 0, time_changes = 0, display_changes = 0, compositions = 0, closes = 0;
  ClockWindowEvents events;
  events.end_session = [&] { ++ends; };
  events.time_change = [&] { ++time_changes; };
  events.display_change = [&] { ++display_changes; };
  events.composition_change = [&] { ++compositions; };
  events.close = [&] { ++closes; };
  Win32ClockWindow window(::GetModuleHandleW(nullptr), events);
  HWND hwnd = window.Handle();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(::SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0), TRUE);
  ::SendMessageW(hwnd, WM_ENDSESSION, FALSE, 0);  // saved even when the session goes on
  ::SendMessageW(hwnd, WM_TIMECHANGE, 0, 0);
  ::SendMessageW(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
  ::SendMessageW(hwnd, 0x031E /* WM_DWMCOMPOSITIONCHANGED */, 0, 0);
  EXPECT_EQ(::SendMessageW(hwnd, WM_ERASEBKGND, 0, 0), 1);
  ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
  // WM_QUERYENDSESSION and WM_ENDSESSION were both sent, yet the count is 1: only one of the two
  // may raise the callback.
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(time_changes, 1);
  EXPECT_EQ(display_changes, 1);
  EXPECT_EQ(compositions, 1);
  EXPECT_EQ(closes, 1);
  // The default handling of WM_CLOSE destroys the window, so the message must end at the callback.
  EXPECT_TRUE(::IsWindow(hwnd)) << "closing is the program's decision";
}

TEST(Win32ClockWindowTest, PointerMessagesGiveWindowCoordinatesAndCapture) {
  // One string holds the names, values and order of the callbacks, so a single comparison covers
  // the whole sequence.
  std::string log;
  auto point = [](int32_t x, int32_t y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
  };
  ClockWindowEvents events;
  events.press = [&](MouseButton b, int32_t x, int32_t y) {
    log += "down" + std::to_string(static_cast<int>(b)) + point(x, y);
  };
  events.motion = [&](int32_t x, int32_t y) { log += "move" + point(x, y); };
  events.release = [&](MouseButton b, int32_t, int32_t) {
    log += "up" + std::to_string(static_cast<int>(b)) + " ";
  };
  events.enter = [&] { log += "enter "; };
  Win32ClockWindow window(::GetModuleHandleW(nullptr), events);
  HWND hwnd = window.Handle();
  ASSERT_NE(hwnd, nullptr);
  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
  ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 20));
  // Capture keeps the moves coming while the pointer is outside the window; it must end with the
  // release, or other windows would miss their mouse input.
  EXPECT_EQ(::GetCapture(), hwnd);
  // Left of the window: a negative x, as on a monitor left of the primary one.
  ::SendMessageW(hwnd, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(-35, 20));
  ::SendMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(-35, 20));
  EXPECT_NE(::GetCapture(), hwnd);
  // Only the first move gives "enter". MAKELPARAM stores -35 as the 16-bit value 65501, so the
  // window has to read it as signed for "move(-35,20)" to come out.
  EXPECT_EQ(log, "enter move(10,20) down1(10,20) move(-35,20) up1 ");
  EXPECT_EQ(::SendMessageW(hwnd, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
}

// Delivers this thread's messages until `done` or `limit_ms` have passed.
template <typename Done>
bool PumpUntil(Done done, ULONGLONG limit_ms = 2000) {
  // The limit turns a callback that never comes into a failed check instead of a hang.
  const ULONGLONG deadline = ::GetTickCount64() + limit_ms;
  while (!done() && ::GetTickCount64() < deadline) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Pump();
  }
  // Asked once more, so a condition met by the last Pump counts even if the deadline has passed
  // meanwhile.
  return done();
}

// The clock ticks on its own timer only: a tooltip or any other timer on the
// same window must not advance it, and a disabled timer is silent.
TEST(Win32ClockTimerTest, OnlyTheClocksOwnTimerTicksAndDisablingStopsIt) {
  int ticks = 0;
  ClockWindowEvents events;
  events.timer = [&] { ++ticks; };
  Win32ClockWindow window(::GetModuleHandleW(nullptr), events);
  HWND hwnd = window.Handle();
  ASSERT_NE(hwnd, nullptr);
  ::SendMessageW(hwnd, WM_TIMER, Win32ClockTimer::kClockTimerId + 6, 0);
  EXPECT_EQ(ticks, 0) << "another timer's message";

  Win32ClockTimer timer(hwnd);
  timer.SetInterval(15);
  timer.SetEnabled(true);
  // Three periods of 15 ms take about 45 ms; the default limit of 2000 ms leaves room for a slow
  // machine.
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; })) << ticks << " ticks";
  timer.SetEnabled(false);
  // A WM_TIMER already queued may still arrive after the timer is off. It is drained before the
  // count is taken, so it can't pass for a later tick.
  Pump();
  const int stopped_at = ticks;
  // The condition is never true, so this pumps for the full 150 ms.
  PumpUntil([] { return false; }, 150);  // ten periods
  EXPECT_EQ(ticks, stopped_at) << "ticks after the timer was disabled";

  timer.SetInterval(10);
  EXPECT_EQ(ticks, stopped_at) << "a new interval does not start a disabled timer";
}

TEST(Win32ClockWindowTest, AnotherStartReachesTheRunningClock) {
  int asked = 0;
  ClockWindowEvents events;
  events.show_requested = [&] { ++asked; };
  Win32ClockWindow window(::GetModuleHandleW(nullptr), events);
  ASSERT_NE(window.Handle(), nullptr);
  AskRunningClockToShow();
  // AskRunningClockToShow gets no handle and has to find the window itself; its request may come
  // through the queue, hence the wait.
  EXPECT_TRUE(PumpUntil([&] { return asked == 1; }));
}

// Right to left is the layout the menu opens with. Items typed right-order
// would be laid out by Wine with no size: an empty menu.
TEST(Win32PopupMenuTest, PersianKeepsEveryItemAndFlagsNoneRightOrder) {
  Win32ClockWindow window(::GetModuleHandleW(nullptr), ClockWindowEvents());
  Win32PopupMenu menu(window.Handle());
  menu.SetCaption(MenuItem::Exit1, u"\u062E\u0631\u0648\u062C");
  menu.SetChecked(MenuItem::Persian1, true);
  menu.SetEnabled(MenuItem::ChooseColors1, false);
  // Set last, so the checks below also show that caption, check mark and greyed state outlast the
  // change of direction.
  menu.SetRightToLeft(true);
  auto type_of = [](HMENU m, UINT position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    ::GetMenuItemInfoW(m, position, TRUE, &info);
    return info;
  };
  for (HMENU m : {menu.Handle(), menu.Languages()}) {
    const int count = ::GetMenuItemCount(m);
    // Without this an empty menu, or the -1 of a failed count, would skip the loop and pass.
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(type_of(m, i).fType & (MFT_RIGHTORDER | MFT_RIGHTJUSTIFY), 0u) << i;
    }
  }
  // Separators are counted too. Positions run from 0 to 8, so the Exit1 caption read below at 8
  // belongs to the last entry.
  EXPECT_EQ(::GetMenuItemCount(menu.Handle()), 9);
  EXPECT_NE(type_of(menu.Handle(), 2).fType & MFT_SEPARATOR, 0u) << "separators stay";
  EXPECT_NE(type_of(menu.Languages(), 0).fState & MFS_CHECKED, 0u);
  EXPECT_NE(type_of(menu.Handle(), 0).fState & MFS_GRAYED, 0u);
  wchar_t caption[16] = {};
  ::GetMenuStringW(menu.Handle(), 8, caption, 16, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(caption), L"\u062E\u0631\u0648\u062C");
  EXPECT_TRUE(menu.IsChecked(MenuItem::Persian1));
}

TEST(Win32TrayIconTest, TipsAreCutAt127WithoutSplittingASurrogatePair) {
  // One unit short of the limit of 127, so whatever follows decides how the cut falls.
  const std::u16string a126(126, u'a');
  const std::u16string pair = u"\U0001F570";  // two code units
  struct Case {
    std::u16string hint;
    std::u16string tip;
  };
  // In the fourth case a cut at 127 would keep only the first half of the pair, so the tip ends at
  // 126. In the last one 125 + 2 is exactly 127 and the pair stays whole.
  const Case cases[] = {
      {u"short", u"short"},
      {std::u16string(127, u'x'), std::u16string(127, u'x')},
      {std::u16string(300, u'x'), std::u16string(127, u'x')},
      {a126 + pair + u"z", a126},         // the pair would straddle the cut
      {a126 + u"b" + pair, a126 + u"b"},  // the pair lies past the cut
      {std::u16string(125, u'a') + pair + u"z", std::u16string(125, u'a') + pair},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutTrayTip(c.hint), c.tip) << c.hint.size();
  }
  Win32ClockWindow window(::GetModuleHandleW(nullptr), ClockWindowEvents());
  Win32TrayIcon tray(window.Handle(), nullptr, TrayIconEvents());
  tray.SetHint(a126 + pair);
  // The hint has 128 units, so SetHint must apply the same cut as CutTrayTip.
  EXPECT_EQ(tray.Tip(), a126);
}

// A shell that refuses the icon until its notification area comes back: the
// clock hears that it has no tray, and that it has one again once the icon
// is added on TaskbarCreated.
TEST(Win32TrayIconTest, ARefusedIconIsReportedAndAddedAgainWhenTheTaskbarReturns) {
  Win32ClockWindow window(::GetModuleHandleW(nullptr), ClockWindowEvents());
  bool shell_up = false;
  std::string calls;
  // Answers for the shell: it logs the message and returns what `shell_up` says at the time of the
  // call.
  auto notify = [&](DWORD message, NOTIFYICONDATAW*) -> BOOL {
    calls += message == NIM_ADD ? "add " : message == NIM_MODIFY ? "modify " : "delete ";
    return shell_up ? TRUE : FALSE;
  };
  int changes = 0;
  TrayIconEvents events;
  events.shown_changed = [&] { ++changes; };
  Win32TrayIcon tray(window.Handle(), nullptr, events, notify);
  EXPECT_TRUE(tray.InTray()) << "a tray is assumed until the shell says otherwise";

  tray.SetVisible(true);
  EXPECT_FALSE(tray.InTray());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(calls, "add modify ") << "a timed-out add may still have added the icon";

  tray.SetHint(u"12:00");
  EXPECT_EQ(calls, "add modify ") << "no icon, nothing to change";

  shell_up = true;
  tray.Readd();
  EXPECT_TRUE(tray.InTray());
  EXPECT_EQ(changes, 2);
  tray.Readd();
  EXPECT_EQ(changes, 2) << "no change, no news";

  // The shell goes without a word: the next change of the tip finds out.
  shell_up = false;
  calls.clear();
  tray.SetHint(u"12:01");
  // The failed modify leads to a new add and its follow-up modify; only when these fail as well is
  // the loss reported, as the third change.
  EXPECT_EQ(calls, "modify add modify ");
  EXPECT_FALSE(tray.InTray());
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace velmorant
