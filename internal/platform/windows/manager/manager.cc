// Link mode on Windows: the item selected in Explorer, else the nearest
// existing folder; nothing on a network share and no device is ever touched.
#include "internal/platform/windows/manager/manager.h"

#include <windows.h>

#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "internal/base/win32.h"
#include "internal/url_parser/url_parser.h"

namespace folderbeacon::platform::windows_manager {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Why a share is not touched: the one text for a share link and for a
// network path, so that both read alike.
constexpr std::string_view kWhyNotTouched =
    "FolderBeacon does not yet tell which servers this computer already uses, and even looking at a "
    "file there makes Windows send your sign-in to that server, so nothing on it was touched: if you "
    "trust that server, open ";

Error networkPathRefused(const std::string& path, const std::string& server) {
  return Error::New(base::Quote(path) + " is on the server " + base::Quote(server) + ". " +
                    std::string(kWhyNotTouched) + "the folder in Explorer yourself");
}

// A full path ("C:\dir\name") of GetFullPathNameW; trailing separators
// dropped, except the root's. Error: "GetFullPathName PATH: reason".
Result<std::string> fullPathOf(const std::string& path, const std::wstring& wide) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n == 0) return {"", base::Win32PathError("GetFullPathName", path, GetLastError())};
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return {base::Narrow(full), {}};
}

// The lexical parent of a full path "X:\..." that is not a root: "X:\" for
// an element right below it.
std::string parentOf(const std::string& full) {
  const size_t slash = full.rfind('\\');
  if (slash == std::string::npos || slash <= 2) return full.substr(0, 3);
  return full.substr(0, slash);
}

}  // namespace

std::optional<std::string> NetworkServerOf(std::string_view path) {
  if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1])) return std::nullopt;
  const std::string_view rest = path.substr(2);
  size_t end = 0;
  while (end < rest.size() && !isSeparator(rest[end])) ++end;
  return std::string(rest.substr(0, end));
}

Error Manager::OpenTarget(const std::string& path) const {
  if (base::HasNul(path)) return Error::New(base::Quote(path) + " holds a NUL byte, which no file name can");
  const std::optional<std::wstring> wide = base::Widen(path);
  if (!wide) return Error::New(base::Quote(path) + " holds bytes that are not UTF-8, which no file name can");
  // Before anything touches the path: a file call on \\SERVER\... connects.
  if (const std::optional<std::string> server = NetworkServerOf(path); server == "?" || server == ".") {
    return Error::New(base::Quote(path) + " is a device path, not a file or folder: it is not shown");
  } else if (server) {
    return networkPathRefused(path, *server);
  }
  // A bare drive is its root here, not the current folder that Windows
  // keeps for it, which a link cannot know.
  const bool bareDrive = url_parser::looksLikeWindowsDrive(path);
  const Result<std::string> full = fullPathOf(path, bareDrive ? *wide + L"\\" : *wide);
  if (!full.ok()) return full.err;
  // "C:\dir\NUL" or "COM1" becomes "\\.\NUL", "\\.\COM1".
  if (NetworkServerOf(full.value)) {
    return Error::New(base::Quote(path) + " names a device, not a file or folder: it is not shown");
  }
  if (shell.attributes(full.value)) return shell.showSelected(full.value);

  // Only a folder that exists as one is shown in its place: the shell call
  // opens a folder window whatever it is given, and never runs a file.
  std::string dir = full.value;
  do {
    dir = parentOf(dir);
    const std::optional<std::uint32_t> attributes = shell.attributes(dir);
    if (attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return shell.showSelected(dir);
  } while (dir.size() > 3);
  return Error::New(base::Quote(path) + " does not exist, and neither does any folder above it");
}

Error Manager::OpenShare(const url_parser::ShareLink& link) const {
  const std::string share = "\\\\" + link.server + "\\" + link.share;
  return Error::New("the share " + base::Quote(link.share) + " on the server " + base::Quote(link.server) +
                    " is not opened: " + std::string(kWhyNotTouched) + share + " in Explorer yourself");
}

Error Manager::Notify(const std::string& summary, const std::string& body) const {
  return shell.tell(summary, body);
}

Manager New() {
  Manager m;
  m.shell = RealShell();
  m.registry = RealRegistry();
  return m;
}

}  // namespace folderbeacon::platform::windows_manager
