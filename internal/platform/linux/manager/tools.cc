#include "internal/platform/linux/manager/tools.h"

#include "internal/platform/linux/manager/manager.h"

namespace folderbeacon::platform::linux_manager {

namespace {

constexpr std::string_view kFileManagerName = "org.freedesktop.FileManager1";
constexpr std::string_view kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr std::string_view kInterface = "org.freedesktop.FileManager1.";

// gdbus parses each argument as GVariant text, and an argument that starts
// with "-" as an option; a startup id therefore goes in as a quoted GVariant
// string, its quotes and backslashes escaped. The empty id stays "", which
// gdbus reads as the empty string. The URI holds neither a quote nor a
// backslash, so it needs no escaping inside the single quotes.
std::string gdbusString(const std::string& text) {
  if (text.empty()) return "";
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// Notification servers that announce "body-markup" (GNOME Shell, Plasma,
// xfce4-notifyd, dunst) read the body as markup: a link's "<a href=...>"
// would become a link the user may click, an "<img src=...>" a picture the
// server loads. So the body's markup characters are written as entities and
// the text is shown as it is. Quotes matter only in attribute values, which
// the escaped text can no longer open, and stay readable on servers that
// show the body as plain text.
std::string markupText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// A call of `method` (ShowItems or ShowFolders), which takes a list of URIs
// and a startup id.
std::vector<std::string> gdbusShowArgs(std::string_view method, const std::string& uri,
                                       const std::string& startupID) {
  return {"call",
          "--session",
          "--dest",
          std::string(kFileManagerName),
          "--object-path",
          std::string(kFileManagerPath),
          "--method",
          std::string(kInterface) + std::string(method),
          "['" + uri + "']",
          gdbusString(startupID)};
}

// dbus-send only waits for the reply, and so only reports a failed call
// through its exit status, with --print-reply. Its "array:string:" splits
// the value at every comma with no escape, so commas go in as %2C, which
// names the same file. "string:" takes the rest of its argument as it is.
std::vector<std::string> dbusSendShowArgs(std::string_view method, const std::string& uri,
                                          const std::string& startupID) {
  std::string item;
  item.reserve(uri.size());
  for (char c : uri) {
    if (c == ',') {
      item += "%2C";
    } else {
      item += c;
    }
  }
  return {"--session",
          "--print-reply",
          "--dest=" + std::string(kFileManagerName),
          "--type=method_call",
          std::string(kFileManagerPath),
          std::string(kInterface) + std::string(method),
          "array:string:" + item,
          "string:" + startupID};
}

}  // namespace

std::vector<Attempt> revealTools(const std::string& uri, const std::string& startupID) {
  return {{"gdbus", gdbusShowArgs("ShowItems", uri, startupID), "gdbus ShowItems failed: "},
          {"dbus-send", dbusSendShowArgs("ShowItems", uri, startupID), "dbus-send ShowItems failed: "}};
}

std::vector<Attempt> showFolderTools(const std::string& uri, const std::string& startupID) {
  return {{"gdbus", gdbusShowArgs("ShowFolders", uri, startupID), "gdbus ShowFolders failed: "},
          {"dbus-send", dbusSendShowArgs("ShowFolders", uri, startupID), "dbus-send ShowFolders failed: "}};
}

std::vector<Attempt> thunarLaunchTools(const std::string& uri, const std::string& startupID) {
  return {{"gdbus",
           {"call", "--session", "--dest", "org.xfce.FileManager", "--object-path", "/org/xfce/FileManager",
            "--method", "org.xfce.FileManager.LaunchFiles", "'/'", "['" + uri + "']", "''",
            gdbusString(startupID)},
           "gdbus LaunchFiles failed: "}};
}

std::vector<Attempt> startFileManagerTools() {
  return {{"gdbus",
           {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
            "--method", "org.freedesktop.DBus.StartServiceByName", "'" + std::string(kFileManagerName) + "'",
            "0"},
           std::nullopt}};
}

std::vector<Attempt> nameOwnerTools(const std::string& busName) {
  return {{"gdbus",
           {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
            "--method", "org.freedesktop.DBus.GetNameOwner", "'" + busName + "'"},
           std::nullopt}};
}

std::vector<Attempt> openFolderTools(const std::string& dir) {
  return {{"xdg-open", {dir}, "xdg-open fallback failed: "},
          {"gio", {"open", dir}, "gio open fallback failed: "}};
}

std::vector<Attempt> registerTools() {
  const std::string id(kDesktopFileID), type(kMimeType);
  return {{"xdg-mime", {"default", id, type}, "xdg-mime default failed: "},
          {"gio", {"mime", type, id}, "gio mime failed: "}};
}

std::vector<Attempt> defaultQueryTools() {
  const std::string type(kMimeType);
  return {{"xdg-mime", {"query", "default", type}, std::nullopt}, {"gio", {"mime", type}, ""}};
}

std::vector<Attempt> notifyTools(const std::string& summary, const std::string& body) {
  return {{"notify-send",
           {"--app-name=FolderBeacon", "--icon=dialog-warning", "--", summary, markupText(body)},
           "notify-send failed: "}};
}

Outcome tryInOrder(const Manager& m, const std::vector<Attempt>& attempts) {
  Outcome out;
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    const Attempt& a = attempts[i];
    if (!m.hasCommand(a.tool)) continue;
    out.anyFound = true;
    Result<std::string> r = m.run(a.tool, a.args);
    if (r.ok()) {
      out.succeeded = i;
      out.output = std::move(r.value);
      return out;
    }
    if (a.failure) out.failures.push_back(*a.failure + r.err.message());
  }
  return out;
}

bool anyFound(const Manager& m, const std::vector<Attempt>& attempts) {
  for (const Attempt& a : attempts) {
    if (m.hasCommand(a.tool)) return true;
  }
  return false;
}

}  // namespace folderbeacon::platform::linux_manager
