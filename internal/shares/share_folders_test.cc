/*
 * Checks both readers of share folders and the translation between links and local paths in each
 * direction. Expected folders and links are mostly compared as text through the Describe
 * overloads, which makes order part of the check. The tests run from parsing, through each
 * direction alone, to a round trip that starts from a mountinfo line and must end at the path it
 * began with.
 */
#include "internal/shares/share_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/base/text.h"

namespace folderbeacon::shares {
namespace {

using namespace std::string_literals;

// One line per folder, in list order, so a wrong order fails as well as a wrong field; an empty
// list gives an empty string.
std::string Describe(const std::vector<ShareFolder>& folders) {
  std::string out;
  for (const ShareFolder& f : folders) {
    out += "server " + base::Quote(f.server) + " share " + base::Quote(f.share) + " sub " +
           base::Quote(f.sub) + " at " + base::Quote(f.folder) + "\n";
  }
  return out;
}

std::string Describe(const std::optional<ShareLink>& s) {
  if (!s) return "no share";
  return "server " + base::Quote(s->server) + " share " + base::Quote(s->share) + " rest " +
         base::Quote(s->rest);
}

// Lines as the kernel writes them (5.x and 6.x), options shortened.
const std::string kCifsOptions = " rw,vers=3.1.1,cache=strict,username=bob,uid=1000,addr=192.168.1.5\n";

// Each case is a whole mountinfo text, since whether a mount is reported can depend on the lines
// after it.
TEST(ShareFoldersInMountinfo, TheCifsAndSmb3MountsWithTheFolderEachShows) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<ShareFolder> want;
  };
  // Where source and root both say Q3, the folder is Q3 and not Q3/Q3; where the root is "/", the
  // source alone gives Q3/final. The nfs4 line at /mnt/p removes the cifs mount before it though
  // it yields no share itself, while a mount at /mnt/p/q removes nothing. The file system type
  // must match exactly: cifsx and smbfs are left out even with a source of the right form.
  const std::vector<Case> cases = {
      {"a whole share",
       "36 25 0:32 / /mnt/projects rw,relatime shared:15 - cifs //fs/projects" + kCifsOptions,
       {{"fs", "projects", "", "/mnt/projects"}}},
      {"smb3, with escapes in the share and the mount point",
       "38 25 0:34 / /home/bob/team\\040a rw,relatime - smb3 //FS.example.com/team\\040a rw,vers=3.0\n",
       {{"FS.example.com", "team a", "", "/home/bob/team a"}}},
      {"a sub-folder: the kernel writes it in the source and as the root",
       "37 25 0:33 /Q3 /home/bob/q3 rw,relatime shared:16 - cifs //fs/projects/Q3" + kCifsOptions,
       {{"fs", "projects", "Q3", "/home/bob/q3"}}},
      {"a sub-folder the server does not let it reach through the share's root: the root is /",
       "37 25 0:33 / /home/bob/q3 rw,relatime - cifs //fs/projects/Q3/final" + kCifsOptions,
       {{"fs", "projects", "Q3/final", "/home/bob/q3"}}},
      {"a bind mount of a folder of a share",
       "36 25 0:32 / /mnt/projects rw - cifs //fs/projects" + kCifsOptions +
           "39 25 0:32 /Q3/final\\040cut /srv/final rw,relatime shared:15 - cifs //fs/projects" +
           kCifsOptions,
       {{"fs", "projects", "", "/mnt/projects"}, {"fs", "projects", "Q3/final cut", "/srv/final"}}},
      {"a bind mount of a folder below a sub-folder mount",
       "39 25 0:33 /Q3/x /srv/x rw - cifs //fs/projects/Q3" + kCifsOptions,
       {{"fs", "projects", "Q3/x", "/srv/x"}}},
      {"optional fields, several of them",
       "40 25 0:40 / /mnt/p rw shared:3 master:2 propagate_from:1 - cifs //fs/p" + kCifsOptions,
       {{"fs", "p", "", "/mnt/p"}}},
      {"a mount that another mount on the same point hides",
       "36 25 0:32 / /mnt/p rw - cifs //fs/p" + kCifsOptions +
           "50 36 0:45 / /mnt/p rw - nfs4 nas:/export rw\n",
       {}},
      {"a mount at a point below another's stays",
       "36 25 0:32 / /mnt/p rw - cifs //fs/p" + kCifsOptions + "37 36 0:33 / /mnt/p/q rw - cifs //fs/q" +
           kCifsOptions,
       {{"fs", "p", "", "/mnt/p"}, {"fs", "q", "", "/mnt/p/q"}}},
      {"nfs, GVfs's FUSE, autofs, tmpfs and the rest",
       "40 25 0:35 / /mnt/nfs rw - nfs //fs/projects rw\n"
       "41 30 0:36 / /run/user/1000/gvfs rw,nosuid - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000\n"
       "42 25 0:37 / /smb rw,relatime shared:21 - autofs systemd-1 rw,fd=52\n"
       "43 25 0:38 / /fs/projects rw - tmpfs tmpfs rw\n"
       "44 25 0:39 / /mnt/s rw - smbfs //fs/projects rw\n"
       "45 25 0:39 / /mnt/c rw - cifsx //fs/projects rw\n",
       {}},
      {"sources that name no share, a server that is no host name, broken lines",
       "50 25 0:40 / /mnt/a rw - cifs //fs rw\n"
       "51 25 0:40 / /mnt/b rw - cifs //fs/ rw\n"
       "52 25 0:40 / /mnt/c rw - cifs //fs/.. rw\n"
       "53 25 0:40 / /mnt/d rw - cifs //u@fs/p rw\n"
       "54 25 0:40 / /mnt/e rw - cifs fs:/p rw\n"
       "54 25 0:40 / /mnt/e rw - cifs \\134\\134fs\\134p rw\n"
       "55 25 0:40 / relative rw - cifs //fs/p rw\n"
       "56 25 0:40 / /mnt/f rw - cifs\n"
       "57 25 0:40 / /mnt/g rw cifs //fs/p rw\n"
       "- cifs //fs/p\n"
       "\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(ShareFoldersInMountinfo(c.text)), Describe(c.want));
  }
}

TEST(ParseServerList, ServersAndWhereTheirSharesAreMounted) {
  const std::string text =
      "# where the shares are\n"
      "  nas  \n"
      "fs /smb/fs\n"
      "fs/projects\t /srv/my projects/ \n"
      "backup /\n"
      "\n"
      "fs/ /x\n"
      "f s\n"
      "fs/.. /x\n"
      "fs/a/b /x\n"
      "fs/home\n"
      "fs relative/folder\n"
      "u@fs\n"
      "\tfs.example.com\n";
  const ServerList list = ParseServerList(text);
  // "nas" is listed although it has no folder, and "fs" appears twice, once for its server line
  // and once for its share line. Servers of skipped lines are absent.
  EXPECT_EQ(list.servers, (std::vector<std::string>{"nas", "fs", "fs", "backup", "fs.example.com"}));
  // The projects entry comes first although its line follows the one for fs: share lines precede
  // server lines. An empty share marks a server line.
  EXPECT_EQ(Describe(list.folders), Describe({{"fs", "projects", "", "/srv/my projects"},
                                              {"fs", "", "", "/smb/fs"},
                                              {"backup", "", "", "/"}}));
  // "f s" reads as server "f" with folder "s", hence the complaint about the path. "fs/a/b" is
  // split at its first slash, which leaves "a/b", no valid share name.
  EXPECT_EQ(list.problems, (std::vector<std::string>{
                               "line 7: \"fs/ /x\": not a share name",
                               "line 8: \"f s\": the folder is not an absolute path",
                               "line 9: \"fs/.. /x\": not a share name",
                               "line 10: \"fs/a/b /x\": not a share name",
                               "line 11: \"fs/home\": no folder where the share is mounted",
                               "line 12: \"fs relative/folder\": the folder is not an absolute path",
                               "line 13: \"u@fs\": not a server name",
                           }));
}

TEST(LocalPathIn, TheFileBelowTheFolderThatShowsItsShare) {
  const ShareFolder whole{"fs", "projects", "", "/mnt/projects"};
  const ShareFolder sub{"fs", "projects", "Q3", "/home/bob/q3"};
  const ShareFolder server{"fs", "", "", "/smb/fs"};
  const ShareFolder root{"fs", "", "", "/"};
  // `path` is what LocalPathIn must give, `root` what ShareRootIn must give. The second is wanted
  // even where the first is nothing, because ShareRootIn doesn't check that the link fits the
  // folder.
  struct Case {
    ShareFolder folder;
    ShareLink link;
    std::optional<std::string> path;
    std::string root;
  };
  // Below the Q3 folder, "q3" matches and gives the folder itself, while "Q3x/report.pdf" shares
  // only the leading letters and an empty rest lies above it. Share names with a slash or a NUL
  // get no path under a server folder. For the folder "/", the result is "/p/x" with no doubled
  // slash.
  const std::vector<Case> cases = {
      {whole, {"fs", "projects", "Q3/report.pdf"}, "/mnt/projects/Q3/report.pdf", "/mnt/projects"},
      {whole, {"FS", "Projects", ""}, "/mnt/projects", "/mnt/projects"},
      {whole, {"fs", "other", "x"}, std::nullopt, "/mnt/projects"},
      {whole, {"fs2", "projects", "x"}, std::nullopt, "/mnt/projects"},
      {sub, {"fs", "projects", "Q3/report.pdf"}, "/home/bob/q3/report.pdf", "/home/bob/q3"},
      {sub, {"fs", "projects", "q3"}, "/home/bob/q3", "/home/bob/q3"},
      {sub, {"fs", "projects", "Q3x/report.pdf"}, std::nullopt, "/home/bob/q3"},
      {sub, {"fs", "projects", ""}, std::nullopt, "/home/bob/q3"},
      {server, {"fs", "projects", "Q3/r.pdf"}, "/smb/fs/projects/Q3/r.pdf", "/smb/fs/projects"},
      {server, {"fs", "projects", ""}, "/smb/fs/projects", "/smb/fs/projects"},
      {server, {"fs", "a/../..", "x"}, std::nullopt, "/smb/fs/a/../.."},
      {server, {"fs", "a\0b"s, "x"}, std::nullopt, "/smb/fs/a\0b"s},
      {root, {"fs", "p", "x"}, "/p/x", "/p"},
  };
  for (const Case& c : cases) {
    // The braces make a list of one folder, which selects the Describe overload for folder lists;
    // the link selects the other one.
    SCOPED_TRACE(Describe(c.link) + " in " + Describe({c.folder}));
    EXPECT_EQ(LocalPathIn(c.folder, c.link), c.path);
    EXPECT_EQ(ShareRootIn(c.folder, c.link), c.root);
  }
}

TEST(ShareOfLocalPath, TheShareOfTheFirstFolderThatHoldsThePath) {
  // Order matters here: /mnt/p/q stands before /mnt/p, which would otherwise claim its files, and
  // the entry for "/" stands last because it holds every absolute path.
  const std::vector<ShareFolder> folders = {
      {"fs", "q", "", "/mnt/p/q"},
      {"fs", "p", "", "/mnt/p"},
      {"fs", "projects", "Q3", "/home/bob/q3"},
      {"fs", "projects", "", "/srv/my projects"},
      {"fs", "", "", "/smb/fs"},
      {"nas", "", "", "/"},
  };
  // "/mnt/p/qx" isn't below /mnt/p/q, since the next byte is no slash, so /mnt/p takes it with the
  // rest "qx". "/smb/fs" has no element left to name a share of fs, so the search reaches "/" and
  // gives share "smb" with rest "fs". "/" itself leaves no share name in any entry.
  const std::vector<std::pair<std::string, std::optional<ShareLink>>> cases = {
      {"/mnt/p/q/x", ShareLink{"fs", "q", "x"}},
      {"/mnt/p/qx", ShareLink{"fs", "p", "qx"}},
      {"/mnt/p", ShareLink{"fs", "p", ""}},
      {"/home/bob/q3/final/r.pdf", ShareLink{"fs", "projects", "Q3/final/r.pdf"}},
      {"/home/bob/q3", ShareLink{"fs", "projects", "Q3"}},
      {"/srv/my projects/a b", ShareLink{"fs", "projects", "a b"}},
      {"/smb/fs/team/a", ShareLink{"fs", "team", "a"}},
      {"/smb/fs/team", ShareLink{"fs", "team", ""}},
      {"/smb/fs", ShareLink{"nas", "smb", "fs"}},
      {"/smbx/a", ShareLink{"nas", "smbx", "a"}},
      {"/", std::nullopt},
      // Not absolute: below no folder, not even "/".
      {"", std::nullopt},
      {"smb/fs/team", std::nullopt},
  };
  for (const auto& [path, want] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Describe(ShareOfLocalPath(path, folders)), Describe(want));
  }
  // With no later entry to fall back on, the server folder itself belongs to no share.
  EXPECT_EQ(ShareOfLocalPath("/smb/fs", {{"fs", "", "", "/smb/fs"}}), std::nullopt);
  // The path is one byte shorter than the folder, so it is a different folder beside it.
  EXPECT_EQ(ShareOfLocalPath("/home/bob/q", {{"fs", "projects", "Q3", "/home/bob/q3"}}), std::nullopt);
}

// Takes a path to its link and back through the same folder, so the two directions must agree on
// how `sub` is added and removed.
TEST(ShareFolders, ALocalPathLeadsBackToItsFile) {
  // Three octal digits are read and no more: \0403 is a blank followed by "3", so the mount point
  // is "/home/bob/q 3".
  const std::vector<ShareFolder> folders =
      ShareFoldersInMountinfo("37 25 0:33 /Q3 /home/bob/q\\0403 rw - cifs //fs/projects/Q3" + kCifsOptions);
  // The first path gives the rest "Q3", which is exactly `sub`, and leads back to the folder
  // alone. The second gives "Q3/a/b.pdf", from which "a/b.pdf" is left to append.
  for (const std::string path : {"/home/bob/q 3", "/home/bob/q 3/a/b.pdf"}) {
    const std::optional<ShareLink> share = ShareOfLocalPath(path, folders);
    // Stops the test before `share` is dereferenced; it also fails when no folder was parsed, so
    // folders[0] exists below.
    ASSERT_TRUE(share) << path;
    EXPECT_EQ(LocalPathIn(folders[0], *share), path);
  }
}

}  // namespace
}  // namespace folderbeacon::shares
