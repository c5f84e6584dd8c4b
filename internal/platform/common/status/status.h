// The status record that every platform's Manager fills, and the small
// helpers shared by all platforms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/url_parser/url_parser.h"

namespace folderbeacon::platform::status {

/// How well this machine supports the program.
struct SupportLevel {
  static constexpr std::string_view Supported = "supported";
  static constexpr std::string_view Partial = "partial";
  static constexpr std::string_view Unsupported = "unsupported";
};

/// What an inspection of the installation found. Plain value.
struct Status {
  std::string OS;
  std::string CurrentExecutable;
  std::string SupportLevel;
  std::string SupportReason;
  /// The current user's own handler is installed.
  bool Installed = false;
  /// The executable that followed links run: the per-user handler's, else the
  /// system-wide handler's while links reach it.
  std::string HandlerTarget;
  bool MatchesCurrentExecutable = false;
  /// The system-wide handler that the desktop falls back to when the user has
  /// none of their own (on Linux, a desktop entry in a system data folder);
  /// empty when there is none.
  std::string SystemHandler;
  /// The program that the system-wide handler runs.
  std::string SystemHandlerTarget;
  /// Links reach FolderBeacon through the system-wide handler; never set
  /// together with Installed.
  bool SystemWide = false;
  /// Whether the file manager offers "Copy FolderBeacon link", in a few
  /// words ("yes", "no", or what is missing); empty where the platform does
  /// not tell it.
  std::string CopyLinkVerb;
  std::vector<std::string> Notes;
};

/// True when followed links reach a FolderBeacon: per-user or system-wide.
bool LinksHandled(const Status& status);

/// True when `a` and `b` name the same executable on `platform`: both
/// non-empty and equal once cleaned lexically with "/" rules; compared
/// case-insensitively (simple case folding) on Windows, byte for byte
/// otherwise.
bool SameExecutable(url_parser::Platform platform, std::string_view a, std::string_view b);

/// `notes` trimmed of white space, without empty ones and without repeats;
/// the first occurrence of a text keeps its place.
std::vector<std::string> CleanNotes(const std::vector<std::string>& notes);

/// The release action: does nothing.
void NoopRelease();

}  // namespace folderbeacon::platform::status
