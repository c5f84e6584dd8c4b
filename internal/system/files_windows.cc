// The Win32 calls of files.cc, with GetLastError's codes for their reasons,
// and the directory lock (LockFileEx on DIR\.lock).
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "internal/base/sys_error.h"
#include "internal/base/win32.h"
#include "internal/system/file_primitives.h"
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

// The wide form of a path that files.cc has checked with nameError.
std::wstring wide(const std::string& path) { return base::Widen(path).value_or(L""); }

HANDLE handleOf(primitives::Handle file) { return reinterpret_cast<HANDLE>(file); }

// The attributes of `path` without following a final link, or
// INVALID_FILE_ATTRIBUTES with the error in `*err`.
DWORD attributesOf(const std::wstring& path, DWORD* err) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  *err = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  return attributes;
}

bool isFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Every file is opened so that others may read, write, rename and delete it
// meanwhile, as on the other platform.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

primitives::Code openToRead(const std::string& path, primitives::Handle* file) {
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  *file = reinterpret_cast<primitives::Handle>(h);
  return 0;
}

}  // namespace

namespace primitives {

base::Error platformError(std::string_view op, const std::string& path, Code code) {
  return base::Win32PathError(op, path, DWORD(code));
}

bool isMissing(Code code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

bool isTaken(Code code) { return code == ERROR_FILE_EXISTS; }

base::Error nameError(std::string_view op, const std::string& path) { return widePath(op, path).err; }

bool isVolume(std::string_view dir) { return dir.ends_with(':'); }

// A directory link counts as a directory when followed; GetFileAttributesW
// tells no more of where it leads.
Code isDirectory(const std::string& path, bool followLinks, bool* directory) {
  DWORD err;
  const DWORD attributes = attributesOf(wide(path), &err);
  if (attributes == INVALID_FILE_ATTRIBUTES) return err;
  *directory = isFolder(attributes) && (followLinks || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0);
  return 0;
}

// The folder's inherited access rights stand for `access`.
Code makeDir(const std::string& path, Access) {
  return CreateDirectoryW(wide(path).c_str(), nullptr) ? 0 : GetLastError();
}

Code mayReplace(const std::string& path) {
  DWORD err;
  const DWORD attributes = attributesOf(wide(path), &err);
  if (isFolder(attributes)) return kIsDirectory;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  return 0;
}

Code createNew(const std::string& path, Access, Handle* file) {
  HANDLE h =
      CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  *file = reinterpret_cast<Handle>(h);
  return 0;
}

Code writeAll(Handle file, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const DWORD chunk = DWORD(std::min<size_t>(data.size() - done, 1 << 30));
    DWORD n = 0;
    if (!WriteFile(handleOf(file), data.data() + done, chunk, &n, nullptr)) return GetLastError();
    if (n == 0) return ERROR_WRITE_FAULT;
    done += n;
  }
  return 0;
}

Code flush(Handle file) { return FlushFileBuffers(handleOf(file)) ? 0 : GetLastError(); }

Code closeFile(Handle file) { return CloseHandle(handleOf(file)) ? 0 : GetLastError(); }

// The rename replaces a file or a link at `to` whole; WRITE_THROUGH returns
// once it is on disk.
Code renameOver(const std::string& from, const std::string& to, bool durable) {
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  return MoveFileExW(wide(from).c_str(), wide(to).c_str(), flags) ? 0 : GetLastError();
}

Code deleteFile(const std::string& path) { return DeleteFileW(wide(path).c_str()) ? 0 : GetLastError(); }

Code removeEntry(const std::string& path) {
  const std::wstring name = wide(path);
  if (DeleteFileW(name.c_str())) return 0;
  const DWORD err = GetLastError();
  DWORD ignored;
  if (err == ERROR_ACCESS_DENIED && isFolder(attributesOf(name, &ignored))) {
    return RemoveDirectoryW(name.c_str()) ? 0 : GetLastError();
  }
  return err;
}

Code openForReading(const std::string& path, Handle* file) { return openToRead(path, file); }

// Opened through any link. A directory, reached through a link, cannot be
// opened so (access denied): it is no regular file.
Code openIfRegular(const std::string& path, Handle* file) {
  const Code err = openToRead(path, file);
  return err == ERROR_ACCESS_DENIED ? kNotRegular : err;
}

// Only a file on disk is read, not a device or a pipe, which could block or
// act.
Code isRegular(Handle file, bool* regular) {
  BY_HANDLE_FILE_INFORMATION info;
  *regular = GetFileType(handleOf(file)) == FILE_TYPE_DISK &&
             GetFileInformationByHandle(handleOf(file), &info) &&
             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return 0;
}

Code readUpTo(Handle file, size_t limit, std::string* content) {
  char buf[65536];
  while (content->size() <= limit) {
    DWORD n = 0;
    if (!ReadFile(handleOf(file), buf, sizeof buf, &n, nullptr)) return GetLastError();
    if (n == 0) break;
    content->append(buf, n);
  }
  return 0;
}

void deleteFilesNamed(const std::string& prefix, const std::function<bool(std::string_view)>& match) {
  auto [pattern, err] = widePath("open", prefix + "*");
  if (!err.ok()) return;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    const std::string name = base::Narrow(entry.cFileName);
    if (match(name)) DeleteFileW(wide(prefix + name).c_str());
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

void randomBytes(unsigned char (&bytes)[kTemporaryRandom]) {
  if (BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return;
  // The clock and the process id still differ between runs; CREATE_NEW
  // catches any clash.
  static unsigned counter = 0;
  mixSeed(GetTickCount64() ^ ((unsigned long long)GetCurrentProcessId() << 32) ^ ++counter, bytes);
}

}  // namespace primitives

bool fileExists(const std::string& path) {
  auto [name, err] = widePath("stat", path);
  if (!err.ok()) return false;
  // Links followed: a link to nothing does not exist.
  HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

DirectoryLock::~DirectoryLock() {
  // Closing the handle releases the lock; so does the end of the process.
  if (held()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

base::Error DirectoryLock::lock(const std::string& dir) {
  if (held()) return {};
  const std::string path = dir + "\\.lock";
  auto [name, err] = widePath("open", path);
  if (!err.ok()) return err;
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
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

}  // namespace folderbeacon::system
