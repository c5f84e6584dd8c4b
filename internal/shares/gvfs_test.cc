/*
 * Checks how a GVfs mount folder name, and a path that leads through such a folder, become a
 * server, a share and a rest, and which inputs give no share. Each test walks a table of inputs
 * and wanted results and compares the two as text through Describe. The folder-name table is about
 * the keys and their values; the two path tables are about where the gvfs folder may lie and what
 * the part below the mount turns into.
 */
#include "internal/shares/gvfs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/base/text.h"

namespace folderbeacon::shares {
namespace {

using namespace std::string_literals;

// Text for a missing share can't equal that of a present one, which begins with "server", and a
// failed comparison prints the fields.
std::string Describe(const std::optional<ShareLink>& s) {
  if (!s) return "no share";
  return "server " + base::Quote(s->server) + " share " + base::Quote(s->share) + " rest " +
         base::Quote(s->rest);
}

TEST(ShareOfGvfsFolderName, ServerAndShareWithoutTheOtherKeys) {
  // Keys may come in either order, and domain, user and port leave the result unchanged. Values
  // are percent-decoded: my%20share gives "my share", while the lone % of "100%" stays. A repeated
  // share key, a key without "=" or a server with "@" or an encoded colon gives no share.
  const std::vector<std::pair<std::string, std::optional<ShareLink>>> cases = {
      {"smb-share:server=fs,share=projects", ShareLink{"fs", "projects", ""}},
      {"smb-share:share=projects,server=fs", ShareLink{"fs", "projects", ""}},
      {"smb-share:domain=WG,server=fs,share=projects,user=alice", ShareLink{"fs", "projects", ""}},
      {"smb-share:port=4450,server=127.0.0.2,share=guest", ShareLink{"127.0.0.2", "guest", ""}},
      {"smb-share:server=FS.example.com,share=Team$", ShareLink{"FS.example.com", "Team$", ""}},
      {"smb-share:server=fs,share=my%20share", ShareLink{"fs", "my share", ""}},
      {"smb-share:server=fs,share=100%", ShareLink{"fs", "100%", ""}},
      {"smb-share:server=fs,share=a b", ShareLink{"fs", "a b", ""}},
      {"smb-share:server=fs,share=p,", ShareLink{"fs", "p", ""}},
      {"smb-server:server=fs", std::nullopt},
      {"sftp:host=fs,user=u", std::nullopt},
      {"smb-share:server=fs", std::nullopt},
      {"smb-share:share=p", std::nullopt},
      {"smb-share:server=fs,share=", std::nullopt},
      {"smb-share:server=fs,share=..", std::nullopt},
      {"smb-share:server=fs,share=p,share=q", std::nullopt},
      {"smb-share:server=,share=p", std::nullopt},
      {"smb-share:server=u@fs,share=p", std::nullopt},
      {"smb-share:server=fs%3A445,share=p", std::nullopt},
      {"smb-share:server=fs,share", std::nullopt},
      {"SMB-SHARE:server=fs,share=p", std::nullopt},
  };
  for (const auto& [name, want] : cases) {
    EXPECT_EQ(Describe(ShareOfGvfsFolderName(name)), Describe(want)) << name;
  }
}

TEST(ShareOfGvfsPath, AnyUsersMountWithTheRestInsideTheShare) {
  // The user id need only be a number: 1001 and 0 both work, "x" and an empty one don't. Surplus
  // ".." stops at the share's root, so a/../../../x gives "x", and a backslash separates like a
  // slash. The s suffix keeps the bytes after the NUL in the literal.
  const std::vector<std::pair<std::string, std::optional<ShareLink>>> cases = {
      {"/run/user/1001/gvfs/smb-share:server=fs,share=projects/Q3/report.pdf",
       ShareLink{"fs", "projects", "Q3/report.pdf"}},
      {"/run/user/0/gvfs/smb-share:server=fs,share=projects", ShareLink{"fs", "projects", ""}},
      {"/run/user/1001/gvfs/smb-share:server=fs,share=projects,user=bob/a/../../../x",
       ShareLink{"fs", "projects", "x"}},
      {"/run/user/1001/gvfs/smb-share:server=fs,share=p/a\\b", ShareLink{"fs", "p", "a/b"}},
      {"/run/user/1001/gvfs/smb-share:server=fs,share=p/a\0b"s, ShareLink{"fs", "p", "a\0b"s}},
      {"/run/user/1001/gvfs", std::nullopt},
      {"/run/user/1001/gvfs/sftp:host=fs/x", std::nullopt},
      {"/run/user/x/gvfs/smb-share:server=fs,share=p/x", std::nullopt},
      {"/run/user//gvfs/smb-share:server=fs,share=p/x", std::nullopt},
      {"/run/user/1001/other/smb-share:server=fs,share=p/x", std::nullopt},
      {"/home/u/gvfs/smb-share:server=fs,share=p/x", std::nullopt},
      {"run/user/1001/gvfs/smb-share:server=fs,share=p/x", std::nullopt},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(Describe(ShareOfGvfsPath(path)), Describe(want)) << base::Quote(path);
  }
}

TEST(ShareOfGvfsPath, ThisUsersRuntimeFolderWhereverItIs) {
  const std::string runtime = "/tmp/session/runtime";
  // A given runtime folder adds to the /run/user form and doesn't replace it. It must match as
  // whole elements: runtime + "x" and the parent /tmp/session are other folders.
  const std::vector<std::pair<std::string, std::optional<ShareLink>>> cases = {
      {runtime + "/gvfs/smb-share:server=fs,share=projects/Q3/r.pdf",
       ShareLink{"fs", "projects", "Q3/r.pdf"}},
      {runtime + "/gvfs/smb-share:server=fs,share=projects", ShareLink{"fs", "projects", ""}},
      {"/run/user/1001/gvfs/smb-share:server=fs,share=p/x", ShareLink{"fs", "p", "x"}},
      {runtime + "/gvfs", std::nullopt},
      {runtime + "x/gvfs/smb-share:server=fs,share=p/x", std::nullopt},
      {"/tmp/session/gvfs/smb-share:server=fs,share=p/x", std::nullopt},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(Describe(ShareOfGvfsPath(path, runtime)), Describe(want)) << path;
  }
  // A runtime folder of "/" matches nothing, so /gvfs at the root isn't taken for a mount folder.
  EXPECT_EQ(ShareOfGvfsPath("/gvfs/smb-share:server=fs,share=p/x", "/"), std::nullopt);
}

}  // namespace
}  // namespace folderbeacon::shares
