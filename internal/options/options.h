// The command-line option rules: boolean options written "-name" or
// "--name", with an optional "=value"; "--" and the first argument that is
// not an option end the options. Help requests and errors are reported as
// outcomes; the caller prints and exits. Shared by folderbeacon and
// folderbeacon-link.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace folderbeacon::options {

/// A boolean option: its name, its help text, and where its value goes.
struct BoolOption {
  std::string_view name;
  std::string_view help;
  bool* value;
};

struct ParsedArgs {
  enum class Outcome { kOk, kHelp, kError };
  Outcome outcome = Outcome::kOk;
  /// For kError: "bad flag syntax: ARG", "flag provided but not defined:
  /// -NAME", or "invalid boolean value "VALUE" for -NAME: parse error".
  std::string message;
  /// For kOk: the arguments left after the options.
  std::vector<std::string> positional;
};

/// Parses `args` (without the program name), setting the options' values;
/// the last occurrence of an option wins.
ParsedArgs parseOptions(const std::vector<std::string>& args, const std::vector<BoolOption>& options);

}  // namespace folderbeacon::options
