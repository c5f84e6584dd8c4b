// Looks at the shell's explorer windows from outside, for the real tests on
// Windows and under wine: the folder each window shows and the items its list
// view has selected and focused. It also shows an item the way a program that
// reveals a file does, through the shell API, so that the harness can be
// proven by itself.
//
//   listview_probe list                     every window, one line each item
//   listview_probe wait SECONDS ITEM [DIR]  until a window (showing DIR) has
//                                           ITEM selected, alone, and
//                                           focused; then as list
//   listview_probe reveal PATH              SHParseDisplayName, then
//                                           SHOpenFolderAndSelectItems
//   listview_probe close SECONDS            closes every explorer window and
//                                           waits until they are gone
//   listview_probe box SECONDS              waits for a message box, writes
//                                           its title and texts, and
//                                           presses its OK button
//   listview_probe spawn SECONDS COMMAND    CreateProcessW on the command
//                                           line COMMAND exactly, as the
//                                           shell runs a handler's command;
//                                           waits for it, its exit status
//   listview_probe watch SECONDS CLASS STOP looks, every 10 ms, for visible
//                                           top-level windows of CLASS until
//                                           the file STOP exists (1 if it
//                                           does not within SECONDS); writes
//                                           a line once it looks, then each
//                                           window it sees, once
//   listview_probe launch SECONDS COMMAND...
//                                           each COMMAND started with
//                                           CreateProcessW, all before any
//                                           is waited for, from a process
//                                           with no console (the probe
//                                           lets go of its own), as
//                                           Explorer runs a verb's command
//                                           once per selected item; waits
//                                           for them all and writes each
//                                           console window seen meanwhile
//   listview_probe window SECONDS CLASS     waits until a visible top-level
//                                           window of CLASS is there
//   listview_probe clipboard SECONDS        the clipboard's text and HTML
//                                           Format (OpenClipboard retried)
//   listview_probe empty SECONDS            empties the clipboard, as a
//                                           copy in another program does
//
// Output is UTF-8, lines end in "\n", fields are separated by a tab:
//   window<TAB>DIR
//   selected<TAB>DIR<TAB>ITEM
//   focused<TAB>DIR<TAB>ITEM
//   box<TAB>TITLE, then text<TAB>TEXT for each text in the box
//   watching<TAB>CLASS, then seen<TAB>CLASS<TAB>TITLE
//   console<TAB>TITLE     a visible console window (WineConsoleClass or
//                         ConsoleWindowClass)
//   text<TAB>LINE         a line of CF_UNICODETEXT (split at CRLF)
//   html<TAB>LINE         a line of HTML Format, header included
//   fragment<TAB>LINE     a line of the bytes between its StartFragment and
//                         EndFragment offsets, as a program pasting it reads
// DIR is the text of the window's address box, or its title when it has none:
// under wine both are the folder's display name (its last component), so a
// test gives each folder it shows a name of its own.
// Exit status: 0 done, 1 not found or failed (with a message on standard
// error), 2 usage; for spawn, the command's own; for launch, the first
// command's status that is not 0.
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct ExplorerWindow {
  std::wstring folder;
  std::vector<std::wstring> selected;
  std::wstring focused;
  bool has_focused = false;
};

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                 nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

// Written as bytes: the C runtime's text mode would add a carriage return.
void Write(HANDLE handle, const std::wstring& text) {
  std::string bytes = Utf8(text);
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
void Out(const std::wstring& text) { Write(GetStdHandle(STD_OUTPUT_HANDLE), text); }
void Err(const std::wstring& text) { Write(GetStdHandle(STD_ERROR_HANDLE), text); }

std::wstring Hex(DWORD value) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%08lx", static_cast<unsigned long>(value));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256];
  int length = GetClassNameW(window, name, 256);
  return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

bool IsExplorer(HWND window) {
  std::wstring name = ClassOf(window);
  return name == L"ExplorerWClass" || name == L"CabinetWClass";
}

// WM_GETTEXT is carried across processes by the system itself; a window that
// hangs gives an empty text after two seconds.
std::wstring TextOf(HWND window) {
  wchar_t text[1024];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                           &length)) {
    return {};
  }
  return std::wstring(text, length < 1024 ? length : 1023);
}

