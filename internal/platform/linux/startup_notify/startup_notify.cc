#include "internal/platform/linux/startup_notify/startup_notify.h"

#include "internal/platform/linux/startup_notify/end_sequence.h"

namespace folderbeacon::platform::startup_notify {

namespace {

constexpr size_t kPieceSize = 20;  // the data of a format-8 client message

bool isSet(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

std::string RemoveMessage(std::string_view id) {
  std::string message = "remove: ID=\"";
  for (char c : id) {
    if (c == '"' || c == '\\') message += '\\';
    message += c;
  }
  message += '"';
  message += '\0';
  return message;
}

std::vector<std::string> ClientMessagePieces(std::string_view message) {
  std::vector<std::string> pieces;
  for (size_t at = 0; at < message.size(); at += kPieceSize) {
    std::string piece(message.substr(at, kPieceSize));
    piece.resize(kPieceSize, '\0');
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

base::Error EndSequence(std::string_view id, const char* waylandDisplay, const char* x11Display,
                        std::chrono::milliseconds grace) {
  // A Wayland session's launchers hand out compositor tokens, which only the
  // compositor knows; an X server there (XWayland) never saw them.
  if (isSet(waylandDisplay)) return EndOnWayland(id, grace);
  if (isSet(x11Display)) return EndOnX11(id, grace);
  return {};
}

std::vector<std::string> LibraryProblems() {
  std::vector<std::string> problems;
  for (const base::Error& err : {WaylandLibraryError(), X11LibraryError()})
    if (!err.ok()) problems.push_back(err.message());
  return problems;
}

}  // namespace folderbeacon::platform::startup_notify
