/*
 * Runs real shell scripts and commands through the exec functions and checks the output, the error
 * text and what the child inherits. Scripts go into temporary directories, and several tests
 * change PATH, the working directory or the core limit. These belong to the whole process, so such
 * tests must not run in parallel threads of one process. Where a test leaves a background process
 * behind, it releases or kills that process itself.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "internal/system/exec.h"
#include "internal/system/test_support.h"

namespace folderbeacon::system {
namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& path, const std::string& content, mode_t mode) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement. A
  // script still open for writing could not be executed.
  std::ofstream(path, std::ios::binary) << content;
  // chmod sets the exact mode whatever the umask is. A failed ASSERT here leaves just this helper,
  // and the calling test goes on.
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

void writeScript(const std::string& path, const std::string& body) {
  writeFile(path, "#!/bin/sh\n" + body + "\n", 0755);
}

TEST(RunCommandTest, ReportsHowTheChildEnded) {
  TempDir dir;
  writeScript(dir / "ok", "echo out");
  writeScript(dir / "exit3", "echo out; echo err >&2; exit 3");
  // The shell kills itself, so "after" is not printed, while the output written before the signal
  // must still be returned.
  writeScript(dir / "kill", "echo before; kill -KILL $$; echo after");
  writeScript(dir / "term", "kill -TERM $$");
  writeFile(dir / "plain", "#!/bin/sh\necho plain\n", 0644);
  fs::create_directory(dir / "sub");

  struct Case {
    std::string name;
    std::string wantOut;
    std::string wantErr;  // "" for success
  };
  // These names hold a "/", so runCommand skips findExecutable and the last three failures come
  // from posix_spawn. That is why they read "fork/exec" and why a directory gives "permission
  // denied", where the search would say "is a directory".
  const Case cases[] = {
      {dir / "ok", "out\n", ""},
      {dir / "exit3", "out\nerr\n", "exit status 3"},
      {dir / "kill", "before\n", "signal: killed"},
      {dir / "term", "", "signal: terminated"},
      {dir / "plain", "", "fork/exec " + dir / "plain" + ": permission denied"},
      {dir / "sub", "", "fork/exec " + dir / "sub" + ": permission denied"},
      {dir / "missing", "", "fork/exec " + dir / "missing" + ": no such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = runCommand(c.name, {});
    EXPECT_EQ(got.value, c.wantOut);
    EXPECT_EQ(got.err.message(), c.wantErr);
    EXPECT_EQ(got.ok(), c.wantErr.empty());
  }
}

TEST(RunCommandTest, AbortReportsCoreWhenOneWasWritten) {
  TempDir dir;
  writeScript(dir / "abort", "kill -ABRT $$");
  // Allow a core where the system permits it; the child dumps it into its
  // working directory (unless the core pattern sends it elsewhere).
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &old), 0);
  rlimit raised = old;
  // A process may raise its soft limit up to the hard one without privilege, and the child
  // inherits the result. If the hard limit is 0, no core file is written.
  raised.rlim_cur = old.rlim_max;
  setrlimit(RLIMIT_CORE, &raised);
  base::Result<std::string> got;
  {
    // The child inherits this working directory, so a core file lands where the loop below looks
    // for it.
    ScopedCwd cwd(dir.path());
    got = runCommand(dir / "abort", {});
  }
  setrlimit(RLIMIT_CORE, &old);

  bool coreFile = false;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    coreFile = coreFile || entry.path().filename().string().rfind("core", 0) == 0;
  }
  const std::string msg = got.err.message();
  // Whether a core is dumped depends on the system, so both texts pass here. A core file found in
  // the directory settles it, and then the suffix is required.
  EXPECT_TRUE(msg == "signal: aborted" || msg == "signal: aborted (core dumped)") << msg;
  if (coreFile) {
    EXPECT_EQ(msg, "signal: aborted (core dumped)");
  }
}

TEST(RunCommandTest, KeepsTheOrderOfStdoutAndStderr) {
  // The streams alternate so that collecting them separately would show: stdout followed by stderr
  // would give 1 3 5 2 4. Separate file offsets would make the streams overwrite each other.
  auto got = runCommand("/bin/sh", {"-c", "echo 1; echo 2 >&2; echo 3; echo 4 >&2; echo 5"});
  EXPECT_TRUE(got.ok()) << got.err.message();
  EXPECT_EQ(got.value, "1\n2\n3\n4\n5\n");
}

TEST(RunCommandTest, PassesBareNameAsArgvZeroAndArgsExactly) {
  ScopedEnv path("PATH", "/usr/bin:/bin");
  const std::string script = "cat /proc/$$/cmdline";
  auto got = runCommand("sh", {"-c", script, "x", "a b", "", "*"});
  EXPECT_TRUE(got.ok()) << got.err.message();
  // In /proc cmdline a NUL ends each argument. The lengths are given because a C string would stop
  // at its first NUL: the tail is 10 bytes, namely the script's own NUL, "x", "a b", the empty
  // argument and "*", each with its NUL. The "*" arrives unexpanded because no shell handles the
  // arguments on the way.
  EXPECT_EQ(got.value, std::string("sh\0-c\0", 6) + script + std::string("\0x\0a b\0\0*\0", 10));
}

TEST(RunCommandTest, RefusesNulBytesWithoutStartingAnything) {
  TempDir dir;
  const std::string marker = dir / "ran";
  writeScript(dir / "touch", "echo > " + marker);
  // The length keeps the bytes after the NUL, which the constructor would otherwise cut off.
  const std::string nul("a\0b", 3);

  struct Case {
    std::string name;
    std::vector<std::string> args;
  };
  // The first two names are runnable, so a NUL check made after the start would leave the marker
  // file behind. The last name has no "/" and would go through the PATH search.
  const Case cases[] = {
      {dir / "touch", {nul}},
      {dir / "touch", {"fine", nul}},
      {dir / "touch" + nul, {}},
      {"touch" + nul, {}},
  };
  ScopedEnv path("PATH", dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    auto got = runCommand(c.name, c.args);
    EXPECT_FALSE(got.ok());
    EXPECT_TRUE(got.err.message().ends_with(": invalid argument")) << got.err.message();
    EXPECT_EQ(got.value, "");
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST(RunCommandTest, StdinIsTheNullDevice) {
  // A child that reads stdin must see end of file at once, never the caller's
  // terminal or a pipe that stays open.
  auto got = runCommand("/bin/sh",
                        {"-c", "readlink /proc/$$/fd/0; if read line; then echo data; else echo eof; fi"});
  EXPECT_TRUE(got.ok()) << got.err.message();
  EXPECT_EQ(got.value, "/dev/null\neof\n");
}

// The descriptors of this process that a child would inherit, besides 0-2.
std::set<std::string> inheritableDescriptors() {
  std::set<std::string> fds;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const std::string name = entry.path().filename();
    int fd = std::stoi(name);
    int flags = fcntl(fd, F_GETFD);
    // A descriptor closed since it was listed gives negative flags and is skipped.
    if (fd > 2 && flags >= 0 && (flags & FD_CLOEXEC) == 0) fds.insert(name);
  }
  return fds;
}

TEST(RunCommandTest, LeaksNoDescriptorAndSharesOneOutput) {
  // Taken before the call, because the test process may itself have been started with extra
  // inheritable descriptors. Those pass to the child too and are no leak of runCommand.
  std::set<std::string> want = inheritableDescriptors();
  want.insert({"0", "1", "2"});

  // The shell lists its own descriptors from another process, so the lister's
  // directory handle does not show up.
  auto got = runCommand("/bin/sh", {"-c", "ls /proc/$$/fd; readlink /proc/$$/fd/1 /proc/$$/fd/2"});
  ASSERT_TRUE(got.ok()) << got.err.message();
  std::istringstream lines(got.value);
  std::set<std::string> fds;
  std::string line;
  std::vector<std::string> targets;
  while (std::getline(lines, line)) {
    // The output mixes two kinds of lines: all digits is a descriptor number from ls, anything
    // else is a link target from readlink.
    if (line.find_first_not_of("0123456789") == std::string::npos) {
      fds.insert(line);
    } else {
      targets.push_back(line);
    }
  }
  EXPECT_EQ(fds, want);
  ASSERT_EQ(targets.size(), 2u);
  // Only the start is compared, since the kernel appends " (deleted)" to the link of an anonymous
  // file.
  EXPECT_TRUE(targets[0].starts_with("/memfd:folderbeacon-output")) << targets[0];
  EXPECT_EQ(targets[0], targets[1]);
}

// An opener that starts a folder window and exits must not hold us up for as
// long as the window lives, nor take its output streams away from it.
TEST(RunCommandTest, WaitsForTheChildAloneNotForWhatItLeavesRunning) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/fb-exec-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, fifo = dir + "/go", done = dir + "/done";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The background writer keeps the child's output open until this test
  // writes to the FIFO, which it does only after the wait below.
  const std::string script =
      "( read x <'" + fifo + "'; echo late; echo late >&2; echo written >'" + done + "' ) & echo early";
  // The call runs in its own thread so that this one can time it and still release the writer if
  // the call hangs. The lambda refers to script, which is declared earlier and so outlives the
  // future; that future's destructor waits for the thread.
  auto running = std::async(std::launch::async, [&] { return runCommand("/bin/sh", {"-c", script}); });
  const bool returned = running.wait_for(std::chrono::seconds(20)) == std::future_status::ready;

  // Release the background writer whatever happened, so nothing hangs.
  int fd = -1;
  for (int i = 0; i < 400 && fd < 0; i++) {
    // A non-blocking open for writing fails while no process has the FIFO open for reading, so it
    // is retried until the background shell gets there: 400 tries of 50 ms, about 20 seconds.
    fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GE(fd, 0) << "the background writer is gone";
  // The newline completes the line that the shell's read is waiting for.
  ASSERT_EQ(write(fd, "x\n", 2), 2);
  close(fd);
  auto got = running.get();
  // Checked after the release, although it was measured before it, so that a failure still lets
  // the writer finish.
  EXPECT_TRUE(returned) << "runCommand waited for the background writer";
  EXPECT_TRUE(got.ok()) << got.err.message();
  EXPECT_EQ(got.value, "early\n");

  // The writer outlives the call and can still write to its streams.
  bool written = false;
  // The script creates this file after both late echoes, so its presence shows that the writer
  // survived writing to the streams it inherited.
  for (int i = 0; i < 400 && !written; i++) {
    written = access(done.c_str(), F_OK) == 0;
    if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(written) << "the background writer did not get past its output";
  std::filesystem::remove_all(dir);
}

TEST(FindExecutableTest, NameWithSlashIsTestedDirectly) {
  TempDir dir;
  writeScript(dir / "tool", "true");
  writeFile(dir / "plain", "x", 0644);
  fs::create_directory(dir / "sub");
  fs::create_symlink(dir / "tool", dir / "link");
  fs::create_symlink(dir / "missing", dir / "dangling");

  struct Case {
    std::string name;
    std::string wantErr;  // "" when found; the value is then the name itself
  };
  // Symbolic links are followed: link is judged by its target, and dangling reports that its
  // target is missing. In tool/x a regular file stands where a directory is needed, which gives
  // "not a directory".
  const Case cases[] = {
      {dir / "tool", ""},
      {dir / "link", ""},
      {dir / "plain", "exec: \"" + dir / "plain" + "\": permission denied"},
      {dir / "sub", "exec: \"" + dir / "sub" + "\": is a directory"},
      {dir / "missing",
       "exec: \"" + dir / "missing" + "\": stat " + dir / "missing" + ": no such file or directory"},
      {dir / "dangling",
       "exec: \"" + dir / "dangling" + "\": stat " + dir / "dangling" + ": no such file or directory"},
      {dir / "tool/x", "exec: \"" + dir / "tool/x" + "\": stat " + dir / "tool/x" + ": not a directory"},
  };
  // With PATH unset, any name that is found must have been tested directly.
  ScopedEnv path("PATH", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = findExecutable(c.name);
    EXPECT_EQ(got.err.message(), c.wantErr);
    EXPECT_EQ(got.value, c.wantErr.empty() ? c.name : "");
  }
}

TEST(FindExecutableTest, SearchesPathInOrder) {
  // dir/asdir/tool is a directory, dir/noexec/tool cannot be run, dir/bin/tool
  // and dir/tool (the working directory) can.
  TempDir dir;
  for (const char* sub : {"asdir", "noexec", "bin", "bin2"}) fs::create_directory(dir / sub);
  fs::create_directory(dir / "asdir/tool");
  writeFile(dir / "noexec/tool", "#!/bin/sh\n", 0644);
  writeScript(dir / "bin/tool", "echo bin");
  writeScript(dir / "bin2/tool", "echo bin2");
  writeScript(dir / "tool", "echo cwd");
  // Puts dir/tool within reach of the empty and relative PATH entries below.
  ScopedCwd cwd(dir.path());

  const std::string notFound = "exec: \"tool\": executable file not found in $PATH";
  const std::string relative = "exec: \"tool\": cannot run executable found relative to current directory";
  struct Case {
    std::optional<std::string> path;
    std::string wantValue;
    std::string wantErr;
  };
  // An empty entry counts even at the end: "asdir:" skips the directory asdir/tool, then tries "."
  // and finds "tool". In "bin:" the first entry already matches, so the empty one is not reached.
  // The results are cleaned paths, so ./bin/../bin2 gives bin2/tool. An empty PATH finds nothing,
  // although the working directory holds a tool.
  const Case cases[] = {
      {dir / "asdir:" + dir / "noexec:" + dir / "bin:" + dir / "bin2", dir / "bin/tool", ""},
      {dir / "bin2/:" + dir / "bin", dir / "bin2/tool", ""},
      {dir / "bin:", dir / "bin/tool", ""},
      // A relative match decides: the later absolute entry is not tried.
      {"bin:" + dir / "bin2", "bin/tool", relative},
      {"./bin/../bin2:" + dir / "bin", "bin2/tool", relative},
      {":" + dir / "bin", "tool", relative},
      {dir / "asdir:", "tool", relative},
      {dir / "asdir::" + dir / "bin", "tool", relative},
      {dir / "asdir:" + dir / "noexec", "", notFound},
      {"", "", notFound},
      {std::nullopt, "", notFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.value_or("(unset)"));
    ScopedEnv path("PATH", c.path);
    auto got = findExecutable("tool");
    EXPECT_EQ(got.value, c.wantValue);
    EXPECT_EQ(got.err.message(), c.wantErr);
  }
}

TEST(RunCommandTest, RunsWhatTheSearchFindsAndStopsOnItsErrors) {
  TempDir dir;
  for (const char* sub : {"asdir", "bin"}) fs::create_directory(dir / sub);
  fs::create_directory(dir / "asdir/tool");
  writeScript(dir / "bin/tool", "echo bin \"$@\"");
  writeScript(dir / "tool", "echo cwd");
  ScopedCwd cwd(dir.path());

  struct Case {
    std::string path;
    std::string wantOut;
    std::string wantErr;
  };
  // In the second case the search returns both a path and an error. runCommand must stop at the
  // error and drop the path, so neither "cwd" nor "bin a" may appear.
  const Case cases[] = {
      {dir / "asdir:" + dir / "bin", "bin a\n", ""},
      {":" + dir / "bin", "", "exec: \"tool\": cannot run executable found relative to current directory"},
      {dir / "asdir", "", "exec: \"tool\": executable file not found in $PATH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScopedEnv path("PATH", c.path);
    auto got = runCommand("tool", {"a"});
    EXPECT_EQ(got.value, c.wantOut);
    EXPECT_EQ(got.err.message(), c.wantErr);
  }
}

}  // namespace
}  // namespace folderbeacon::system

namespace folderbeacon::system {
namespace {

TEST(RunCommandWithInputTest, FeedsInputAndWaitsOnlyForTheCommand) {
  TempDir dir;
  const std::string pidFile = dir / "pid";
  // The command reads its input, reports, and leaves a process behind that
  // holds the output file open (as clipboard tools do).
  const std::string script = "cat; echo; echo err >&2; (exec sleep 60) & echo $! > '" + pidFile + "'";
  auto got = runCommandWithInput("/bin/sh", {"-c", script}, std::string("in\0put\n", 7));
  EXPECT_TRUE(got.err.ok()) << got.err.message();
  // The 12 bytes are the 7 of the input with its NUL, 1 newline from echo and 4 for "err" with its
  // newline.
  EXPECT_EQ(got.value, std::string("in\0put\n\nerr\n", 12));
  std::ifstream in(pidFile);
  pid_t left = 0;
  in >> left;
  // Besides catching an unreadable pid file, this guards the kill calls: pid 0 would signal the
  // test's whole process group.
  ASSERT_GT(left, 0);
  // Signal 0 sends nothing and just tests that the process exists.
  EXPECT_EQ(kill(left, 0), 0) << "returned only after the process left behind had ended";
  kill(left, SIGKILL);

  // The command takes 2 of the 3 bytes and fails. The unread rest must not turn into a write
  // error, and the output must be kept beside the exit status.
  auto failed = runCommandWithInput("/bin/sh", {"-c", "head -c 2; exit 4"}, "abc");
  EXPECT_EQ(failed.err.message(), "exit status 4");
  EXPECT_EQ(failed.value, "ab");

  // A failed search comes back with its own text, as from runCommand.
  EXPECT_EQ(runCommandWithInput("no-such-tool-anywhere", {}, "").err.message(),
            "exec: \"no-such-tool-anywhere\": executable file not found in $PATH");
}

}  // namespace
}  // namespace folderbeacon::system
