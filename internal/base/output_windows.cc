#include <io.h>
#include <windows.h>

#include "internal/base/output.h"
#include "internal/base/win32.h"

namespace folderbeacon::base {

void Write(std::FILE* out, std::string_view text) {
  if (text.empty()) return;
  // A console takes UTF-16: its code page (437, 850, ...) would show UTF-8
  // bytes as other characters. Text that is not UTF-8 goes out as bytes.
  const int fd = _fileno(out);
  const HANDLE handle = fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    if (const std::optional<std::wstring> wide = Widen(text)) {
      // What the C runtime holds back comes first.
      std::fflush(out);
      const wchar_t* rest = wide->data();
      DWORD left = DWORD(wide->size());
      while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(handle, rest, left, &written, nullptr) || written == 0) return;
        rest += written;
        left -= written;
      }
      return;
    }
  }
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace folderbeacon::base
