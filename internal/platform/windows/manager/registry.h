// The registry as the Windows Manager uses it: string values of keys under
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each operation a field, so that
// tests swap the whole registry. Keys are paths below the hive
// ("Software\Classes\folderbeacon"), texts UTF-8. Windows only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/error.h"

namespace folderbeacon::platform::windows_manager {

enum class Hive { kCurrentUser, kLocalMachine };

struct Registry {
  /// The string value `name` ("" for the key's default value) of `key`;
  /// nothing when the key or the value does not exist or is no string.
  std::function<std::optional<std::string>(Hive, const std::string& key, const std::string& name)> read;
  /// The string values (REG_SZ) of `key` as name and text, in the
  /// registry's order; values of other types are left out. None when the
  /// key does not exist.
  std::function<std::vector<std::pair<std::string, std::string>>(Hive, const std::string& key)> strings;
  /// True when `key` exists.
  std::function<bool(Hive, const std::string& key)> exists;
  /// Sets the string value `name` of `key`, creating the key and the keys
  /// above it. Error: "RegSetValue KEY: reason".
  std::function<base::Error(Hive, const std::string& key, const std::string& name, const std::string& value)>
      write;
  /// Removes the value `name` of `key`; a missing one is fine. Error:
  /// "RegDeleteValue KEY: reason".
  std::function<base::Error(Hive, const std::string& key, const std::string& name)> removeValue;
  /// Removes `key` when it holds neither values nor keys, else leaves it; a
  /// missing key is fine. Error: "RegDeleteKey KEY: reason".
  std::function<base::Error(Hive, const std::string& key)> removeKeyIfEmpty;
};

/// The registry of this machine.
Registry RealRegistry();

}  // namespace folderbeacon::platform::windows_manager
