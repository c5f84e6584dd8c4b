// The real shell of the Windows Manager: file attributes, Explorer through
// SHOpenFolderAndSelectItems, and the message box. UTF-16 at each call.
#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdio>

#include "internal/base/win32.h"
#include "internal/platform/windows/manager/manager.h"

namespace folderbeacon::platform::windows_manager {

namespace {

// The system's text for `hr`, with its number, which is what a user can
// look up: "class not registered (0x80040154)".
std::string hresultText(HRESULT hr) {
  char number[16];
  std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(hr));
  return base::Win32ErrorText(static_cast<unsigned long>(hr)) + " (" + number + ")";
}

std::optional<std::uint32_t> attributesOf(const std::string& path) {
  const std::optional<std::wstring> wide = base::Widen(path);
  if (!wide) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

Error showSelectedIn(const std::string& path) {
  const std::optional<std::wstring> wide = base::Widen(path);
  if (!wide) return Error::New("SHParseDisplayName " + path + ": not UTF-8");
  // The shell's objects need COM on this thread; a second call finds it
  // initialised already (S_FALSE), which is as good.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(init)) return Error::New("CoInitializeEx: " + hresultText(init));
  PIDLIST_ABSOLUTE pidl = nullptr;
  HRESULT hr = SHParseDisplayName(wide->c_str(), nullptr, &pidl, 0, nullptr);
  if (FAILED(hr)) return Error::New("SHParseDisplayName " + path + ": " + hresultText(hr));
  // The one-pidl form: the parent's pidl with a child selects nothing under
  // some shells (wine's).
  hr = SHOpenFolderAndSelectItems(pidl, 0, nullptr, 0);
  CoTaskMemFree(pidl);
  if (hr == S_FALSE) {
    return Error::New(
        "Explorer did not show " + path +
        ": the shell answered S_FALSE, as it does when there is no desktop to open a window on");
  }
  if (FAILED(hr)) return Error::New("SHOpenFolderAndSelectItems " + path + ": " + hresultText(hr));
  return {};
}

Error tellInBox(const std::string& summary, const std::string& body) {
  if (base::ErrorOutputIsRead()) return {};
  const std::optional<std::wstring> title = base::Widen(summary);
  const std::optional<std::wstring> text = base::Widen(body);
  if (!title || !text) return Error::New("a message box shows UTF-8 text only");
  if (MessageBoxW(nullptr, text->c_str(), title->c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND) == 0) {
    return Error::New("MessageBox: " + base::Win32ErrorText(GetLastError()));
  }
  return {};
}

}  // namespace

Shell RealShell() { return Shell{attributesOf, showSelectedIn, tellInBox}; }

}  // namespace folderbeacon::platform::windows_manager
