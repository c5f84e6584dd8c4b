// The few calls through which files.cc reaches the file system, one file per
// platform (files_posix.cc, files_windows.cc), each with its own error
// texts. Only for internal/system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "internal/system/files.h"
#include "internal/system/temporary_name.h"

namespace folderbeacon::system::primitives {

/// What a call returns: 0 for success; else the platform's own reason
/// (an errno value, or a GetLastError code), or one of the reasons below.
using Code = std::int64_t;
/// "is a directory".
inline constexpr Code kIsDirectory = -1;
/// A write that makes no progress and reports no error: "unexpected EOF".
inline constexpr Code kShortWrite = -2;
/// What a path leads to is not a regular file (or not there): no error text
/// of its own, the caller decides.
inline constexpr Code kNotRegular = -3;

/// A file the platform has open: its descriptor, or its HANDLE.
using Handle = std::intptr_t;

/// "OP PATH: reason" for a platform reason (not 0, none of the above).
base::Error platformError(std::string_view op, const std::string& path, Code code);
/// True for the reasons that say `path` or a folder above it is missing.
bool isMissing(Code code);
/// True for the reason that says a name is taken.
bool isTaken(Code code);

/// An error "OP PATH: reason" when `path` cannot be handed to the platform's
/// calls at all, checked before any call; else none. (Where each call
/// refuses a NUL byte itself, as on POSIX, nothing is checked here.)
base::Error nameError(std::string_view op, const std::string& path);
/// True when the folder `dir` is a volume ("C:"), which is never made.
bool isVolume(std::string_view dir);

/// Whether `path` is a directory, a final symbolic link followed or not.
Code isDirectory(const std::string& path, bool followLinks, bool* directory);
/// Makes the directory `path` (its parent exists).
Code makeDir(const std::string& path, Access access);
/// 0 when a new file may be renamed over `path` (a missing one included);
/// kIsDirectory, or the reason the user may not write it.
Code mayReplace(const std::string& path);
/// Creates `path`, which must not exist (isTaken), opened for writing.
Code createNew(const std::string& path, Access access, Handle* file);
/// Writes all of `data`.
Code writeAll(Handle file, const std::string& data);
/// Flushes what was written to disk.
Code flush(Handle file);
/// Closes `file`; it is closed whatever the result.
Code closeFile(Handle file);
/// Renames `from` over `to`, a file or a link at `to` included; with
/// `durable`, the rename itself is flushed too where the platform can.
Code renameOver(const std::string& from, const std::string& to, bool durable);
/// Deletes the file `path` (not a directory).
Code deleteFile(const std::string& path);
/// Deletes the file or the empty directory `path`.
Code removeEntry(const std::string& path);
/// Opens `path` for reading.
Code openForReading(const std::string& path, Handle* file);
/// Opens what `path` leads to for reading, links followed, when it is a
/// regular file that can be opened without blocking or acting; kNotRegular
/// when it is something else.
Code openIfRegular(const std::string& path, Handle* file);
/// Whether the open `file` is a regular file.
Code isRegular(Handle file, bool* regular);
/// Appends what `file` holds to `content`, up to `limit` bytes and one more.
Code readUpTo(Handle file, size_t limit, std::string* content);
/// Deletes each regular file in the folder `prefix` (ending in its separator,
/// or empty for the current folder) whose name `match` accepts. Best effort.
void deleteFilesNamed(const std::string& prefix, const std::function<bool(std::string_view)>& match);
/// The random bytes of a temporary name (from the clock and the process,
/// mixed by mixSeed, where the system gives no random numbers).
void randomBytes(unsigned char (&bytes)[kTemporaryRandom]);

}  // namespace folderbeacon::system::primitives
