#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "internal/base/sys_error.h"
#include "internal/base/win32.h"
#include "internal/system/files.h"
#include "internal/system/temporary_name.h"

namespace folderbeacon::system {

namespace {

// A path for a wide Win32 call. A NUL byte would cut the path, and bytes
// that are not UTF-8 have no UTF-16 form: both are refused, so that the call
// never reaches another file than the one named.
base::Result<std::wstring> widePath(std::string_view op, const std::string& path) {
  if (base::HasNul(path)) return {L"", base::PathError(op, path, EINVAL)};
  std::optional<std::wstring> wide = base::Widen(path);
  if (!wide) return {L"", base::PathError(op, path, std::string_view("not valid UTF-8"))};
  return {std::move(*wide), {}};
}

// The attributes of `path` without following a final link, or
// INVALID_FILE_ATTRIBUTES with the error in `*err`.
DWORD attributesOf(const std::wstring& path, DWORD* err) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  *err = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  return attributes;
}

bool isMissing(DWORD err) { return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND; }

bool isDirectory(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Both separators cut a Windows path.
bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A path cut after its last separator: the prefix up to and with the
// separator, and the name.
struct PathParts {
  std::string prefix;
  std::string name;
};

PathParts splitPath(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return {"", path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

std::string temporaryName(const std::string& path) {
  unsigned char bytes[kTemporaryRandom];
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    // The clock and the process id still differ between runs; CREATE_NEW
    // catches any clash.
    static unsigned counter = 0;
    mixSeed(GetTickCount64() ^ ((unsigned long long)GetCurrentProcessId() << 32) ^ ++counter, bytes);
  }
  const PathParts parts = splitPath(path);
  return temporaryNameFrom(parts.prefix, parts.name, bytes);
}

constexpr int kTemporaryAttempts = 100;

// Our own files are a few kilobytes at most; anything larger is not ours.
constexpr size_t kOwnedFileLimit = size_t(1) << 20;

// Every file is opened so that others may read, write, rename and delete it
// meanwhile, as on the other platform.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Reads the open file up to `limit` bytes and one more; 0 or the error.
DWORD readUpTo(HANDLE file, size_t limit, std::string* content) {
  char buf[65536];
  while (content->size() <= limit) {
    DWORD n = 0;
    if (!ReadFile(file, buf, sizeof buf, &n, nullptr)) return GetLastError();
    if (n == 0) break;
    content->append(buf, n);
  }
  return 0;
}

DWORD writeAll(HANDLE file, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const DWORD chunk = DWORD(std::min<size_t>(data.size() - done, 1 << 30));
    DWORD n = 0;
    if (!WriteFile(file, data.data() + done, chunk, &n, nullptr)) return GetLastError();
    if (n == 0) return ERROR_WRITE_FAULT;
    done += n;
  }
  return 0;
}

// Deletes a file, or an empty directory of that name; 0 or the error.
DWORD removePath(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) return 0;
  const DWORD err = GetLastError();
  DWORD ignored;
  if (err == ERROR_ACCESS_DENIED && isDirectory(attributesOf(path, &ignored))) {
    return RemoveDirectoryW(path.c_str()) ? 0 : GetLastError();
  }
  return err;
}

}  // namespace

