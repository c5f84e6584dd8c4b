/*
 * Runs the manager's share opening against a fake desktop and compares the exact commands it would
 * run and the error it returns. The helpers at the top build the expected gdbus and dbus-send
 * command lines word by word. The fixture makes a temporary tree of mounts, bookmarks and server
 * lists, and points a Manager at it. A test fills that tree first, then calls the Manager with a
 * FakeTools that supplies the tools' results and records the commands. The last three tests need
 * no tree: they check how paths in users' runtime folders are told apart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/platform/linux/manager/manager.h"
#include "internal/platform/linux/manager/test_support.h"

namespace folderbeacon::platform::linux_manager {
namespace {

using url_parser::ShareLink;

const std::string kShowItems = "org.freedesktop.FileManager1.ShowItems";

// gdbus reads its arguments as GVariant text, so the URI stands in single quotes within an array.
// A quote in the URI itself would end that string early, which is why a link to "it's #1.pdf" is
// expected as "it%27s%20%231.pdf". The last word is the startup id, empty unless a test sets one;
// tests replace it through back(), so it has to stay last.
std::vector<std::string> gdbusShow(const std::string& uri, const std::string& method = kShowItems) {
  return {"gdbus",
          "call",
          "--session",
          "--dest",
          "org.freedesktop.FileManager1",
          "--object-path",
          "/org/freedesktop/FileManager1",
          "--method",
          method,
          "['" + uri + "']",
          ""};
}

// The nearest existing folder, opened: where the folders that should hold
// the item are missing too.
std::vector<std::string> gdbusShowFolder(const std::string& uri) {
  return gdbusShow(uri, "org.freedesktop.FileManager1.ShowFolders");
}

// The same call for dbus-send, which takes typed words such as "array:string:" in place of quoted
// GVariant text. The closing "string:" is the empty startup id.
std::vector<std::string> dbusSendShow(const std::string& uri) {
  return {"dbus-send",
          "--session",
          "--print-reply",
          "--dest=org.freedesktop.FileManager1",
          "--type=method_call",
          "/org/freedesktop/FileManager1",
          kShowItems,
          "array:string:" + uri,
          "string:"};
}

// A failure that also carries output. The errors expected below hold only the error's text, so
// "noise" turning up in a message would fail the test.
Result<std::string> fails(const std::string& err) { return {"noise\n", Error::New(err)}; }

// A call to the message bus itself, not to a file manager. The arguments come ready quoted from
// the callers, because a string needs GVariant quotes and a number such as the 0 of
// StartServiceByName does not.
std::vector<std::string> busCall(const std::string& method, const std::vector<std::string>& args) {
  std::vector<std::string> call = {"gdbus",
                                   "call",
                                   "--session",
                                   "--dest",
                                   "org.freedesktop.DBus",
                                   "--object-path",
                                   "/org/freedesktop/DBus",
                                   "--method",
                                   "org.freedesktop.DBus." + method};
  call.insert(call.end(), args.begin(), args.end());
  return call;
}
std::vector<std::string> startFileManager() {
  return busCall("StartServiceByName", {"'org.freedesktop.FileManager1'", "0"});
}
// Asks which connection holds a bus name. The answer is a unique name such as ':1.7', so two names
// with the same answer belong to one process; the Thunar tests rest on this.
std::vector<std::string> ownerOf(const std::string& name) {
  return busCall("GetNameOwner", {"'" + name + "'"});
}
// Joins a whole command with single spaces, to give one gdbus call its own result in FakeTools. A
// result under the bare name "gdbus" could not tell the two owner queries apart.
std::string key(const std::vector<std::string>& command) {
  std::string k;
  for (const std::string& word : command) k += (k.empty() ? "" : " ") + word;
  return k;
}
// The URI passed here is the share's root, not the linked file. The last word is again the startup
// id, after the empty string in quotes, so back() replaces it here too.
std::vector<std::string> thunarLaunch(const std::string& uri) {
  return {"gdbus",
          "call",
          "--session",
          "--dest",
          "org.xfce.FileManager",
          "--object-path",
          "/org/xfce/FileManager",
          "--method",
          "org.xfce.FileManager.LaunchFiles",
          "'/'",
          "['" + uri + "']",
          "''",
          ""};
}

// A desktop in a temporary folder: a runtime folder with GVfs's mounts, the
// user's configuration and data folders, two system configuration folders
// and a mountinfo file, all empty until a case fills them.
class ShareRevealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdir makes one level only, so a parent has to come before its children in this list. "etc1"
    // gets no folderbeacon folder; a case that wants a list there makes it first.
    for (const char* dir : {"run", "run/gvfs", "config", "config/gtk-3.0", "data", "etc1", "etc2",
                            "etc2/folderbeacon", "local"}) {
      ASSERT_EQ(mkdir((tmp_ / dir).c_str(), 0700), 0) << dir;
    }
    spit(tmp_ / "mountinfo", "22 1 0:21 / /proc rw,nosuid - proc proc rw\n");
  }

  // Replaces each place the tests fill with one below the temporary folder, so the mounts and
  // bookmarks of the machine running the tests do not count. The two configuration folders are
  // given in order, etc1 before etc2. The fixed uid 1000 keeps results independent of who runs the
  // tests.
  Manager manager(FakeTools* tools) const {
    Manager m = fakeManager(tmp_ / "home", tools);
    m.sharePlaces.runtimeDir = tmp_ / "run";
    m.sharePlaces.configHome = tmp_ / "config";
    m.sharePlaces.dataHome = tmp_ / "data";
    m.sharePlaces.configDirs = {tmp_ / "etc1", tmp_ / "etc2"};
    m.sharePlaces.mountInfo = tmp_ / "mountinfo";
    m.sharePlaces.uid = 1000;
    return m;
  }

  // A GVfs mount is recognised by its folder's name, so an empty folder is enough. A failed ASSERT
  // leaves only this helper, not the calling test, and making the same name twice fails because
  // the folder exists.
  void mountGvfs(const std::string& name) const {
    ASSERT_EQ(mkdir((tmp_ / "run/gvfs/" + name).c_str(), 0700), 0);
  }

  TempDir tmp_;
};

TEST_F(ShareRevealTest, RevealsAtTheFirstPlaceThatApplies) {
  // The temporary folder stands for an administrator's mount at /SERVER/SHARE.
  const std::filesystem::path root = tmp_.path();
  // A temporary folder /tmp/abc gives the server "tmp" and the share "abc", so the link tmp, abc,
  // Q3/report.pdf leads back to /tmp/abc/Q3/report.pdf.
  const std::string localServer = root.parent_path().filename();
  const std::string localShare = root.filename();
  const std::string gvfs = tmp_ / "run/gvfs";
  const std::string local = tmp_ / "local";
  // Cases make folders only, never the linked file. ShowItems is therefore expected as soon as the
  // file's parent folder exists, and ShowFolders on the nearest existing folder when that parent
  // is missing.
  const auto mkdirs = [](const std::string& dir) { std::filesystem::create_directories(dir); };
  // The commands are the complete list in order, so one command too many fails a case just as a
  // missing one does.
  struct Case {
    std::string name;
    std::function<void()> setUp;
    ShareLink link;
    std::vector<std::vector<std::string>> commands;
  };
  const Case cases[] = {
      {"a folder /SERVER/SHARE: the link's own path, as for every link",
       [&] { mkdirs(tmp_ / "Q3"); },
       {localServer, localShare, "Q3/report.pdf"},
       {gdbusShow("file://" + tmp_.path() + "/Q3/report.pdf")}},
      {"the user's GVfs mount of the share, whatever its other keys and letter case",
       [&] {
         mountGvfs("smb-share:server=fs,share=other");
         // The link asks for FS and Projects while the mount says fs and projects, and the extra
         // user key must not hide the match. The mount of "other" beside it shows that the server
         // alone is not enough.
         mountGvfs("smb-share:server=fs,share=projects,user=bob");
         mkdirs(gvfs + "/smb-share:server=fs,share=projects,user=bob/Q3");
       },
       {"FS", "Projects", "Q3/my report.pdf"},
       {gdbusShow("file://" + gvfs + "/smb-share:server=fs,share=projects,user=bob/Q3/my%20report.pdf")}},
      {"the share itself in its GVfs mount",
       [&] { mountGvfs("smb-share:server=fs,share=projects"); },
       {"fs", "projects", ""},
       {gdbusShow("file://" + gvfs + "/smb-share:server=fs,share=projects")}},
      {"another share of the server is mounted: the file manager mounts this one",
       [&] { mountGvfs("smb-share:server=fs,share=other"); },
       {"fs", "projects", "Q3/it's #1.pdf"},
       {startFileManager(), ownerOf("org.freedesktop.FileManager1"),
        gdbusShow("smb://fs/projects/Q3/it%27s%20%231.pdf")}},
      {"a GTK bookmark of the server",
       [&] { spit(tmp_ / "config/gtk-3.0/bookmarks", "file:///x\nsmb://FS/projects/ Projects\n"); },
       {"fs", "projects", "x"},
       {startFileManager(), ownerOf("org.freedesktop.FileManager1"), gdbusShow("smb://fs/projects/x")}},
      {"a KDE place on the server",
       [&] { spit(tmp_ / "data/user-places.xbel", "<xbel><bookmark href=\"smb://fs/\"/></xbel>"); },
       {"fs", "projects", "x"},
       {startFileManager(), ownerOf("org.freedesktop.FileManager1"), gdbusShow("smb://fs/projects/x")}},
      {"the administrator's list in the second configuration folder",
       [&] { spit(tmp_ / "etc2/folderbeacon/servers", "# servers\nnas\n fs \n"); },
       {"fs", "projects", "x"},
       {startFileManager(), ownerOf("org.freedesktop.FileManager1"), gdbusShow("smb://fs/projects/x")}},
      {"a folder /SERVER that no one knows as a server: the link's own path, as for every link",
       [] {},
       {localServer, "fb-no-such-share", ""},
       {gdbusShow("file:///" + localServer + "/fb-no-such-share")}},
      {"the same below a missing folder: the nearest existing folder, as for every link",
       [] {},
       {localServer, "fb-no-such-share", "gone/report.pdf"},
       {gdbusShowFolder("file:///" + localServer)}},
      {"a folder /SERVER whose name the administrator lists as a server: the server",
       [&] { spit(tmp_ / "etc2/folderbeacon/servers", localServer + "\n"); },
       {localServer, "fb-no-such-share", "x"},
       {startFileManager(), ownerOf("org.freedesktop.FileManager1"),
        gdbusShow("smb://" + localServer + "/fb-no-such-share/x")}},
      {"a cifs mount of a folder of the share: the file below its mount point",
       [&] {
         // The mount shows the share's folder /Q3 at "q 3": mountinfo writes a blank as \040, and
         // the 3 after it is an ordinary character. Q3 is taken off the link's path and "my
         // report.pdf" is put below the mount point, giving q%203/my%20report.pdf.
         spit(tmp_ / "mountinfo", "90 29 0:50 /Q3 " + local + "/q\\0403 rw - cifs //FS/Projects/Q3 rw\n");
         mkdirs(local + "/q 3");
       },
       {"fs", "projects", "Q3/my report.pdf"},
       {gdbusShow("file://" + local + "/q%203/my%20report.pdf")}},
      {"the administrator's folder of the server's shares, where autofs mounts them",
       [&] {
         // The list names the folder that holds the server's shares, so the share's name is added
         // to it. The slash at the end must not show up doubled in the URI.
         spit(tmp_ / "etc2/folderbeacon/servers", "fs " + local + "/smb/\n");
         mkdirs(local + "/smb/projects/Q3");
       },
       {"fs", "projects", "Q3/report.pdf"},
       {gdbusShow("file://" + local + "/smb/projects/Q3/report.pdf")}},
      {"a renamed folder of a share in the administrator's folder: the share's nearest existing folder",
       [&] {
         spit(tmp_ / "etc2/folderbeacon/servers", "fs " + local + "/smb/\n");
         // The share's folder exists but "Gone folder" does not, so the search upwards stops at
         // the share.
         mkdirs(local + "/smb/data");
       },
       {"fs", "data", "Gone folder/x.txt"},
       {gdbusShowFolder("file://" + local + "/smb/data")}},
      {"a renamed folder in the user's GVfs mount: the share's nearest existing folder",
       [&] { mountGvfs("smb-share:server=fs,share=data"); },
       {"fs", "data", "Gone folder/x.txt"},
       {gdbusShowFolder("file://" + gvfs + "/smb-share:server=fs,share=data")}},
      {"the share's own line before its server's, in either list",
       [&] {
         mkdirs(tmp_ / "etc1/folderbeacon");
         spit(tmp_ / "etc1/folderbeacon/servers", "fs " + local + "/smb\n");
         // The line for the share stands in the second list and the line for its server in the
         // first, so a reader that stopped at the first matching line would choose smb/projects.
         // Both folders exist, so only the rule decides.
         spit(tmp_ / "etc2/folderbeacon/servers", "fs/projects " + local + "/p\n");
         mkdirs(local + "/smb/projects");
         mkdirs(local + "/p");
       },
       {"fs", "projects", "x"},
       {gdbusShow("file://" + local + "/p/x")}},
      {"the share mounted now before both lines",
       [&] {
         spit(tmp_ / "etc2/folderbeacon/servers", "fs/projects " + local + "/p\nfs " + local + "/smb\n");
         // All three folders exist, so the current mount wins by rank and not because the others
         // are missing. The type smb3 counts as a mount of the share just as cifs does.
         spit(tmp_ / "mountinfo", "90 29 0:50 / " + local + "/m rw - smb3 //fs/projects rw\n");
         mkdirs(local + "/smb/projects");
         mkdirs(local + "/p");
         mkdirs(local + "/m");
       },
       {"fs", "projects", "x"},
       {gdbusShow("file://" + local + "/m/x")}},
      {"a listed folder without the share: the server is known, the file manager mounts it",
       [&] { spit(tmp_ / "etc2/folderbeacon/servers", "fs " + local + "/smb\n"); },
       {"fs", "projects", "x"},
       {startFileManager(), ownerOf("org.freedesktop.FileManager1"), gdbusShow("smb://fs/projects/x")}},
      {"a system cifs mount of the server at a point that is gone",
       [&] { spit(tmp_ / "mountinfo", "90 29 0:50 / /mnt/p rw - cifs //fs/projects rw\n"); },
       {"fs", "projects", "x"},
       {startFileManager(), ownerOf("org.freedesktop.FileManager1"), gdbusShow("smb://fs/projects/x")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves all the cases, so each source of servers is emptied before the next case
    // fills its own. Without this, a server known from an earlier case would change the outcome.
    // The folders gvfs and local are made again because setUp creates entries directly below them.
    std::filesystem::remove_all(gvfs);
    ASSERT_EQ(mkdir(gvfs.c_str(), 0700), 0);
    spit(tmp_ / "config/gtk-3.0/bookmarks", "");
    spit(tmp_ / "data/user-places.xbel", "");
    spit(tmp_ / "etc2/folderbeacon/servers", "");
    // This folder is removed whole, not just emptied, since only one case makes it and SetUp does
    // not.
    std::filesystem::remove_all(tmp_ / "etc1/folderbeacon");
    spit(tmp_ / "mountinfo", "");
    std::filesystem::remove_all(local);
    ASSERT_EQ(mkdir(local.c_str(), 0700), 0);
    c.setUp();
    FakeTools tools{{"gdbus", "dbus-send", "xdg-open", "gio"}, {}, true};
    tools.results["gdbus"] = Result<std::string>{"", {}};
    EXPECT_TRUE(manager(&tools).OpenShare(c.link).ok());
    EXPECT_EQ(tools.commands, c.commands);
  }
}

TEST_F(ShareRevealTest, AnUnknownServerIsNeverContacted) {
  // Servers the desktop uses, none of them the link's.
  mountGvfs("smb-share:server=fs2,share=projects");
  spit(tmp_ / "config/gtk-3.0/bookmarks", "smb://fs.example.com/p\nfile:///fs\n");
  spit(tmp_ / "data/user-places.xbel", "<bookmark href=\"smb://nas/\"/>");
  spit(tmp_ / "etc1/folderbeacon/servers", "# fs\nf\n");
  spit(tmp_ / "mountinfo", "90 29 0:50 / /fs/projects rw - nfs fs:/projects rw\n");
  FakeTools tools{{"gdbus", "dbus-send", "xdg-open", "gio", "notify-send"}, {}, true};
  const Error err = manager(&tools).OpenShare({"fs", "projects", "Q3/report.pdf"});
  EXPECT_EQ(tools.commands, std::vector<std::vector<std::string>>{});
  EXPECT_EQ(err.message(),
            "the share \"projects\" on the server \"fs\" is not connected, and FolderBeacon connects only to "
            "servers this desktop already uses: if you trust that server, connect to smb://fs/projects once "
            "in your "
            "file manager (type it into the location bar), then follow the link again, or ask your "
            "administrator to "
            "add \"fs\" to FolderBeacon's list of servers");
}

// xdg-open and gio are installed in both cases but must not run, even when showing the file has
// failed or cannot be tried.
TEST_F(ShareRevealTest, AKnownServerIsOnlyEverShownNeverOpened) {
  spit(tmp_ / "etc2/folderbeacon/servers", "fs\n");
  struct Case {
    std::set<std::string> installed;
    std::vector<std::vector<std::string>> commands;
    std::string err;
  };
  const std::string uri = "smb://fs/projects/x";
  const Case cases[] = {
      {{"gdbus", "dbus-send", "xdg-open", "gio"},
       {startFileManager(), ownerOf("org.freedesktop.FileManager1"), gdbusShow(uri), dbusSendShow(uri)},
       "gdbus ShowItems failed: exit status 1; dbus-send ShowItems failed: exit status 1"},
      {{"xdg-open", "gio"},
       {},
       "cannot ask the file manager to show " + uri + ": neither gdbus nor dbus-send is available"},
  };
  for (const Case& c : cases) {
    // The failure under "gdbus" also hits the start and owner calls. Neither stops the attempt nor
    // appears in the error, which names only the two ShowItems calls.
    FakeTools tools{
        c.installed, {{"gdbus", fails("exit status 1")}, {"dbus-send", fails("exit status 1")}}, true};
    EXPECT_EQ(manager(&tools).OpenShare({"fs", "projects", "x"}).message(), c.err);
    EXPECT_EQ(tools.commands, c.commands);
  }
}

TEST_F(ShareRevealTest, ThunarMountsTheShareWithItsDialogThenShowsTheFile) {
  // Thunar shows an empty folder for an smb:// URI it has not mounted, so it
  // is asked to open the share's root, which it mounts first; the file is
  // shown once GVfs's folder for the share appears.
  spit(tmp_ / "etc2/folderbeacon/servers", "fs\n");
  const std::string mount = tmp_ / "run/gvfs/smb-share:server=fs,share=projects";
  // Both names get this same answer, which is how Thunar is recognised as the file manager in
  // charge.
  const std::string owner = "(':1.7',)\n";
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "the user connects" : "the user cancels");
    // The first round leaves the mount behind; if it stayed, the second would find the share
    // connected and never ask Thunar.
    std::filesystem::remove_all(mount);
    FakeTools tools{{"gdbus", "dbus-send", "xdg-open", "gio"},
                    {{key(ownerOf("org.freedesktop.FileManager1")), {owner, {}}},
                     {key(ownerOf("org.xfce.FileManager")), {owner, {}}}}};
    Manager m = manager(&tools);
    m.startupID = "id-1";
    // The long limit is only an upper bound, since the folder is there by the time the launch call
    // returns. Zero makes the cancelled round give up without a real wait.
    m.shareMountWait = std::chrono::milliseconds(answered ? 60000 : 0);
    // The wrapper needs this copy of the fake runner: calling m.run from inside it would call the
    // wrapper itself without end.
    const commandRunner run = m.run;
    m.run = [&](const std::string& name, const std::vector<std::string>& args) {
      // The arguments leave out the program's name, so the method, word 8 of the full command, is
      // args[7]. The size is checked first because other commands may be shorter.
      if (answered && args.size() > 7 && args[7] == "org.xfce.FileManager.LaunchFiles") {
        // Plays the user's answer to the dialog: the mount appears during the launch. EXPECT is
        // used because ASSERT cannot stand in a lambda that returns a value.
        EXPECT_EQ(mkdir(mount.c_str(), 0700), 0);
        EXPECT_EQ(mkdir((mount + "/Q3").c_str(), 0700), 0);
      }
      return run(name, args);
    };
    EXPECT_EQ(m.OpenShare({"fs", "projects", "Q3/report.pdf"}).message(),
              answered ? ""
                       : "the share \"projects\" on the server \"fs\" was not connected in time: connect to "
                         "smb://fs/projects in your file manager, then follow the link again");
    std::vector<std::vector<std::string>> want = {startFileManager(), ownerOf("org.freedesktop.FileManager1"),
                                                  ownerOf("org.xfce.FileManager"),
                                                  thunarLaunch("smb://fs/projects/")};
    // The launch and the later ShowItems both carry the startup id, quoted as GVariant text; the
    // start and owner calls have no place for it.
    want.back().back() = "'id-1'";
    if (answered) {
      want.push_back(gdbusShow("file://" + mount + "/Q3/report.pdf"));
      want.back().back() = "'id-1'";
    }
    EXPECT_EQ(tools.commands, want);
  }
}

TEST_F(ShareRevealTest, WithoutARuntimeFolderThunarIsLeftWithTheSharesWindow) {
  spit(tmp_ / "etc2/folderbeacon/servers", "fs\n");
  const std::string owner = "(':1.7',)\n";
  FakeTools tools{{"gdbus"},
                  {{key(ownerOf("org.freedesktop.FileManager1")), {owner, {}}},
                   {key(ownerOf("org.xfce.FileManager")), {owner, {}}}}};
  Manager m = manager(&tools);
  m.sharePlaces.runtimeDir = "";
  const auto start = std::chrono::steady_clock::now();
  // Opening the share's root counts as success here, although the file itself is not shown.
  EXPECT_TRUE(m.OpenShare({"fs", "projects", "x"}).ok());
  // No waiting for a mount it could never see.
  EXPECT_LT(std::chrono::steady_clock::now() - start, m.shareMountWait / 2);
  EXPECT_EQ(tools.commands.back(), thunarLaunch("smb://fs/projects/"));
}

TEST_F(ShareRevealTest, AnotherFileManagerBesideThunarIsNoThunar) {
  spit(tmp_ / "etc2/folderbeacon/servers", "fs\n");
  FakeTools tools{{"gdbus"},
                  {{key(ownerOf("org.freedesktop.FileManager1")), {"(':1.7',)\n", {}}},
                   {key(ownerOf("org.xfce.FileManager")), {"(':1.9',)\n", {}}}}};
  EXPECT_TRUE(manager(&tools).OpenShare({"fs", "projects", "x"}).ok());
  const std::vector<std::vector<std::string>> want = {
      startFileManager(), ownerOf("org.freedesktop.FileManager1"), ownerOf("org.xfce.FileManager"),
      gdbusShow("smb://fs/projects/x")};
  EXPECT_EQ(tools.commands, want);
}

TEST_F(ShareRevealTest, NoRuntimeFolderMeansNoGvfsMounts) {
  mountGvfs("smb-share:server=fs,share=projects");
  FakeTools tools{{"gdbus"}, {}, true};
  Manager m = manager(&tools);
  EXPECT_EQ(m.gvfsShareMounts().size(), 1u);
  // The mount's folder is still on disk and the Manager is the same, so the empty results below
  // also show that the mounts are looked up anew on each call. That mount was the only thing that
  // made "fs" known, so the link is now refused.
  m.sharePlaces.runtimeDir = "";
  EXPECT_TRUE(m.gvfsShareMounts().empty());
  EXPECT_FALSE(m.knowsServer("fs"));
  EXPECT_FALSE(m.OpenShare({"fs", "projects", "x"}).ok());
  EXPECT_TRUE(tools.commands.empty());
}

// The share comes from the server and share keys in the folder's name, and what follows becomes
// the path in the share. A GVfs mount of another kind gives nothing, and neither does a plain
// /SERVER/SHARE path.
TEST(ShareOfPath, AnyUsersGvfsSmbMount) {
  FakeTools tools;
  const Manager m = fakeManager("/home/u", &tools);
  EXPECT_EQ(m.ShareOfPath("/run/user/1001/gvfs/smb-share:server=fs,share=projects/Q3/r.pdf"),
            (ShareLink{"fs", "projects", "Q3/r.pdf"}));
  EXPECT_EQ(m.ShareOfPath("/run/user/1001/gvfs/sftp:host=fs/x"), std::nullopt);
  EXPECT_EQ(m.ShareOfPath("/fs/projects/x"), std::nullopt);
}

TEST(OtherUsersRuntimeDir, EveryUserButThisOne) {
  // The path is tidied as text before it is judged: "/run/user/x/../1001/y" gives user 1001, and
  // "/run/user/1001/../1000/x" gives this user and so "". The user's folder name is compared as
  // text too, so "01000" is not 1000. The result keeps the /var/run spelling it was given.
  const std::pair<std::string, std::string> cases[] = {
      {"/run/user/1001", "/run/user/1001"},
      {"/run/user/1001/", "/run/user/1001"},
      {"/run/user/1001/gvfs/x", "/run/user/1001"},
      {"/run//user/./1001/x", "/run/user/1001"},
      {"/run/user/x/../1001/y", "/run/user/1001"},
      {"/var/run/user/0", "/var/run/user/0"},
      {"/run/user/01000", "/run/user/01000"},
      {"/run/user/1000", ""},
      {"/run/user/1000/gvfs/x", ""},
      {"/var/run/user/1000/x", ""},
      {"/run/user", ""},
      {"/run/user/1001/../1000/x", ""},
      {"/run/users/1001", ""},
      {"/home/u/run/user/1001", ""},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(otherUsersRuntimeDir(path, 1000), want) << path;
}

// The refusal comes before any tool is tried, though all are installed. The error repeats the path
// as given but names only the top of the other user's folder.
TEST(OpenTarget, NeverShowsOrOpensAnotherUsersRuntimeFolder) {
  for (const std::string path :
       {"/run/user/1001", "/run/user/1001/gvfs/smb-share:server=fs/x", "/run/user/1001/x/y"}) {
    FakeTools tools{{"gdbus", "dbus-send", "xdg-open", "gio"}, {}, true};
    Manager m = fakeManager("/home/u", &tools);
    m.sharePlaces.uid = 1000;
    EXPECT_EQ(m.OpenTarget(path).message(),
              "\"" + path + "\" is in another user's private folder \"/run/user/1001\"");
    EXPECT_TRUE(tools.commands.empty()) << path;
  }
}

}  // namespace
}  // namespace folderbeacon::platform::linux_manager
