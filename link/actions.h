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

/// Removes what InstallActions added, from every manager. Lines:
/// "removed from MANAGER: FILE", or "no actions were installed".
ActionReport UninstallActions(const ActionPlaces& places);

/// One line per manager: "MANAGER: installed (FILE)" or "MANAGER: not
/// installed"; a file that cannot be read is reported in `err`.
ActionReport ListActions(const ActionPlaces& places);

}  // namespace folderbeacon::link
