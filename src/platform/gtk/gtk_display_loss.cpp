#include "platform/gtk/gtk_display_loss.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace velmorant {
namespace {

std::function<void()>& SaveHook() {
  static std::function<void()> save;
  return save;
}

int OnDisplayLost(Display*) {
  if (auto& save = SaveHook()) {
    auto run = std::move(save);
    save = nullptr;  // once, even if saving ends in another I/O error
    run();
  }
  std::_Exit(0);
}

}  // namespace

void SaveBeforeDisplayLoss(std::function<void()> save) {
  SaveHook() = std::move(save);
  XSetIOErrorHandler(OnDisplayLost);
}

}  // namespace velmorant
