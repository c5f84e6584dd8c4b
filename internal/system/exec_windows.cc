#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "internal/base/win32.h"
#include "internal/system/exec.h"

namespace folderbeacon::system {

namespace {

using base::Error;
using base::Result;

Error execError(std::string_view name, std::string_view reason) {
  std::string text = "exec: ";
  text += base::Quote(name);
  text += ": ";
  text += reason;
  return Error::New(std::move(text));
}

// A HANDLE closed when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE h = nullptr) {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

bool hasSeparator(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

bool endsWithFold(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && base::EqualFold(name.substr(name.size() - suffix.size()), suffix);
}

// Only programs are run: a batch file would be run by cmd.exe, which reads
// its command line by rules of its own, where an argument can become a
// command.
bool isBatchFile(std::string_view path) { return endsWithFold(path, ".bat") || endsWithFold(path, ".cmd"); }

// Why `path` cannot be run: "" when it is a file that is not a batch file;
// else the reason as the lookup reports it.
std::string notExecutableReason(const std::string& path) {
  std::optional<std::wstring> wide = base::Widen(path);
  if (!wide) return "stat " + path + ": not valid UTF-8";
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return base::Win32PathError("stat", path, GetLastError()).message();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return base::ErrnoText(EISDIR);
  if (isBatchFile(path)) return "a batch file is not run";
  return "";
}

// The names tried for `name` in a PATH folder: itself when it ends in .exe
// or .com, else with each of them.
std::vector<std::string> candidatesOf(const std::string& name) {
  if (endsWithFold(name, ".exe") || endsWithFold(name, ".com")) return {name};
  return {name + ".exe", name + ".com"};
}

bool isAbsolute(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
  return path.starts_with("\\\\") || path.starts_with("//");
}

// `arg` as the C runtime and CommandLineToArgvW read it back: as it is when
// it holds no blank or quote, else in quotes, with the backslashes before a
// quote (or before the closing one) doubled.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// A file that only this run and its child use, deleted once the last handle
// to it closes, and inherited by the child.
Error scratchFile(std::string_view what, Handle& file) {
  wchar_t dir[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, dir) == 0 || GetTempFileNameW(dir, L"fb", 0, name) == 0) {
    return base::PathError("open", what, base::Win32ErrorText(GetLastError()));
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE h =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    DeleteFileW(name);
    return base::PathError("open", what, base::Win32ErrorText(err));
  }
  file.reset(h);
  return {};
}

// Reads what `file` holds now, from its start, by offset: the child's
// handle shares the file position, and a program it left running may go on
// writing.
Error readWritten(HANDLE file, std::string& out) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size))
    return base::PathError("read", "command output", base::Win32ErrorText(GetLastError()));
  char buf[4096];
  for (long long offset = 0; offset < size.QuadPart;) {
    OVERLAPPED at = {};
    at.Offset = DWORD(offset & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD n = 0;
    const DWORD want = DWORD(std::min<long long>(sizeof buf, size.QuadPart - offset));
    if (!ReadFile(file, buf, want, &n, &at)) {
      return base::PathError("read", "command output", base::Win32ErrorText(GetLastError()));
    }
    if (n == 0) break;
    out.append(buf, n);
    offset += n;
  }
  return {};
}

// Starts `path` with the command line `line`, with exactly `input` and
// `output` inherited as its standard streams, and waits for it.
Result<DWORD> spawnAndWait(const std::string& path, std::wstring line, HANDLE input, HANDLE output) {
  auto startError = [&path](DWORD err) { return base::Win32PathError("fork/exec", path, err); };
  const std::wstring widePath = *base::Widen(path);

  HANDLE inherited[] = {input, output};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string attributes(size, '\0');
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return {0, startError(GetLastError())};
  // No other handle of ours reaches the child.
  const bool limited = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                 sizeof inherited, nullptr, nullptr);

  STARTUPINFOEXW start = {};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  start.StartupInfo.hStdInput = input;
  start.StartupInfo.hStdOutput = output;
  start.StartupInfo.hStdError = output;
  if (limited) start.lpAttributeList = list;
  PROCESS_INFORMATION process = {};
  // The program is named, never searched for: CreateProcessW's own search
  // would look in the current folder first.
  const BOOL started = CreateProcessW(
      widePath.c_str(), line.data(), nullptr, nullptr, TRUE,
      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | (limited ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
      nullptr, &start.StartupInfo, &process);
  const DWORD startErr = started ? 0 : GetLastError();
  DeleteProcThreadAttributeList(list);
  if (!started) return {0, startError(startErr)};
  Handle child(process.hProcess);
  CloseHandle(process.hThread);

  if (WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0) {
    return {0, base::Win32PathError("wait", path, GetLastError())};
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(child.get(), &code)) return {0, base::Win32PathError("wait", path, GetLastError())};
  return {code, Error()};
}

