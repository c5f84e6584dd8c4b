// StateDir reads LOCALAPPDATA here.
#include <windows.h>

#include "internal/base/win32.h"
#include "main/test_state_folder.h"

namespace folderbeacon::main {

namespace {

constexpr const wchar_t* kVariable = L"LOCALAPPDATA";

void set(const std::optional<std::string>& value) {
  SetEnvironmentVariableW(kVariable, value ? base::Widen(*value)->c_str() : nullptr);
}

}  // namespace

ScopedStateFolder::ScopedStateFolder(const std::optional<std::string>& dir) {
  wchar_t old[32768];
  const DWORD n = GetEnvironmentVariableW(kVariable, old, DWORD(std::size(old)));
  if (n > 0 && n < std::size(old)) saved_ = base::Narrow(std::wstring(old, n));
  set(dir);
}

ScopedStateFolder::~ScopedStateFolder() { set(saved_); }

}  // namespace folderbeacon::main