base::Error makeDirAll(const std::string& path, mode_t) {
  auto [wide, err] = widePath("mkdir", path);
  if (!err.ok()) return err;
  DWORD error;
  const DWORD attributes = attributesOf(wide, &error);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return isDirectory(attributes) ? base::Error() : base::PathError("mkdir", path, ENOTDIR);
  }
  // Make the parent first, then this directory.
  size_t end = path.size();
  while (end > 0 && isSeparator(path[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !isSeparator(path[start - 1])) --start;
  if (start > 1 && path[start - 2] != ':') {
    if (base::Error parent = makeDirAll(path.substr(0, start - 1), 0); !parent.ok()) return parent;
  }
  if (!CreateDirectoryW(wide.c_str(), nullptr)) {
    const DWORD created = GetLastError();
    if (isDirectory(attributesOf(wide, &error))) return {};
    return base::Win32PathError("mkdir", path, created);
  }
  return {};
}

base::Error replaceFile(const std::string& path, const std::string& content, mode_t, bool durable) {
  auto [wide, err] = widePath("open", path);
  if (!err.ok()) return err;
  // A directory, or a file the user may not write, stays as it is.
  DWORD error;
  const DWORD attributes = attributesOf(wide, &error);
  if (isDirectory(attributes)) return base::PathError("open", path, EISDIR);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return base::Win32PathError("open", path, ERROR_ACCESS_DENIED);
  }
  // CREATE_NEW makes the new file ours alone: a name that exists already is
  // never opened but another name is drawn.
  std::string temporary;
  std::wstring wideTemporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 1;; ++attempt) {
    temporary = temporaryName(path);
    wideTemporary = *base::Widen(temporary);
    file = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    const DWORD created = GetLastError();
    if (created != ERROR_FILE_EXISTS || attempt == kTemporaryAttempts) {
      return base::Win32PathError("open", path, created);
    }
  }

  base::Error result;
  if (DWORD written = writeAll(file, content); written != 0) {
    result = base::Win32PathError("write", path, written);
  } else if (durable && !FlushFileBuffers(file)) {
    result = base::Win32PathError("fsync", path, GetLastError());
  }
  if (!CloseHandle(file) && result.ok()) result = base::Win32PathError("close", path, GetLastError());
  // The rename replaces a file or a link at `path` whole; WRITE_THROUGH
  // returns once it is on disk.
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  if (result.ok() && !MoveFileExW(wideTemporary.c_str(), wide.c_str(), flags)) {
    result = base::Win32PathError("rename", path, GetLastError());
  }
  if (!result.ok()) DeleteFileW(wideTemporary.c_str());
  return result;
}

void removeLeftoverTemporaries(const std::string& path) {
  const PathParts parts = splitPath(path);
  auto [pattern, err] = widePath("open", parts.prefix + "*");
  if (!err.ok()) return;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    if (!isTemporaryNameOf(base::Narrow(entry.cFileName), parts.name)) continue;
    DeleteFileW(base::Widen(parts.prefix + base::Narrow(entry.cFileName))->c_str());
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

base::Result<std::string> readFile(const std::string& path) {
  auto [wide, err] = widePath("open", path);
  if (!err.ok()) return {"", err};
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {"", base::Win32PathError("open", path, GetLastError())};
  base::Result<std::string> result;
  if (DWORD readErr = readUpTo(file, SIZE_MAX - 1, &result.value); readErr != 0) {
    result.err = base::Win32PathError("read", path, readErr);
  }
  CloseHandle(file);
  return result;
}

Error removeIfExists(const std::string& path) {
  auto [wide, err] = widePath("remove", path);
  if (!err.ok()) return err;
  const DWORD removed = removePath(wide);
  if (removed == 0 || isMissing(removed)) return {};
  return base::Win32PathError("remove", path, removed);
}

Error removeIfOurs(const std::string& path, const std::function<bool(std::string_view)>& isOurs,
                   const Error& notOurs) {
  auto [wide, err] = widePath("remove", path);
  if (!err.ok()) return err;
  DWORD error;
  const DWORD attributes = attributesOf(wide, &error);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return isMissing(error) ? Error() : base::Win32PathError("remove", path, error);
  }
  if (isDirectory(attributes) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return removeIfExists(path);
  // Opened through any link; only a file on disk is read (not a device or a
  // pipe, which could block or act), and a directory is not ours.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD opened = GetLastError();
    return isMissing(opened) || opened == ERROR_ACCESS_DENIED ? notOurs
                                                              : base::Win32PathError("open", path, opened);
  }
  BY_HANDLE_FILE_INFORMATION info;
  std::string content;
  DWORD readErr = 0;
  bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                 (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (regular) readErr = readUpTo(file, kOwnedFileLimit, &content);
  CloseHandle(file);
  if (readErr != 0) return base::Win32PathError("read", path, readErr);
  if (!regular || content.size() > kOwnedFileLimit || !isOurs(content)) return notOurs;
  return removeIfExists(path);
}

DirectoryLock::~DirectoryLock() {
  // Closing the handle releases the lock; so does the end of the process.
  if (held()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

base::Error DirectoryLock::lock(const std::string& dir) {
  if (held()) return {};
  const std::string path = dir + "\\.lock";
  auto [wide, err] = widePath("open", path);
  if (!err.ok()) return err;
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return base::Win32PathError("open", path, GetLastError());
  OVERLAPPED whole = {};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD locked = GetLastError();
    CloseHandle(file);
    return base::Win32PathError("lock", path, locked);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return {};
}

bool fileExists(const std::string& path) {
  auto [wide, err] = widePath("stat", path);
  if (!err.ok()) return false;
  // Links followed: a link to nothing does not exist.
  HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace folderbeacon::system
