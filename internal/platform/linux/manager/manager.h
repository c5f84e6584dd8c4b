// The Linux Manager: reveals, installs and inspects through five desktop
// tools (xdg-mime, gio, xdg-open, gdbus, dbus-send) looked up on PATH, and
// plain file access under the home directory; update-desktop-database, when
// found, keeps the desktop database in step with the desktop entry, and
// notify-send, when found, shows desktop notifications. Every
// command runs through the `run` field, every lookup through `lookPath`, and
// the end of the launcher's startup sequence through `endStartup` (the check
// of its client libraries through `startupLibraryProblems`), so tests swap
// them all.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/platform/manager.h"
#include "internal/shares/local_shares.h"

namespace folderbeacon::platform::linux_manager {

using base::Error;
using base::Result;

/// Runs command `name` with `args`; the value is everything it wrote to
/// standard output and standard error, the error is none exactly on exit 0.
using commandRunner =
    std::function<Result<std::string>(const std::string& name, const std::vector<std::string>& args)>;
/// Finds command `name`; the value is the path found.
using lookPathFunc = std::function<Result<std::string>(const std::string& name)>;

inline constexpr std::string_view kDesktopFileID = "folderbeacon.desktop";
inline constexpr std::string_view kMimeType = "x-scheme-handler/folderbeacon";
inline constexpr std::string_view kLauncherMarker = "# folderbeacon-target=";

/// What the support probe found.
struct Support {
  std::string level;
  std::string reason;
  std::vector<std::string> notes;
};

/// The system-wide handler: the folderbeacon.desktop of a system data folder,
/// which the desktop uses when the user has none of their own.
struct SystemEntry {
  std::string path;     // "" when no system data folder holds one
  std::string folder;   // the applications folder that holds it
  std::string program;  // what its Exec key runs, found on PATH when bare
  std::string problem;  // why links do not reach FolderBeacon through it; "" when they do
};

/// Where this desktop records the SMB shares and servers the user already
/// reaches (see share_reveal.cc for the order in which they count).
struct SharePlaces {
  /// XDG_RUNTIME_DIR when it is absolute, else "": GVfs mounts each share
  /// the user opens in its "gvfs" folder.
  std::string runtimeDir;
  /// XDG_CONFIG_HOME when it is absolute, else HOME/.config: GTK's bookmarks.
  std::string configHome;
  /// XDG_DATA_HOME when it is absolute, else HOME/.local/share: KDE's places.
  std::string dataHome;
  /// The absolute entries of XDG_CONFIG_DIRS, in order (/etc/xdg when it has
  /// none): each may hold the administrator's list, folderbeacon/servers.
  std::vector<std::string> configDirs;
  /// The system's mounts, where an administrator's cifs mount shows.
  std::string mountInfo = "/proc/self/mountinfo";
  /// The user this program runs as: the owner of runtimeDir.
  uid_t uid = getuid();
};

/// The SharePlaces of the user whose home is `homeDir`, from the
/// environment.
SharePlaces SharePlacesFromEnvironment(const std::string& homeDir);

class Manager final : public platform::Manager {
 public:
  std::string homeDir;  // never empty; "." when HOME is unset or empty
  /// XDG_DATA_HOME when it is set and absolute, else empty (HOME/.local/share).
  std::string dataHome;
  /// The absolute entries of XDG_DATA_DIRS, in order (/usr/local/share and
  /// /usr/share when it has none): where system-wide desktop entries live.
  std::vector<std::string> dataDirs;
  /// The id that the launcher gave this launch, handed to the file manager
  /// with ShowItems; "" when there is none (see startup_id.h).
  std::string startupID;
  /// Ends the desktop's startup sequence for `startupID` (a busy cursor, a
  /// pending launch) once it has been handed on, whether or not the file
  /// manager used it; unset, nothing is ended.
  std::function<void(const std::string& startupID)> endStartup;
  /// Why endStartup cannot load a desktop client library it may need, one
  /// message each (see startup_notify.h); unset, there is no such problem.
  std::function<std::vector<std::string>()> startupLibraryProblems;
  SharePlaces sharePlaces;
  /// How long a reveal through Thunar waits for the user to answer its
  /// mount dialog (see OpenShare).
  std::chrono::milliseconds shareMountWait{120000};
  commandRunner run;
  lookPathFunc lookPath;

  Error Install(const std::string& executablePath) const override;
  Error OpenTarget(const std::string& path) const override;
  Result<status::Status> Status(const std::string& executablePath) const override;
  Error Uninstall() const override;
  /// A folderbeacon.desktop in a system data folder (systemEntryPath).
  bool HasSystemHandler() const override;
  /// With notify-send, when it is on PATH; the body goes out with its markup
  /// characters escaped. Errors: "notify-send failed: ...",
  /// or "no desktop notification tool is available".
  Error Notify(const std::string& summary, const std::string& body) const override;
  /// A path in any user's GVfs SMB mount, this user's runtimeDir's
  /// included (shares::ShareOfGvfsPath).
  std::optional<url_parser::ShareLink> ShareOfPath(const std::string& path) const override;
  /// Reveals, at the first place that applies: /SERVER/SHARE/REST when
  /// /SERVER/SHARE exists; the file where the share is mounted now (a cifs
  /// or smb3 mount) or where the administrator's list says it is, when that
  /// folder exists (localShares); the file in the user's GVfs mount of the
  /// share; smb://SERVER/SHARE/REST through ShowItems when the server is
  /// known (knowsServer). Thunar shows an empty folder for such a URI, so
  /// when it is the file manager (fileManagerIsThunar) it is asked to open
  /// the share's root instead, which it mounts with its dialog, and the file
  /// is shown once the share is mounted, within shareMountWait (else an
  /// error says the share was not connected in time). Else, when /SERVER
  /// exists here, the local path /SERVER/SHARE/REST with OpenTarget, as any
  /// link. Otherwise runs nothing and fails with a message that names share
  /// and server and how to connect.
  Error OpenShare(const url_parser::ShareLink& link) const override;