// runCommand with standard input read from `input`.
Result<std::string> runWithInput(const std::string& name, const std::vector<std::string>& args,
                                 HANDLE input) {
  bool nul = base::HasNul(name);
  for (const std::string& arg : args) nul = nul || base::HasNul(arg);
  if (nul) return {"", execError(name, base::ErrnoText(EINVAL))};

  // The command line, which the child splits again: every text must be
  // UTF-8 to have a UTF-16 form.
  std::wstring line;
  for (size_t i = 0; i <= args.size(); ++i) {
    std::optional<std::wstring> arg = base::Widen(i == 0 ? name : args[i - 1]);
    if (!arg) return {"", execError(name, "argument is not valid UTF-8")};
    if (i > 0) line += L' ';
    appendQuoted(line, *arg);
  }

  std::string path = name;
  if (!hasSeparator(name)) {
    Result<std::string> found = findExecutable(name);
    if (!found.ok()) return {"", found.err};
    path = found.value;
  } else if (isBatchFile(name)) {
    return {"", base::PathError("fork/exec", name, std::string_view("a batch file is not run"))};
  }

  // The output goes to a file, not a pipe: a program that the child leaves
  // running in the background inherits it, and must not keep us waiting for
  // an end of file. One handle for both streams keeps the order of writing.
  Handle output;
  if (Error err = scratchFile("command output", output); !err.ok()) return {"", err};
  Result<DWORD> code = spawnAndWait(path, std::move(line), input, output.get());
  if (!code.ok()) return {"", code.err};

  Result<std::string> result;
  Error readErr = readWritten(output.get(), result.value);
  result.err = code.value != 0 ? Error::New("exit status " + std::to_string(code.value)) : readErr;
  return result;
}

}  // namespace

Result<std::string> findExecutable(const std::string& name) {
  if (base::HasNul(name)) return {"", execError(name, base::ErrnoText(EINVAL))};
  if (hasSeparator(name)) {
    std::string reason = notExecutableReason(name);
    if (!reason.empty()) return {"", execError(name, reason)};
    return {name, Error()};
  }
  wchar_t value[32768];
  const DWORD n = GetEnvironmentVariableW(L"PATH", value, DWORD(std::size(value)));
  const std::string entries = n > 0 && n < std::size(value) ? base::Narrow(std::wstring_view(value, n)) : "";
  // Every ";"-separated entry in order; an empty one names no folder.
  for (size_t start = 0; start < entries.size();) {
    const size_t semicolon = std::min(entries.find(';', start), entries.size());
    std::string dir = entries.substr(start, semicolon - start);
    start = semicolon + 1;
    if (dir.empty()) continue;
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    for (const std::string& candidate : candidatesOf(name)) {
      if (!notExecutableReason(dir + candidate).empty()) continue;
      if (!isAbsolute(dir)) {
        return {dir + candidate,
                execError(name, "cannot run executable found relative to current directory")};
      }
      return {dir + candidate, Error()};
    }
  }
  return {"", execError(name, "executable file not found in %PATH%")};
}

Result<std::string> runCommand(const std::string& name, const std::vector<std::string>& args) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  Handle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                         nullptr));
  if (!nul.valid()) return {"", base::PathError("open", "NUL", base::Win32ErrorText(GetLastError()))};
  return runWithInput(name, args, nul.get());
}

Result<std::string> runCommandWithInput(const std::string& name, const std::vector<std::string>& args,
                                        std::string_view input) {
  // A file rather than a pipe: the child may stop reading early, or leave a
  // reader behind, without blocking us.
  Handle file;
  if (Error err = scratchFile("command input", file); !err.ok()) return {"", err};
  for (size_t done = 0; done < input.size();) {
    DWORD n = 0;
    const DWORD chunk = DWORD(std::min<size_t>(input.size() - done, 1 << 30));
    if (!WriteFile(file.get(), input.data() + done, chunk, &n, nullptr) || n == 0) {
      return {"", base::PathError("write", "command input", base::Win32ErrorText(GetLastError()))};
    }
    done += n;
  }
  if (SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    return {"", base::PathError("write", "command input", base::Win32ErrorText(GetLastError()))};
  }
  return runWithInput(name, args, file.get());
}

}  // namespace folderbeacon::system
