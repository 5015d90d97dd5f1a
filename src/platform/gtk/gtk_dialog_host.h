#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "app/open_dialogs.h"
#include "app/ports/dialog_host.h"
#include "dialogs/face_dialog.h"
#include "platform/gtk/gtk_face_dialog.h"
#include "platform/gtk/gtk_info_dialog.h"
#include "platform/gtk/gtk_object_ptr.h"
#include "platform/gtk/gtk_shell.h"

namespace velmorant {

// Opens the Face and Info dialogs by the OpenDialogs rule. Open dialogs are
// destroyed with the host.
class GtkDialogHost final : public DialogHost {
 public:
  // The icons may be null; the host keeps a reference to each.
  // `language` tells the interface language when a dialog is built.
  // `activate` brings a presented dialog forward where presenting alone may
  // not (a window manager's focus-stealing prevention).
  GtkDialogHost(FaceSettings& settings, ClockPreview& preview, GdkPixbuf* app_icon,
                GdkPixbuf* maker_icon, std::function<LanguageId()> language = {},
                std::function<void(GtkWindow*)> activate = {});
  ~GtkDialogHost() override;
  GtkDialogHost(const GtkDialogHost&) = delete;
  GtkDialogHost& operator=(const GtkDialogHost&) = delete;

  void ShowFaceDialog() override;
  void ShowInfoDialog(bool use_glass) override;
  void BringAppToFront() override;
  // A button went down on the clock.
  void ClockPressed();

  // Null while the dialog is closed.
  GtkFaceDialog* FaceDialogWindow() const { return dialogs_.FaceDialog(); }
  GtkInfoDialog* InfoDialogWindow() const { return dialogs_.InfoDialog(); }

 private:
  void Present(DialogKind kind);
  DialogWindowEvents EventsOf(DialogKind kind);

  FaceSettings& settings_;
  ClockPreview& preview_;
  std::function<LanguageId()> language_;
  std::function<void(GtkWindow*)> activate_;
  GObjectPtr<GdkPixbuf> app_icon_;
  GObjectPtr<GdkPixbuf> maker_icon_;
  GioShell shell_;
  OpenDialogs<GtkFaceDialog, GtkInfoDialog> dialogs_;
};

}  // namespace velmorant