  /// True exactly when `lookPath` finds `name`.
  bool hasCommand(const std::string& name) const;
  /// endStartup(startupID), when both are set.
  void endStartupSequence() const;
  /// The folder of desktop entries that the desktop reads: dataHome's
  /// "applications", or HOME/.local/share/applications; cleaned.
  std::string applicationsDir() const;
  /// applicationsDir()/folderbeacon.desktop.
  std::string desktopFilePath() const;
  /// HOME/.local/bin/folderbeacon-handler, cleaned.
  std::string launcherPath() const;
  /// Level, reason and notes from the tools found on PATH, and a note for
  /// each of startupLibraryProblems; probes afresh.
  Support supportStatus() const;
  /// Sets the MIME default with xdg-mime, else gio.
  Error registerDesktopFile() const;
  /// The desktop file id of the current default handler, possibly empty.
  Result<std::string> queryDefaultHandler() const;
  /// Rebuilds applicationsDir()'s mimeinfo.cache with update-desktop-database
  /// when that tool is on PATH and the folder exists; else does nothing.
  Error refreshDesktopDatabase() const;
  /// A note for Status when update-desktop-database is on PATH and the
  /// mimeinfo.cache of `dir`, an applications folder, does not list the
  /// handler for its scheme: the text, then `howToRun` and the command.
  std::string desktopDatabaseNote(const std::string& dir, std::string_view howToRun) const;
  /// The first dataDirs' applications/folderbeacon.desktop that exists (its
  /// own applicationsDir() left out), what it runs, and whether that is a
  /// FolderBeacon: `executablePath`, or an executable named folderbeacon.
  SystemEntry systemEntry(const std::string& executablePath) const;
  /// The path of the first folderbeacon.desktop in a system data folder, or
  /// "" when there is none; file access only.
  std::string systemEntryPath() const;
  /// The folders in sharePlaces.runtimeDir/gvfs that hold SMB shares, in
  /// byte order, each with its server and share; none without a runtimeDir.
  std::vector<std::pair<std::string, url_parser::ShareLink>> gvfsShareMounts() const;
  /// The share mounts of sharePlaces.mountInfo and the administrator's
  /// lists of sharePlaces.configDirs, read afresh.
  shares::LocalShares localShares() const;
  /// True when the desktop already uses `server` (ASCII case ignored): a
  /// share of it is mounted (GVfs, or a cifs/smb3 mount), the user's GTK or
  /// KDE bookmarks hold an smb:// URI of it, or the administrator lists it
  /// in folderbeacon/servers of a sharePlaces.configDirs folder.
  bool knowsServer(std::string_view server) const;
  /// True when the session bus's org.freedesktop.FileManager1 is Thunar: it
  /// starts the service and finds it owned by the owner of
  /// org.xfce.FileManager, which only Thunar provides (through gdbus).
  bool fileManagerIsThunar() const;
  /// Thunar's road to a file on a share that is not mounted (OpenShare).
  Error revealThroughThunar(const url_parser::ShareLink& link) const;
};

/// A Manager for the current user: HOME, XDG_DATA_HOME, XDG_DATA_DIRS, the
/// startup id from XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID, runCommand and
/// findExecutable.
Manager New();

// Revealing a target.

/// `path` as a file URI: "file://" and the path percent-encoded byte by byte.
std::string targetToFileURI(std::string_view path);
/// The folder to open for `path`: the nearest of the lexically cleaned path
/// and its ancestors that is a directory now (symbolic links followed), "/"
/// or, for a relative path, the working directory at the latest; always
/// absolute. Error: "getwd .: REASON" when a relative path meets a working
/// directory that cannot be named.
Result<std::string> fallbackDirectory(const std::string& path);
/// The runtime folder of a user other than `uid` that `path`, lexically
/// cleaned, lies in or is: "/run/user/N" or "/var/run/user/N" with N not
/// `uid`; "" when there is none. Such a path is never revealed or opened.
std::string otherUsersRuntimeDir(std::string_view path, uid_t uid);

// Installation.

/// The three-line launcher script that execs `executablePath`.
std::string launcherScriptContent(std::string_view executablePath);
/// `text` as one single-quoted shell word.
std::string shellQuote(std::string_view text);
/// The desktop entry that runs `launcherPath` with the link.
std::string desktopEntryContent(std::string_view launcherPath);
/// `path` as one argument of a desktop entry's Exec key.
std::string desktopExecArg(std::string_view path);
/// The program that the Exec key of `entry`'s [Desktop Entry] group runs,
/// unquoted and unescaped; nullopt when there is none or it cannot be read.
std::optional<std::string> desktopEntryProgram(std::string_view entry);

// Status inspection.

/// The executable named by the launcher's first marker line.
Result<std::string> readLauncherTarget(const std::string& path);
/// The desktop file id in the output of "gio mime TYPE", or "".
std::string parseGioMimeOutput(std::string_view output);
/// The command that rebuilds the desktop database of `dir`, as a user can
/// paste it into a shell.
std::string desktopDatabaseCommand(const std::string& dir);
/// True when the text of a mimeinfo.cache lists folderbeacon.desktop for
/// x-scheme-handler/folderbeacon in its [MIME Cache] group.
bool mimeCacheListsHandler(std::string_view cache);

}  // namespace folderbeacon::platform::linux_manager
