#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velmorant {

enum class DialogKind { Face, Info };

// The two modeless dialogs as both desktops keep them: at most one of each
// kind; a request for an open one brings that one up again, and so does a
// request for the program's front, which goes to the one active last; a
// dialog is forgotten once its window is destroyed, and the next request
// builds a new one. The desktop's dialog types stay opaque here: the rule
// owns them and asks the desktop to present them by kind.
template <typename Face, typename Info>
class OpenDialogs {
 public:
  using Present = std::function<void(DialogKind)>;

  explicit OpenDialogs(Present present) : present_(std::move(present)) {}
  ~OpenDialogs() { CloseAll(); }
  OpenDialogs(const OpenDialogs&) = delete;
  OpenDialogs& operator=(const OpenDialogs&) = delete;

  // Null while that dialog is closed.
  Face* FaceDialog() const { return face_.get(); }
  Info* InfoDialog() const { return info_.get(); }

  // `build` makes the dialog when none is open; it may return null when the
  // desktop refuses the window, and then nothing is shown.
  template <typename Build>
  void ShowFace(Build&& build) {
    Show(face_, DialogKind::Face, std::forward<Build>(build));
  }
  template <typename Build>
  void ShowInfo(Build&& build) {
    Show(info_, DialogKind::Info, std::forward<Build>(build));
  }

  // The open dialog that was active last comes up; with none active yet, the
  // Face dialog before the Info dialog.
  void BringToFront() {
    if (const std::optional<DialogKind> front = Front()) present_(*front);
  }
  std::optional<DialogKind> Front() const {
    if (last_active_ && IsOpen(*last_active_)) return last_active_;
    if (face_) return DialogKind::Face;
    if (info_) return DialogKind::Info;
    return std::nullopt;
  }

  // What the dialogs' windows report. Destroyed may delete the dialog that
  // reports it, from inside its own window's handler.
  void Activated(DialogKind kind) {
    if (IsOpen(kind)) last_active_ = kind;
  }
  void Destroyed(DialogKind kind) {
    if (kind == DialogKind::Face) face_.reset();
    if (kind == DialogKind::Info) info_.reset();
    if (last_active_ == kind) last_active_.reset();
  }
  void CloseAll() {
    info_.reset();
    face_.reset();
    last_active_.reset();
  }

 private:
  bool IsOpen(DialogKind kind) const {
    return kind == DialogKind::Face ? face_ != nullptr : info_ != nullptr;
  }

  template <typename Dialog, typename Build>
  void Show(std::unique_ptr<Dialog>& slot, DialogKind kind, Build&& build) {
    if (!slot) slot = build();
    if (!slot) return;
    last_active_ = kind;
    present_(kind);
  }

  Present present_;
  std::unique_ptr<Face> face_;
  std::unique_ptr<Info> info_;
  std::optional<DialogKind> last_active_;
};

}  // namespace velmorant