// The first descendant of the given class, depth first.
HWND FindDescendant(HWND parent, const wchar_t* name) {
  struct Search {
    const wchar_t* name;
    HWND found;
  } search{name, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (ClassOf(child) == s->name) {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A list view answers LVM_GETITEMTEXTW into memory of its own process: the
// item and its text buffer are placed there, and read back.
class RemoteListView {
 public:
  explicit RemoteListView(HWND list) : list_(list) {
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) {
      memory_ = VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
  }
  ~RemoteListView() {
    if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteListView(const RemoteListView&) = delete;
  RemoteListView& operator=(const RemoteListView&) = delete;

  bool ok() const { return memory_ != nullptr; }

  LRESULT Send(UINT message, WPARAM w, LPARAM l) const {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(list_, message, w, l, SMTO_ABORTIFHUNG, 2000, &result)) return -1;
    return static_cast<LRESULT>(result);
  }

  // The next item after `after` (-1: from the start) with the given LVNI_
  // flags, or -1.
  int Next(int after, UINT flags) const {
    return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(after), MAKELPARAM(flags, 0)));
  }

  UINT State(int item, UINT mask) const {
    return static_cast<UINT>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
  }

  std::wstring Text(int item) const {
    auto* remote = static_cast<char*>(memory_);
    LVITEMW request{};
    request.iSubItem = 0;
    request.cchTextMax = kChars;
    request.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(LVITEMW));
    if (!WriteProcessMemory(process_, remote, &request, sizeof request, nullptr)) return {};
    LRESULT length = Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(remote));
    if (length <= 0) return {};
    if (length >= kChars) length = kChars - 1;
    std::wstring text(static_cast<size_t>(length), L'\0');
    if (!ReadProcessMemory(process_, remote + sizeof(LVITEMW), text.data(),
                           static_cast<size_t>(length) * sizeof(wchar_t), nullptr)) {
      return {};
    }
    return text;
  }

 private:
  static constexpr int kChars = 1024;
  static constexpr SIZE_T kSize = sizeof(LVITEMW) + kChars * sizeof(wchar_t);
  HWND list_;
  HANDLE process_ = nullptr;
  void* memory_ = nullptr;
};

