// The desktop database: the mimeinfo.cache that update-desktop-database
// writes beside the desktop entries, listing for each MIME type the entries
// that declare it. GLib counts an application as able to open a type only
// when that cache (or an [Added Associations] group) names it; a default set
// with xdg-mime alone is not enough. xdg-desktop-portal, which opens links
// for sandboxed applications (Flatpak, Snap), offers only such applications,
// so without the cache it shows an empty chooser instead of running us.
#include <string>
#include <string_view>

#include "internal/platform/linux/manager/manager.h"
#include "internal/system/files.h"

namespace folderbeacon::platform::linux_manager {

namespace {

constexpr std::string_view kDesktopDatabaseTool = "update-desktop-database";

// `dir` as an argument that no tool can take for an option.
std::string dirArgument(const std::string& dir) { return dir.starts_with('-') ? "./" + dir : dir; }

// `dir` as a user can paste it into a shell: bare when that is safe.
std::string shellWord(const std::string& dir) {
  for (char c : dir) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("/._+,:@=-").find(c) != std::string_view::npos;
    if (!safe) return shellQuote(dir);
  }
  return dir;
}

}  // namespace

bool mimeCacheListsHandler(std::string_view cache) {
  bool inGroup = false;
  for (;;) {
    size_t end = cache.find('\n');
    std::string_view line = cache.substr(0, end);
    if (line.starts_with('[')) {
      inGroup = line == "[MIME Cache]";
    } else if (inGroup && line.starts_with(kMimeType) && line.substr(kMimeType.size()).starts_with('=')) {
      std::string_view ids = line.substr(kMimeType.size() + 1);
      for (;;) {
        size_t semi = ids.find(';');
        if (ids.substr(0, semi) == kDesktopFileID) return true;
        if (semi == std::string_view::npos) break;
        ids.remove_prefix(semi + 1);
      }
    }
    if (end == std::string_view::npos) return false;
    cache.remove_prefix(end + 1);
  }
}

Error Manager::refreshDesktopDatabase() const {
  const std::string tool(kDesktopDatabaseTool);
  if (!hasCommand(tool)) return {};
  const std::string dir = applicationsDir();
  if (!system::fileExists(dir)) return {};
  Result<std::string> r = run(tool, {dirArgument(dir)});
  if (!r.ok()) return Error::New(tool + " failed: " + r.err.message());
  return {};
}

std::string Manager::desktopDatabaseNote(const std::string& dir, std::string_view howToRun) const {
  if (!hasCommand(std::string(kDesktopDatabaseTool))) return "";
  Result<std::string> cache = system::readFile(dir + "/mimeinfo.cache");
  if (cache.ok() && mimeCacheListsHandler(cache.value)) return "";
  return "The desktop database does not list folderbeacon.desktop, so sandboxed apps (Flatpak, Snap) "
         "cannot open folderbeacon: links. " +
         std::string(howToRun) + desktopDatabaseCommand(dir);
}

std::string desktopDatabaseCommand(const std::string& dir) {
  return std::string(kDesktopDatabaseTool) + " " + shellWord(dirArgument(dir));
}

}  // namespace folderbeacon::platform::linux_manager
