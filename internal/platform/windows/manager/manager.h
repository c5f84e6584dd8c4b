// The Windows Manager: shows items in Explorer through the shell's
// SHOpenFolderAndSelectItems, which opens a folder window and never runs a
// file, and tells failures in a message box. Every file-attribute query,
// shell call and message box goes through the `shell` field, the registry
// through `registry` and the network client through `network`, so tests
// swap them. Windows only.
//
// A path on a network share (\\SERVER\SHARE\...) is touched only when
// SERVER is one this computer already uses: merely looking at a file there
// makes Windows connect to SERVER and offer it the user's credentials. A
// server is known when a drive is mapped to one of its shares or the
// administrator lists it; any other is refused with an error that names it,
// before any file or shell call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/error.h"
#include "internal/platform/manager.h"
#include "internal/platform/windows/manager/registry.h"
#include "internal/system/network.h"

namespace folderbeacon::platform::windows_manager {

using base::Error;
using base::Result;

/// The outside world of the Manager. Paths are full paths in UTF-8
/// ("C:\dir\name", or "\\SERVER\SHARE\name" of a known server), never a
/// device path.
struct Shell {
  /// The file attributes of `path` (FILE_ATTRIBUTE_*), or nothing when it
  /// does not exist or cannot be asked about (GetFileAttributesW).
  std::function<std::optional<std::uint32_t>(const std::string& path)> attributes;
  /// Opens Explorer on the folder of `path` with `path` selected
  /// (SHParseDisplayName, then SHOpenFolderAndSelectItems of its one pidl).
  /// Errors name the call and the path; S_FALSE, which the shell answers when
  /// there is no desktop to show a window on, is an error too.
  std::function<Error(const std::string& path)> showSelected;
  /// Tells `body` under the title `summary` in a message box, unless the
  /// error output already reaches a person or a program (a file, a pipe, or a
  /// console that another process shares): then it shows nothing.
  std::function<Error(const std::string& summary, const std::string& body)> tell;
};

/// The real shell of this process.
Shell RealShell();

/// The administrator's list of servers, below HKLM (where Group Policy puts
/// a policy's lists): each string value (REG_SZ) is one server, its text
/// the name. The value names are not read; Group Policy's list writes "1",
/// "2", ...
inline constexpr std::string_view kServersKey = "SOFTWARE\\Policies\\FolderBeacon\\Servers";

/// The servers this computer already uses, as they are written there.
struct KnownServers {
  /// The administrator's list in its order, white space trimmed, blank
  /// entries left out.
  std::vector<std::string> listed;
  /// The drives mapped to shares: "P:" and its share "\\SERVER\SHARE".
  std::vector<std::pair<std::string, std::string>> mapped;

  /// True when `server` is listed or a mapped share's server, ASCII letter
  /// case ignored. A full name and a short one ("fs.corp.example", "fs") are
  /// different servers: nothing here tells that they are one machine, and
  /// taking them for one could reach a server nobody chose.
  bool Knows(std::string_view server) const;
  /// A known server that differs from `server` only by its domain ("fs" for
  /// "fs.corp.example", or the other way round), else "".
  std::string NearMiss(std::string_view server) const;
};

/// The class key of the scheme below HKCU or HKLM, and its command key.
inline constexpr std::string_view kClassKey = "Software\\Classes\\folderbeacon";
inline constexpr std::string_view kCommandKey = "Software\\Classes\\folderbeacon\\shell\\open\\command";

/// Explorer's "Copy FolderBeacon link": the verb key below each of these
/// class keys (below HKCU or HKLM), and the program it runs, which ships
/// beside folderbeacon.exe.
inline constexpr std::string_view kVerbClasses[] = {"Software\\Classes\\*", "Software\\Classes\\Directory",
                                                    "Software\\Classes\\Directory\\Background",
                                                    "Software\\Classes\\Drive"};
inline constexpr std::string_view kVerbName = "FolderBeacon.CopyLink";
inline constexpr std::string_view kVerbTitle = "Copy FolderBeacon link";
inline constexpr std::string_view kVerbProgram = "folderbeacon-linkw.exe";

class Manager final : public platform::Manager {
 public:
  Shell shell;
  Registry registry;
  system::Network network;

  // The contract's operations (platform/manager.h), and what is Windows's
  // own in each.

