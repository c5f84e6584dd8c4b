// The fakes of the Windows Manager's tests: a registry, a network client
// and the files that are missing, in memory.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/platform/windows/manager/manager.h"

namespace folderbeacon::platform::windows_manager {

using Values = std::map<std::string, std::string>;
using Keys = std::map<std::pair<Hive, std::string>, Values>;

// A registry of keys in memory; writing a key makes the keys above it.
struct FakeRegistry {
  Keys keys;

  /// Drives mapped to shares, as the network client tells them.
  std::map<std::string, std::string> drives;
  /// The files that are not there; every other path is a file.
  std::set<std::string> missing;

  /// A Manager with this registry and network client; its shell tells
  /// attributes by `missing` and is otherwise unset.
  Manager manager() {
    Manager m;
    m.shell.attributes = [this](const std::string& path) -> std::optional<std::uint32_t> {
      if (missing.count(path) > 0) return std::nullopt;
      return 0x80;  // FILE_ATTRIBUTE_NORMAL
    };
    m.network.connectionOf = [this](const std::string& drive) -> std::optional<std::string> {
      const auto it = drives.find(drive);
      if (it == drives.end()) return std::nullopt;
      return it->second;
    };
    m.network.universalNameOf = [](const std::string&) { return std::optional<std::string>(); };
    m.registry.strings = [this](Hive hive, const std::string& key) {
      std::vector<std::pair<std::string, std::string>> strings;
      if (const auto k = keys.find({hive, key}); k != keys.end()) {
        for (const auto& value : k->second) strings.push_back(value);
      }
      return strings;
    };
    m.registry.read = [this](Hive hive, const std::string& key,
                             const std::string& name) -> std::optional<std::string> {
      const auto k = keys.find({hive, key});
      if (k == keys.end()) return std::nullopt;
      const auto v = k->second.find(name);
      if (v == k->second.end()) return std::nullopt;
      return v->second;
    };
    m.registry.exists = [this](Hive hive, const std::string& key) { return keys.count({hive, key}) > 0; };
    m.registry.write = [this](Hive hive, const std::string& key, const std::string& name,
                              const std::string& value) {
      for (size_t slash = key.find('\\'); slash != std::string::npos; slash = key.find('\\', slash + 1)) {
        keys.try_emplace({hive, key.substr(0, slash)});
      }
      keys[{hive, key}][name] = value;
      return base::Error{};
    };
    m.registry.removeValue = [this](Hive hive, const std::string& key, const std::string& name) {
      if (const auto k = keys.find({hive, key}); k != keys.end()) k->second.erase(name);
      return base::Error{};
    };
    m.registry.removeKeyIfEmpty = [this](Hive hive, const std::string& key) {
      const auto k = keys.find({hive, key});
      if (k == keys.end() || !k->second.empty()) return base::Error{};
      for (const auto& [other, values] : keys) {
        if (other.first == hive && other.second.starts_with(key + "\\")) return base::Error{};
      }
      keys.erase(k);
      return base::Error{};
    };
    return m;
  }
};

// The keys of Explorer's verb as Install writes them below HKCU, running
// `program`: each class key, its shell key, the verb and its command.
inline Keys VerbKeys(const std::string& program) {
  Keys keys;
  for (std::string_view verbClass : kVerbClasses) {
    const std::string cls(verbClass), verb = cls + "\\shell\\" + std::string(kVerbName);
    keys[{Hive::kCurrentUser, cls}];
    keys[{Hive::kCurrentUser, cls + "\\shell"}];
    keys[{Hive::kCurrentUser, verb}] = {{"", std::string(kVerbTitle)}};
    keys[{Hive::kCurrentUser, verb + "\\command"}] = {{"", VerbCommand(program, verbClass)}};
  }
  return keys;
}

}  // namespace folderbeacon::platform::windows_manager
