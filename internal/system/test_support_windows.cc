#include <stdlib.h>
#include <windows.h>

#include <atomic>

#include "internal/base/win32.h"
#include "internal/system/test_support.h"

namespace folderbeacon::system {

std::string ReasonText(int, unsigned long code) { return base::Win32ErrorText(code); }

std::filesystem::path NativePath(const std::string& path) { return base::Widen(path).value_or(L""); }

std::string PathText(const std::filesystem::path& path) { return base::Narrow(path.wstring()); }

namespace test_support {

std::string MakeTempDir() {
  static std::atomic<int> counter = 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("folderbeacon-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
  std::error_code err;
  return std::filesystem::create_directories(dir, err) ? PathText(dir) : "";
}

char Separator() { return '\\'; }

// Read as the code under test reads it: from the Win32 environment.
std::optional<std::string> GetEnv(const char* name) {
  const std::wstring wideName = *base::Widen(name);
  wchar_t value[32768];
  SetLastError(0);
  const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value, DWORD(std::size(value)));
  if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return base::Narrow(std::wstring_view(value, n < std::size(value) ? n : 0));
}

// The C runtime's copy first: it may pass its change on to the Win32
// environment, which then gets the value itself.
void SetEnv(const char* name, const std::optional<std::string>& value) {
  const std::wstring wideName = *base::Widen(name);
  const std::wstring wideValue = value ? base::Widen(*value).value_or(L"") : L"";
  _wputenv_s(wideName.c_str(), wideValue.c_str());
  SetEnvironmentVariableW(wideName.c_str(), value ? wideValue.c_str() : nullptr);
}

}  // namespace test_support

}  // namespace folderbeacon::system
