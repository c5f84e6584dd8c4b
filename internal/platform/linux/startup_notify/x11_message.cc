// The startup-notification protocol of X11: a text message broadcast to the
// root window as client messages, the first of type _NET_STARTUP_INFO_BEGIN,
// the rest _NET_STARTUP_INFO, each from a window of the sender's own.
//
// libxcb is loaded here, only while a sequence is ended.
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

#include <string>
#include <thread>

#include "internal/platform/linux/startup_notify/client_library.h"
#include "internal/platform/linux/startup_notify/end_sequence.h"
#include "internal/platform/linux/startup_notify/startup_notify.h"

namespace folderbeacon::platform::startup_notify {

namespace {

/// What is used of libxcb, taken from it when it is loaded.
struct Xcb {
  // decltype only names a function without calling or linking it, so the pointers get their exact
  // types from xcb.h while the program itself needs no libxcb to start.
  ClientLibrary library{"libxcb.so.1", "libxcb1"};
  decltype(&::xcb_connect) connect = nullptr;
  decltype(&::xcb_connection_has_error) connectionHasError = nullptr;
  decltype(&::xcb_disconnect) disconnect = nullptr;
  decltype(&::xcb_get_setup) getSetup = nullptr;
  decltype(&::xcb_setup_roots_iterator) setupRootsIterator = nullptr;
  decltype(&::xcb_screen_next) screenNext = nullptr;
  decltype(&::xcb_intern_atom) internAtom = nullptr;
  decltype(&::xcb_intern_atom_reply) internAtomReply = nullptr;
  decltype(&::xcb_generate_id) generateID = nullptr;
  decltype(&::xcb_create_window) createWindow = nullptr;
  decltype(&::xcb_send_event) sendEvent = nullptr;
  decltype(&::xcb_destroy_window) destroyWindow = nullptr;
  decltype(&::xcb_get_input_focus) getInputFocus = nullptr;
  decltype(&::xcb_get_input_focus_reply) getInputFocusReply = nullptr;

  // A symbol that cannot be taken is not reported here: whoever makes an Xcb asks library.error()
  // before calling through a pointer.
  Xcb() {
    library.take(connect, "xcb_connect");
    library.take(connectionHasError, "xcb_connection_has_error");
    library.take(disconnect, "xcb_disconnect");
    library.take(getSetup, "xcb_get_setup");
    library.take(setupRootsIterator, "xcb_setup_roots_iterator");
    library.take(screenNext, "xcb_screen_next");
    library.take(internAtom, "xcb_intern_atom");
    library.take(internAtomReply, "xcb_intern_atom_reply");
    library.take(generateID, "xcb_generate_id");
    library.take(createWindow, "xcb_create_window");
    library.take(sendEvent, "xcb_send_event");
    library.take(destroyWindow, "xcb_destroy_window");
    library.take(getInputFocus, "xcb_get_input_focus");
    library.take(getInputFocusReply, "xcb_get_input_focus_reply");
  }

  // Waits for the server's answer, so each call costs a round trip. The 0 asks the server to make
  // the atom if it does not exist yet. No reply gives XCB_ATOM_NONE, which EndOnX11 turns into an
  // error at its end.
  xcb_atom_t atom(xcb_connection_t* connection, const char* name) const {
    xcb_intern_atom_reply_t* reply =
        internAtomReply(connection, internAtom(connection, 0, strlen(name), name), nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    // xcb hands over replies allocated with malloc; the caller frees them.
    free(reply);
    return atom;
  }
};

}  // namespace

base::Error X11LibraryError() { return Xcb().library.error(); }

// Blocks the calling thread for `grace` and for several round trips.
base::Error EndOnX11(std::string_view id, std::chrono::milliseconds grace) {
  const Xcb xcb;
  if (base::Error err = xcb.library.error(); !err.ok()) return err;
  int screenNumber = 0;
  // xcb_connect never returns null: a failed connection is an object in an error state, which
  // still has to be disconnected to free it.
  xcb_connection_t* connection = xcb.connect(nullptr, &screenNumber);
  if (xcb.connectionHasError(connection)) {
    xcb.disconnect(connection);
    return base::Error::New("cannot connect to the X display");
  }
  xcb_screen_iterator_t screens = xcb.setupRootsIterator(xcb.getSetup(connection));
  // The server lists its screens in order. For display ":0.1" screenNumber is 1, so the iterator
  // moves on once, to the second screen.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb.screenNext(&screens);
  const xcb_window_t root = screens.data->root;
  const xcb_atom_t begin = xcb.atom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = xcb.atom(connection, "_NET_STARTUP_INFO");
  // The messages name a window of the sender's, which nobody ever sees.
  const xcb_window_t sender = xcb.generateID(connection);
  // An input-only window must have border width 0 and depth 0, which is the value of
  // XCB_COPY_FROM_PARENT. It is never mapped.
  xcb.createWindow(connection, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                   XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  std::this_thread::sleep_for(grace);
  bool first = true;
  // data8 holds 20 bytes and the copy below takes the whole piece, so no piece may be longer than
  // that.
  for (const std::string& piece : ClientMessagePieces(RemoveMessage(id))) {
    xcb_client_message_event_t event;
    // A short last piece leaves the rest of data8 zero, which ends the text for the receiver.
    memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = sender;
    event.type = first ? begin : more;
    memcpy(event.data.data8, piece.data(), piece.size());
    // Reaches the clients that selected property changes on the root window.
    xcb.sendEvent(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    first = false;
  }
  xcb.destroyWindow(connection, sender);
  // A round trip: the server has taken every message before we go.
  free(xcb.getInputFocusReply(connection, xcb.getInputFocus(connection), nullptr));
  // Asked before disconnect, which frees the connection.
  const bool broken = xcb.connectionHasError(connection) != 0;
  xcb.disconnect(connection);
  if (broken || begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
    return base::Error::New("the X display closed the connection");
  return {};
}

}  // namespace folderbeacon::platform::startup_notify
