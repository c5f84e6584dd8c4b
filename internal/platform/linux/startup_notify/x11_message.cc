// The startup-notification protocol of X11: a text message broadcast to the
// root window as client messages, the first of type _NET_STARTUP_INFO_BEGIN,
// the rest _NET_STARTUP_INFO, each from a window of the sender's own.
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

#include <string>
#include <thread>

#include "internal/platform/linux/startup_notify/end_sequence.h"
#include "internal/platform/linux/startup_notify/startup_notify.h"

namespace folderbeacon::platform::startup_notify {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, strlen(name), name), nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  free(reply);
  return atom;
}

}  // namespace

base::Error EndOnX11(std::string_view id, std::chrono::milliseconds grace) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return base::Error::New("cannot connect to the X display");
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");
  // The messages name a window of the sender's, which nobody ever sees.
  const xcb_window_t sender = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  std::this_thread::sleep_for(grace);
  bool first = true;
  for (const std::string& piece : ClientMessagePieces(RemoveMessage(id))) {
    xcb_client_message_event_t event;
    memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = sender;
    event.type = first ? begin : more;
    memcpy(event.data.data8, piece.data(), piece.size());
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&event));
    first = false;
  }
  xcb_destroy_window(connection, sender);
  // A round trip: the server has taken every message before we go.
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  const bool broken = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  if (broken || begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
    return base::Error::New("the X display closed the connection");
  return {};
}

}  // namespace folderbeacon::platform::startup_notify
