/*
 * Replaces the system, window, timer, menu, tray, dialogs and other ports with objects whose state
 * lives in public fields. A test arranges answers by setting fields such as outcome, choice or
 * work_area, runs the code under test, then reads back what it recorded. Some fields hold just the
 * latest value, while vectors and counters keep the history of calls. The fakes do not act on one
 * another: hiding the window, for instance, leaves the tray icon unchanged.
 */
#pragma once

// In-memory stand-ins for every port of the main window, recording what the
// clock asked of its desktop.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ports/bitmap_factory.h"
#include "app/ports/clock_timer.h"
#include "app/ports/clock_window.h"
#include "app/ports/dialog_host.h"
#include "app/ports/instance_lock.h"
#include "app/ports/popup_menu.h"
#include "app/ports/startup_messages.h"
#include "app/ports/system_facts.h"
#include "app/ports/tray_icon.h"
#include "fakes/fake_registry.h"

namespace velmorant {

// The composition state can be read only between a successful LoadCompositionQuery and
// UnloadCompositionQuery. Setting composition to true is therefore not enough: before loading, or
// with composition_query false, IsCompositionEnabled still answers false.
class FakeSystem final : public SystemFacts {
 public:
  std::optional<int32_t> major_version = 10;
  bool composition_query = true;  // whether the query loads
  bool composition = false;
  bool direct2d = true;
  // Counts the questions, so a test can check whether and how often support was looked up.
  int direct2d_asked = 0;
  bool query_loaded = false;
  ScreenRect screen{0, 0, 1920, 1080};
  std::optional<ScreenRect> work_area;
  std::u16string path = u"C:\\Program Files\\Velmorant\\Velmorant.exe";

  std::optional<int32_t> MajorVersion() override { return major_version; }
  // The assignment is intended: the result is both stored and returned, so a failed load also
  // clears an earlier successful one.
  bool LoadCompositionQuery() override { return query_loaded = composition_query; }
  bool IsCompositionEnabled() override { return query_loaded && composition; }
  void UnloadCompositionQuery() override { query_loaded = false; }
  bool Direct2DSupported() override {
    ++direct2d_asked;
    return direct2d;
  }
  ScreenRect PrimaryScreen() override { return screen; }
  // Without an explicit work area the whole screen is usable, as if no taskbar took space.
  ScreenRect PrimaryWorkArea() override { return work_area.value_or(screen); }
  std::u16string ProgramPath() override { return path; }
};

class FakeWindow final : public ClockWindow {
 public:
  bool layered = false;
  std::u16string caption;
  bool visible = false;
  bool on_top = false;
  PointerCursor cursor = PointerCursor::Hand;
  std::u16string hint;
  bool closed = false;
  int foreground = 0;
  // One Present call, with the change list copied out so that it can be examined after the
  // Presentation is gone. The frame is shared, not copied: it stays alive here, but later drawing
  // into the same bitmap shows through in earlier records.
  struct Presented {
    WindowPlacement placement;
    int32_t total_alpha;
    bool whole_frame;
    std::vector<PixelRect> changed;
    std::shared_ptr<const OwnedBitmap> frame;
  };
  std::vector<Presented> presented;

  void MakeLayered() override { layered = true; }
  void SetCaption(std::u16string_view text) override { caption = text; }
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  bool IsVisible() const override { return visible; }
  void SetStayOnTop(bool value) override { on_top = value; }
  bool IsStayOnTop() const override { return on_top; }
  void SetCursor(PointerCursor value) override { cursor = value; }
  void SetHint(std::u16string_view text) override { hint = text; }
  void Present(const Presentation& p) override {
    // The whole-frame flag is kept beside the rectangles, so a test can tell a full update from a
    // list of changed parts.
    presented.push_back({p.placement, p.total_alpha, p.changes.All(),
                         std::vector<PixelRect>(p.changes.begin(), p.changes.end()), p.frame});
  }
  void SetForeground() override { ++foreground; }
  void Close() override { closed = true; }
};

class FakeTimer final : public ClockTimer {
 public:
  int32_t interval = 1000;
  bool enabled = false;
  // Keeps repeated values too, so setting the same interval twice leaves two entries. Assigning
  // interval directly while arranging a test leaves none.
  std::vector<int32_t> intervals_set;
  void SetInterval(int32_t ms) override {
    interval = ms;
    intervals_set.push_back(ms);
  }
  void SetEnabled(bool value) override { enabled = value; }
};

class FakeMenu final : public PopupMenu {
 public:
  struct Item {
    std::u16string caption;
    bool enabled = true;
    bool checked = false;
  };
  std::map<MenuItem, Item> items;
  bool right_to_left = false;
  std::vector<std::pair<int32_t, int32_t>> popups;
  std::optional<MenuItem> choice;  // what the user picks in the next menu

