// The main window's behaviour, driven through fakes of every desktop port.
#include "app/main_form.h"

#include <gtest/gtest.h>

#include "app/settings_store.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_registry.h"
#include "fakes/recording_apis.h"
#include "render/dial_geometry.h"

namespace velmorant {
namespace {

constexpr std::u16string_view kKey = kSettingsKeyPath;

// A MainForm over fakes. Tests prepare the registry, screen and tray first and call Start
// afterwards, since FormCreate is what reads them. The form is declared last and so destroyed
// first, while the desktop and the fakes it was given still exist.
struct ClockFixture {
  ClockFixture() { StoreVersion(); }

  // A settings key in the current format; tests add values to it.
  void StoreVersion() { registry.SetString(kKey, u"Version", u"2"); }
  // Values up to "Fh" in the reading order, so that later values can follow.
  void StoreHead(int32_t language = 2, bool on_top = false, bool hide = false,
                 bool auto_run = false) {
    // Language 2 is English and 0 is Persian; the flags are stored as 0 or 1.
    registry.SetDword(kKey, u"Language", language);
    registry.SetDword(kKey, u"OnTop", on_top);
    registry.SetDword(kKey, u"Hide", hide);
    registry.SetDword(kKey, u"AutoRun", auto_run);
  }
  void StorePlace(int32_t x, int32_t y, int32_t w, int32_t h) {
    registry.SetDword(kKey, u"Fx", x);
    registry.SetDword(kKey, u"Fy", y);
    registry.SetDword(kKey, u"Fw", w);
    registry.SetDword(kKey, u"Fh", h);
  }
  void StoreColoursAndLevels(int32_t blb, int32_t blt) {
    // The colours share one value, so a test can check a single one of them. BKColor is written
    // last of the seven.
    for (auto name : {u"HandsColor", u"FrameColor", u"SpotsColor", u"DotsColor", u"PinColor",
                      u"SecColor", u"BKColor"}) {
      registry.SetDword(kKey, name, 0x123456);
    }
    registry.SetDword(kKey, u"BLB", blb);
    registry.SetDword(kKey, u"BLT", blt);
  }

  // Runs FormCreate, so the returned form has already loaded its settings and, unless hidden,
  // presented its first frame. The reference stays valid as long as the fixture does.
  MainForm& Start() {
    form = std::make_unique<MainForm>(desktop);
    form->FormCreate();
    return *form;
  }
  const WindowPlacement& Placement() const { return form->Model().placement; }
  std::u16string Caption(MenuItem item) { return menu.items[item].caption; }

