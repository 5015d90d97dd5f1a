#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "app/ports/dialog_host.h"
#include "dialogs/face_dialog.h"
#include "platform/gtk/gtk_face_dialog.h"
#include "platform/gtk/gtk_info_dialog.h"
#include "platform/gtk/gtk_object_ptr.h"
#include "platform/gtk/gtk_shell.h"

namespace velmorant {

// Opens the Face and Info dialogs, at most one of each, and deletes each one
// when its window is closed; the next request builds a new one. Open dialogs
// are destroyed with the host.
class GtkDialogHost final : public DialogHost {
 public:
  // The icons may be null; the host keeps a reference to each.
  // `language` tells the interface language when a dialog is built.
  GtkDialogHost(FaceSettings& settings, ClockPreview& preview, GdkPixbuf* app_icon,
                GdkPixbuf* maker_icon, std::function<LanguageId()> language = {});
  ~GtkDialogHost() override;
  GtkDialogHost(const GtkDialogHost&) = delete;
  GtkDialogHost& operator=(const GtkDialogHost&) = delete;

  void ShowFaceDialog() override;
  void ShowInfoDialog(bool use_glass) override;
  // Presents the open dialog that was active last, for a press on the tray icon.
  void BringToFront();

  // Null while the dialog is closed.
  GtkFaceDialog* FaceDialogWindow() const { return face_.get(); }
  GtkInfoDialog* InfoDialogWindow() const { return info_.get(); }

 private:
  enum class Dialog { None, Face, Info };

  static void Present(GtkWindow* window);
  DialogWindowEvents EventsOf(Dialog dialog);

  FaceSettings& settings_;
  ClockPreview& preview_;
  std::function<LanguageId()> language_;
  GObjectPtr<GdkPixbuf> app_icon_;
  GObjectPtr<GdkPixbuf> maker_icon_;
  GioShell shell_;
  std::unique_ptr<GtkFaceDialog> face_;
  std::unique_ptr<GtkInfoDialog> info_;
  Dialog last_active_ = Dialog::None;
};

}  // namespace velmorant
