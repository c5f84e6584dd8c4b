// Plain file access with the system's error texts ("OP PATH: reason"), for
// every room that touches files. A path holding a NUL byte fails with
// "invalid argument", as the system would reject it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace folderbeacon::system {

using base::Error;
using base::Result;

/// Who may use a new file or folder, as far as the platform says so by the
/// file itself: the user alone (POSIX 0600, a folder 0700); everyone reads
/// (0644, a folder 0755); everyone reads and runs (0755). The umask reduces
/// it; on Windows the access rights the folder hands down decide instead.
enum class Access { kPrivate, kEveryone, kExecutable };

/// Creates `path` and each missing ancestor with `access`; an existing
/// directory is success. Error: "mkdir PATH: reason".
base::Error makeDirAll(const std::string& path, Access access);
/// Replaces `path` with a file holding exactly `content`, or leaves it as it
/// was. The text goes to a new file in the same directory, created exclusively
/// with `access`, flushed to disk and renamed over `path`: a symbolic link at `path` is itself replaced,
/// never written through. A directory at `path`, or a file the user may not write, stays
/// ("open PATH: is a directory|permission denied"). On failure the new file
/// is removed. Errors name `path`: "open|write|fsync|close|rename PATH: reason".
/// With `durable` false nothing is flushed: for files in memory that need
/// to be whole but need not outlive a crash (the runtime folder's).
base::Error replaceFile(const std::string& path, const std::string& content, Access access,
                        bool durable = true);
/// Removes the temporary files that killed runs of replaceFile left beside
/// `path`: regular files named as its temporary files are. Call it only where
/// no other replaceFile of `path` can run (under a DirectoryLock). Best effort.
void removeLeftoverTemporaries(const std::string& path);
/// Removes `path` as removeIfExists does, but a file only when `isOurs`
/// accepts its content: `path` must lead, itself or through symbolic links, to
/// a regular file of at most 1 MiB. Any other file, and a link to nothing or to
/// a directory, stays, and the result is `notOurs`. A directory at `path`
/// itself is removed when empty, as by removeIfExists. Errors: `notOurs`,
/// "open|read|remove PATH: reason".
base::Error removeIfOurs(const std::string& path, const std::function<bool(std::string_view)>& isOurs,
                         const base::Error& notOurs);
/// The whole content of `path`. Errors: "open|read PATH: reason".
base::Result<std::string> readFile(const std::string& path);
/// Removes the file (or empty directory) at `path`; a missing path is fine.
/// Error: "remove PATH: reason".
base::Error removeIfExists(const std::string& path);
/// True when the file status of `path` (symbolic links followed) can be read.
bool fileExists(const std::string& path);

/// An exclusive lock on a directory, so that runs which take it one after
/// another never overlap. Held until destroyed, or until the process ends
/// however it ends. On POSIX it leaves nothing on disk; on Windows, which
/// locks no directory, it is held on the empty file ".lock" in it, which
/// stays.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  /// Waits until no other holder has the lock on directory `dir`, then takes
  /// it. Errors, with nothing held: "open|OP PLACE: reason", OP the
  /// platform's word for its lock and PLACE what it locks: on POSIX "flock"
  /// and DIR (a file system without locks, as NFS is for a directory, fails
  /// there), on Windows "lock" and "DIR\.lock".
  base::Error lock(const std::string& dir);
  bool held() const { return handle_ != -1; }

 private:
  // The open descriptor (on Windows the HANDLE) that holds the lock, or -1.
  std::intptr_t handle_ = -1;
};

}  // namespace folderbeacon::system
