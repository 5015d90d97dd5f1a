#pragma once

#include "app/ports/dialog_host.h"

namespace velmorant {

// The main window needs somewhere to open dialogs before the dialogs, which
// preview on the main window, can exist: requests go nowhere until a host is
// attached.
class DialogRelay final : public DialogHost {
 public:
  void Attach(DialogHost* host) { host_ = host; }
  void ShowFaceDialog() override {
    if (host_ != nullptr) host_->ShowFaceDialog();
  }
  void ShowInfoDialog(bool use_glass) override {
    if (host_ != nullptr) host_->ShowInfoDialog(use_glass);
  }
  void BringAppToFront() override {
    if (host_ != nullptr) host_->BringAppToFront();
  }

 private:
  DialogHost* host_ = nullptr;
};

}  // namespace velmorant
