/*
 * Gives dialogs a toplevel window whose life is tied to a C++ object, with helpers for fonts,
 * style sheets and dragging. Destruction can start from either side. When GTK destroys the window,
 * OnDestroy records it and tells the host, which may delete the object at once; when the object
 * goes first, its handlers are disconnected before the window is destroyed, so the host hears
 * nothing.
 */
#include "platform/gtk/gtk_dialog_window.h"

#include <cmath>
#include <memory>

namespace velmorant {
namespace {

struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
// unique_ptr calls its deleter only for a non-null pointer, so a sheet that loads without error
// never reaches g_error_free.
struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};

// A provider added to a widget's own style context does not reach its children, which is why
// AddProviderToTree visits each of them.
void AddProvider(GtkWidget* widget, GtkCssProvider* provider) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void AddProviderToTree(GtkWidget* widget, gpointer provider) {
  AddProvider(widget, static_cast<GtkCssProvider*>(provider));
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), AddProviderToTree, provider);
}

GObjectPtr<GtkCssProvider> LoadCss(const std::string& css) {
  auto provider = GObjectPtr<GtkCssProvider>::Adopt(gtk_css_provider_new());
  GError* raw_error = nullptr;
  gtk_css_provider_load_from_data(provider.Get(), css.c_str(), -1, &raw_error);
  // The sheets are our own; a rule the theme engine rejects is just left out.
  std::unique_ptr<GError, GErrorDeleter> error(raw_error);
  return provider;
}

bool Inside(GtkWidget* window, GtkWidget* widget, double x, double y) {
  // A missing or hidden label covers no area, so a press where it would be counts as free surface.
  if (widget == nullptr || !gtk_widget_get_visible(widget)) return false;
  int wx = 0;
  int wy = 0;
  if (!gtk_widget_translate_coordinates(window, widget, static_cast<int>(x), static_cast<int>(y),
                                        &wx, &wy)) {
    return false;
  }
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  // The far edges are outside: a label 80 pixels wide covers x from 0 to 79.
  return wx >= 0 && wy >= 0 && wx < allocation.width && wy < allocation.height;
}

}  // namespace

void SignalConnections::Connect(gpointer instance, const char* signal, GCallback handler,
                                gpointer data) {
  const gulong id = g_signal_connect(instance, signal, handler, data);
  connections_.emplace_back(GObjectPtr<GObject>::Share(G_OBJECT(instance)), id);
}

// Clearing the list makes a repeated call harmless, as happens when OnDestroy, the dialog's
// destructor and this class's own destructor each call it.
void SignalConnections::DisconnectAll() {
  for (auto& [instance, id] : connections_) g_signal_handler_disconnect(instance.Get(), id);
  connections_.clear();
}

DialogWindow::DialogWindow(DialogWindowEvents events)
    : events_(std::move(events)),
      window_(GObjectPtr<GtkWidget>::Share(gtk_window_new(GTK_WINDOW_TOPLEVEL))) {
  signals_.Connect(window_.Get(), "destroy", G_CALLBACK(&DialogWindow::OnDestroy), this);
  signals_.Connect(window_.Get(), "realize", G_CALLBACK(&DialogWindow::OnRealize), this);
  signals_.Connect(window_.Get(), "focus-in-event", G_CALLBACK(&DialogWindow::OnFocusIn), this);
  signals_.Connect(window_.Get(), "key-press-event", G_CALLBACK(&DialogWindow::OnKeyPress), this);
}

DialogWindow::~DialogWindow() {
  // This must come before the destroy below, which would otherwise run OnDestroy and call the
  // host.
  signals_.DisconnectAll();
  if (!destroyed_) gtk_widget_destroy(window_.Get());
}

void DialogWindow::OnDestroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<DialogWindow*>(self);
  window->destroyed_ = true;
  window->signals_.DisconnectAll();
  // The host deletes the dialog, and this object with it, from inside the call.
  std::function<void()> destroyed = std::move(window->events_.destroyed);
  // The callback was moved to a local so that it survives the deletion of its owner while it runs.
  // Nothing may use the window object after this call.
  if (destroyed) destroyed();
}

// Our dialogs are fixed-size boxes: moved and closed, never minimised or
// maximised. Many window managers give a dialog that has no parent window
// (the clock is not one) every button unless told.
void DialogWindow::OnRealize(GtkWidget* widget, gpointer) {
  // The GDK window exists only once the widget is realized, so the hints are set from this signal
  // and not in the constructor.
  if (GdkWindow* window = gtk_widget_get_window(widget)) {
    gdk_window_set_functions(window, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  }
}

gboolean DialogWindow::OnFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<DialogWindow*>(self);
  if (window->events_.activated) window->events_.activated();
  // FALSE passes the event on, so GTK still does its own focus handling.
  return FALSE;
}

// Escape closes a dialog as its close button does, as in any dialog box.
gboolean DialogWindow::OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  // Closing takes the same delete-event path as the close button, so a handler for that event sees
  // both.
  gtk_window_close(GTK_WINDOW(widget));
  return TRUE;
}

int32_t ScreenPixelsPerInch(GdkScreen* screen) {
  // GDK gives -1 when no resolution is set, and a missing screen is treated alike. A fraction is
  // rounded: 143.7 becomes 144.
  const double resolution = screen != nullptr ? gdk_screen_get_resolution(screen) : -1.0;
  return resolution > 0 ? static_cast<int32_t>(std::lround(resolution)) : 96;
}

std::string DialogFontFamily(GtkWidget* widget, const char* wanted) {
  PangoFontFamily** raw_families = nullptr;
  int count = 0;
  pango_context_list_families(gtk_widget_get_pango_context(widget), &raw_families, &count);
  // Only the array is ours to free; the families in it belong to Pango.
  std::unique_ptr<PangoFontFamily*, GFreeDeleter> families(raw_families);
  for (int i = 0; i < count; ++i) {
    // The match ignores ASCII case, and the caller's spelling is what is returned.
    if (g_ascii_strcasecmp(pango_font_family_get_name(raw_families[i]), wanted) == 0) {
      return wanted;
    }
  }
  return "Sans";
}

void ApplyStyle(GtkWidget* widget, const std::string& css) {
  // The style context holds its own reference to the provider, so the temporary may go at the end
  // of this statement.
  AddProvider(widget, LoadCss(css).Get());
}

void ApplyStyleTree(GtkWidget* widget, const std::string& css) {
  AddProviderToTree(widget, LoadCss(css).Get());
}

bool MoveOnFreePress(GtkWidget* window, const GdkEventButton& event,
                     std::initializer_list<GtkWidget*> labels) {
  // A double click also arrives as an event of type GDK_2BUTTON_PRESS, which is turned away here,
  // so it starts no second move.
  if (event.type != GDK_BUTTON_PRESS || event.button != GDK_BUTTON_PRIMARY) return false;
  for (GtkWidget* label : labels) {
    // The labels are tested in the window's coordinates, so the event's x and y must be relative
    // to that window.
    if (Inside(window, label, event.x, event.y)) return false;
  }
  // The window manager carries out the move, and it needs the pointer's place on the screen, hence
  // the root coordinates.
  gtk_window_begin_move_drag(GTK_WINDOW(window), static_cast<int>(event.button),
                             static_cast<int>(event.x_root), static_cast<int>(event.y_root),
                             event.time);
  return true;
}

}  // namespace velmorant
