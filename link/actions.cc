#include "link/actions.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/system/files.h"
#include "link/files.h"
#include "link/thunar_uca.h"

namespace folderbeacon::link {

namespace {

constexpr std::string_view kMarker = "added by folderbeacon-link --install-actions";
// The first line of a system-wide file says where it comes from instead:
// without the marker, no user's --uninstall-actions takes it for theirs.
constexpr std::string_view kSystemOrigin = "installed with FolderBeacon for every user of this machine";
constexpr std::string_view kUniqueId = "folderbeacon-copy-link";
constexpr std::string_view kLabel = "Copy FolderBeacon link";

// Every byte of an executable path that the five command-line syntaxes
// (shell, desktop entry, Nemo, Thunar, XML) all carry unchanged.
bool isPlainPath(std::string_view path) {
  for (unsigned char c : path) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              std::string_view("/._+-,=@~").find(char(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return !path.empty();
}

// GNOME Files and Caja hand a script the selected names as arguments too,
// but run it through a command line in which a "%" of a name is taken for a
// field code ("100%.txt" arrives as "100txt"); the URIs they put in the
// environment, one a line, are exact (a URI holds no line feed).
std::string scriptReading(std::string_view urisVariable, const std::string& exe, std::string_view origin) {
  const std::string var(urisVariable);
  return "#!/bin/sh\n"
         "# " +
         std::string(kLabel) + ": " + std::string(origin) +
         ".\n"
         "# The file manager starts this script in the folder it shows, with the\n"
         "# selected items' URIs in " +
         var +
         "; without a selection\n"
         "# the folder is linked.\n"
         "if [ -n \"${" +
         var +
         ":-}\" ]; then\n"
         "  IFS='\n'\n"
         "  set -f\n"
         "  # shellcheck disable=SC2086  # one URI a line\n"
         "  set -- $" +
         var +
         "\n"
         "  exec " +
         exe +
         " --copy --uris -- \"$@\"\n"
         "fi\n"
         "exec " +
         exe + " --copy -- .\n";
}

std::string nautilusScript(const std::string& exe, std::string_view origin) {
  return scriptReading("NAUTILUS_SCRIPT_SELECTED_URIS", exe, origin);
}
std::string cajaScript(const std::string& exe, std::string_view origin) {
  return scriptReading("CAJA_SCRIPT_SELECTED_URIS", exe, origin);
}

// Nemo puts the selection's URIs in place of %U inside the quotes that Quote
// names, without escaping, and splits the line as a shell would, without
// running one. URIs hold no blank, double quote or backslash, so each comes
// through as one argument, exactly.
std::string nemoAction(const std::string& exe, std::string_view origin) {
  return "# " + std::string(kLabel) + ": " + std::string(origin) +
         ".\n"
         "[Nemo Action]\n"
         "Name=" +
         std::string(kLabel) +
         "\n"
         "Comment=Copy folderbeacon: links to the selected items\n"
         "Exec=" +
         exe +
         " --copy --uris -- %U\n"
         "Icon-Name=edit-copy\n"
         "Selection=notnone\n"
         "Extensions=any;\n"
         "Quote=double\n";
}

// KIO replaces %U by the selected URLs, one argument each. Dolphin offers a
// service menu on a share's smb:// files only when it takes URLs (%F asks
// for local paths) and names the protocol.
std::string dolphinServiceMenu(const std::string& exe, std::string_view origin) {
  return "# " + std::string(kLabel) + ": " + std::string(origin) +
         ".\n"
         "[Desktop Entry]\n"
         "Type=Service\n"
         "MimeType=all/all;\n"
         "X-KDE-Protocols=file,smb\n"
         "Actions=folderbeaconCopyLink;\n"
         "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
         "\n"
         "[Desktop Action folderbeaconCopyLink]\n"
         "Name=" +
         std::string(kLabel) +
         "\n"
         "Icon=edit-copy\n"
         "Exec=" +
         exe + " --copy --uris -- %U\n";
}

// Caja has no system-wide scripts; its caja-actions extension reads actions
// in the format of FileManager-Actions from file-manager/actions in every
// system data folder. It puts the selection's URIs in place of %U, each
// quoted for the shell, splits the line again as a shell would and starts
// the program without one (ExecutionMode Normal): each URI is one argument,
// exactly.
std::string cajaSystemAction(const std::string& exe, std::string_view origin) {
  return "# " + std::string(kLabel) + ": " + std::string(origin) +
         ".\n"
         "[Desktop Entry]\n"
         "Type=Action\n"
         "Name=" +
         std::string(kLabel) +
         "\n"
         "Tooltip=Copy folderbeacon: links to the selected items\n"
         "Icon=edit-copy\n"
         "Profiles=folderbeaconCopyLink;\n"
         "\n"
         "[X-Action-Profile folderbeaconCopyLink]\n"
         "Name=" +
         std::string(kLabel) +
         "\n"
         "Exec=" +
         exe +
         " --copy --uris -- %U\n"
         "ExecutionMode=Normal\n"
         "MimeTypes=all/all;\n"
         "Schemes=file;smb;\n";
}

// Thunar replaces %F by the selected paths, each quoted for the shell.
std::string thunarAction(const std::string& exe) {
  return "<action>\n"
         "\t<icon>edit-copy</icon>\n"
         "\t<name>" +
         std::string(kLabel) +
         "</name>\n"
         "\t<submenu></submenu>\n"
         "\t<unique-id>" +
         std::string(kUniqueId) +
         "</unique-id>\n"
         "\t<command>" +
         exe +
         " --copy -- %F</command>\n"
         "\t<description>Copy folderbeacon: links to the selected items</description>\n"
         "\t<range></range>\n"
         "\t<patterns>*</patterns>\n"
         "\t<directories/>\n"
         "\t<audio-files/>\n"
         "\t<image-files/>\n"
         "\t<other-files/>\n"
         "\t<text-files/>\n"
         "\t<video-files/>\n"
         "</action>";
}

// A file manager: its display name, its program, and the file that holds
// our action. `content` is empty for Thunar, whose file is shared.
struct FileManager {
  std::string_view name;
  std::string program;
  std::string file;
  std::string (*content)(const std::string& exe, std::string_view origin);
  system::Access access;
};

std::vector<FileManager> fileManagers(const ActionPlaces& places) {
  return {
      {"Nautilus", "nautilus", places.dataHome + "/nautilus/scripts/" + std::string(kLabel), nautilusScript,
       system::Access::kExecutable},
      {"Caja", "caja", places.configHome + "/caja/scripts/" + std::string(kLabel), cajaScript,
       system::Access::kExecutable},
      {"Nemo", "nemo", places.dataHome + "/nemo/actions/folderbeacon-copy-link.nemo_action", nemoAction,
       system::Access::kEveryone},
      {"Dolphin", "dolphin", places.dataHome + "/kio/servicemenus/folderbeacon-copy-link.desktop",
       dolphinServiceMenu, system::Access::kExecutable},
      {"Thunar", "thunar", places.configHome + "/Thunar/uca.xml", nullptr, system::Access::kEveryone},
  };
}

// The file's content; value "" and no error when it does not exist.
base::Result<std::string> readIfExists(const std::string& path, bool& exists) {
  base::Result<std::string> read = system::readFile(path);
  exists = read.ok();
  if (!read.ok() && access(path.c_str(), F_OK) != 0 && errno == ENOENT) return {"", base::Error()};
  return read;
}

// The uca.xml Thunar reads while the user has none: the first in the system
// configuration folders, else an empty list of actions.
std::string systemUca(const ActionPlaces& places) {
  for (const std::string& dir : places.configDirs) {
    base::Result<std::string> read = system::readFile(dir + "/Thunar/uca.xml");
    if (read.ok()) return read.value;
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";
}

base::Error installThunar(const ActionPlaces& places, const FileManager& fm, const std::string& exe) {
  bool exists = false;
  base::Result<std::string> current = readIfExists(fm.file, exists);
  if (!current.ok()) return current.err;
  std::string base = exists ? current.value : systemUca(places);
  base::Result<std::string> added = AddUcaAction(base, thunarAction(exe), kUniqueId);
  if (!added.ok()) return base::Error::New(fm.file + ": " + added.err.message());
  if (exists && added.value == current.value) return base::Error();
  return WriteFileWhole(fm.file, added.value, fm.access);
}

// Whether our action is there: a file of ours, or our entry in uca.xml.
base::Result<bool> isInstalled(const FileManager& fm) {
  bool exists = false;
  base::Result<std::string> current = readIfExists(fm.file, exists);
  if (!current.ok()) return {false, current.err};
  if (!exists) return {false, base::Error()};
  if (fm.content != nullptr) return {current.value.find(kMarker) != std::string::npos, base::Error()};
  base::Result<bool> has = HasUcaAction(current.value, kUniqueId);
  if (!has.ok()) return {false, base::Error::New(fm.file + ": " + has.err.message())};
  return has;
}

// Removes our action; true when there was one.
base::Result<bool> uninstallOne(const ActionPlaces& places, const FileManager& fm) {
  base::Result<bool> installed = isInstalled(fm);
  if (!installed.ok() || !installed.value) return installed;
  if (fm.content != nullptr) {
    if (unlink(fm.file.c_str()) != 0 && errno != ENOENT)
      return {false, base::PathError("remove", fm.file, errno)};
    return {true, base::Error()};
  }
  bool exists = false;
  base::Result<std::string> current = readIfExists(fm.file, exists);
  if (!current.ok()) return {false, current.err};
  base::Result<std::string> removed = RemoveUcaAction(current.value, kUniqueId);
  if (!removed.ok()) return {false, base::Error::New(fm.file + ": " + removed.err.message())};
  // A file that holds nothing but what it was made from (the system's
  // copy) goes, so that Thunar reads the system's file again.
  if (removed.value == systemUca(places)) {
    if (unlink(fm.file.c_str()) != 0 && errno != ENOENT)
      return {false, base::PathError("remove", fm.file, errno)};
    return {true, base::Error()};
  }
  base::Error err = WriteFileWhole(fm.file, removed.value, fm.access);
  return {err.ok(), err};
}

std::string homePlace(const getenvFunc& getenv, const char* variable, std::string_view fallback) {
  std::string value = getenv(variable);
  if (!value.empty() && value[0] == '/') return base::CleanPath(value);
  std::string home = getenv("HOME");
  return base::JoinPath({home.empty() ? std::string_view(".") : std::string_view(home), fallback});
}

}  // namespace

ActionPlaces PlacesFromEnvironment(const getenvFunc& getenv) {
  ActionPlaces places;
  places.dataHome = homePlace(getenv, "XDG_DATA_HOME", ".local/share");
  places.configHome = homePlace(getenv, "XDG_CONFIG_HOME", ".config");
  std::string dirs = getenv("XDG_CONFIG_DIRS");
  if (dirs.empty()) dirs = "/etc/xdg";
  for (size_t start = 0; start <= dirs.size();) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(start, colon - start);
    if (!dir.empty() && dir[0] == '/') places.configDirs.push_back(base::CleanPath(dir));
    start = colon + 1;
  }
  return places;
}

ActionReport InstallActions(const ActionPlaces& places, const std::string& exe,
                            const lookPathFunc& lookPath) {
  ActionReport report;
  if (!isPlainPath(exe)) {
    report.err = base::Error::New("the path " + exe + " cannot be written in the managers' command lines");
    return report;
  }
  std::vector<std::string> failures;
  bool any = false;
  for (const FileManager& fm : fileManagers(places)) {
    if (!lookPath(fm.program).ok()) continue;
    any = true;
    base::Error err = fm.content != nullptr ? WriteFileWhole(fm.file, fm.content(exe, kMarker), fm.access)
                                            : installThunar(places, fm, exe);
    if (err.ok()) {
      report.lines.push_back("added to " + std::string(fm.name) + ": " + fm.file);
    } else {
      failures.push_back(std::string(fm.name) + ": " + err.message());
    }
  }
  if (!any) {
    report.err = base::Error::New("no file manager found (looked for nautilus, caja, nemo, dolphin, thunar)");
  } else if (!failures.empty()) {
    report.err = base::JoinedError(failures);
  }
  return report;
}

base::Result<std::vector<SystemAction>> SystemActions(const std::string& exe) {
  if (!isPlainPath(exe)) {
    return {{}, base::Error::New("the path " + exe + " cannot be written in the managers' command lines")};
  }
  return {{{"nemo/actions/folderbeacon-copy-link.nemo_action", nemoAction(exe, kSystemOrigin)},
           {"kio/servicemenus/folderbeacon-copy-link.desktop", dolphinServiceMenu(exe, kSystemOrigin)},
           {"file-manager/actions/folderbeacon-copy-link.desktop", cajaSystemAction(exe, kSystemOrigin)}},
          base::Error()};
}

ActionReport UninstallActions(const ActionPlaces& places) {
  ActionReport report;
  std::vector<std::string> failures;
  for (const FileManager& fm : fileManagers(places)) {
    base::Result<bool> removed = uninstallOne(places, fm);
    if (!removed.ok()) {
      failures.push_back(std::string(fm.name) + ": " + removed.err.message());
    } else if (removed.value) {
      report.lines.push_back("removed from " + std::string(fm.name) + ": " + fm.file);
    }
  }
  if (report.lines.empty() && failures.empty()) report.lines.push_back("no actions were installed");
  if (!failures.empty()) report.err = base::JoinedError(failures);
  return report;
}

ActionReport ListActions(const ActionPlaces& places) {
  ActionReport report;
  std::vector<std::string> failures;
  for (const FileManager& fm : fileManagers(places)) {
    base::Result<bool> installed = isInstalled(fm);
    if (!installed.ok()) failures.push_back(std::string(fm.name) + ": " + installed.err.message());
    report.lines.push_back(std::string(fm.name) + ": " +
                           (installed.value ? "installed (" + fm.file + ")" : std::string("not installed")));
  }
  if (!failures.empty()) report.err = base::JoinedError(failures);
  return report;
}

}  // namespace folderbeacon::link
