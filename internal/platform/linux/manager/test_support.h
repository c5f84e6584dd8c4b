// Test fixtures for the Linux manager's tests: a temporary directory, an
// environment variable and a working directory, each put back as it was, and
// fake desktop tools.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "internal/platform/linux/manager/manager.h"

namespace folderbeacon::platform::linux_manager {

/// The whole content of `path` ("" when it cannot be read).
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

/// Writes `content` to `path`, replacing what was there.
inline void spit(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

/// Permission bits of `path` (not followed if a link), or -1 when it does
/// not exist.
inline int modeOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

/// A fresh directory under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = "/tmp/folderbeacon-test-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "mkdtemp failed";
    if (made != nullptr) path_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    set(value);
  }
  ~ScopedEnv() { set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

/// Runs the scope in another working directory.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

/// Desktop tools as a test wants them: lookups find exactly `found` (a name
/// as it is when it holds "/", else in /usr/bin); a run of
/// "NAME ARGS..." gives the result stored under that key, else the one stored
/// under "NAME" alone. Every lookup and run is recorded in `calls` as
/// "look NAME" or "run NAME ARGS...", and every run in `commands` as
/// {NAME, ARGS...}, exact to the byte.
struct FakeTools {
  FakeTools(std::set<std::string> found = {}, std::map<std::string, Result<std::string>> results = {},
            bool strict = false, std::vector<std::string> calls = {})
      : found(std::move(found)), results(std::move(results)), strict(strict), calls(std::move(calls)) {}

  std::set<std::string> found;
  std::map<std::string, Result<std::string>> results;
  /// A run without a stored result fails the test when set, else succeeds.
  bool strict;
  std::vector<std::string> calls;
  std::vector<std::vector<std::string>> commands;

  /// The runs among `calls`, without the "run " in front.
  std::vector<std::string> runs() const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      if (c.rfind("run ", 0) == 0) out.push_back(c.substr(4));
    }
    return out;
  }
};

/// A Manager whose home is `home` and whose tools are `tools`.
inline Manager fakeManager(const std::string& home, FakeTools* tools) {
  Manager m;
  m.homeDir = home;
  m.lookPath = [tools](const std::string& name) -> Result<std::string> {
    tools->calls.push_back("look " + name);
    if (tools->found.count(name) > 0)
      return {name.find('/') != std::string::npos ? name : "/usr/bin/" + name, {}};
    return {"", Error::New("exec: \"" + name + "\": executable file not found in $PATH")};
  };
  m.run = [tools](const std::string& name, const std::vector<std::string>& args) -> Result<std::string> {
    std::string key = name;
    for (const std::string& a : args) key += " " + a;
    tools->calls.push_back("run " + key);
    tools->commands.push_back({name});
    tools->commands.back().insert(tools->commands.back().end(), args.begin(), args.end());
    auto it = tools->results.find(key);
    if (it == tools->results.end()) it = tools->results.find(name);
    if (it != tools->results.end()) return it->second;
    if (tools->strict) {
      ADD_FAILURE() << "unexpected run: " << key;
      return {"", Error::New("unexpected run")};
    }
    return {"", {}};
  };
  m.endStartup = [tools](const std::string& id) { tools->calls.push_back("end-startup " + id); };
  return m;
}

}  // namespace folderbeacon::platform::linux_manager
