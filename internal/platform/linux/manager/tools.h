// Which desktop tools do each job, in the order they are tried, and the one
// way of trying them: the first that is found and exits 0 wins; each one
// that is found but fails leaves a message.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folderbeacon::platform::linux_manager {

class Manager;

/// One way to do a job: a tool, its arguments, and the words in front of the
/// run's error text when it fails (none: its failure leaves no message).
struct Attempt {
  std::string tool;
  std::vector<std::string> args;
  std::optional<std::string> failure;
};

/// Show the item whose file URI is `uri` selected: gdbus, then dbus-send;
/// `startupID` (printable ASCII, or "") goes to the file manager as it is.
std::vector<Attempt> revealTools(const std::string& uri, const std::string& startupID);
/// Open the folder whose file URI is `uri` in the file manager's window:
/// ShowFolders through gdbus, then dbus-send, as revealTools.
std::vector<Attempt> showFolderTools(const std::string& uri, const std::string& startupID);
/// Thunar's own way to open `uri`, which mounts a share with its dialog
/// first: org.xfce.FileManager.LaunchFiles through gdbus. It launches what
/// it is given, so `uri` must be a folder: a share's root.
std::vector<Attempt> thunarLaunchTools(const std::string& uri, const std::string& startupID);
/// Start the file manager's D-Bus service without showing anything:
/// org.freedesktop.DBus.StartServiceByName through gdbus; no message.
std::vector<Attempt> startFileManagerTools();
/// Ask the session bus which connection owns `busName` (gdbus; no message):
/// equal outputs mean one owner.
std::vector<Attempt> nameOwnerTools(const std::string& busName);
/// Open the folder `dir`: xdg-open, then gio open.
std::vector<Attempt> openFolderTools(const std::string& dir);
/// Make folderbeacon.desktop the MIME default: xdg-mime, then gio mime.
std::vector<Attempt> registerTools();
/// Ask for the MIME default: xdg-mime (a failure leaves no message), then
/// gio mime (its error text unchanged).
std::vector<Attempt> defaultQueryTools();
/// Show a desktop notification: notify-send, which takes both texts after
/// "--", so neither can be read as an option; the body's "&", "<" and ">"
/// as markup entities, so that it shows as the text it is.
std::vector<Attempt> notifyTools(const std::string& summary, const std::string& body);

/// What trying a list of attempts came to.
struct Outcome {
  bool anyFound = false;
  /// The index of the attempt that exited 0, or none.
  std::optional<std::size_t> succeeded;
  /// What it printed.
  std::string output;
  /// One message per found attempt that failed and leaves one, in order.
  std::vector<std::string> failures;
};

/// Runs the attempts whose tool `m` finds, in order, until one exits 0. The
/// Outcome holds no reference to `attempts`, so they may be a temporary.
Outcome tryInOrder(const Manager& m, const std::vector<Attempt>& attempts);

/// True when `m` finds the tool of one of `attempts`; looks them up in order
/// and stops at the first found.
bool anyFound(const Manager& m, const std::vector<Attempt>& attempts);

}  // namespace folderbeacon::platform::linux_manager