  /// Shows `path` selected in its folder; when it does not exist, the
  /// nearest existing folder above it, selected in its own folder. The path
  /// is made full first (GetFullPathNameW: relative to the current folder,
  /// "." and ".." resolved; a bare drive "C:" is its root). Refused, with
  /// nothing touched: a path holding a NUL byte or bytes that are not UTF-8,
  /// a device path (\\.\, \\?\, or a name such as NUL or COM1), and any
  /// network path (\\SERVER\...): a share that a link may name reaches
  /// OpenShare, so the error names the server, and says how to make it known
  /// when it is not.
  Error OpenTarget(const std::string& path) const override;
  /// Shows \\SERVER\SHARE\REST, or the nearest existing folder above it up
  /// to the share itself, when SERVER is known (knownServers).
  Error OpenShare(const url_parser::ShareLink& link) const override;
  /// Through shell.tell.
  Error Notify(const std::string& summary, const std::string& body) const override;
  /// Writes the per-user class key: its default value "URL:FolderBeacon",
  /// an empty "URL Protocol" and shell\open\command HandlerCommand of
  /// LinkHandlerBeside(executablePath); then the per-user verb of each
  /// kVerbClasses: shell\kVerbName, its default value kVerbTitle and command
  /// VerbCommand of VerbProgramBeside(executablePath). A key of another
  /// handler, or a verb that runs another program, stays as it is, and the
  /// error says whose it is; a missing link handler or verb program is named
  /// in the error. Nothing is written then.
  Error Install(const std::string& executablePath) const override;
  /// Removes from the per-user class key and the verb keys what Install
  /// writes, and the keys left empty; a key of another handler stays, with
  /// an error that says so.
  Error Uninstall() const override;
  /// The per-user and the machine-wide key, which of them Windows uses (the
  /// per-user one when it has a command) and what it runs, which matches
  /// when it is LinkHandlerBeside(executablePath); never fails.
  Result<status::Status> Status(const std::string& executablePath) const override;
  /// The machine-wide class key exists.
  bool HasSystemHandler() const override;

  /// The administrator's list (registry) and the mapped drives: the
  /// network client's connections of A: to Z:, else HKCU\Network\LETTER's
  /// RemotePath, where Windows remembers a mapping.
  KnownServers knownServers() const;

 private:
  /// Shows the file of a share of a known server, or the nearest existing
  /// folder above it on the share.
  Error showOnShare(const url_parser::ShareLink& link) const;

  /// None when `program` is a file; else the error that names it, and what
  /// it is (`role`), and says that nothing was installed.
  Error needProgram(const std::string& program, std::string_view role) const;
  Error installScheme(const std::string& handler) const;
  Error uninstallScheme() const;
  // The verb's share of Install, Uninstall and Status (install.cc).
  Error canInstallVerb(const std::string& program) const;
  Error installVerb(const std::string& program) const;
  Error uninstallVerb() const;
  void verbStatus(status::Status& st) const;
};

/// A Manager with the real shell, registry and network client.
Manager New();

/// The program that a shell\open\command runs: the text in the first pair
/// of double quotes, else up to the first blank.
std::string ProgramOfCommand(std::string_view command);
/// True when the file name of `program` is folderbeacon.exe or
/// folderbeaconw.exe (any case).
bool IsFolderBeacon(std::string_view program);
/// The program named `name` in the folder of `executablePath`.
std::string ProgramBeside(std::string_view executablePath, std::string_view name);
/// The link handler, the GUI-subsystem folderbeaconw.exe, in the folder of
/// `executablePath`.
std::string LinkHandlerBeside(std::string_view executablePath);
/// The command that runs `executablePath` with the link: "\"EXE\" \"%1\"".
std::string HandlerCommand(std::string_view executablePath);

/// The kVerbProgram in the folder of `executablePath`.
std::string VerbProgramBeside(std::string_view executablePath);
/// True when the file name of `program` is kVerbProgram (any case).
bool IsVerbProgram(std::string_view program);
/// The command of the verb for files, folders and drives:
/// "\"PROGRAM\" --copy \"%1\""; for a folder's background "%V".
std::string VerbCommand(std::string_view program, std::string_view verbClass);

/// The server of a network path: the first element ("" when empty) of a
/// path that starts with two separators ("\" or "/"); nothing for any other
/// path. "?" and "." stand for the device namespaces (\\?\, \\.\).
std::optional<std::string> NetworkServerOf(std::string_view path);

}  // namespace folderbeacon::platform::windows_manager