ExplorerWindow Read(HWND window) {
  ExplorerWindow w;
  // The address box (a ComboBoxEx32 with an Edit in it), else the title.
  // Wine's explorer shows the folder's display name in both.
  if (HWND edit = FindDescendant(window, L"Edit")) w.folder = TextOf(edit);
  if (w.folder.empty()) w.folder = TextOf(window);
  HWND list = FindDescendant(window, L"SysListView32");
  if (!list) return w;
  RemoteListView view(list);
  if (!view.ok()) return w;
  for (int i = view.Next(-1, LVNI_SELECTED); i >= 0; i = view.Next(i, LVNI_SELECTED)) {
    if (!(view.State(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    w.selected.push_back(view.Text(i));
    if (w.selected.size() > 1000) break;
  }
  int focused = view.Next(-1, LVNI_FOCUSED);
  if (focused >= 0 && (view.State(focused, LVIS_FOCUSED) & LVIS_FOCUSED)) {
    w.focused = view.Text(focused);
    w.has_focused = true;
  }
  return w;
}

std::vector<HWND> ExplorerWindows() {
  std::vector<HWND> found;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        if (IsExplorer(window)) reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<ExplorerWindow> ReadAll() {
  std::vector<ExplorerWindow> all;
  for (HWND window : ExplorerWindows()) all.push_back(Read(window));
  return all;
}

void Print(const std::vector<ExplorerWindow>& all) {
  std::wstring out;
  for (const ExplorerWindow& w : all) {
    out += L"window\t" + w.folder + L"\n";
    for (const std::wstring& item : w.selected) out += L"selected\t" + w.folder + L"\t" + item + L"\n";
    if (w.has_focused) out += L"focused\t" + w.folder + L"\t" + w.focused + L"\n";
  }
  Out(out);
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

// True when a window (showing `folder`, unless null) has `item` selected, no
// other item, and `item` focused: the state a reveal leaves.
bool Shows(const std::vector<ExplorerWindow>& all, const std::wstring& item, const wchar_t* folder) {
  for (const ExplorerWindow& w : all) {
    if (folder && !SameText(w.folder, folder)) continue;
    if (w.selected.size() == 1 && w.selected[0] == item && w.has_focused && w.focused == item) {
      return true;
    }
  }
  return false;
}

bool Seconds(const wchar_t* text, double* seconds) {
  wchar_t* end = nullptr;
  *seconds = wcstod(text, &end);
  return end != text && *end == L'\0' && *seconds >= 0 && *seconds <= 3600;
}

int Wait(double seconds, const std::wstring& item, const wchar_t* folder) {
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  std::vector<ExplorerWindow> all;
  for (;;) {
    all = ReadAll();
    if (Shows(all, item, folder)) {
      Print(all);
      return 0;
    }
    if (GetTickCount64() >= deadline) break;
    Sleep(100);
  }
  Print(all);
  Err(L"listview_probe: no explorer window shows " + item + L" selected alone and focused\n");
  return 1;
}

int Reveal(const wchar_t* path) {
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  PIDLIST_ABSOLUTE item = nullptr;
  HRESULT hr = SHParseDisplayName(path, nullptr, &item, 0, nullptr);
  if (FAILED(hr)) {
    Err(L"listview_probe: SHParseDisplayName " + Hex(static_cast<DWORD>(hr)) + L"\n");
    if (SUCCEEDED(init)) CoUninitialize();
    return 1;
  }
  hr = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
  CoTaskMemFree(item);
  if (SUCCEEDED(init)) CoUninitialize();
  if (hr != S_OK) {
    Err(L"listview_probe: SHOpenFolderAndSelectItems " + Hex(static_cast<DWORD>(hr)) + L"\n");
    return 1;
  }
  return 0;
}

int Close(double seconds) {
  for (HWND window : ExplorerWindows()) PostMessageW(window, WM_CLOSE, 0, 0);
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  while (!ExplorerWindows().empty()) {
    if (GetTickCount64() >= deadline) {
      Err(L"listview_probe: explorer windows still open\n");
      return 1;
    }
    Sleep(50);
  }
  return 0;
}

// A message box is a dialog (class #32770) whose texts are Static controls.
HWND FindBox() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
          *reinterpret_cast<HWND*>(data) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

int Box(double seconds) {
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  HWND box = nullptr;
  while (!(box = FindBox())) {
    if (GetTickCount64() >= deadline) {
      Err(L"listview_probe: no message box\n");
      return 1;
    }
    Sleep(50);
  }
  std::wstring out = L"box\t" + TextOf(box) + L"\n";
  std::vector<HWND> statics;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        if (ClassOf(child) == L"Static") reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&statics));
  for (HWND text : statics) {
    std::wstring line = TextOf(text);
    if (!line.empty()) out += L"text\t" + line + L"\n";
  }
  Out(out);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  while (IsWindow(box)) {
    if (GetTickCount64() >= deadline + 10000) {
      Err(L"listview_probe: the message box stays open\n");
      return 1;
    }
    Sleep(50);
  }
  return 0;
}

int Spawn(double seconds, const wchar_t* command) {
  std::wstring line = command;  // CreateProcessW may write into it
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    Err(L"listview_probe: CreateProcessW " + Hex(GetLastError()) + L"\n");
    return 1;
  }
  CloseHandle(process.hThread);
  DWORD status = 1;
  if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(seconds * 1000)) != WAIT_OBJECT_0) {
    Err(L"listview_probe: the command did not end in time\n");
  } else if (!GetExitCodeProcess(process.hProcess, &status)) {
    status = 1;
  }
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

// A window that shows for a moment is seen: the title is read as soon as
// the window is found, and a window is written once however long it stays.
int Watch(double seconds, const std::wstring& name, const wchar_t* stop) {
  struct Search {
    const std::wstring* name;
    std::vector<HWND> found;
  } search{&name, {}};
  std::vector<HWND> seen;
  bool watching = false;
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  while (GetFileAttributesW(stop) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount64() >= deadline) {
      Err(L"listview_probe: the stop file did not appear in time\n");
      return 1;
    }
    search.found.clear();
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          if (IsWindowVisible(window) && ClassOf(window) == *s->name) s->found.push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.found) {
      bool known = false;
      for (HWND old : seen) known = known || old == window;
      if (known) continue;
      seen.push_back(window);
      Out(L"seen\t" + name + L"\t" + TextOf(window) + L"\n");
    }
    if (!watching) Out(L"watching\t" + name + L"\n");
    watching = true;
    Sleep(10);
  }
  return 0;
}

