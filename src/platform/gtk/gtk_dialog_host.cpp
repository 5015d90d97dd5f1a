#include "platform/gtk/gtk_dialog_host.h"

#include <utility>

namespace velmorant {

GtkDialogHost::GtkDialogHost(FaceSettings& settings, ClockPreview& preview, GdkPixbuf* app_icon,
                             GdkPixbuf* maker_icon, std::function<LanguageId()> language)
    : settings_(settings),
      preview_(preview),
      language_(std::move(language)),
      app_icon_(GObjectPtr<GdkPixbuf>::Share(app_icon)),
      maker_icon_(GObjectPtr<GdkPixbuf>::Share(maker_icon)) {}

// The dialogs use the shell and the icons, so they go first.
GtkDialogHost::~GtkDialogHost() {
  info_.reset();
  face_.reset();
}

void GtkDialogHost::ShowFaceDialog() {
  if (!face_) {
    face_ = std::make_unique<GtkFaceDialog>(settings_, preview_, EventsOf(Dialog::Face),
                                            language_ ? language_() : LanguageId::English);
  }
  last_active_ = Dialog::Face;
  Present(face_->Window());
}

void GtkDialogHost::ShowInfoDialog(bool use_glass) {
  if (!info_) {
    info_ = std::make_unique<GtkInfoDialog>(use_glass, shell_, app_icon_.Get(), maker_icon_.Get(),
                                            EventsOf(Dialog::Info));
  }
  last_active_ = Dialog::Info;
  Present(info_->Window());
}

void GtkDialogHost::BringToFront() {
  if (last_active_ == Dialog::Info && info_) return Present(info_->Window());
  if (face_) return Present(face_->Window());
  if (info_) Present(info_->Window());
}

void GtkDialogHost::Present(GtkWindow* window) {
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_present_with_time(window, gtk_get_current_event_time());
}

DialogWindowEvents GtkDialogHost::EventsOf(Dialog dialog) {
  DialogWindowEvents events;
  events.activated = [this, dialog] { last_active_ = dialog; };
  events.destroyed = [this, dialog] {
    if (dialog == Dialog::Face) face_.reset();
    if (dialog == Dialog::Info) info_.reset();
  };
  return events;
}

}  // namespace velmorant
