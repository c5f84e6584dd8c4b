/*
 * Turns command-line arguments into option values and leftover positional arguments. The parser
 * walks from the front, writes each value straight through the pointer the caller supplied, and
 * stops at the first argument that is not an option. Values written before an error or a help
 * request stay written.
 */
#include "internal/options/options.h"

#include <optional>

#include "internal/base/text.h"

namespace folderbeacon::options {

namespace {

std::optional<bool> parseBool(std::string_view value) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (value == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (value == f) return false;
  }
  return std::nullopt;
}

ParsedArgs failure(std::string message) {
  ParsedArgs parsed;
  parsed.outcome = ParsedArgs::Outcome::kError;
  parsed.message = std::move(message);
  return parsed;
}

}  // namespace

ParsedArgs parseOptions(const std::vector<std::string>& args, const std::vector<BoolOption>& options) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A lone "-" or an empty argument is positional; the length test also keeps arg[1] below in
    // range.
    if (arg.size() < 2 || arg[0] != '-') break;
    size_t dashes = 1;
    if (arg[1] == '-') {
      if (arg.size() == 2) {  // "--" ends the options and is dropped
        ++i;
        break;
      }
      dashes = 2;
    }
    std::string_view name = arg.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return failure("bad flag syntax: " + std::string(arg));
    }
    std::optional<std::string_view> value;
    // The search starts at 1 because a leading "=" was refused above. Only the first "=" splits:
    // "install==1" gives the name "install" and the value "=1".
    if (size_t eq = name.find('=', 1); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const BoolOption* option = nullptr;
    for (const BoolOption& o : options) {
      if (o.name == name) option = &o;
    }
    // Reached after the caller's options were searched, so a caller may define its own "help" or
    // "h".
    if (option == nullptr) {
      if (name == "help" || name == "h") {
        ParsedArgs parsed;
        parsed.outcome = ParsedArgs::Outcome::kHelp;
        return parsed;
      }
      return failure("flag provided but not defined: -" + std::string(name));
    }
    if (!value) {
      *option->value = true;
      continue;
    }
    std::optional<bool> b = parseBool(*value);
    if (!b) {
      return failure("invalid boolean value " + base::Quote(*value) + " for -" + std::string(name) +
                     ": parse error");
    }
    *option->value = *b;
  }
  ParsedArgs parsed;
  parsed.positional.assign(args.begin() + long(i), args.end());
  return parsed;
}

}  // namespace folderbeacon::options
