/*
 * Feeds each reader one literal text that mixes good entries with ones it must skip, then compares
 * the whole result. That one comparison checks order, letter case and omissions together.
 */
#include "internal/platform/linux/manager/known_servers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folderbeacon::platform::linux_manager {
namespace {

using Servers = std::vector<std::string>;

TEST(KnownServers, GtkBookmarksGiveTheServersOfTheirSmbURIs) {
  const std::string text =
      "file:///home/u/Documents\n"
      "smb://fs/projects/ Projects on fs\n"
      "smb://alice@FS2.example.com:445/team\n"
      "sftp://other/x\n"
      "SMB://third\n"
      "  smb://indented/x\n"
      "smb://bad%20name/x\n"
      "smb://last/x";
  EXPECT_EQ(serversInGtkBookmarks(text), (Servers{"fs", "FS2.example.com", "third", "last"}));
  EXPECT_EQ(serversInGtkBookmarks(""), Servers{});
}

TEST(KnownServers, KdePlacesGiveTheServersOfTheirSmbHrefs) {
  // Two href values sit on lines with other markup, and the file: and remote: ones yield no
  // server.
  const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks">
 <bookmark href="file:///home/u">
  <title>Home</title>
 </bookmark>
 <bookmark href="smb://fs/projects/">
  <title>Projects</title>
 </bookmark>
 <bookmark href="smb://bob@nas.local/"><title>NAS</title></bookmark>
 <bookmark href="remote:/"/>
</xbel>
)";
  EXPECT_EQ(serversInXbel(text), (Servers{"fs", "nas.local"}));
}

TEST(KnownServers, TheAdministratorsListOneNamePerLine) {
  // Blanks around a name and a carriage return before the newline are tolerated, while a line with
  // extra words or a user part is dropped whole.
  const std::string text =
      "# File servers whose links FolderBeacon may open\n"
      "fs\n"
      "\n"
      "  nas.example.com \t\n"
      "\t# an indented comment\n"
      "not a name\n"
      "u@evil\n"
      "10.0.0.5\r\n"
      "last";
  EXPECT_EQ(serversInList(text), (Servers{"fs", "nas.example.com", "10.0.0.5", "last"}));
}

TEST(KnownServers, CifsAndSmb3MountsFromMountinfo) {
  // Optional fields such as shared:40 or master:1 come before the " - ", so the type and source
  // have no fixed column. The nfs line is skipped by its type, and the \134 line because its
  // source starts with escaped backslashes instead of "//".
  const std::string text =
      "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
      "90 29 0:50 / /fs/projects rw,relatime shared:40 - cifs //fs/projects rw,vers=3.1.1\n"
      "91 29 0:51 / /mnt/nas rw,relatime - smb3 //NAS.example.com/team\\040folder rw\n"
      "92 29 0:52 / /mnt/x rw - nfs fs2:/export rw\n"
      "93 29 0:53 / /mnt/y rw - cifs //10.0.0.5/data rw\n"
      "94 29 0:54 / /mnt/z rw - cifs \\134\\134odd/x rw\n"
      "95 29 0:55 / /mnt/w rw master:1 - cifs //w/s\n";
  EXPECT_EQ(serversInMountinfo(text), (Servers{"fs", "NAS.example.com", "10.0.0.5", "w"}));
}

}  // namespace
}  // namespace folderbeacon::platform::linux_manager
