#include "internal/base/win32.h"

#include <windows.h>

#include "internal/base/sys_error.h"
#include "internal/base/unicode.h"

namespace folderbeacon::base {

std::optional<std::wstring> Widen(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int size = int(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(size_t(n), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), n) != n) {
    return std::nullopt;
  }
  return wide;
}

std::string Narrow(std::wstring_view text) {
  // WideCharToMultiByte would write U+FFFD for a lone surrogate: another
  // name. Encoded one by one, a lone one keeps its own three bytes.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    }
    unicode::Encode(int32_t(c), out);
  }
  return out;
}

Result<std::string> FullPathName(const std::wstring& wide, std::string_view path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n == 0) return {"", Win32PathError("GetFullPathName", path, GetLastError())};
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return {Narrow(full), {}};
}

std::string Win32ErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // English, as the texts of the other platform are; any language when the
  // system has no English text for it.
  DWORD n = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (n == 0) n = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (n == 0) return "error " + std::to_string(code);
  std::string text = Narrow(std::wstring_view(buffer, n));
  LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(code);
  if (text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
  return text;
}

Error Win32PathError(std::string_view op, std::string_view path, unsigned long code) {
  return PathError(op, path, Win32ErrorText(code));
}

bool ErrorOutputIsRead() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(err);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) return true;
  }
  // A console of this process's own, which Windows makes for a console
  // program that a browser or Explorer starts, closes with it.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) > 1;
}

}  // namespace folderbeacon::base
