#pragma once

namespace velmorant {

// Opens the two modeless dialogs. Each exists at most once: a second request
// brings the open one to the front. Both stay on top of other windows.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual void ShowFaceDialog() = 0;
  // use_glass: the desktop composites windows, so the dialog may look like glass.
  virtual void ShowInfoDialog(bool use_glass) = 0;
  // Brings the open dialog the user had active last to the front, for a
  // press on the tray icon; nothing when none is open.
  virtual void BringAppToFront() = 0;
};

}  // namespace velmorant