// The titles of the visible console windows, added to `seen`.
void AddConsoles(std::vector<std::wstring>* seen) {
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        const std::wstring name = ClassOf(window);
        if (IsWindowVisible(window) && (name == L"WineConsoleClass" || name == L"ConsoleWindowClass")) {
          auto* titles = reinterpret_cast<std::vector<std::wstring>*>(data);
          const std::wstring title = TextOf(window);
          bool known = false;
          for (const std::wstring& t : *titles) known = known || t == title;
          if (!known) titles->push_back(title);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(seen));
}

int Launch(double seconds, int count, wchar_t** commands) {
  // Explorer has neither a console nor standard handles, which a program
  // it starts would otherwise be given.
  FreeConsole();
  const DWORD kStd[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE saved[3];
  for (int i = 0; i < 3; ++i) {
    saved[i] = GetStdHandle(kStd[i]);
    SetStdHandle(kStd[i], nullptr);
  }
  std::vector<HANDLE> processes;
  std::vector<DWORD> failures;
  int status = 0;
  for (int i = 0; i < count; ++i) {
    std::wstring line = commands[i];  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
      failures.push_back(GetLastError());
      continue;
    }
    CloseHandle(process.hThread);
    processes.push_back(process.hProcess);
  }
  for (int i = 0; i < 3; ++i) SetStdHandle(kStd[i], saved[i]);
  for (DWORD failure : failures) {
    Err(L"listview_probe: CreateProcessW " + Hex(failure) + L"\n");
    status = 1;
  }
  std::vector<std::wstring> consoles;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (HANDLE process : processes) {
    // Looks for console windows while the commands run.
    DWORD waited = WAIT_TIMEOUT;
    while (waited == WAIT_TIMEOUT && GetTickCount64() < deadline) {
      AddConsoles(&consoles);
      waited = WaitForSingleObject(process, 10);
    }
    DWORD code = 1;
    if (waited != WAIT_OBJECT_0) {
      Err(L"listview_probe: a command did not end in time\n");
    } else if (!GetExitCodeProcess(process, &code)) {
      code = 1;
    }
    if (status == 0) status = static_cast<int>(code);
    CloseHandle(process);
  }
  AddConsoles(&consoles);
  std::wstring out;
  for (const std::wstring& title : consoles) out += L"console\t" + title + L"\n";
  Out(out);
  return status;
}

// Each line of `text` (split at "\r\n") as LABEL<TAB>LINE.
std::wstring Lines(const std::wstring& label, const std::wstring& text) {
  std::wstring out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    out += label + L"\t" + text.substr(start, end - start) + L"\n";
    start = end + 2;
  }
  return out;
}

