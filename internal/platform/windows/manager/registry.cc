// The real registry: the wide Reg* calls, UTF-16 at each call.
#include "internal/platform/windows/manager/registry.h"

#include <windows.h>

#include "internal/base/win32.h"

namespace folderbeacon::platform::windows_manager {

namespace {

// A hive other than kCurrentUser means the machine-wide root.
HKEY rootOf(Hive hive) { return hive == Hive::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// The keys and values here are FolderBeacon's own names and the
// executable's path, UTF-8 by construction; a text that is not UTF-8 names
// nothing, and writing it fails.
const base::Error kNotUTF8 = base::Error::New("the registry takes UTF-8 text only");

// Asks for the size first and then for the text. A missing key, a missing value, a value of
// another type and a name that is not UTF-8 give the same answer: nothing. RRF_NOEXPAND returns
// the %NAME% parts of an expandable string as they are stored.
std::optional<std::string> readValue(Hive hive, const std::string& key8, const std::string& name8) {
  const std::optional<std::wstring> key = base::Widen(key8), name = base::Widen(name8);
  if (!key || !name) return std::nullopt;
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  DWORD size = 0;
  if (RegGetValueW(rootOf(hive), key->c_str(), name->c_str(), flags, nullptr, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The size is in bytes. "fs" with its NUL takes 6, so the buffer gets 3 + 1 = 4 units, and the
  // next line offers 8 bytes.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = DWORD(value.size() * sizeof(wchar_t));
  if (RegGetValueW(rootOf(hive), key->c_str(), name->c_str(), flags, nullptr, value.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The call has set `size` to the bytes it wrote, terminator included: 6 bytes become 3 units,
  // and the loop drops the NUL to leave 2.
  value.resize(size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return base::Narrow(value);
}

// Lists REG_SZ values alone, unlike readValue, which takes REG_EXPAND_SZ too. A key that cannot be
// opened or queried gives an empty list, not an error.
std::vector<std::pair<std::string, std::string>> stringValues(Hive hive, const std::string& key8) {
  std::vector<std::pair<std::string, std::string>> values;
  const std::optional<std::wstring> key = base::Widen(key8);
  HKEY handle;
  if (!key || RegOpenKeyExW(rootOf(hive), key->c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
    return values;
  }
  DWORD count = 0, longestName = 0, longestData = 0;
  if (RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                       &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
    RegCloseKey(handle);
    return values;
  }
  // The longest name is counted in characters without its NUL, the longest data in bytes; hence
  // one is used as it is and the other divided. The extra unit also covers an odd byte count: 7
  // bytes give 3 + 1 units, room for 8.
  std::wstring name(longestName + 1, L'\0');
  std::wstring data(longestData / sizeof(wchar_t) + 1, L'\0');
  for (DWORD i = 0; i < count; ++i) {
    // Set anew on every pass, because RegEnumValueW overwrites both sizes with the lengths it
    // found; kept from a short value, they would leave too little room for a longer one.
    DWORD nameSize = DWORD(name.size()), dataSize = DWORD(data.size() * sizeof(wchar_t)), type = 0;
    if (RegEnumValueW(handle, i, name.data(), &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                      &dataSize) != ERROR_SUCCESS ||
        type != REG_SZ) {
      continue;
    }
    // Registry text may be stored with or without a terminator, so the length comes from the byte
    // count and trailing NULs are cut.
    std::wstring_view text(data.data(), dataSize / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
    values.emplace_back(base::Narrow(std::wstring_view(name.data(), nameSize)), base::Narrow(text));
  }
  RegCloseKey(handle);
  return values;
}

// False also when the key exists but may not be opened for reading.
bool keyExists(Hive hive, const std::string& key) {
  const std::optional<std::wstring> wide = base::Widen(key);
  HKEY handle;
  if (!wide || RegOpenKeyExW(rootOf(hive), wide->c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return false;
  RegCloseKey(handle);
  return true;
}

// Creates the key and any missing parents, or opens the existing one. The three texts are
// converted first, so a bad one leaves no empty key behind.
base::Error writeValue(Hive hive, const std::string& key, const std::string& name, const std::string& value) {
  const std::optional<std::wstring> wideKey = base::Widen(key), wideName = base::Widen(name),
                                    data = base::Widen(value);
  if (!wideKey || !wideName || !data) return kNotUTF8;
  HKEY handle;
  LSTATUS status = RegCreateKeyExW(rootOf(hive), wideKey->c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                   &handle, nullptr);
  if (status != ERROR_SUCCESS) return base::Win32PathError("RegCreateKey", key, status);
  // The byte count includes the terminator: "fs" is stored as (2 + 1) * 2 = 6 bytes.
  status = RegSetValueExW(handle, wideName->c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data->c_str()),
                          DWORD((data->size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return base::Win32PathError("RegSetValue", key, status);
  return {};
}

// A key or value that is already gone counts as success, so a removal can be repeated.
base::Error deleteValue(Hive hive, const std::string& key, const std::string& name) {
  const std::optional<std::wstring> wideKey = base::Widen(key), wideName = base::Widen(name);
  if (!wideKey || !wideName) return kNotUTF8;
  HKEY handle;
  LSTATUS status = RegOpenKeyExW(rootOf(hive), wideKey->c_str(), 0, KEY_SET_VALUE, &handle);
  if (status == ERROR_FILE_NOT_FOUND) return {};
  if (status != ERROR_SUCCESS) return base::Win32PathError("RegDeleteValue", key, status);
  status = RegDeleteValueW(handle, wideName->c_str());
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    return base::Win32PathError("RegDeleteValue", key, status);
  }
  return {};
}

// A key that still holds subkeys or values stays, and that is success too. To remove nested keys,
// a caller has to start with the innermost, since a remaining subkey keeps its parent.
base::Error deleteKeyIfEmpty(Hive hive, const std::string& key) {
  const std::optional<std::wstring> wide = base::Widen(key);
  if (!wide) return kNotUTF8;
  HKEY handle;
  LSTATUS status = RegOpenKeyExW(rootOf(hive), wide->c_str(), 0, KEY_READ, &handle);
  if (status == ERROR_FILE_NOT_FOUND) return {};
  if (status != ERROR_SUCCESS) return base::Win32PathError("RegDeleteKey", key, status);
  DWORD keys = 0, values = 0;
  status = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return base::Win32PathError("RegDeleteKey", key, status);
  if (keys != 0 || values != 0) return {};
  // Deletes by path, so the handle closed above is not needed; RegDeleteKeyW itself refuses a key
  // with subkeys.
  status = RegDeleteKeyW(rootOf(hive), wide->c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    return base::Win32PathError("RegDeleteKey", key, status);
  }
  return {};
}

}  // namespace

Registry RealRegistry() {
  // Filled by position, so the order must follow the fields of Registry.
  return Registry{readValue, stringValues, keyExists, writeValue, deleteValue, deleteKeyIfEmpty};
}

}  // namespace folderbeacon::platform::windows_manager