  // A quarter of a second past 10:15:42, which leaves 750 ms to the next second. The day is a
  // Tuesday, the word the hint checks look for.
  FixedClock clock{LocalDateTime::FromParts(2024, 6, 4, 10, 15, 42, 250)};
  FakeSystem system;
  FakeWindow window;
  FakeTimer timer;
  FakeTimer save_timer;
  FakeMenu menu;
  FakeTray tray;
  FakeRegistry registry;
  FakeAutoStartThatMayBeUnavailable auto_start;
  MemoryBitmaps bitmaps;
  RecordingGdiPlus gdiplus;
  RecordingDirect2D direct2d;
  FakeDialogs dialogs;
  Desktop desktop{clock,      system,  window,  timer,    save_timer, menu,   tray,
                  registry,   auto_start, bitmaps, gdiplus, direct2d, dialogs};
  std::unique_ptr<MainForm> form;
};

TEST(MainForm, FirstStartWithoutSettings) {
  ClockFixture f;
  // Removes even the Version value that the fixture's constructor wrote, leaving no settings key
  // at all.
  f.registry = FakeRegistry();
  MainForm& form = f.Start();
  // The default side is half the screen's shorter side, 1080 / 2 = 540, and the clock goes to the
  // top right corner: 1920 - 540 = 1380.
  EXPECT_EQ(f.Placement(), (WindowPlacement{1920 - 540, 0, 540, 540}));
  // The bitmaps are made for the largest side the screen allows, not for the 540 in use.
  EXPECT_EQ(f.bitmaps.last_side, 1080);
  EXPECT_TRUE(f.window.layered);
  EXPECT_TRUE(f.window.visible);
  EXPECT_FALSE(f.window.on_top);
  EXPECT_EQ(f.window.caption.size(), 11u);
  EXPECT_TRUE(f.tray.visible);
  EXPECT_EQ(form.Language(), LanguageId::English);
  EXPECT_EQ(f.Caption(MenuItem::Hide1), u"Hide");
  EXPECT_EQ(f.Caption(MenuItem::Exit1), u"Exit");
  EXPECT_TRUE(f.menu.items[MenuItem::English1].checked);
  EXPECT_FALSE(f.menu.right_to_left);
  EXPECT_EQ(form.Model().settings, FaceSettings{});
  // The default level 16 gives 256 - 8 * 16 = 128.
  EXPECT_EQ(form.Model().settings.BackAlpha, 128);
  // Shown: one full frame presented, the timer armed for the next second.
  ASSERT_EQ(f.window.presented.size(), 1u);
  EXPECT_TRUE(f.window.presented[0].whole_frame);
  EXPECT_EQ(f.window.presented[0].total_alpha, 255);
  EXPECT_TRUE(f.timer.enabled);
  // 1000 - 250 ms, so that the tick falls on the turn of the second.
  EXPECT_EQ(f.timer.interval, 750);
  EXPECT_EQ(form.Model().shown, (ShownTime{10, 15, 42}));
}

TEST(MainForm, SmallScreenGivesAtLeast255) {
  ClockFixture f;
  // Half of 400 would be 200, below the minimum side, so 255 is used and the left edge becomes
  // 545.
  f.system.screen = {0, 0, 800, 400};
  f.Start();
  EXPECT_EQ(f.Placement(), (WindowPlacement{800 - 255, 0, 255, 255}));
}

TEST(MainForm, StoredPlacesAndSizesAreClamped) {
  struct Case {
    int32_t x, y, w, h;
    WindowPlacement expected;
  };
  // The side is limited first, to 255..1080, because the limits of the position depend on it: a
  // side of 400 leaves lefts of 0..1520 and tops of 0..680. The extreme rows would overflow 32
  // bits if the position and the size were simply added.
  const Case cases[] = {
      {100, 100, 300, 900, {100, 100, 300, 300}},     // the side comes from Fw alone
      {-500, 20, 100, 100, {0, 20, 255, 255}},        // too small and off the left
      {100, 100, 5000, 5000, {100, 0, 1080, 1080}},   // larger than the screen
      {1800, 1000, 400, 400, {1520, 680, 400, 400}},  // off the bottom right
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, {840, 0, 1080, 1080}},
      {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, {0, 0, 255, 255}},
      {INT32_MAX - 10, INT32_MIN, 400, 400, {1520, 0, 400, 400}},
  };
  for (const Case& c : cases) {
    ClockFixture f;
    f.StoreHead();
    f.StorePlace(c.x, c.y, c.w, c.h);
    f.Start();
    EXPECT_EQ(f.Placement(), c.expected) << c.x << "," << c.y << " " << c.w;
  }
}

TEST(MainForm, StoredLanguageAndLevels) {
  struct Case {
    int32_t language;
    int32_t blb, blt;
    LanguageId expected_language;
    int32_t back_alpha, total_alpha;
  };
  // Both 7 and -1 lie outside the known languages and give Tajik. Levels are clamped before the
  // alpha is worked out: BLB 32 gives 256 - 256 = 0, BLT 20 becomes 16 and gives 128, and BLB -3
  // becomes 0 and gives 255.
  const Case cases[] = {
      {7, 32, 20, LanguageId::Tajik, 0, 128},
      {-1, -3, 0, LanguageId::Tajik, 255, 255},
      {0, 16, 16, LanguageId::Persian, 128, 128},
      {2, 0, 1, LanguageId::English, 255, 248},
  };
  for (const Case& c : cases) {
    ClockFixture f;
    f.StoreHead(c.language);
    f.StorePlace(10, 10, 400, 400);
    f.StoreColoursAndLevels(c.blb, c.blt);
    MainForm& form = f.Start();
    EXPECT_EQ(form.Language(), c.expected_language);
    EXPECT_EQ(form.Model().settings.BackAlpha, c.back_alpha);
    EXPECT_EQ(form.Model().settings.TotalAlpha, c.total_alpha);
    // This value follows the language, the flags, the place and six other colours, so reading it
    // back shows that the load got that far.
    EXPECT_EQ(form.Model().settings.BKColor, 0x123456u);
  }
}

TEST(MainForm, PersianMenusReadRightToLeft) {
  ClockFixture f;
  f.StoreHead(0);
  MainForm& form = f.Start();
  EXPECT_TRUE(f.menu.right_to_left);
  EXPECT_EQ(f.Caption(MenuItem::Exit1), u"خاموش");
  EXPECT_TRUE(f.menu.items[MenuItem::Persian1].checked);
  // A new language takes effect at once: captions, reading direction and check mark all change
  // without a restart, and the old language loses its mark.
  form.MenuCommand(MenuItem::English1);
  EXPECT_FALSE(f.menu.right_to_left);
  EXPECT_EQ(f.Caption(MenuItem::Exit1), u"Exit");
  EXPECT_FALSE(f.menu.items[MenuItem::Persian1].checked);
  EXPECT_TRUE(f.menu.items[MenuItem::English1].checked);
  form.MenuCommand(MenuItem::N1);
  EXPECT_EQ(f.Caption(MenuItem::Hide1), u"Пинҳон");
}

TEST(MainForm, HiddenAtStart) {
  ClockFixture f;
  // The third argument is Hide.
  f.StoreHead(2, false, true);
  MainForm& form = f.Start();
  EXPECT_FALSE(f.window.visible);
  EXPECT_FALSE(form.ClockShown());
  EXPECT_EQ(f.Caption(MenuItem::Hide1), u"Show");
  // Items that act on the visible clock are greyed while it is hidden, and the timer rests because
  // there is nothing to present.
  EXPECT_FALSE(f.menu.items[MenuItem::ChooseColors1].enabled);
  EXPECT_FALSE(f.menu.items[MenuItem::Stayontop1].enabled);
  EXPECT_FALSE(f.timer.enabled);
  EXPECT_TRUE(f.window.presented.empty());
  EXPECT_TRUE(f.tray.visible);

  // A press on the tray brings up the open dialogs, not the hidden clock.
  f.form->TrayIconMouseDown();
  EXPECT_EQ(f.dialogs.brought_to_front, 1);
  EXPECT_FALSE(f.window.visible);

  // The tray still gives the hint and the menu; Show brings the clock back.
  f.form->TrayIconMouseMove();
  // The hint is made when the pointer moves over the tray icon, so it works although no tick is
  // running.
  EXPECT_NE(f.tray.hint.find(u"Tuesday"), std::u16string::npos);
  f.menu.choice = MenuItem::Hide1;  // "Show", chosen in the tray's menu
  f.form->TrayIconMouseUp(MouseButton::Right, 1800, 1050);
  // The tray reports screen coordinates, which reach the menu unchanged; the clock's own menu has
  // to add the window's place.
  EXPECT_EQ(f.menu.popups.back(), (std::pair{1800, 1050}));
  EXPECT_EQ(f.tray.after_menu, 1);
  EXPECT_TRUE(f.window.visible);
  EXPECT_TRUE(f.timer.enabled);
  EXPECT_EQ(f.Caption(MenuItem::Hide1), u"Hide");
  EXPECT_TRUE(f.menu.items[MenuItem::ChooseColors1].enabled);
  // Showing the clock presents exactly one frame, the first of this run.
  EXPECT_EQ(f.window.presented.size(), 1u);
  // The same item now hides again: it is one toggle whose caption names what it will do next.
  form.MenuCommand(MenuItem::Hide1);
  EXPECT_FALSE(f.window.visible);
  EXPECT_FALSE(f.timer.enabled);
}

TEST(MainForm, WithoutATrayTheClockCannotBeLost) {
  ClockFixture f;
  f.StoreHead(2, false, true);  // saved hidden
  // Set before Start, because the saved Hide has to be overruled while the form is being created.
  f.tray.in_tray = false;
  MainForm& form = f.Start();
  EXPECT_TRUE(f.window.visible);  // nowhere else to be
  EXPECT_TRUE(form.ClockShown());
  EXPECT_FALSE(f.menu.items[MenuItem::Hide1].enabled);
  // Greying the item is not enough: the command itself must also refuse, or the clock would vanish
  // with no way back.
  form.MenuCommand(MenuItem::Hide1);
  EXPECT_TRUE(f.window.visible);

  // A tray appears: Hide works as ever.
  f.tray.in_tray = true;
  // The form looks at the tray again only when told, so the change of in_tray needs this call to
  // take effect.
  form.TrayIconShownChanged();
  EXPECT_TRUE(f.menu.items[MenuItem::Hide1].enabled);
  form.MenuCommand(MenuItem::Hide1);
  EXPECT_FALSE(f.window.visible);
  EXPECT_TRUE(f.menu.items[MenuItem::Hide1].enabled);  // "Show"

  // It goes away while the clock is hidden: the clock comes back.
  f.tray.in_tray = false;
  form.TrayIconShownChanged();
  EXPECT_TRUE(f.window.visible);
  EXPECT_TRUE(f.timer.enabled);
  EXPECT_EQ(f.Caption(MenuItem::Hide1), u"Hide");
  EXPECT_FALSE(f.menu.items[MenuItem::Hide1].enabled);
}

TEST(MainForm, TimerIntervals) {
  struct Case {
    LocalDateTime now;
    bool second_hand;
    int32_t interval;
  };
  // With a second hand the wait is 1000 minus the milliseconds. Without one it is (60 - second) *
  // 1000 with the milliseconds ignored: second 0 gives 60000 even at 999 ms, and second 59 gives
  // 1000.
  const Case cases[] = {
      {LocalDateTime::FromParts(2024, 6, 4, 12, 0, 0, 0), true, 1000},
      {LocalDateTime::FromParts(2024, 6, 4, 12, 0, 0, 999), true, 1},
      {LocalDateTime::FromParts(2024, 6, 4, 12, 0, 0, 999), false, 60000},
      {LocalDateTime::FromParts(2024, 6, 4, 12, 0, 59, 500), false, 1000},
  };
  for (const Case& c : cases) {
    ClockFixture f;
    MainForm& form = f.Start();
    // Changed after Start, so the tick below is the first to see the new setting and the new time.
    form.Model().settings.Sec = c.second_hand;
    f.clock.Set(c.now);
    form.ClockTimerTimer();
    EXPECT_EQ(f.timer.interval, c.interval);
  }
}

TEST(MainForm, TickPresentsOnlyWhatChanged) {
  ClockFixture f;
  MainForm& form = f.Start();
  f.clock.Advance(std::chrono::seconds(1));
  form.ClockTimerTimer();
  // Entry 0 is the frame from Start, entry 1 the tick.
  ASSERT_EQ(f.window.presented.size(), 2u);
  EXPECT_FALSE(f.window.presented[1].whole_frame);
  EXPECT_EQ(f.window.presented[1].changed.size(), 4u);  // old hand's two boxes, new hand's two
  // A new minute moves the minute hand, so the face is redrawn and the whole frame counts as
  // changed.
  f.clock.Set(LocalDateTime::FromParts(2024, 6, 4, 10, 16, 0));
  form.ClockTimerTimer();
  EXPECT_TRUE(f.window.presented[2].whole_frame);
}

TEST(MainForm, DragStopsAtTheScreenEdges) {
  struct Case {
    int32_t dx, dy;
    int32_t x, y;
  };
  // Travel is added to the place at the press and then limited to 0..1520 across and 0..680 down,
  // the room that a side of 400 leaves on a 1920 by 1080 screen.
  const Case cases[] = {
      {100, 50, 1000 + 100, 300 + 50},
      {5000, 0, 1920 - 400, 300},
      {0, 5000, 1000, 1080 - 400},
      {-5000, -5000, 0, 0},
  };
  for (const Case& c : cases) {
    ClockFixture f;
    f.StoreHead();
    f.StorePlace(1000, 300, 400, 400);
    MainForm& form = f.Start();
    const size_t before = f.window.presented.size();
    // Mouse positions are relative to the window. The press clears the hint, which returns on
    // release.
    form.FormMouseDown(MouseButton::Left, 200, 200);
    EXPECT_EQ(f.window.hint, u"");
    form.FormMouseMove(200 + c.dx, 200 + c.dy);
    EXPECT_EQ(f.Placement(), (WindowPlacement{c.x, c.y, 400, 400}));
    EXPECT_EQ(f.window.presented.size(), before + 1);  // a move presents, never redraws
    form.FormMouseUp(MouseButton::Left, 200 + c.dx, 200 + c.dy);
    EXPECT_NE(f.window.hint.find(u"Tuesday"), std::u16string::npos);
    // A left drag never opens the menu.
    EXPECT_TRUE(f.menu.popups.empty());
  }
}

// Presses that must not move, resize or open anything: a left click without
// movement (it refreshes the hint), a right drag straight down (only
// horizontal travel resizes, and any travel suppresses the menu), and the
// middle button (it only clears the hint).
TEST(MainForm, PressesThatChangeNothing) {
  struct Case {
    MouseButton button;
    int32_t to_x, to_y;
    bool hint_after;
  };
  for (const Case& c :
       {Case{MouseButton::Left, 10, 10, true}, Case{MouseButton::Right, 10, 90, false},
        Case{MouseButton::Middle, 300, 400, false}}) {
    ClockFixture f;
    MainForm& form = f.Start();
    // Entering sets the hint first, so the empty hint after the press is known to come from the
    // press.
    form.FormMouseEnter();
    const WindowPlacement before = f.Placement();
    const size_t presented = f.window.presented.size();
    form.FormMouseDown(c.button, 10, 10);
    EXPECT_TRUE(f.window.hint.empty());
    form.FormMouseMove(c.to_x, c.to_y);
    form.FormMouseUp(c.button, c.to_x, c.to_y);
    EXPECT_EQ(f.Placement(), before);
    // A first resize move draws the same side again: the last drag's side is 0.
    if (c.button != MouseButton::Right) {
      EXPECT_EQ(f.window.presented.size(), presented);
    }
    EXPECT_TRUE(f.menu.popups.empty());
    EXPECT_EQ(f.window.hint.empty(), !c.hint_after);
    EXPECT_EQ(f.window.cursor, PointerCursor::Hand);
  }
}

TEST(MainForm, RightDragResizes) {
  ClockFixture f;
  f.StoreHead();
  f.StorePlace(1920 - 100, 100, 300, 300);  // clamped to left 1620
  MainForm& form = f.Start();
  EXPECT_EQ(f.Placement().Fx, 1620);
  // The wanted side is the side at the press plus the horizontal travel since the press, not since
  // the last move: 300 + 100 = 400, then 300 - 100 = 200.
  form.FormMouseDown(MouseButton::Right, 150, 150);
  EXPECT_EQ(f.window.cursor, PointerCursor::SizeAll);
  form.FormMouseMove(250, 150);  // would be 400: the right edge allows 300
  // The left edge stays put during a resize, so the room is 1920 - 1620 = 300.
  EXPECT_EQ(f.Placement().Fw, 300);
  form.FormMouseMove(50, 150);  // 200: the minimum wins
  EXPECT_EQ(f.Placement(), (WindowPlacement{1620, 100, 255, 255}));
  form.FormMouseUp(MouseButton::Right, 50, 150);
  EXPECT_TRUE(f.menu.popups.empty());
  EXPECT_EQ(f.window.cursor, PointerCursor::Hand);

  // Left at W - 100: the minimum side reaches 155 pixels past the edge.
  ClockFixture g;
  g.Start();
  // Written straight into the model, since a stored place would have been clamped on loading.
  g.form->Model().placement.Fx = 1920 - 100;
  g.form->FormMouseDown(MouseButton::Right, 10, 10);
  // 540 + 10 is cut to the 100 pixels of room and then raised to 255, so the minimum is applied
  // after the edge limit and wins over it.
  g.form->FormMouseMove(20, 10);
  EXPECT_EQ(g.Placement().Fw, 255);
}

TEST(MainForm, ResizeRedrawsOnlyWhenTheSideChanges) {
  ClockFixture f;
  MainForm& form = f.Start();
  form.FormMouseDown(MouseButton::Right, 100, 100);
  // Ten pixels to the left: 540 - 10 = 530.
  form.FormMouseMove(90, 100);
  const size_t after_first = f.window.presented.size();
  EXPECT_EQ(f.Placement().Fw, 530);
  EXPECT_EQ(form.Model().geometry.MarkRadius, 232);  // rebuilt for 530
  form.FormMouseMove(90, 300);                       // vertical travel: same side, nothing redrawn
  EXPECT_EQ(f.window.presented.size(), after_first);
  form.FormMouseUp(MouseButton::Right, 90, 300);
  // The pointer travelled, so the release ends a resize and opens no menu.
  EXPECT_TRUE(f.menu.popups.empty());
}

TEST(MainForm, RightClickOpensTheMenuAtThePointer) {
  ClockFixture f;
  MainForm& form = f.Start();
  form.FormMouseDown(MouseButton::Right, 30, 40);
  form.FormMouseUp(MouseButton::Right, 30, 40);
  ASSERT_EQ(f.menu.popups.size(), 1u);
  // The press is relative to the window and the menu wants screen coordinates: with the clock at
  // (1380, 0) the menu opens at (1410, 40).
  EXPECT_EQ(f.menu.popups[0], (std::pair{f.Placement().Fx + 30, f.Placement().Fy + 40}));
}

TEST(MainForm, TheItemChosenInTheClocksMenuRuns) {
  ClockFixture f;
  MainForm& form = f.Start();
  // The fake menu answers its next popup with this item, as if the user had picked it.
  f.menu.choice = MenuItem::Exit1;
  form.FormMouseDown(MouseButton::Right, 30, 40);
  form.FormMouseUp(MouseButton::Right, 30, 40);
  EXPECT_TRUE(f.window.closed);
  // A dismissed menu runs nothing.
  ClockFixture g;
  g.Start().FormMouseDown(MouseButton::Right, 30, 40);
  g.form->FormMouseUp(MouseButton::Right, 30, 40);
  EXPECT_EQ(g.menu.popups.size(), 1u);
  EXPECT_FALSE(g.window.closed);
}

TEST(MainForm, LeavingTheWindowEndsADrag) {
  ClockFixture f;
  MainForm& form = f.Start();
  const WindowPlacement before = f.Placement();
  form.FormMouseDown(MouseButton::Left, 30, 40);
  form.FormMouseLeave();
  // Had the drag survived leaving, this move would carry the clock 360 pixels down.
  form.FormMouseMove(300, 400);
  EXPECT_EQ(f.Placement(), before);
}

// Another window's capture or grab ends a drag or resize where it is, and a
// drag that re-enters the window keeps the press's cursor and empty hint.
TEST(MainForm, APointerTakenMidGestureEndsIt) {
  for (const MouseButton button : {MouseButton::Left, MouseButton::Right}) {
    ClockFixture f;
    MainForm& form = f.Start();
    form.FormMouseDown(button, 30, 40);
    form.FormMouseMove(60, 70);
    const WindowPlacement moved = f.Placement();
    // Entering normally sets the hint and the hand cursor. During a gesture it must leave both as
    // the press set them.
    form.FormMouseEnter();
    EXPECT_EQ(f.window.hint, u"");
    EXPECT_EQ(f.window.cursor,
              button == MouseButton::Right ? PointerCursor::SizeAll : PointerCursor::Hand);
    // Stands in for the release that never arrives; without it the next move would go on dragging
    // or resizing.
    form.FormPointerLost();
    EXPECT_EQ(f.window.cursor, PointerCursor::Hand);
    form.FormMouseMove(300, 400);
    EXPECT_EQ(f.Placement(), moved);
  }
}

TEST(MainForm, DisplayChangeToASmallerScreen) {
  ClockFixture f;
  f.StoreHead();
  f.StorePlace(1500, 700, 1000, 1000);
  MainForm& form = f.Start();
  // A side of 1000 fits, so only the position gives way: 1920 - 1000 = 920 and 1080 - 1000 = 80.
  EXPECT_EQ(f.Placement(), (WindowPlacement{920, 80, 1000, 1000}));
  f.system.screen = {0, 0, 1024, 200};
  form.WMDisplayChange();
  // The side drops to the screen's shorter side, 200, and the left edge to 1024 - 200 = 824. A
  // side of 255 would not fit, so the screen wins over the minimum here, unlike in a resize.
  EXPECT_EQ(f.Placement(), (WindowPlacement{824, 0, 200, 200}));  // no 255 minimum here
  // The bitmaps and the geometry must follow the new side, or the next frame would be drawn with
  // points meant for a side of 1000.
  EXPECT_EQ(f.bitmaps.last_side, 200);
  EXPECT_EQ(form.Model().geometry.MarkRadius, 88);
  EXPECT_TRUE(f.window.presented.back().whole_frame);
  EXPECT_TRUE(f.timer.enabled);
}

TEST(MainForm, PrimaryScreenRightOfAnother) {
  ClockFixture f;
  f.registry = FakeRegistry();
  // The primary screen starts at x = 1280, so every horizontal limit has to add that origin.
  f.system.screen = {1280, 0, 1920, 1080};
  MainForm& form = f.Start();
  EXPECT_EQ(f.Placement(), (WindowPlacement{1280 + 1920 - 540, 0, 540, 540}));
  form.FormMouseDown(MouseButton::Left, 10, 10);
  form.FormMouseMove(-5000, 10);
  EXPECT_EQ(f.Placement().Fx, 1280);  // stops at the primary's left edge
  form.FormMouseUp(MouseButton::Left, -5000, 10);
  // Stored places on the other monitor come back onto the primary.
  ClockFixture g;
  g.system.screen = {1280, 0, 1920, 1080};
  g.StoreHead();
  // A left of 100 is on the screen to the left of the primary one and is pulled to 1280.
  g.StorePlace(100, 100, 400, 400);
  g.Start();
  EXPECT_EQ(g.Placement(), (WindowPlacement{1280, 100, 400, 400}));
}

// A panel's strut moves only the first place; a stored place, and a drag,
// may still cover the panel.
TEST(MainForm, ANewClockKeepsOffPanels) {
  ClockFixture f;
  f.registry = FakeRegistry();
  // The panels take 40 pixels at the top and 40 at the right. The side is still half the screen's
  // height, 540, rather than half the work area's; only the corner moves, to 1880 - 540 = 1340 and
  // 40.
  f.system.work_area = ScreenRect{0, 40, 1880, 1040};
  MainForm& form = f.Start();
  EXPECT_EQ(f.Placement(), (WindowPlacement{1880 - 540, 40, 540, 540}));
  form.FormMouseDown(MouseButton::Left, 10, 10);
  // 110 pixels up from 40 would be -70, and the stop is the screen's top at 0, not the work area's
  // at 40.
  form.FormMouseMove(10, -100);
  EXPECT_EQ(f.Placement().Fy, 0);
  form.FormMouseUp(MouseButton::Left, 10, -100);
  ClockFixture g;
  g.system.work_area = ScreenRect{0, 40, 1880, 1040};
  g.StoreHead();
  // The right edge at 1900 and the top at 0 both overlap the panels, and the place is kept all the
  // same.
  g.StorePlace(1500, 0, 400, 400);
  g.Start();
  EXPECT_EQ(g.Placement(), (WindowPlacement{1500, 0, 400, 400}));
}

TEST(MainForm, TheSystemsPlaceIsWhereADragStarts) {
  ClockFixture f;
  f.registry = FakeRegistry();
  MainForm& form = f.Start();
  const size_t presented = f.window.presented.size();
  // A window manager keeps the clock below a 40-pixel panel.
  form.WMWindowPosChanged({1380, 40, 540, 540});
  EXPECT_EQ(f.Placement(), (WindowPlacement{1380, 40, 540, 540}));
  EXPECT_EQ(f.window.presented.size(), presented);  // nothing redrawn or presented
  form.FormMouseDown(MouseButton::Left, 100, 100);
  form.FormMouseMove(93, 105);
  // 1380 - 7 and 40 + 5; starting from the old place would have given a top of 5.
  EXPECT_EQ(f.Placement(), (WindowPlacement{1373, 45, 540, 540}));
  form.FormMouseUp(MouseButton::Left, 93, 105);
  form.FormDestroy();
  EXPECT_EQ(f.registry.Dword(kKey, u"Fy"), 45);

  // A size the system imposed is drawn for, square and within the screen.
  ClockFixture g;
  // The shorter of 600 and 500 becomes the side, since the dial is square.
  g.Start().WMWindowPosChanged({100, 100, 600, 500});
  EXPECT_EQ(g.Placement(), (WindowPlacement{100, 100, 500, 500}));
  DialGeometry for_500;
  BuildDialGeometry(500, for_500);
  // Compared with tables built afresh for 500, so an entry left over from the side of 540 would
  // show.
  EXPECT_EQ(g.form->Model().geometry, for_500);
  EXPECT_EQ(g.window.presented.back().placement.Fw, 500);
}

TEST(MainForm, ResizeAfterADisplayChangeRedrawsForTheGeometrysSide) {
  ClockFixture f;
  MainForm& form = f.Start();
  // Sets up a side that was dragged to 530 and then changed by something other than a drag. The
  // first drag leaves 530 as the last drag's side, the small screen cuts the clock to 400, and the
  // large screen does not enlarge it again.
  form.FormMouseDown(MouseButton::Right, 100, 100);
  form.FormMouseMove(90, 100);  // 540 - 10
  form.FormMouseUp(MouseButton::Right, 90, 100);
  ASSERT_EQ(f.Placement().Fw, 530);
  f.system.screen = {0, 0, 1024, 400};
  form.WMDisplayChange();
  ASSERT_EQ(f.Placement().Fw, 400);
  f.system.screen = {0, 0, 1920, 1080};
  form.WMDisplayChange();
  ASSERT_EQ(f.Placement().Fw, 400);
  // A right drag that stops exactly on the last drag's side, 530.
  form.FormMouseDown(MouseButton::Right, 100, 100);
  const size_t presented = f.window.presented.size();
  // 400 + 130 = 530, the last drag's side once more. Comparing with that side alone would skip the
  // redraw and leave the geometry of 400 in a window of 530.
  form.FormMouseMove(230, 100);
  EXPECT_EQ(f.Placement().Fw, 530);
  EXPECT_EQ(form.Model().geometry.MarkRadius, 232);  // built for 530, not 400
  ASSERT_EQ(f.window.presented.size(), presented + 1);
  EXPECT_EQ(f.window.presented.back().placement.Fw, 530);
}

TEST(MainForm, CompositionChangeSwitchesTheRenderer) {
  ClockFixture f;
  MainForm& form = f.Start();
  EXPECT_FALSE(form.UsesDirect2D());
  // Composition is switched on only after Start, so the form has to change its back-end while
  // running.
  f.system.composition = true;
  form.WMDwmCompositionChanged();
  EXPECT_TRUE(form.CompositionEnabled());
  EXPECT_TRUE(form.UsesDirect2D());
  EXPECT_TRUE(f.timer.enabled);
  f.system.composition = false;
  form.WMDwmCompositionChanged();
  EXPECT_FALSE(form.UsesDirect2D());
  // The back-end changed twice, but whether Direct2D is available was asked once.
  EXPECT_EQ(f.system.direct2d_asked, 1);  // the answer is kept
}

TEST(MainForm, CompositionChangeWhileHiddenRendersButDoesNotPresent) {
  ClockFixture f;
  f.StoreHead(2, false, true);
  MainForm& form = f.Start();
  f.system.composition = true;
  // Emptied so that an entry found afterwards can only come from the composition change.
  f.direct2d.log.clear();
  form.WMDwmCompositionChanged();
  EXPECT_TRUE(form.UsesDirect2D());
  // The new back-end draws even while hidden, which leaves its frame ready, but nothing is
  // presented and the timer stays off.
  EXPECT_FALSE(f.direct2d.log.empty());
  EXPECT_TRUE(f.window.presented.empty());
  EXPECT_FALSE(f.timer.enabled);
  form.WMDisplayChange();
  EXPECT_TRUE(f.window.presented.empty());
  EXPECT_FALSE(f.timer.enabled);
}

TEST(MainForm, OldSystemOrNoCompositionQueryKeepsGdiPlus) {
  // Composition is on in both rounds, so only the old major version or the lacking query can be
  // what keeps GDI+.
  for (const bool old : {true, false}) {
    ClockFixture f;
    f.system.composition = true;
    if (old) {
      f.system.major_version = 5;
    } else {
      f.system.composition_query = false;
    }
    MainForm& form = f.Start();
    EXPECT_FALSE(form.UsesDirect2D());
    EXPECT_FALSE(form.CompositionEnabled());
  }
  // The counterpart: with neither obstacle, composition at start selects Direct2D, and the About
  // dialog is told that glass is available.
  ClockFixture f;
  f.system.composition = true;
  EXPECT_TRUE(f.Start().UsesDirect2D());
  f.form->MenuCommand(MenuItem::About1);
  EXPECT_EQ(f.dialogs.info_glass, std::vector<bool>{true});
}

TEST(MainForm, MenuCommands) {
  ClockFixture f;
  MainForm& form = f.Start();
  form.MenuCommand(MenuItem::Stayontop1);
  EXPECT_TRUE(f.window.on_top);
  EXPECT_TRUE(f.menu.items[MenuItem::Stayontop1].checked);
  // The second call undoes the first, so the item toggles.
  form.MenuCommand(MenuItem::Stayontop1);
  EXPECT_FALSE(f.window.on_top);
  form.MenuCommand(MenuItem::ChooseColors1);
  // Choosing the item again asks for the dialog again; the form does not swallow the second
  // request.
  form.MenuCommand(MenuItem::ChooseColors1);
  EXPECT_EQ(f.dialogs.face_shown, 2);
  form.MenuCommand(MenuItem::Exit1);
  EXPECT_TRUE(f.window.closed);
}

TEST(MainForm, StartAtLogOnFollowsTheCheckMarkAtSave) {
  ClockFixture f;
  f.StoreHead(2, false, false, true);
  // An entry with another command is already there. Two toggles end on the checked state, and the
  // entry must then name this program's own path, in quotes.
  f.auto_start.command = u"\"old\"";
  MainForm& form = f.Start();
  EXPECT_TRUE(f.menu.items[MenuItem::StartwithWindows1].checked);
  EXPECT_TRUE(f.menu.items[MenuItem::StartwithWindows1].enabled);
  form.MenuCommand(MenuItem::StartwithWindows1);
  form.MenuCommand(MenuItem::StartwithWindows1);
  form.FormDestroy();
  EXPECT_EQ(f.auto_start.command, u"\"" + f.system.path + u"\"");

  ClockFixture g;
  // Here the mark starts cleared, so two toggles end without an entry.
  g.Start().MenuCommand(MenuItem::StartwithWindows1);
  g.form->MenuCommand(MenuItem::StartwithWindows1);
  g.form->FormDestroy();
  EXPECT_FALSE(g.auto_start.command);
}

// Where no entry can start this copy (its path cannot be written in one), the
// item is greyed with the user's choice shown, that choice is saved as it was,
// and an entry of another copy is left alone either way.
TEST(MainForm, StartAtLogOnIsGreyedWhereNoEntryCanStartTheProgram) {
  for (const bool chosen : {true, false}) {
    ClockFixture f;
    f.StoreHead(2, false, false, chosen);
    f.auto_start.available = false;
    f.auto_start.command = u"\"/opt/other/velmorant\"";
    MainForm& form = f.Start();
    EXPECT_FALSE(f.menu.items[MenuItem::StartwithWindows1].enabled);
    EXPECT_EQ(f.menu.items[MenuItem::StartwithWindows1].checked, chosen);
    // The item is greyed, so the command must change neither the mark nor the entry.
    form.MenuCommand(MenuItem::StartwithWindows1);  // an accelerator may still reach it
    EXPECT_EQ(f.menu.items[MenuItem::StartwithWindows1].checked, chosen);
    form.FormDestroy();
    EXPECT_EQ(f.registry.Dword(kKey, u"AutoRun"), int32_t{chosen});
    // The auto-start port was not asked to change anything, not even with the value it already
    // held.
    EXPECT_EQ(f.auto_start.calls, 0);
    EXPECT_EQ(f.auto_start.command, u"\"/opt/other/velmorant\"");
  }
}

// A change is saved a moment later, with any others of that moment, so that
// a crash or a kill loses none; ticks alone write nothing.
TEST(MainForm, ChangesAreSavedSoonAndTicksWriteNothing) {
  ClockFixture f;
  f.StoreHead();
  f.StorePlace(100, 100, 400, 400);
  MainForm& form = f.Start();
  const std::size_t writes = f.registry.write_log.size();
  // Ticks without a change must neither arm the save timer nor write.
  for (int i = 0; i < 3; ++i) form.ClockTimerTimer();
  EXPECT_FALSE(f.save_timer.enabled);
  EXPECT_EQ(f.registry.write_log.size(), writes);

  // The cases run in turn on one form. Each ends by firing the save timer, so the next one starts
  // with it off and its own change has to arm it.
  const struct {
    const char* change;
    std::function<void()> make;
    std::u16string value;
    int32_t saved;
  } cases[] = {
      {"a drag",
       [&] {
         form.FormMouseDown(MouseButton::Left, 10, 10);
         // 20 pixels to the right of the stored left of 100, hence the expected 120.
         form.FormMouseMove(30, 10);
         form.FormMouseUp(MouseButton::Left, 30, 10);
       },
       u"Fx", 120},
      {"a language", [&] { form.MenuCommand(MenuItem::Persian1); }, u"Language", 0},
      {"a colour in the Face dialog",
       [&] {
         // The dialog writes straight into the settings, so it is the tick after it that has to
         // notice the difference.
         form.Model().settings.BKColor = 0x010203;
         form.ClockTimerTimer();  // the dialog's redraw
       },
       u"BKColor", 0x010203},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    EXPECT_TRUE(f.save_timer.enabled);
    EXPECT_EQ(f.save_timer.interval, 1500);
    // Counts how often the interval was set. If each tick armed the timer again, a clock ticking
    // every second would push a save due after 1500 ms back forever.
    const std::size_t armed = f.save_timer.intervals_set.size();
    form.ClockTimerTimer();  // a tick must not put the save off
    EXPECT_EQ(f.save_timer.intervals_set.size(), armed);
    // Still the old value: arming the timer must not write yet.
    EXPECT_NE(f.registry.Dword(kKey, c.value), c.saved);
    form.SaveTimerTimer();
    EXPECT_FALSE(f.save_timer.enabled);
    EXPECT_EQ(f.registry.Dword(kKey, c.value), c.saved);
  }
  // The log-on entry follows its check mark at once.
  form.MenuCommand(MenuItem::StartwithWindows1);
  EXPECT_EQ(f.auto_start.command, u"\"" + f.system.path + u"\"");
  // Stored without SaveTimerTimer having run, so the entry and the saved mark cannot disagree
  // after a crash.
  EXPECT_EQ(f.registry.Dword(kKey, u"AutoRun"), 1);
}

// A hidden clock whose tray went away unannounced comes back when the
// program is started again; a shown one stays as it is.
TEST(MainForm, AnotherStartShowsAHiddenClock) {
  ClockFixture f;
  MainForm& form = f.Start();
  // A request while the clock is shown must not toggle it into hiding.
  form.ShowRequested();
  EXPECT_TRUE(form.ClockShown());
  form.MenuCommand(MenuItem::Hide1);
  ASSERT_FALSE(form.ClockShown());
  ASSERT_FALSE(f.window.visible);
  form.ShowRequested();
  EXPECT_TRUE(form.ClockShown());
  EXPECT_TRUE(f.window.visible);
  EXPECT_TRUE(f.timer.enabled);
}

TEST(MainForm, SaveThenLoadRestoresTheSameState) {
  ClockFixture f;
  MainForm& form = f.Start();
  form.MenuCommand(MenuItem::Persian1);
  form.MenuCommand(MenuItem::Stayontop1);
  form.MenuCommand(MenuItem::StartwithWindows1);
  // Values that differ from the defaults, so a setting that was not saved would come back visibly
  // wrong. Levels 20 and 3 give alphas of 96 and 232.
  form.Model().settings.BKColor = 0x010203;
  form.Model().settings.Dots = false;
  form.Model().settings.SetBackLevel(20);
  form.Model().settings.SetTotalLevel(3);
  form.FormMouseDown(MouseButton::Left, 100, 100);
  // 50 to the left and 20 down, from (1380, 0) to (1330, 20).
  form.FormMouseMove(50, 120);
  form.FormMouseUp(MouseButton::Left, 50, 120);
  form.MenuCommand(MenuItem::Hide1);
  const WindowPlacement placement = f.Placement();
  const FaceSettings settings = form.Model().settings;
  form.FormDestroy();
  EXPECT_EQ(f.registry.String(kKey, u"Version"), u"2");

  ClockFixture g;
  // Only the registry is carried over, so whatever the second form shows was read from it. The
  // log-on check mark, for one, returns although this fixture's auto-start fake holds no entry.
  g.registry = f.registry;
  MainForm& again = g.Start();
  EXPECT_EQ(g.Placement(), placement);
  EXPECT_EQ(again.Model().settings, settings);
  EXPECT_EQ(again.Language(), LanguageId::Persian);
  EXPECT_TRUE(g.window.on_top);
  EXPECT_TRUE(g.menu.items[MenuItem::StartwithWindows1].checked);
  EXPECT_FALSE(again.ClockShown());
}

TEST(MainForm, TimeChangeRedrawsAtOnce) {
  ClockFixture f;
  MainForm& form = f.Start();
  // The clock jumps backwards, so staleness has to be judged by a difference in the time and not
  // by the time having grown.
  f.clock.Set(LocalDateTime::FromParts(2024, 6, 4, 3, 0, 0));
  const size_t intervals = f.timer.intervals_set.size();
  form.WMTimeChange();
  EXPECT_EQ(form.Model().shown, (ShownTime{3, 0, 0}));
  EXPECT_TRUE(f.window.presented.back().whole_frame);
  // The redraw happens inside the call, and the running timer keeps the interval it had.
  EXPECT_EQ(f.timer.intervals_set.size(), intervals);  // not re-armed
}

}  // namespace
}  // namespace velmorant