  void SetCaption(MenuItem item, std::u16string_view caption) override {
    // operator[] creates the item on first use, enabled and unchecked, so the setters may come in
    // any order.
    items[item].caption = caption;
  }
  void SetEnabled(MenuItem item, bool enabled) override { items[item].enabled = enabled; }
  void SetChecked(MenuItem item, bool checked) override { items[item].checked = checked; }
  bool IsChecked(MenuItem item) const override {
    // Uses find because the method is const and a lookup must not add an item; an item not yet
    // touched counts as unchecked.
    const auto found = items.find(item);
    return found != items.end() && found->second.checked;
  }
  void SetRightToLeft(bool value) override { right_to_left = value; }
  std::optional<MenuItem> Popup(int32_t x, int32_t y) override {
    popups.emplace_back(x, y);
    // The choice is used up by one menu. A later Popup returns nullopt, as if the user had
    // dismissed it, until the test sets choice again.
    return std::exchange(choice, std::nullopt);
  }
};

class FakeTray final : public TrayIcon {
 public:
  bool visible = false;
  std::u16string hint;
  int after_menu = 0;
  bool in_tray = true;
  void SetVisible(bool value) override { visible = value; }
  bool InTray() const override { return in_tray; }
  void SetHint(std::u16string_view text) override { hint = text; }
  void AfterMenu() override { ++after_menu; }
};

// Bitmaps in plain memory.
class MemoryBitmaps final : public BitmapFactory {
 public:
  int created = 0;
  int32_t last_side = 0;
  std::shared_ptr<OwnedBitmap> Create(int32_t side) override {
    ++created;
    last_side = side;
    return std::make_shared<Memory>(side);
  }

 private:
  class Memory final : public OwnedBitmap {
   public:
    // Four bytes per pixel, all zero at first: a side of 100 takes 40,000 bytes with rows 400
    // bytes apart. Widening side first makes the whole product size_t, so it does not overflow
    // int32_t.
    explicit Memory(int32_t side)
        : side_(side), pixels_(static_cast<size_t>(side) * side * 4) {}
    PixelBitmap View() const override {
      // The cast lets a const View hand out writable pixels. The view points into this object's
      // vector, so it must not be used after the bitmap is destroyed.
      return PixelBitmap(const_cast<uint8_t*>(pixels_.data()), side_, side_ * 4);
    }

   private:
    int32_t side_;
    std::vector<uint8_t> pixels_;
  };
};

class FakeDialogs final : public DialogHost {
 public:
  int face_shown = 0;
  std::vector<bool> info_glass;
  int brought_to_front = 0;
  void ShowFaceDialog() override { ++face_shown; }
  void ShowInfoDialog(bool use_glass) override { info_glass.push_back(use_glass); }
  void BringAppToFront() override { ++brought_to_front; }
};

// A start-at-log-on entry that may be unable to name the program.
struct FakeAutoStartThatMayBeUnavailable final : FakeAutoStart {
  // Affects only the answer of Available; Set and Remove keep working as inherited, whatever this
  // says.
  bool available = true;
  bool Available() override { return available; }
};

class FakeInstanceLock final : public InstanceLock {
 public:
  LockOutcome outcome = LockOutcome::Owned;
  std::vector<std::u16string> names;
  // Records each name asked for but returns the preset outcome whatever the name, so repeated
  // calls do not contend with each other.
  LockOutcome Acquire(std::u16string_view name) override {
    names.emplace_back(name);
    return outcome;
  }
  void AskOwnerToShow() override { ++asked_to_show; }
  int asked_to_show = 0;
};

class FakeMessages final : public StartupMessages {
 public:
  std::vector<std::pair<std::u16string, std::u16string>> shown;  // caption, text
  void ShowError(std::u16string_view caption, std::u16string_view text) override {
    shown.emplace_back(caption, text);
  }
};

}  // namespace velmorant
