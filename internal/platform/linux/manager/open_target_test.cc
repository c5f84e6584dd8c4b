/*
 * Checks how a path becomes a file URI, which existing folder it falls back to, and which commands
 * OpenTarget runs for it, in what order and with what error. The folder tests work on real files
 * in a temporary directory, while the OpenTarget tests swap the external tools for a recorder that
 * is told which tools exist and which fail. Builder functions spell out the full argument list
 * expected of each tool, so a changed flag, a changed order or an extra call fails the comparison.
 * Most tests are tables of cases run through one loop, and each case gets its own recorder, so no
 * calls carry over.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/base/path.h"
#include "internal/platform/linux/manager/manager.h"
#include "internal/platform/linux/manager/test_support.h"

namespace folderbeacon::platform::linux_manager {
namespace {

using namespace std::string_literals;

// The conversion is textual and looks nothing up on disk, so these paths need not exist.
TEST(TargetToFileURI, EncodesByteByByte) {
  struct Case {
    std::string path;
    std::string uri;
  };
  const Case cases[] = {
      {"/home/user/My Files/a?b#c.txt", "file:///home/user/My%20Files/a%3Fb%23c.txt"},
      {"/tmp/ä", "file:///tmp/%C3%A4"},
      {"/srv/a+b,c;d=e", "file:///srv/a+b,c;d=e"},
      {"docs/x", "file://docs/x"},
      {"/", "file:///"},
      {"", "file:"},
      {"*", "file://*"},
      {"/*", "file:///%2A"},
      {"**", "file://%2A%2A"},
      {"/AZaz09-._~$&+,/:;=@", "file:///AZaz09-._~$&+,/:;=@"},
      {"/%'\"\\!()[]{}|^`<> ", "file:///%25%27%22%5C%21%28%29%5B%5D%7B%7D%7C%5E%60%3C%3E%20"},
      {"/\x01\t\n\x1f\x7f", "file:///%01%09%0A%1F%7F"},
      {"/a\0b"s, "file:///a%00b"},
      {"/\x80\xab\xff", "file:///%80%AB%FF"},
      {"/it's", "file:///it%27s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(targetToFileURI(c.path), c.uri) << "path " << c.path;
  }
}

// Runs each test in a fresh temporary directory, which is also the working
// directory, so relative paths are under the test's control.
class FallbackDirectoryTest : public ::testing::Test {
 protected:
  // Builds the tree that the "@" cases refer to. A failed ASSERT here is fatal, so the test body
  // does not run against a half-built tree.
  void SetUp() override {
    // Parents come before their children because mkdir creates one level only. "http:x" and "-h"
    // are real folders, so a relative path that looks like a URL or an option has something to
    // resolve to.
    for (const char* dir : {"home", "home/user", "home/user/Docs", "reldir", "http:x", "-h"}) {
      ASSERT_EQ(mkdir((tmp_ / dir).c_str(), 0700), 0) << dir;
    }
    for (const char* file :
         {"home/user/Docs/a.txt", "home/user/Docs/invoice.desktop", "notes.txt", "reldir/a.txt"}) {
      int fd = open((tmp_ / file).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0) << file;
      close(fd);
    }
    // A pipe exists but is neither a folder nor a regular file. The lookup uses stat, which does
    // not open it, so a pipe without a writer cannot block the test.
    ASSERT_EQ(mkfifo((tmp_ / "home/user/Docs/pipe").c_str(), 0600), 0);
    // A relative link target is resolved from the folder that holds the link, here the temporary
    // directory. Since stat follows links, link-to-dir counts as a folder and is returned under
    // its own name, link-to-file does not count, and for dangling the stat call fails.
    ASSERT_EQ(symlink("home/user/Docs", (tmp_ / "link-to-dir").c_str()), 0);
    ASSERT_EQ(symlink("home/user/Docs/a.txt", (tmp_ / "link-to-file").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (tmp_ / "dangling").c_str()), 0);
  }

  // The order of these three members matters. They are initialized from top to bottom, and both
  // cwd_ and root_ use tmp_; they are destroyed in reverse, so cwd_ goes while tmp_ still exists.
  TempDir tmp_;
  ScopedCwd cwd_{tmp_.path()};
  const std::string& root_ = tmp_.path();
};

TEST_F(FallbackDirectoryTest, NearestExistingFolderAsAnAbsolutePath) {
  // "@" stands for the temporary directory, which is also the working one.
  struct Case {
    std::string path;
    std::string dir;
  };
  // Paths are cleaned as text before the disk is asked. "@/home/user//./Docs/../gone/x" first
  // becomes "@/home/user/gone/x", then loses "x" and "gone" to end at "@/home/user". Likewise
  // "a.txt/../x" becomes "x" in Docs, although the kernel would refuse to walk through a file.
  const Case cases[] = {
      {"@/home/user/Docs", "@/home/user/Docs"},
      {"@/home/user/Docs/", "@/home/user/Docs"},
      {"@/home/user/Docs/a.txt", "@/home/user/Docs"},
      // Never a file, whatever its kind, and never a path below one.
      {"@/home/user/Docs/a.txt/", "@/home/user/Docs"},
      {"@/home/user/Docs/a.txt/x", "@/home/user/Docs"},
      {"@/home/user/Docs/invoice.desktop/x", "@/home/user/Docs"},
      {"@/home/user/Docs/pipe", "@/home/user/Docs"},
      {"@/home/user/Docs/pipe/x", "@/home/user/Docs"},
      {"@/link-to-file", "@"},
      {"@/link-to-file/x", "@"},
      {"@/dangling", "@"},
      {"@/link-to-dir", "@/link-to-dir"},
      {"@/link-to-dir/gone", "@/link-to-dir"},
      // Missing folders are climbed too: one could appear, as a file, later.
      {"@/home/user/gone/x", "@/home/user"},
      {"@/home/user/gone/deeper/x", "@/home/user"},
      {"@/home/user//./Docs/../gone/x", "@/home/user"},
      {"@/home/user/Docs/a.txt/../x", "@/home/user/Docs"},
      // A NUL byte ends no path: the truncated @/home/user/Docs would be a
      // directory, the whole path is not.
      {"@/home/user/Docs\0"s, "@/home/user"},
      {"@/home/user/Docs\0/x"s, "@/home/user"},
      {"/", "/"},
      {"/\x01missing", "/"},
      {"//\x01missing/x", "/"},
      {"/..", "/"},
      // Relative paths climb to the working directory and come out absolute,
      // so that no opener reads them as an option or a URL.
      {"notes.txt", "@"},
      {"notes.txt/x", "@"},
      {"reldir", "@/reldir"},
      {"reldir/a.txt", "@/reldir"},
      {"gone/x", "@"},
      {"./x", "@"},
      {"http:x", "@/http:x"},
      {"-h", "@/-h"},
      {"-h/x", "@/-h"},
      {"../\x01gone", "@/.."},
      {".", "@"},
      {"", "@"},
  };
  for (const Case& c : cases) {
    std::string path = c.path, want = c.dir;
    // Only a leading "@" is replaced, and this has to happen before the comparison with root_ +
    // "/.." below.
    if (path.starts_with('@')) path.replace(0, 1, root_);
    if (want.starts_with('@')) want.replace(0, 1, root_);
    // The expected folder above the working directory depends on where the temporary directory was
    // made, so it is worked out here: for a root of /tmp/t, "/tmp/t/.." becomes "/tmp".
    if (want == root_ + "/..") want = base::CleanPath(want);
    Result<std::string> got = fallbackDirectory(path);
    EXPECT_TRUE(got.ok()) << "path " << path;
    EXPECT_EQ(got.value, want) << "path " << path;
  }
}

// On Linux getcwd fails with ENOENT once the working directory has been removed. A relative path
// then has no absolute form and must come back as an error.
TEST_F(FallbackDirectoryTest, WorkingDirectoryThatCannotBeNamed) {
  ScopedCwd inside(root_ + "/reldir");
  // The name is relative to reldir, which the line above made the working directory. The file has
  // to go first because rmdir removes only empty folders.
  ASSERT_EQ(unlink("a.txt"), 0);
  ASSERT_EQ(rmdir((root_ + "/reldir").c_str()), 0);
  Result<std::string> got = fallbackDirectory("notes.txt");
  EXPECT_EQ(got.err.message(), "getwd .: no such file or directory");
  // An absolute path climbs to "/" and returns before getcwd is called, so the lost working
  // directory does not affect it.
  EXPECT_EQ(fallbackDirectory("/\x01missing").value, "/");
}

std::vector<std::string> gdbus(const std::string& list, const std::string& startupID = "",
                               const std::string& method = "ShowItems") {
  return {"gdbus",
          "call",
          "--session",
          "--dest",
          "org.freedesktop.FileManager1",
          "--object-path",
          "/org/freedesktop/FileManager1",
          "--method",
          "org.freedesktop.FileManager1." + method,
          list,
          startupID};
}

// dbus-send wants a type in front of each value, so an empty startup id is "string:" here where
// gdbus gets an empty argument.
std::vector<std::string> dbusSend(const std::string& array, const std::string& startupID = "string:",
                                  const std::string& method = "ShowItems") {
  return {"dbus-send",
          "--session",
          "--print-reply",
          "--dest=org.freedesktop.FileManager1",
          "--type=method_call",
          "/org/freedesktop/FileManager1",
          "org.freedesktop.FileManager1." + method,
          array,
          startupID};
}

// ShowFolders, through gdbus and dbus-send.
std::vector<std::string> gdbusFolder(const std::string& list, const std::string& startupID = "") {
  return gdbus(list, startupID, "ShowFolders");
}
// The default is repeated because this wrapper passes the id on explicitly, which bypasses the
// default of dbusSend.
std::vector<std::string> dbusSendFolder(const std::string& array, const std::string& startupID = "string:") {
  return dbusSend(array, startupID, "ShowFolders");
}

// The openers get the plain absolute folder, not a URI, and no startup id on the command line.
std::vector<std::string> xdgOpen(const std::string& dir) { return {"xdg-open", dir}; }
std::vector<std::string> gioOpen(const std::string& dir) { return {"gio", "open", dir}; }

// A failed run that printed something, which must not matter.
Result<std::string> fails(const std::string& err) { return {"Error: noise on stderr\n", Error::New(err)}; }

// A set says only which tools are installed. The order in which they are tried comes from the code
// under test and is checked through the recorded commands.
const std::set<std::string> kAllFour = {"gdbus", "dbus-send", "xdg-open", "gio"};

TEST(OpenTarget, TriesEachInstalledToolInOrderUntilOneSucceeds) {
  // A missing file in a folder that exists is offered to ShowItems as
  // itself; under a missing folder, the nearest existing folder goes to
  // ShowFolders. Both fall back to opening that folder.
  TempDir tmp;
  ASSERT_EQ(mkdir((tmp.path() + "/Docs").c_str(), 0700), 0);
  // The file exists for the "below a file" case: a.txt is there but is no folder, so a.txt/x
  // counts as having no holder and Docs goes to ShowFolders.
  spit(tmp.path() + "/Docs/a.txt", "");
  // The control byte makes a name that is not expected to exist in "/". A hex escape takes in
  // every hex digit after it, so the next letter must not be one of a to f; "m" ends it.
  const std::string missing = "/\x01missing.txt";
  const std::string uri = "file:///%01missing.txt";
  const std::string parent = "/";
  // Neither Gone nor sub is created, so the climb drops x.txt, sub and Gone in turn and stops at
  // Docs.
  const std::string nested = tmp.path() + "/Docs/Gone/sub/x.txt";
  const std::string docs = tmp.path() + "/Docs";
  const std::string docsURI = targetToFileURI(docs);
  struct Case {
    std::string name;
    std::string path;
    std::set<std::string> installed;
    // Keyed by tool name. An installed tool that is not listed succeeds, which is what ends the
    // sequence of calls.
    std::map<std::string, Result<std::string>> failing;
    std::vector<std::vector<std::string>> calls;
    std::string err;  // "" for success
  };
  const Case cases[] = {
      {"gdbus succeeds alone", missing, kAllFour, {}, {gdbus("['" + uri + "']")}, ""},
      {"dbus-send after gdbus",
       missing,
       kAllFour,
       {{"gdbus", fails("exit status 1")}},
       {gdbus("['" + uri + "']"), dbusSend("array:string:" + uri)},
       ""},
      {"folder after both reveals fail",
       missing,
       kAllFour,
       {{"gdbus", fails("exit status 1")}, {"dbus-send", fails("exit status 1")}},
       {gdbus("['" + uri + "']"), dbusSend("array:string:" + uri), xdgOpen(parent)},
       ""},
      {"every tool fails",
       missing,
       kAllFour,
       {{"gdbus", fails("signal: killed")},
        {"dbus-send", fails("exit status 1")},
        {"xdg-open", fails("signal: segmentation fault (core dumped)")},
        {"gio", fails("fork/exec /usr/bin/gio: permission denied")}},
       {gdbus("['" + uri + "']"), dbusSend("array:string:" + uri), xdgOpen(parent), gioOpen(parent)},
       "gdbus ShowItems failed: signal: killed; dbus-send ShowItems failed: exit status 1; "
       "xdg-open fallback failed: signal: segmentation fault (core dumped); "
       "gio open fallback failed: fork/exec /usr/bin/gio: permission denied"},
      {"only found tools run and report",
       missing,
       {"gdbus", "xdg-open"},
       {{"gdbus", fails("exit status 1")}, {"xdg-open", fails("exit status 3")}},
       {gdbus("['" + uri + "']"), xdgOpen(parent)},
       "gdbus ShowItems failed: exit status 1; xdg-open fallback failed: exit status 3"},
      {"nothing installed", missing, {}, {}, {}, "no supported Linux file-manager commands are available"},
      {"dbus-send alone", missing, {"dbus-send"}, {}, {dbusSend("array:string:" + uri)}, ""},
      {"gio alone", missing, {"gio"}, {}, {gioOpen(parent)}, ""},
      {"gio after xdg-open",
       missing,
       {"xdg-open", "gio"},
       {{"xdg-open", fails("exit status 4")}},
       {xdgOpen(parent), gioOpen(parent)},
       ""},
      {"reveal tools missing, opener fails",
       missing,
       {"gio"},
       {{"gio", fails("exit status 2")}},
       {gioOpen(parent)},
       "gio open fallback failed: exit status 2"},
      {"missing folder: gdbus ShowFolders of the nearest",
       nested,
       kAllFour,
       {},
       {gdbusFolder("['" + docsURI + "']")},
       ""},
      {"missing folder: dbus-send after gdbus",
       nested,
       kAllFour,
       {{"gdbus", fails("exit status 1")}},
       {gdbusFolder("['" + docsURI + "']"), dbusSendFolder("array:string:" + docsURI)},
       ""},
      {"missing folder: every tool fails",
       nested,
       kAllFour,
       {{"gdbus", fails("exit status 1")},
        {"dbus-send", fails("exit status 2")},
        {"xdg-open", fails("exit status 3")},
        {"gio", fails("exit status 4")}},
       {gdbusFolder("['" + docsURI + "']"), dbusSendFolder("array:string:" + docsURI), xdgOpen(docs),
        gioOpen(docs)},
       "gdbus ShowFolders failed: exit status 1; dbus-send ShowFolders failed: exit status 2; "
       "xdg-open fallback failed: exit status 3; gio open fallback failed: exit status 4"},
      {"missing folder: gio alone", nested, {"gio"}, {}, {gioOpen(docs)}, ""},
      {"missing file in a folder that exists",
       docs + "/gone.txt",
       kAllFour,
       {{"gdbus", fails("exit status 1")}, {"dbus-send", fails("exit status 1")}},
       {gdbus("['" + docsURI + "/gone.txt']"), dbusSend("array:string:" + docsURI + "/gone.txt"),
        xdgOpen(docs)},
       ""},
      {"below a file", docs + "/a.txt/x", {"gdbus"}, {}, {gdbusFolder("['" + docsURI + "']")}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTools tools{c.installed, c.failing};
    Error err = fakeManager("/home/u", &tools).OpenTarget(c.path);
    // Comparing whole argument lists also proves that nothing ran after the first success.
    EXPECT_EQ(tools.commands, c.calls);
    EXPECT_EQ(err.ok(), c.err.empty());
    EXPECT_EQ(err.message(), c.err);
  }
}

TEST(OpenTarget, PassesPathAsURIAndFolder) {
  const std::string cwd = std::filesystem::current_path();
  // Every installed tool fails, so a single run shows the path in all three forms: GVariant list,
  // dbus-send array and plain folder.
  const std::map<std::string, Result<std::string>> allFail = {{"gdbus", fails("exit status 1")},
                                                              {"dbus-send", fails("exit status 1")},
                                                              {"xdg-open", fails("exit status 1")}};
  struct Case {
    std::string path;
    std::string gdbusList;
    std::string dbusSendArray;
    std::string folder;
  };
  // Each of these paths has an existing holder or nothing above it, so ShowItems gets the path
  // itself. The empty path cleans to ".", which is why its URI is "file:" while its folder is the
  // working directory.
  const Case cases[] = {
      {"/", "['file:///']", "array:string:file:///", "/"},
      {"", "['file:']", "array:string:file:", cwd},
      {"notes.\x01missing", "['file://notes.%01missing']", "array:string:file://notes.%01missing", cwd},
      {"/\x01missing it's here", "['file:///%01missing%20it%27s%20here']",
       "array:string:file:///%01missing%20it%27s%20here", "/"},
      // dbus-send would split its array item at a comma; gdbus takes it as is.
      {"/\x01missing a,b,,c", "['file:///%01missing%20a,b,,c']",
       "array:string:file:///%01missing%20a%2Cb%2C%2Cc", "/"},
      {"/\x01missing a\0b"s, "['file:///%01missing%20a%00b']", "array:string:file:///%01missing%20a%00b",
       "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("path " + c.path);
    FakeTools tools{{"gdbus", "dbus-send", "xdg-open"}, allFail};
    // The returned error is ignored, since failure is certain here and only the commands matter.
    fakeManager("/home/u", &tools).OpenTarget(c.path);
    const std::vector<std::vector<std::string>> want = {gdbus(c.gdbusList), dbusSend(c.dbusSendArray),
                                                        xdgOpen(c.folder)};
    EXPECT_EQ(tools.commands, want);
  }
}

TEST(OpenTarget, HandsTheStartupIDToTheFileManagerAsOneStringNeverAnOption) {
  struct Case {
    std::string startupID;
    std::string gdbusArg;  // GVariant text
    std::string dbusSendArg;
  };
  // For gdbus the id becomes a quoted GVariant string in which single quotes and backslashes are
  // escaped and double quotes are not. For dbus-send it follows "string:" unchanged. In both forms
  // "--help" no longer starts with a dash.
  const Case cases[] = {
      {"", "", "string:"},
      {"0123456789abcdef0123456789abcdef", "'0123456789abcdef0123456789abcdef'",
       "string:0123456789abcdef0123456789abcdef"},
      {"host-1-x_TIME42", "'host-1-x_TIME42'", "string:host-1-x_TIME42"},
      {"--help", "'--help'", "string:--help"},
      {"it's \\ \"q\" ['x']", "'it\\'s \\\\ \"q\" [\\'x\\']'", "string:it's \\ \"q\" ['x']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("startup id " + c.startupID);
    // gdbus fails so that dbus-send runs too and both encodings are seen in one call. dbus-send
    // then succeeds, so xdg-open is installed but must not appear.
    FakeTools tools{{"gdbus", "dbus-send", "xdg-open"}, {{"gdbus", fails("exit status 1")}}};
    Manager m = fakeManager("/home/u", &tools);
    m.startupID = c.startupID;
    EXPECT_TRUE(m.OpenTarget("/").ok());
    const std::vector<std::vector<std::string>> want = {gdbus("['file:///']", c.gdbusArg),
                                                        dbusSend("array:string:file:///", c.dbusSendArg)};
    EXPECT_EQ(tools.commands, want);
    // ShowFolders of the nearest existing folder takes it the same way.
    FakeTools folderTools{{"gdbus", "dbus-send", "xdg-open"}, {{"gdbus", fails("exit status 1")}}};
    Manager folder = fakeManager("/home/u", &folderTools);
    folder.startupID = c.startupID;
    EXPECT_TRUE(folder.OpenTarget("/\x01missing/sub/x.txt").ok());
    const std::vector<std::vector<std::string>> wantFolder = {
        gdbusFolder("['file:///']", c.gdbusArg), dbusSendFolder("array:string:file:///", c.dbusSendArg)};
    EXPECT_EQ(folderTools.commands, wantFolder);
  }
}

TEST(OpenTarget, EndsTheStartupSequenceOnceTheLinkIsShown) {
  const std::map<std::string, Result<std::string>> revealFails = {{"gdbus", fails("exit status 1")},
                                                                  {"dbus-send", fails("exit status 1")}};
  std::map<std::string, Result<std::string>> allFail = revealFails;
  // Extends a copy, because the cases where the folder opens need the openers to succeed.
  allFail.emplace("xdg-open", fails("exit status 1"));
  allFail.emplace("gio", fails("exit status 1"));
  struct Case {
    std::string name;
    std::string startupID;
    std::map<std::string, Result<std::string>> failing;
    std::vector<std::string> want;  // the runs by tool name, and the ends
  };
  const Case cases[] = {
      {"shown by the file manager", "x_TIME5", {}, {"gdbus", "end-startup x_TIME5"}},
      {"folder opened instead",
       "kwin-3",
       revealFails,
       {"gdbus", "dbus-send", "xdg-open", "end-startup kwin-3"}},
      // Nothing was shown: the desktop's own timeout tells the user.
      {"nothing shown", "x_TIME5", allFail, {"gdbus", "dbus-send", "xdg-open", "gio"}},
      {"no id", "", {}, {"gdbus"}},
      {"no id, folder opened", "", revealFails, {"gdbus", "dbus-send", "xdg-open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTools tools{kAllFour, c.failing};
    Manager m = fakeManager("/home/u", &tools);
    m.startupID = c.startupID;
    m.OpenTarget("/");
    std::vector<std::string> got;
    // This log mixes tool runs and ended sequences in the order they happened, so the check also
    // covers that the end comes after the tool that succeeded.
    for (const std::string& call : tools.calls) {
      // Keeps only the tool name: in "run gdbus call" the next space is at 9, so 9 - 4 = 5
      // characters from position 4 give "gdbus".
      if (call.starts_with("run ")) got.push_back(call.substr(4, call.find(' ', 4) - 4));
      if (call.starts_with("end-startup ")) got.push_back(call);
    }
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
}  // namespace folderbeacon::platform::linux_manager
