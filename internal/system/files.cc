// The algorithms of files.h, written once over the platform's calls in
// file_primitives.h.
#include "internal/system/files.h"

#include <cerrno>
#include <cstdint>

#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/system/file_primitives.h"
#include "internal/system/temporary_name.h"

namespace folderbeacon::system {

namespace {

using namespace primitives;

constexpr int kTemporaryAttempts = 100;

// Our own files are a few kilobytes at most; anything larger is not ours.
constexpr size_t kOwnedFileLimit = size_t(1) << 20;

// "OP PATH: reason" for any code a primitive returns but 0.
base::Error pathError(std::string_view op, const std::string& path, Code code) {
  if (code == kIsDirectory) return base::PathError(op, path, EISDIR);
  if (code == kShortWrite) return base::Error::New(std::string(op) + " " + path + ": unexpected EOF");
  return platformError(op, path, code);
}

// A path cut after its last separator: the folder up to and with the
// separator (empty when there is none), and the name.
struct PathParts {
  std::string prefix;
  std::string name;
};

PathParts splitPath(const std::string& path) {
  size_t cut = path.size();
  while (cut > 0 && !base::IsSeparator(path[cut - 1])) --cut;
  return {path.substr(0, cut), path.substr(cut)};
}

std::string temporaryName(const std::string& path) {
  unsigned char bytes[kTemporaryRandom];
  randomBytes(bytes);
  const PathParts parts = splitPath(path);
  return temporaryNameFrom(parts.prefix, parts.name, bytes);
}

}  // namespace

base::Error makeDirAll(const std::string& path, Access access) {
  if (base::Error err = nameError("mkdir", path); !err.ok()) return err;
  bool directory = false;
  if (isDirectory(path, true, &directory) == 0) {
    return directory ? base::Error() : base::PathError("mkdir", path, ENOTDIR);
  }

  // Make the parent first, then this directory.
  size_t end = path.size();
  while (end > 0 && base::IsSeparator(path[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !base::IsSeparator(path[start - 1])) --start;
  if (start > 1 && !isVolume(std::string_view(path).substr(0, start - 1))) {
    if (base::Error err = makeDirAll(path.substr(0, start - 1), access); !err.ok()) return err;
  }

  if (Code err = makeDir(path, access); err != 0) {
    // A name such as "a/." fails to be made but may name a directory now.
    if (isDirectory(path, true, &directory) == 0 && directory) return {};
    return pathError("mkdir", path, err);
  }
  return {};
}

base::Error replaceFile(const std::string& path, const std::string& content, Access access, bool durable) {
  if (base::Error err = nameError("open", path); !err.ok()) return err;
  // What stands at `path` is judged as writing it in place would judge it:
  // a directory, or a file the user may not write, stays as it is.
  if (Code err = mayReplace(path); err != 0) return pathError("open", path, err);
  // Created exclusively, the new file is ours alone: a name that exists
  // already, a symbolic link included, is never opened but another name is
  // drawn.
  std::string temporary;
  Handle file = -1;
  for (int attempt = 1;; ++attempt) {
    temporary = temporaryName(path);
    Code err = createNew(temporary, access, &file);
    if (err == 0) break;
    if (!isTaken(err) || attempt == kTemporaryAttempts) return pathError("open", path, err);
  }

  base::Error result;
  if (Code err = writeAll(file, content); err != 0) {
    result = pathError("write", path, err);
  } else if (Code flushed = durable ? flush(file) : 0; flushed != 0) {
    result = pathError("fsync", path, flushed);
  }
  if (Code err = closeFile(file); err != 0 && result.ok()) result = pathError("close", path, err);
  if (result.ok()) {
    if (Code err = renameOver(temporary, path, durable); err != 0) result = pathError("rename", path, err);
  }
  if (!result.ok()) deleteFile(temporary);
  return result;
}

void removeLeftoverTemporaries(const std::string& path) {
  if (!nameError("open", path).ok()) return;
  const PathParts parts = splitPath(path);
  deleteFilesNamed(parts.prefix,
                   [&](std::string_view candidate) { return isTemporaryNameOf(candidate, parts.name); });
}

base::Result<std::string> readFile(const std::string& path) {
  if (base::Error err = nameError("open", path); !err.ok()) return {"", err};
  Handle file = -1;
  if (Code err = openForReading(path, &file); err != 0) return {"", pathError("open", path, err)};
  base::Result<std::string> result;
  if (Code err = readUpTo(file, SIZE_MAX - 1, &result.value); err != 0)
    result.err = pathError("read", path, err);
  closeFile(file);
  return result;
}

Error removeIfExists(const std::string& path) {
  if (base::Error err = nameError("remove", path); !err.ok()) return err;
  const Code err = removeEntry(path);
  if (err == 0 || isMissing(err)) return {};
  return pathError("remove", path, err);
}

Error removeIfOurs(const std::string& path, const std::function<bool(std::string_view)>& isOurs,
                   const Error& notOurs) {
  if (base::Error err = nameError("remove", path); !err.ok()) return err;
  bool directory = false;
  if (Code err = isDirectory(path, false, &directory); err != 0) {
    return isMissing(err) ? Error() : pathError("remove", path, err);
  }
  if (directory) return removeIfExists(path);
  // Only a regular file is opened: opening a device or a FIFO can block or
  // act. The open file is checked again, should the file change meanwhile.
  Handle file = -1;
  if (Code err = openIfRegular(path, &file); err != 0) {
    return err == kNotRegular || isMissing(err) ? notOurs : pathError("open", path, err);
  }
  std::string content;
  bool regular = false;
  Code readErr = isRegular(file, &regular);
  if (readErr == 0 && regular) readErr = readUpTo(file, kOwnedFileLimit, &content);
  closeFile(file);
  if (readErr != 0) return pathError("read", path, readErr);
  if (!regular || content.size() > kOwnedFileLimit || !isOurs(content)) return notOurs;
  return removeIfExists(path);
}

}  // namespace folderbeacon::system
