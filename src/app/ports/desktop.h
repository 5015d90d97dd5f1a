#pragma once

#include "app/ports/auto_start_entry.h"
#include "app/ports/bitmap_factory.h"
#include "app/ports/clock_timer.h"
#include "app/ports/clock_window.h"
#include "app/ports/dialog_host.h"
#include "app/ports/popup_menu.h"
#include "app/ports/registry.h"
#include "app/ports/system_facts.h"
#include "app/ports/tray_icon.h"
#include "common/clock.h"
#include "render/direct2d_api.h"
#include "render/gdiplus_api.h"

namespace velmorant {

// Everything the clock needs from the desktop it runs on.
struct Desktop {
  const Clock& clock;
  SystemFacts& system;
  ClockWindow& window;
  ClockTimer& timer;
  // Fires once, a moment after the user changed a setting: the change is
  // saved then, in case the program never exits cleanly.
  ClockTimer& save_timer;
  PopupMenu& menu;
  TrayIcon& tray;
  Registry& registry;
  AutoStartEntry& auto_start;
  BitmapFactory& bitmaps;
  GdiPlusApi& gdiplus;
  Direct2DApi& direct2d;
  DialogHost& dialogs;
};

}  // namespace velmorant
