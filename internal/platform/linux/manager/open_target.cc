// Revealing a target: ask the file manager over the session bus to show the
// item (gdbus, else dbus-send); failing that, open the nearest existing folder
// (xdg-open, else gio open). Only exit statuses count; output is discarded.
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/platform/linux/manager/manager.h"

namespace folderbeacon::platform::linux_manager {

namespace {

constexpr std::string_view kFileManagerName = "org.freedesktop.FileManager1";
constexpr std::string_view kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr std::string_view kShowItems = "org.freedesktop.FileManager1.ShowItems";

// One alternative: a tool, its arguments, and the prefix of its failure
// message.
struct Attempt {
  std::string tool;
  std::vector<std::string> args;
  std::string_view failure;
};

// Runs the attempts whose tool is on PATH, in order, until one exits 0.
// Each one that runs and fails appends its message to `failures`.
bool runFirstSuccess(const Manager& m, const std::vector<Attempt>& attempts,
                     std::vector<std::string>& failures) {
  for (const Attempt& a : attempts) {
    if (!m.hasCommand(a.tool)) continue;
    Result<std::string> r = m.run(a.tool, a.args);
    if (r.ok()) return true;
    failures.push_back(std::string(a.failure) + r.err.message());
  }
  return false;
}

// gdbus parses the list as GVariant text; the URI holds neither a quote nor
// a backslash, so it needs no escaping inside the single quotes.
std::vector<std::string> gdbusShowItemsArgs(const std::string& uri) {
  return {"call",
          "--session",
          "--dest",
          std::string(kFileManagerName),
          "--object-path",
          std::string(kFileManagerPath),
          "--method",
          std::string(kShowItems),
          "['" + uri + "']",
          ""};
}

// dbus-send only waits for the reply, and so only reports a failed call
// through its exit status, with --print-reply. Its "array:string:" splits
// the value at every comma with no escape, so commas go in as %2C, which
// names the same file.
std::vector<std::string> dbusSendShowItemsArgs(const std::string& uri) {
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
          std::string(kShowItems),
          "array:string:" + item,
          "string:"};
}

bool isUnreservedURIByte(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~$&+,/:;=@").find(char(c)) != std::string_view::npos;
}

// stat(2) with symbolic links followed; a path holding NUL cannot be asked
// about without truncating it, so it is no directory.
bool isDirectory(const std::string& path) {
  if (base::HasNul(path)) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The lexical parent of a cleaned path that is neither "/" nor ".": "/" for
// an element right below the root, "." for a relative path of one element.
std::string parentOf(const std::string& dir) {
  const size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return dir.substr(0, slash);
}

}  // namespace

std::string targetToFileURI(std::string_view path) {
  if (path.empty()) return "file:";
  if (path == "*") return "file://*";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  uri.reserve(uri.size() + path.size() * 3);
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreservedURIByte(c)) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0x0F];
    }
  }
  return uri;
}

Result<std::string> fallbackDirectory(const std::string& path) {
  // Only a folder that exists as one is handed on: the openers open whatever
  // they get with its default application, so a file, or a folder that could
  // appear as a file a moment later, must never reach them.
  std::string dir = base::CleanPath(path);
  while (dir != "/" && dir != "." && !isDirectory(dir)) dir = parentOf(dir);
  if (dir.starts_with('/')) return {dir, {}};
  // Absolute, so that neither opener can read it as an option or a URL.
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return {"", base::PathError("getwd", ".", errno)};
  std::string absolute = base::JoinPath({cwd, dir});
  free(cwd);
  return {absolute, {}};
}

Error Manager::OpenTarget(const std::string& path) const {
  const std::string uri = targetToFileURI(path);
  std::vector<std::string> failures;
  if (runFirstSuccess(*this,
                      {{"gdbus", gdbusShowItemsArgs(uri), "gdbus ShowItems failed: "},
                       {"dbus-send", dbusSendShowItemsArgs(uri), "dbus-send ShowItems failed: "}},
                      failures)) {
    return {};
  }
  const Result<std::string> dir = fallbackDirectory(path);
  if (!dir.ok()) {
    failures.push_back(dir.err.message());
  } else if (runFirstSuccess(*this,
                             {{"xdg-open", {dir.value}, "xdg-open fallback failed: "},
                              {"gio", {"open", dir.value}, "gio open fallback failed: "}},
                             failures)) {
    return {};
  }
  if (failures.empty()) return Error::New("no supported Linux file-manager commands are available");
  return base::JoinedError(failures);
}

}  // namespace folderbeacon::platform::linux_manager
