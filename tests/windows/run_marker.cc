// A program that leaves a trace when it runs: it creates the file named after
// itself with ".ran" added (setup.exe writes setup.exe.ran). The real tests
// copy it under the name of a program a link points to, and check afterwards
// that it never ran.
#include <windows.h>

#include <string>

int wmain() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return 1;
  path.resize(length);
  path += L".ran";
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(file);
  return 0;
}
