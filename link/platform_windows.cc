// folderbeacon-link on Windows: a path on a drive mapped to a share, and a
// UNC path, get the share's link; --copy puts the links on the clipboard as
// text and as "HTML Format", gathering the items of one Explorer selection
// (windows_clipboard.h). The file managers' actions of the other platforms
// are not here: Explorer's verb is written by folderbeacon --install.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "internal/base/win32.h"
#include "internal/system/network.h"
#include "internal/url_parser/url_parser.h"
#include "link/platform.h"
#include "link/windows_clipboard.h"
#include "link/windows_link.h"

namespace folderbeacon::link {

namespace {

base::Error cannotLink(std::string_view arg, std::string_view reason) {
  return base::Error::New("cannot link " + base::QuotePath(arg) + ": " + std::string(reason));
}

base::Result<PathLink> linkOf(const std::string& arg, const system::Network& network) {
  if (base::HasNul(arg)) return {{}, cannotLink(arg, "it holds a NUL byte, which no file name can")};
  const std::optional<std::wstring> wide = base::Widen(arg);
  if (!wide) return {{}, cannotLink(arg, "it holds bytes that are not UTF-8")};
  // A bare drive is its root, as link mode reads it.
  const bool bareDrive = url_parser::looksLikeWindowsDrive(arg);
  const base::Result<std::string> full = base::FullPathName(bareDrive ? *wide + L"\\" : *wide, arg);
  if (!full.ok()) return {{}, cannotLink(arg, full.err.message())};
  base::Result<WindowsLink> link = LinkOfWindowsPath(full.value, network);
  if (!link.ok()) return {{}, link.err};
  PathLink made{std::move(link.value.link), std::move(link.value.name), full.value, base::Error()};
  // A file on a share is not looked at: that alone makes Windows contact the
  // server and offer it the user's sign-in.
  const bool onShare =
      full.value.size() >= 2 && base::IsSeparator(full.value[0]) && base::IsSeparator(full.value[1]);
  const std::optional<std::wstring> wideFull = base::Widen(full.value);
  if (!onShare && wideFull && GetFileAttributesW(wideFull->c_str()) == INVALID_FILE_ATTRIBUTES) {
    made.missing = base::Win32PathError("GetFileAttributes", full.value, GetLastError());
  }
  return {std::move(made), base::Error()};
}

// Holds a named mutex for as long as it lives: the programs of one
// selection read, add to and write the clipboard one after the other.
class HeldMutex {
 public:
  explicit HeldMutex(const wchar_t* name) : handle_(CreateMutexW(nullptr, FALSE, name)) {}
  HeldMutex(const HeldMutex&) = delete;
  HeldMutex& operator=(const HeldMutex&) = delete;
  ~HeldMutex() {
    if (held_) ReleaseMutex(handle_);
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  /// Waits for the mutex, at most `ms`; a holder that ended without letting
  /// go (WAIT_ABANDONED) hands it over all the same.
  base::Error Take(DWORD ms) {
    if (handle_ == nullptr) return base::Error::New("CreateMutex: " + base::Win32ErrorText(GetLastError()));
    const DWORD waited = WaitForSingleObject(handle_, ms);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    if (!held_) return base::Error::New("another copy held the clipboard for too long");
    return {};
  }

 private:
  HANDLE handle_;
  bool held_ = false;
};

// Opens the clipboard, retrying while another process has it open, for at
// most `ms`.
base::Error openClipboard(DWORD ms) {
  const ULONGLONG deadline = GetTickCount64() + ms;
  while (!OpenClipboard(nullptr)) {
    if (GetTickCount64() >= deadline) {
      return base::Error::New("OpenClipboard: " + base::Win32ErrorText(GetLastError()));
    }
    Sleep(20);
  }
  return {};
}

// The bytes of the clipboard's `format`; nothing when it holds none. The
// clipboard is open.
std::optional<std::string> clipboardBytes(UINT format) {
  HANDLE data = GetClipboardData(format);
  if (data == nullptr) return std::nullopt;
  const void* bytes = GlobalLock(data);
  if (bytes == nullptr) return std::nullopt;
  std::string copy(static_cast<const char*>(bytes), GlobalSize(data));
  GlobalUnlock(data);
  return copy;
}

// Puts `size` bytes at `bytes` on the open clipboard as `format`, which then
// owns them.
base::Error setClipboardBytes(UINT format, const void* bytes, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  void* target = memory == nullptr ? nullptr : GlobalLock(memory);
  if (target == nullptr) {
    if (memory != nullptr) GlobalFree(memory);
    return base::Error::New("GlobalAlloc: " + base::Win32ErrorText(GetLastError()));
  }
  std::memcpy(target, bytes, size);
  GlobalUnlock(memory);
  if (SetClipboardData(format, memory) == nullptr) {
    const DWORD code = GetLastError();
    GlobalFree(memory);
    return base::Error::New("SetClipboardData: " + base::Win32ErrorText(code));
  }
  return {};
}

// Writes `batch` as text, as HTML Format and as our own format. The
// clipboard is open.
base::Error writeBatch(const ClipboardBatch& batch, UINT htmlFormat, UINT batchFormat) {
  const std::optional<std::wstring> text = base::Widen(ClipboardText(batch.items));
  if (!text) return base::Error::New("the links are not UTF-8");
  const std::string html = HtmlClipboardDocument(ClipboardHtmlFragment(batch.items));
  const std::string encoded = EncodeBatch(batch);
  if (!EmptyClipboard()) return base::Error::New("EmptyClipboard: " + base::Win32ErrorText(GetLastError()));
  // Each with its terminating NUL, as readers of text formats expect.
  if (base::Error err =
          setClipboardBytes(CF_UNICODETEXT, text->c_str(), (text->size() + 1) * sizeof(wchar_t));
      !err.ok()) {
    return err;
  }
  if (base::Error err = setClipboardBytes(htmlFormat, html.c_str(), html.size() + 1); !err.ok()) return err;
  return setClipboardBytes(batchFormat, encoded.data(), encoded.size());
}

// Adds `lines` to the batch on the clipboard, or starts a new one (NextBatch).
base::Error copyLines(const std::vector<CopiedLink>& lines) {
  const UINT htmlFormat = RegisterClipboardFormatW(L"HTML Format");
  const UINT batchFormat = RegisterClipboardFormatW(L"FolderBeacon.Links");
  if (htmlFormat == 0 || batchFormat == 0) {
    return base::Error::New("RegisterClipboardFormat: " + base::Win32ErrorText(GetLastError()));
  }
  HeldMutex mutex(L"Local\\FolderBeacon.Clipboard");
  if (base::Error err = mutex.Take(10000); !err.ok()) return err;
  if (base::Error err = openClipboard(5000); !err.ok()) return err;
  // Our format is there only while nobody has copied anything since: any
  // other copy empties the clipboard.
  std::optional<ClipboardBatch> found;
  if (std::optional<std::string> bytes = clipboardBytes(batchFormat)) found = DecodeBatch(*bytes);
  base::Error err = writeBatch(NextBatch(found, GetTickCount64(), lines), htmlFormat, batchFormat);
  CloseClipboard();
  return err;
}

}  // namespace

const LinkPlatform& ThisPlatform() {
  static const LinkPlatform kWindows = {
      .copy = true,
      .shownIn = "files in Explorer",
      .pathsNote =
          "  A path on a drive mapped to a share, and a UNC path \\\\SERVER\\SHARE\\...,\n"
          "  get the share's link, which works for every colleague.\n",
      .strictUsage =
          "  --strict              Refuse paths that do not exist (a UNC path is not\n"
          "                        looked at: that would make Windows contact its server)\n",
      // The zip and the MSI carry the manual as README-Windows.md.
      .manual = ""};
  return kWindows;
}

PathLinker SystemPathLinker(bool) {
  return [network = system::RealNetwork()](const std::string& arg) { return linkOf(arg, network); };
}

base::Error CopyToSystemClipboard(const std::vector<CopiedLink>& lines) { return copyLines(lines); }

void TellUnreadErrors(const std::string& text) {
  // A program that Explorer starts has neither a console nor a standard
  // error.
  if (base::ErrorOutputIsRead()) return;
  const std::optional<std::wstring> wide = base::Widen(text);
  MessageBoxW(nullptr, wide ? wide->c_str() : L"a path could not be linked", L"FolderBeacon link",
              MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

ActionReport RunActions(ActionOp, const std::string&) {
  return {{}, base::Error::New("no file-manager actions on this platform")};
}

}  // namespace folderbeacon::link
