// GNOME Shell ends a startup sequence when a client names it through
// gtk_shell1.set_startup_id, which is what GTK clients do when their window
// shows. The protocol's interface is written out here, for its one request
// used, rather than generated: only its name, version and request order are
// read.
//
// libwayland-client is loaded here, only while a sequence is ended. The
// inline helpers of its protocol header (wl_display_get_registry,
// wl_registry_bind, ...) are not used: they name the library's functions and
// its wl_registry_interface directly, which would link it into every run.
// Their bodies are written out below with what is taken from the library.
#include <string.h>
#include <wayland-client.h>

#include <string>
#include <thread>

#include "internal/platform/linux/startup_notify/client_library.h"
#include "internal/platform/linux/startup_notify/end_sequence.h"

namespace folderbeacon::platform::startup_notify {

namespace {

// wl_message wants a mutable array; it is never written.
const wl_interface* kNoTypes[] = {nullptr, nullptr};
// The requests of gtk_shell1 version 1 in the protocol's order: the opcode
// of set_startup_id is its index.
const wl_message kGtkShellRequests[] = {
    {"get_gtk_surface", "no", kNoTypes},
    {"set_startup_id", "?s", kNoTypes},
    {"system_bell", "?o", kNoTypes},
};
const wl_message kGtkShellEvents[] = {{"capabilities", "u", kNoTypes}};
const wl_interface kGtkShell = {"gtk_shell1", 1, 3, kGtkShellRequests, 1, kGtkShellEvents};
constexpr uint32_t kSetStartupID = 1;

/// What is used of libwayland-client, taken from it when it is loaded.
struct Wayland {
  ClientLibrary library{"libwayland-client.so.0", "libwayland-client0"};
  decltype(&::wl_display_connect) displayConnect = nullptr;
  decltype(&::wl_display_roundtrip) displayRoundtrip = nullptr;
  decltype(&::wl_display_disconnect) displayDisconnect = nullptr;
  decltype(&::wl_proxy_marshal_flags) proxyMarshalFlags = nullptr;
  decltype(&::wl_proxy_add_listener) proxyAddListener = nullptr;
  decltype(&::wl_proxy_get_version) proxyGetVersion = nullptr;
  decltype(&::wl_proxy_destroy) proxyDestroy = nullptr;
  const wl_interface* registryInterface = nullptr;

  Wayland() {
    library.take(displayConnect, "wl_display_connect");
    library.take(displayRoundtrip, "wl_display_roundtrip");
    library.take(displayDisconnect, "wl_display_disconnect");
    library.take(proxyMarshalFlags, "wl_proxy_marshal_flags");
    library.take(proxyAddListener, "wl_proxy_add_listener");
    library.take(proxyGetVersion, "wl_proxy_get_version");
    library.take(proxyDestroy, "wl_proxy_destroy");
    library.take(registryInterface, "wl_registry_interface");
  }

  /// wl_display_get_registry.
  wl_proxy* getRegistry(wl_display* display) const {
    auto* proxy = reinterpret_cast<wl_proxy*>(display);
    return proxyMarshalFlags(proxy, WL_DISPLAY_GET_REGISTRY, registryInterface, proxyGetVersion(proxy), 0,
                             nullptr);
  }

  /// wl_registry_add_listener: the listener is never written.
  void addListener(wl_proxy* registry, const wl_registry_listener* listener, void* data) const {
    proxyAddListener(registry, reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(listener)),
                     data);
  }

  /// wl_registry_bind.
  wl_proxy* bind(wl_proxy* registry, uint32_t name, const wl_interface* interface, uint32_t version) const {
    return proxyMarshalFlags(registry, WL_REGISTRY_BIND, interface, version, 0, name, interface->name,
                             version, nullptr);
  }
};

struct Globals {
  const Wayland* wayland = nullptr;
  wl_proxy* gtkShell = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (globals->gtkShell == nullptr && strcmp(interface, kGtkShell.name) == 0)
    globals->gtkShell = globals->wayland->bind(reinterpret_cast<wl_proxy*>(registry), name, &kGtkShell, 1);
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

}  // namespace

base::Error WaylandLibraryError() { return Wayland().library.error(); }

base::Error EndOnWayland(std::string_view id, std::chrono::milliseconds grace) {
  const Wayland wayland;
  if (base::Error err = wayland.library.error(); !err.ok()) return err;
  wl_display* display = wayland.displayConnect(nullptr);
  if (display == nullptr) return base::Error::New("cannot connect to the Wayland display");
  Globals globals{&wayland};
  wl_proxy* registry = wayland.getRegistry(display);
  wayland.addListener(registry, &kRegistryListener, &globals);
  base::Error err;
  if (wayland.displayRoundtrip(display) < 0) {
    err = base::Error::New("the Wayland display closed the connection");
  } else if (globals.gtkShell != nullptr) {
    std::this_thread::sleep_for(grace);
    const std::string text(id);
    wayland.proxyMarshalFlags(globals.gtkShell, kSetStartupID, nullptr, 1, 0, text.c_str());
    if (wayland.displayRoundtrip(display) < 0)
      err = base::Error::New("the Wayland display closed the connection");
  }
  if (globals.gtkShell != nullptr) wayland.proxyDestroy(globals.gtkShell);
  wayland.proxyDestroy(registry);  // wl_registry_destroy
  wayland.displayDisconnect(display);
  return err;
}

}  // namespace folderbeacon::platform::startup_notify
