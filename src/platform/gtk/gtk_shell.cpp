#include "platform/gtk/gtk_shell.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "common/utf8.h"
#include "platform/gtk/gtk_object_ptr.h"
#include "platform/gtk/gtk_session_bus.h"

namespace velmorant {
namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};

// A failed launch leaves the dialog as it was; there is no one to tell.
// GIO asks the session bus for programs it starts over D-Bus: with no bus,
// that would start one through dbus-launch that outlives the clock.
void LaunchWithGio(const std::string& uri) {
  const NoBusAutolaunch no_autolaunch;
  GdkDisplay* display = gdk_display_get_default();
  GObjectPtr<GdkAppLaunchContext> context;
  if (display != nullptr) {
    context = GObjectPtr<GdkAppLaunchContext>::Adopt(gdk_display_get_app_launch_context(display));
    gdk_app_launch_context_set_timestamp(context.Get(), gtk_get_current_event_time());
  } else {
    context = GObjectPtr<GdkAppLaunchContext>::Adopt(
        GDK_APP_LAUNCH_CONTEXT(g_object_new(GDK_TYPE_APP_LAUNCH_CONTEXT, nullptr)));
  }
  // The browser gets the environment as it was.
  if (no_autolaunch.Active()) {
    g_app_launch_context_unsetenv(G_APP_LAUNCH_CONTEXT(context.Get()), "DBUS_SESSION_BUS_ADDRESS");
  }
  GError* raw_error = nullptr;
  g_app_info_launch_default_for_uri(uri.c_str(), G_APP_LAUNCH_CONTEXT(context.Get()), &raw_error);
  std::unique_ptr<GError, GErrorDeleter> error(raw_error);
}

}  // namespace

bool IsHttpsAddress(std::string_view uri) {
  // GLib's parser lets a space or a control character through in the host.
  const bool printable =
      std::all_of(uri.begin(), uri.end(), [](char c) { return c > ' ' && c < 0x7F; });
  if (!printable) return false;
  const std::string text(uri);
  std::unique_ptr<GUri, UriDeleter> parsed(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed.get());
  const char* host = g_uri_get_host(parsed.get());
  return scheme != nullptr && g_ascii_strcasecmp(scheme, "https") == 0 && host != nullptr &&
         host[0] != '\0';
}

GioShell::GioShell() : launch_(LaunchWithGio) {}

void GioShell::OpenWebAddress(std::u16string_view address) {
  const std::string uri = ToUtf8(address);
  if (IsHttpsAddress(uri)) launch_(uri);
}

}  // namespace velmorant
