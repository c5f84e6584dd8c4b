// "Copy FolderBeacon link" in the file managers' context menus, added by the
// mechanism each manager documents for its users:
//   Nautilus  DATA/nautilus/scripts/Copy FolderBeacon link      (script)
//   Caja      CONFIG/caja/scripts/Copy FolderBeacon link        (script)
//   Nemo      DATA/nemo/actions/folderbeacon-copy-link.nemo_action
//   Dolphin   DATA/kio/servicemenus/folderbeacon-copy-link.desktop (executable)
//   Thunar    CONFIG/Thunar/uca.xml, the action with unique-id
//             "folderbeacon-copy-link"
// DATA is XDG_DATA_HOME (else ~/.local/share), CONFIG is XDG_CONFIG_HOME
// (else ~/.config). Each action runs "EXE --copy -- ITEMS..." with the
// selected items as separate arguments; no shell ever reads a file name.
// Files we add carry a marker line, and only such files are removed.
// SystemActions gives the same actions for the system's data folders, which
// an installation for every user (the package) puts there.
#pragma once

#include <string>
#include <vector>

#include "internal/base/error.h"
#include "link/clipboard.h"

namespace folderbeacon::link {

/// Where the actions go.
struct ActionPlaces {
  std::string dataHome;
  std::string configHome;
  /// XDG_CONFIG_DIRS, for the system's uca.xml that Thunar reads while the
  /// user has none.
  std::vector<std::string> configDirs;
};

/// The places from HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CONFIG_DIRS.
ActionPlaces PlacesFromEnvironment(const getenvFunc& getenv);

/// The outcome of an operation on all managers: one line per manager for
/// the user, and the failures as "MANAGER: ERROR" joined with "; ".
struct ActionReport {
  std::vector<std::string> lines;
  base::Error err;
};

/// Adds the action, running `exe`, to each manager whose program lookPath
/// finds ("nautilus", "caja", "nemo", "dolphin", "thunar"). Lines:
/// "added to MANAGER: FILE". Errors besides the managers' own:
/// "no file manager found (looked for nautilus, caja, nemo, dolphin, thunar)",
/// "the path EXE cannot be written in the managers' command lines".
ActionReport InstallActions(const ActionPlaces& places, const std::string& exe, const lookPathFunc& lookPath);

/// An action file for every user, in the system's data folders (each entry
/// of XDG_DATA_DIRS; /usr/share for the package): `path` below such a folder.
struct SystemAction {
  std::string path;
  std::string content;
};

/// The system-wide actions running `exe`, with the command lines that
/// InstallActions writes: for Nemo (nemo/actions), Dolphin (kio/servicemenus)
/// and Caja's caja-actions extension (file-manager/actions); Nautilus and
/// Thunar read actions only from the user's folders. Error: "the path EXE
/// cannot be written in the managers' command lines".
base::Result<std::vector<SystemAction>> SystemActions(const std::string& exe);

/// Removes what InstallActions added, from every manager. Lines:
/// "removed from MANAGER: FILE", or "no actions were installed".
ActionReport UninstallActions(const ActionPlaces& places);

/// One line per manager: "MANAGER: installed (FILE)" or "MANAGER: not
/// installed"; a file that cannot be read is reported in `err`.
ActionReport ListActions(const ActionPlaces& places);

}  // namespace folderbeacon::link
