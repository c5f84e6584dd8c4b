// The status record that every platform's Manager fills, and the small
// helpers shared by all platforms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
  bool Installed = false;
  std::string HandlerTarget;
  bool MatchesCurrentExecutable = false;
  std::vector<std::string> Notes;
};

/// True when `a` and `b` name the same executable on `os`: both non-empty and
/// equal once cleaned lexically with "/" rules; compared case-insensitively
/// (simple case folding) when `os` is "windows", byte for byte otherwise.
bool SameExecutable(std::string_view os, std::string_view a, std::string_view b);

/// `notes` trimmed of white space, without empty ones and without repeats;
/// the first occurrence of a text keeps its place.
std::vector<std::string> CleanNotes(const std::vector<std::string>& notes);

/// The release action: does nothing.
void NoopRelease();

}  // namespace folderbeacon::platform::status
