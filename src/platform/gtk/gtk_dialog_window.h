#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_object_ptr.h"

namespace velmorant {

// What a dialog tells the host that opened it.
struct DialogWindowEvents {
  std::function<void()> activated;  // the dialog took the keyboard focus
  std::function<void()> destroyed;  // the window is gone; the dialog may be deleted from here
};

// Signal handlers of one dialog. Each instance is kept alive until its
// handler is disconnected, so disconnecting never touches a freed widget.
class SignalConnections {
 public:
  SignalConnections() = default;
  ~SignalConnections() { DisconnectAll(); }
  SignalConnections(const SignalConnections&) = delete;
  SignalConnections& operator=(const SignalConnections&) = delete;

  void Connect(gpointer instance, const char* signal, GCallback handler, gpointer data);
  void DisconnectAll();

 private:
  std::vector<std::pair<GObjectPtr<GObject>, gulong>> connections_;
};

// A dialog's toplevel window. Closing it destroys it; if the holder goes
// first, it destroys the window without calling back.
class DialogWindow {
 public:
  explicit DialogWindow(DialogWindowEvents events);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  GtkWidget* Widget() const { return window_.Get(); }
  GtkWindow* Window() const { return GTK_WINDOW(window_.Get()); }
  SignalConnections& Signals() { return signals_; }

 private:
  static void OnDestroy(GtkWidget*, gpointer self);
  static void OnRealize(GtkWidget* widget, gpointer self);
  static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);

  DialogWindowEvents events_;
  GObjectPtr<GtkWidget> window_;
  SignalConnections signals_;
  bool destroyed_ = false;
};

// The screen's pixels per inch; 96 when the screen does not say.
int32_t ScreenPixelsPerInch(GdkScreen* screen);

// `wanted` when that font family is installed, else the default sans.
std::string DialogFontFamily(GtkWidget* widget, const char* wanted);

// A style sheet for one widget only, above the theme.
void ApplyStyle(GtkWidget* widget, const std::string& css);
// The same sheet for the widget and every widget inside it, internal ones too.
void ApplyStyleTree(GtkWidget* widget, const std::string& css);

// A left press on the window's free surface starts moving the window. The
// labels draw on the window's surface, but a press on one is not a press on
// free surface. Returns whether the move started.
bool MoveOnFreePress(GtkWidget* window, const GdkEventButton& event,
                     std::initializer_list<GtkWidget*> labels);

}  // namespace velmorant
