/*
 * Checks which clipboard tool is chosen and what is reported when none works, without a real tool
 * or session. A fake session supplies the variables, the tools on PATH and the result of each run,
 * and records the runs in order. The tests compare that record and the error message with what
 * they expect.
 */
#include "link/clipboard.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace folderbeacon::link {
namespace {

// The session's variables, the tools on PATH, and how each tool ends; every
// run is recorded as "NAME ARGS... <INPUT>".
struct FakeSession {
  std::map<std::string, std::string> env;
  std::set<std::string> tools;
  // A tool with no entry here succeeds with no output.
  std::map<std::string, base::Result<std::string>> outcomes;
  std::vector<std::string> runs;

  // The three functions hold a pointer to this session, so it must outlive the Clipboard made from
  // it.
  Clipboard clipboard() {
    return {
        [this](const std::string& name) -> base::Result<std::string> {
          if (tools.count(name) != 0) return {"/usr/bin/" + name, base::Error()};
          return {"", base::Error::New("exec: \"" + name + "\": executable file not found in $PATH")};
        },
        [this](const std::string& name, const std::vector<std::string>& args, std::string_view input) {
          std::string call = name;
          for (const std::string& a : args) call += " " + a;
          runs.push_back(call + " <" + std::string(input) + ">");
          auto it = outcomes.find(name);
          return it == outcomes.end() ? base::Result<std::string>{} : it->second;
        },
        [this](const std::string& name) { return env.count(name) != 0 ? env[name] : std::string(); },
    };
  }
};

TEST(CopyToClipboard, UsesTheToolOfTheSession) {
  struct Case {
    std::map<std::string, std::string> env;
    std::set<std::string> tools;
    std::vector<std::string> runs;
  };
  // In the second case wl-copy is on PATH but its variable is unset, so xclip is used, and xsel
  // after it never runs.
  const std::vector<Case> cases = {
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, {"wl-copy", "xclip"}, {"wl-copy <l1\nl2>"}},
      {{{"DISPLAY", ":0"}}, {"wl-copy", "xclip", "xsel"}, {"xclip -selection clipboard -in <l1\nl2>"}},
      {{{"DISPLAY", ":0"}}, {"xsel"}, {"xsel --clipboard --input <l1\nl2>"}},
      // Under XWayland the X tools serve when wl-copy is missing.
      {{{"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":0"}}, {"xsel"}, {"xsel --clipboard --input <l1\nl2>"}},
  };
  for (const Case& c : cases) {
    FakeSession session{c.env, c.tools, {}, {}};
    EXPECT_TRUE(CopyToClipboard(session.clipboard(), "l1\nl2").ok());
    EXPECT_EQ(session.runs, c.runs);
  }
}

TEST(CopyToClipboard, SaysWhyNothingWasCopied) {
  // Both tools exist, yet without a session variable neither may be started.
  FakeSession none{{}, {"wl-copy", "xclip"}, {}, {}};
  EXPECT_EQ(CopyToClipboard(none.clipboard(), "x").message(),
            "no graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set");
  EXPECT_TRUE(none.runs.empty());

  // wl-copy needs WAYLAND_DISPLAY, so with DISPLAY alone its presence on PATH does not count as a
  // tool found.
  FakeSession noTool{{{"DISPLAY", ":0"}}, {"wl-copy"}, {}, {}};
  EXPECT_EQ(CopyToClipboard(noTool.clipboard(), "x").message(),
            "no clipboard tool found: install wl-clipboard (Wayland) or xclip or xsel (X11)");

  FakeSession failing{{{"DISPLAY", ":9"}},
                      {"xclip", "xsel"},
                      {{"xclip", {"Error: Can't open display: :9\n", base::Error::New("exit status 1")}},
                       {"xsel", {"", base::Error::New("signal: killed")}}},
                      {}};
  // The newline after xclip's output is trimmed, and xsel, which printed nothing, gets no trailing
  // colon.
  EXPECT_EQ(CopyToClipboard(failing.clipboard(), "x").message(),
            "xclip: exit status 1: Error: Can't open display: :9; xsel: signal: killed");
  EXPECT_EQ(failing.runs.size(), 2u);
}

}  // namespace
}  // namespace folderbeacon::link
