// Test fixtures for the Linux manager's tests: fake desktop tools, and the
// system fixtures (a temporary directory, an environment variable, a working
// directory) under their short names.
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
#include "internal/system/test_support.h"

namespace folderbeacon::platform::linux_manager {

using system::modeOf;
using system::ScopedCwd;
using system::ScopedEnv;
using system::slurp;
using system::spit;
using system::TempDir;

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
  return m;
}

}  // namespace folderbeacon::platform::linux_manager
