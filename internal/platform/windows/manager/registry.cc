// The real registry: the wide Reg* calls, UTF-16 at each call.
#include "internal/platform/windows/manager/registry.h"

#include <windows.h>

#include "internal/base/win32.h"

namespace folderbeacon::platform::windows_manager {

namespace {

HKEY rootOf(Hive hive) { return hive == Hive::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// A key that holds bytes that are not UTF-8 cannot be named: it exists for
// no one here.
std::wstring wide(const std::string& text) { return base::Widen(text).value_or(L"\x1"); }

std::optional<std::string> readValue(Hive hive, const std::string& key, const std::string& name) {
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  DWORD size = 0;
  if (RegGetValueW(rootOf(hive), wide(key).c_str(), wide(name).c_str(), flags, nullptr, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = DWORD(value.size() * sizeof(wchar_t));
  if (RegGetValueW(rootOf(hive), wide(key).c_str(), wide(name).c_str(), flags, nullptr, value.data(),
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return base::Narrow(value);
}

bool keyExists(Hive hive, const std::string& key) {
  HKEY handle;
  if (RegOpenKeyExW(rootOf(hive), wide(key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

base::Error writeValue(Hive hive, const std::string& key, const std::string& name, const std::string& value) {
  HKEY handle;
  LSTATUS status = RegCreateKeyExW(rootOf(hive), wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                   &handle, nullptr);
  if (status != ERROR_SUCCESS) return base::Win32PathError("RegCreateKey", key, status);
  const std::wstring data = wide(value);
  status = RegSetValueExW(handle, wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          DWORD((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return base::Win32PathError("RegSetValue", key, status);
  return {};
}

base::Error deleteValue(Hive hive, const std::string& key, const std::string& name) {
  HKEY handle;
  LSTATUS status = RegOpenKeyExW(rootOf(hive), wide(key).c_str(), 0, KEY_SET_VALUE, &handle);
  if (status == ERROR_FILE_NOT_FOUND) return {};
  if (status != ERROR_SUCCESS) return base::Win32PathError("RegDeleteValue", key, status);
  status = RegDeleteValueW(handle, wide(name).c_str());
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    return base::Win32PathError("RegDeleteValue", key, status);
  }
  return {};
}

base::Error deleteKeyIfEmpty(Hive hive, const std::string& key) {
  HKEY handle;
  LSTATUS status = RegOpenKeyExW(rootOf(hive), wide(key).c_str(), 0, KEY_READ, &handle);
  if (status == ERROR_FILE_NOT_FOUND) return {};
  if (status != ERROR_SUCCESS) return base::Win32PathError("RegDeleteKey", key, status);
  DWORD keys = 0, values = 0;
  status = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return base::Win32PathError("RegDeleteKey", key, status);
  if (keys != 0 || values != 0) return {};
  status = RegDeleteKeyW(rootOf(hive), wide(key).c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    return base::Win32PathError("RegDeleteKey", key, status);
  }
  return {};
}

}  // namespace

Registry RealRegistry() { return Registry{readValue, keyExists, writeValue, deleteValue, deleteKeyIfEmpty}; }

}  // namespace folderbeacon::platform::windows_manager
