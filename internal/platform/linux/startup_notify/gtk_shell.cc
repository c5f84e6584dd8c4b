// GNOME Shell ends a startup sequence when a client names it through
// gtk_shell1.set_startup_id, which is what GTK clients do when their window
// shows. The protocol's interface is written out here, for its one request
// used, rather than generated: only its name, version and request order are
// read.
#include <string.h>
#include <wayland-client.h>

#include <string>
#include <thread>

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

struct Globals {
  wl_registry* registry = nullptr;
  wl_proxy* gtkShell = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (globals->gtkShell == nullptr && strcmp(interface, kGtkShell.name) == 0)
    globals->gtkShell = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kGtkShell, 1));
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

}  // namespace

base::Error EndOnWayland(std::string_view id, std::chrono::milliseconds grace) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return base::Error::New("cannot connect to the Wayland display");
  Globals globals;
  globals.registry = wl_display_get_registry(display);
  wl_registry_add_listener(globals.registry, &kRegistryListener, &globals);
  base::Error err;
  if (wl_display_roundtrip(display) < 0) {
    err = base::Error::New("the Wayland display closed the connection");
  } else if (globals.gtkShell != nullptr) {
    std::this_thread::sleep_for(grace);
    const std::string text(id);
    wl_proxy_marshal_flags(globals.gtkShell, kSetStartupID, nullptr, 1, 0, text.c_str());
    if (wl_display_roundtrip(display) < 0)
      err = base::Error::New("the Wayland display closed the connection");
  }
  if (globals.gtkShell != nullptr) wl_proxy_destroy(globals.gtkShell);
  wl_registry_destroy(globals.registry);
  wl_display_disconnect(display);
  return err;
}

}  // namespace folderbeacon::platform::startup_notify
