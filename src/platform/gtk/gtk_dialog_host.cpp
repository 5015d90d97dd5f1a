/*
 * Opens the two dialogs on request and leaves to dialogs_ which of them exist and which comes
 * forward. Each request passes a factory that builds the dialog, and the dialog reports focus and
 * destruction back to dialogs_ through the events from EventsOf. Those events, and the icons and
 * shell lent to the Info dialog, belong to the host, so no dialog may outlive it.
 */
#include "platform/gtk/gtk_dialog_host.h"

#include <memory>
#include <utility>

namespace velmorant {

GtkDialogHost::GtkDialogHost(FaceSettings& settings, ClockPreview& preview, GdkPixbuf* app_icon,
                             GdkPixbuf* maker_icon, std::function<LanguageId()> language,
                             std::function<void(GtkWindow*)> activate)
    : settings_(settings),
      preview_(preview),
      language_(std::move(language)),
      activate_(std::move(activate)),
      app_icon_(GObjectPtr<GdkPixbuf>::Share(app_icon)),
      maker_icon_(GObjectPtr<GdkPixbuf>::Share(maker_icon)),
      dialogs_([this](DialogKind kind) { Present(kind); }) {}

// The dialogs use the shell and the icons, so they go first.
GtkDialogHost::~GtkDialogHost() {
  dialogs_.CloseAll();
}

void GtkDialogHost::ShowFaceDialog() {
  dialogs_.ShowFace([this] {
    // The language is asked for inside the factory, so it is the one in force when the dialog is
    // built; without a callback it is English.
    return std::make_unique<GtkFaceDialog>(settings_, preview_, EventsOf(DialogKind::Face),
                                           language_ ? language_() : LanguageId::English);
  });
}

void GtkDialogHost::ShowInfoDialog(bool use_glass) {
  dialogs_.ShowInfo([this, use_glass] {
    return std::make_unique<GtkInfoDialog>(use_glass, shell_, app_icon_.Get(), maker_icon_.Get(),
                                           EventsOf(DialogKind::Info));
  });
}

void GtkDialogHost::BringAppToFront() {
  dialogs_.BringToFront();
}

void GtkDialogHost::ClockPressed() {
  if (GtkInfoDialog* info = InfoDialogWindow()) info->ClickedElsewhere();
}

// The dialog of this kind must already be held by dialogs_, since its pointer is used without a
// null check.
void GtkDialogHost::Present(DialogKind kind) {
  GtkWindow* window = kind == DialogKind::Face ? FaceDialogWindow()->Window()
                                               : InfoDialogWindow()->Window();
  gtk_window_set_keep_above(window, TRUE);
  // The time of the current user event lets the window manager see that the request follows from
  // user input.
  gtk_window_present_with_time(window, gtk_get_current_event_time());
  if (activate_) activate_(window);
}

DialogWindowEvents GtkDialogHost::EventsOf(DialogKind kind) {
  DialogWindowEvents events;
  events.activated = [this, kind] { dialogs_.Activated(kind); };
  events.destroyed = [this, kind] { dialogs_.Destroyed(kind); };
  return events;
}

}  // namespace velmorant