std::wstring FromUtf8(const std::string& bytes) {
  if (bytes.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), size);
  return out;
}

// The number after "NAME:" in the CF_HTML header, or npos.
size_t HeaderOffset(const std::string& html, const std::string& name) {
  const size_t at = html.find(name + ":");
  if (at == std::string::npos) return std::string::npos;
  return std::strtoul(html.c_str() + at + name.size() + 1, nullptr, 10);
}

bool OpenClipboardWithin(double seconds) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  while (!OpenClipboard(nullptr)) {
    if (GetTickCount64() >= deadline) {
      Err(L"listview_probe: OpenClipboard " + Hex(GetLastError()) + L"\n");
      return false;
    }
    Sleep(50);
  }
  return true;
}

int EmptyTheClipboard(double seconds) {
  if (!OpenClipboardWithin(seconds)) return 1;
  const bool emptied = EmptyClipboard();
  CloseClipboard();
  return emptied ? 0 : 1;
}

int Clipboard(double seconds) {
  if (!OpenClipboardWithin(seconds)) return 1;
  std::wstring out;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      out += Lines(L"text", text);
      GlobalUnlock(data);
    }
  }
  if (HANDLE data = GetClipboardData(RegisterClipboardFormatW(L"HTML Format"))) {
    if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
      const std::string html(bytes, strnlen(bytes, GlobalSize(data)));
      GlobalUnlock(data);
      out += Lines(L"html", FromUtf8(html));
      const size_t start = HeaderOffset(html, "StartFragment"), end = HeaderOffset(html, "EndFragment");
      if (start <= end && end <= html.size())
        out += Lines(L"fragment", FromUtf8(html.substr(start, end - start)));
    }
  }
  CloseClipboard();
  Out(out);
  return 0;
}

int WaitForWindow(double seconds, const wchar_t* name) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    HWND window = FindWindowW(name, nullptr);
    if (window != nullptr && IsWindowVisible(window)) return 0;
    if (GetTickCount64() >= deadline) {
      Err(L"listview_probe: no window of class " + std::wstring(name) + L"\n");
      return 1;
    }
    Sleep(50);
  }
}

int Usage() {
  Err(L"usage: listview_probe list | wait SECONDS ITEM [DIR] | reveal PATH | close SECONDS"
      L" | box SECONDS | spawn SECONDS COMMAND | watch SECONDS CLASS STOP | launch SECONDS COMMAND..."
      L" | window SECONDS CLASS | clipboard SECONDS | empty SECONDS\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  double seconds = 0;
  std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"list" && argc == 2) {
    Print(ReadAll());
    return 0;
  }
  if (mode == L"wait" && (argc == 4 || argc == 5) && Seconds(argv[2], &seconds)) {
    return Wait(seconds, argv[3], argc == 5 ? argv[4] : nullptr);
  }
  if (mode == L"reveal" && argc == 3) return Reveal(argv[2]);
  if (mode == L"close" && argc == 3 && Seconds(argv[2], &seconds)) return Close(seconds);
  if (mode == L"box" && argc == 3 && Seconds(argv[2], &seconds)) return Box(seconds);
  if (mode == L"spawn" && argc == 4 && Seconds(argv[2], &seconds)) return Spawn(seconds, argv[3]);
  if (mode == L"watch" && argc == 5 && Seconds(argv[2], &seconds)) return Watch(seconds, argv[3], argv[4]);
  if (mode == L"launch" && argc >= 4 && Seconds(argv[2], &seconds))
    return Launch(seconds, argc - 3, argv + 3);
  if (mode == L"window" && argc == 4 && Seconds(argv[2], &seconds)) return WaitForWindow(seconds, argv[3]);
  if (mode == L"empty" && argc == 3 && Seconds(argv[2], &seconds)) return EmptyTheClipboard(seconds);
  if (mode == L"clipboard" && argc == 3 && Seconds(argv[2], &seconds)) return Clipboard(seconds);
  return Usage();
}
