#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/base/sys_error_posix.h"
#include "internal/base/text.h"
#include "internal/system/exec.h"

extern char** environ;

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

// Why `path` cannot be run: "" when it exists, is not a directory and the
// effective ids may execute it; else the reason as the lookup reports it.
std::string notExecutableReason(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return base::PathError("stat", path, errno).message();
  if (S_ISDIR(st.st_mode)) return base::ErrnoText(EISDIR);
  if (faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0) return "";
  // Some sandboxes refuse the check itself; fall back to the mode bits.
  if ((errno == ENOSYS || errno == EPERM) && (st.st_mode & 0111) != 0) return "";
  return base::ErrnoText(EACCES);
}

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Moves `fd` above the standard descriptors, keeping it close-on-exec, so the
// child's dup2 onto 0, 1 and 2 never lands on the descriptor it copies from.
// They can be that low only when the caller runs with a standard stream closed.
bool moveAboveStdio(Fd& fd) {
  if (fd.get() > STDERR_FILENO) return true;
  int moved = fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return false;
  fd.reset(moved);
  return true;
}

// Spawn attributes and file actions, released on every path.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;

  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Appends what `fd` holds now, from its start. A background writer cannot
// keep this going: the size is taken once, before reading.
Error readWritten(int fd, std::string& out) {
  struct stat st;
  if (fstat(fd, &st) != 0) return base::PathError("read", "command output", errno);
  char buf[4096];
  for (off_t offset = 0; offset < st.st_size;) {
    ssize_t n = pread(fd, buf, std::min(sizeof buf, size_t(st.st_size - offset)), offset);
    if (n > 0) {
      out.append(buf, size_t(n));
      offset += n;
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      return base::PathError("read", "command output", errno);
    }
  }
  return {};
}

std::string waitStatusText(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    std::string text = "signal: " + base::SignalText(WTERMSIG(status));
    if (WCOREDUMP(status)) text += " (core dumped)";
    return text;
  }
  return "wait status " + std::to_string(status);
}

}  // namespace

Result<std::string> findExecutable(const std::string& name) {
  if (base::HasNul(name)) return {"", execError(name, base::ErrnoText(EINVAL))};
  if (name.find('/') != std::string::npos) {
    std::string reason = notExecutableReason(name);
    if (!reason.empty()) return {"", execError(name, reason)};
    return {name, Error()};
  }
  const char* pathEnv = getenv("PATH");
  const std::string_view entries = pathEnv == nullptr ? "" : pathEnv;
  // An empty PATH has no entries at all; otherwise every ":"-separated entry
  // counts, an empty one standing for the current directory.
  for (size_t start = 0; !entries.empty();) {
    const size_t colon = entries.find(':', start);
    std::string_view dir = entries.substr(start, colon == std::string_view::npos ? colon : colon - start);
    if (dir.empty()) dir = ".";
    std::string candidate = base::JoinPath({dir, name});
    if (notExecutableReason(candidate).empty()) {
      if (candidate[0] != '/') {
        return {candidate, execError(name, "cannot run executable found relative to current directory")};
      }
      return {candidate, Error()};
    }
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return {"", execError(name, "executable file not found in $PATH")};
}

namespace {

// runCommand with standard input read from `input`, which is closed here
// once the child holds it.
Result<std::string> runWithInput(const std::string& name, const std::vector<std::string>& args, Fd& input) {
  bool nul = base::HasNul(name);
  for (const std::string& arg : args) nul = nul || base::HasNul(arg);
  if (nul) return {"", execError(name, base::ErrnoText(EINVAL))};

  std::string path = name;
  if (name.find('/') == std::string::npos) {
    Result<std::string> found = findExecutable(name);
    if (!found.ok()) return {"", found.err};
    path = found.value;
  }
  auto startError = [&path](int errnum) { return base::PathError("fork/exec", path, errnum); };

  // The output goes to an anonymous file, not a pipe: a program that the
  // child leaves running in the background (the folder window an opener
  // started) inherits it, and must neither keep us waiting for an end of file
  // nor die of a broken pipe when it writes later.
  Fd output(memfd_create("folderbeacon-output", MFD_CLOEXEC));
  if (output.get() < 0) return {"", startError(errno)};
  if (!moveAboveStdio(input) || !moveAboveStdio(output)) return {"", startError(errno)};

  SpawnSetup setup;
  // The child starts with no signal blocked, whatever the caller blocks.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_adddup2(&setup.actions, input.get(), STDIN_FILENO);
  // One open file for both streams: they share its offset, so the output
  // keeps the order in which it was written.
  posix_spawn_file_actions_adddup2(&setup.actions, output.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, output.get(), STDERR_FILENO);

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(name.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid;
  int spawnErr = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  if (spawnErr != 0) return {"", startError(spawnErr)};
  input.reset();

  Result<std::string> result;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.err = base::PathError("wait", path, errno);
      return result;
    }
  }
  // What the child wrote before it ended; anything written later by what it
  // left behind is not ours to wait for.
  Error readErr = readWritten(output.get(), result.value);
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    result.err = Error::New(waitStatusText(status));
  } else {
    result.err = readErr;
  }
  return result;
}

}  // namespace

Result<std::string> runCommand(const std::string& name, const std::vector<std::string>& args) {
  Fd devNull(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (devNull.get() < 0) return {"", base::PathError("open", "/dev/null", errno)};
  return runWithInput(name, args, devNull);
}

Result<std::string> runCommandWithInput(const std::string& name, const std::vector<std::string>& args,
                                        std::string_view input) {
  // An anonymous file rather than a pipe: the child may stop reading early,
  // or leave a reader behind, without blocking us or breaking a pipe.
  Fd file(memfd_create("folderbeacon-input", MFD_CLOEXEC));
  if (file.get() < 0) return {"", base::PathError("write", "command input", errno)};
  for (size_t done = 0; done < input.size();) {
    ssize_t n = write(file.get(), input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {"", base::PathError("write", "command input", errno)};
    done += size_t(n);
  }
  if (lseek(file.get(), 0, SEEK_SET) != 0) return {"", base::PathError("write", "command input", errno)};
  return runWithInput(name, args, file);
}

}  // namespace folderbeacon::system
