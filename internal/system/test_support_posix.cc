/*
 * Supplies the POSIX half of the test fixtures, where paths pass through as plain bytes and the
 * environment is the C library's own.
 */
#include <stdlib.h>

#include "internal/base/sys_error.h"
#include "internal/system/test_support.h"

namespace folderbeacon::system {

std::string ReasonText(int errnum, unsigned long) { return base::ErrnoText(errnum); }

std::filesystem::path NativePath(const std::string& path) { return path; }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

namespace test_support {

std::string MakeTempDir() {
  std::string pattern = "/tmp/folderbeacon-test-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` then holds the folder's real path.
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

char Separator() { return '/'; }

std::optional<std::string> GetEnv(const char* name) {
  // Returned as a copy, since a later setenv may invalidate getenv's pointer.
  if (const char* value = getenv(name)) return value;
  return std::nullopt;
}

void SetEnv(const char* name, const std::optional<std::string>& value) {
  if (value) {
    // The 1 makes setenv replace an existing value.
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace test_support

}  // namespace folderbeacon::system
