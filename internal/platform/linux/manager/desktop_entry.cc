// Reading desktop entries written by others: the program that an entry's
// Exec key runs, as the desktop would start it.
#include <optional>
#include <string>
#include <string_view>

#include "internal/platform/linux/manager/manager.h"

namespace folderbeacon::platform::linux_manager {

namespace {

// A string value with its escapes \s, \n, \t, \r and \\ undone; any other
// backslash stays.
std::string unescapeDesktopString(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += value[i];
    }
  }
  return out;
}

// The program of an Exec value (string escapes undone): the first argument,
// unquoted, with "%%" read as "%". nullopt when a quote is not closed.
std::optional<std::string> execProgram(std::string_view exec) {
  size_t i = exec.find_first_not_of(' ');
  if (i == std::string_view::npos) return "";
  std::string program;
  if (exec[i] == '"') {
    for (++i;; ++i) {
      if (i >= exec.size()) return std::nullopt;
      char c = exec[i];
      if (c == '"') break;
      if (c == '\\' && i + 1 < exec.size() &&
          std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        c = exec[++i];
      }
      program += c;
    }
  } else {
    size_t end = exec.find(' ', i);
    program = exec.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
  }
  std::string out;
  for (size_t k = 0; k < program.size(); ++k) {
    out += program[k];
    if (program[k] == '%' && k + 1 < program.size() && program[k + 1] == '%') ++k;
  }
  return out;
}

}  // namespace

std::optional<std::string> desktopEntryProgram(std::string_view entry) {
  bool inMainGroup = false;
  for (;;) {
    size_t end = entry.find('\n');
    std::string_view line = entry.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, 1) == "[") {
      inMainGroup = line == "[Desktop Entry]";
    } else if (size_t eq = line.find('='); inMainGroup && eq != std::string_view::npos) {
      std::string_view key = line.substr(0, eq);
      while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
      if (key == "Exec") {
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        return execProgram(unescapeDesktopString(value));
      }
    }
    if (end == std::string_view::npos) return std::nullopt;
    entry.remove_prefix(end + 1);
  }
}

}  // namespace folderbeacon::platform::linux_manager
