#pragma once

#include <gio/gio.h>

#include <memory>
#include <utility>

namespace velmorant {

struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
// One reference to a GVariant; a floating one is sunk on the way in.
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;
inline VariantPtr AdoptVariant(GVariant* variant) {
  return VariantPtr(variant != nullptr ? g_variant_ref_sink(variant) : nullptr);
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};
using NodeInfoPtr = std::unique_ptr<GDBusNodeInfo, NodeInfoUnref>;

// An id that GLib hands out for something it runs for us, given back with
// `release` when the holder goes. Zero holds nothing.
template <void (*release)(guint)>
class GLibId {
 public:
  GLibId() = default;
  explicit GLibId(guint id) : id_(id) {}
  ~GLibId() { Reset(); }
  GLibId(const GLibId&) = delete;
  GLibId& operator=(const GLibId&) = delete;
  GLibId(GLibId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  GLibId& operator=(GLibId&& other) noexcept {
    if (this != &other) {
      Reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  guint Get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void Reset() {
    if (id_ != 0) release(std::exchange(id_, 0));
  }
  // Forgets an id that GLib has already let go (a source that ran to its end).
  void Forget() { id_ = 0; }

 private:
  guint id_ = 0;
};

inline void RemoveSource(guint id) {
  g_source_remove(id);
}
using SourceId = GLibId<RemoveSource>;
using NameOwnerId = GLibId<g_bus_unown_name>;
using NameWatchId = GLibId<g_bus_unwatch_name>;

// An object exported on a connection, or a signal subscription: both are
// ids that only mean something with their connection.
template <gboolean (*release)(GDBusConnection*, guint)>
class ConnectionId {
 public:
  ConnectionId() = default;
  ConnectionId(GDBusConnection* connection, guint id)
      : connection_(id != 0 ? connection : nullptr), id_(id) {}
  ~ConnectionId() { Reset(); }
  ConnectionId(const ConnectionId&) = delete;
  ConnectionId& operator=(const ConnectionId&) = delete;
  ConnectionId(ConnectionId&& other) noexcept
      : connection_(std::exchange(other.connection_, nullptr)), id_(std::exchange(other.id_, 0)) {}
  ConnectionId& operator=(ConnectionId&& other) noexcept {
    if (this != &other) {
      Reset();
      connection_ = std::exchange(other.connection_, nullptr);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  explicit operator bool() const { return id_ != 0; }
  void Reset() {
    if (id_ != 0) release(connection_, std::exchange(id_, 0));
    connection_ = nullptr;
  }

 private:
  GDBusConnection* connection_ = nullptr;  // outlived by its owner's reference
  guint id_ = 0;
};

inline gboolean Unsubscribe(GDBusConnection* connection, guint id) {
  g_dbus_connection_signal_unsubscribe(connection, id);
  return TRUE;
}
using ExportedObject = ConnectionId<g_dbus_connection_unregister_object>;
using SignalSubscription = ConnectionId<Unsubscribe>;

}  // namespace velmorant
