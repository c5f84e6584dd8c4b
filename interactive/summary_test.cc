#include "interactive/summary.h"

#include <gtest/gtest.h>

#include "interactive/fake_manager.h"
#include "interactive/memory_stream.h"

namespace folderbeacon::interactive {
namespace {

using platform::status::Status;

std::string summaryOf(const Status& status) {
  OutputStream out;
  writeStatusSummary(out.get(), status);
  return out.text();
}

TEST(WriteStatusSummary, PrintsEveryFieldInOrder) {
  Status s;
  s.OS = "linux";
  // Set to a distinctive path that is absent from the expected text: the summary does not print
  // this field.
  s.CurrentExecutable = "/secret/exe";
  s.SupportLevel = "partial";
  s.SupportReason = "Some reason.";
  // With SystemHandler left empty this prints as a plain "yes", without "per-user".
  s.Installed = true;
  s.HandlerTarget = "/opt/x";
  s.MatchesCurrentExecutable = false;
  s.Notes = {"first", "second"};
  EXPECT_EQ(summaryOf(s),
            "\nStatus\n"
            "  OS: linux\n"
            "  Support: partial\n"
            "  Reason: Some reason.\n"
            "  Installed: yes\n"
            "  Handler target: /opt/x\n"
            "  Matches current executable: no\n"
            "  Notes:\n"
            "    - first\n"
            "    - second\n");
}

// An empty reason drops its whole line, whereas an empty OS or support level keeps its label with
// nothing after it. The Notes heading also disappears when there are no notes.
TEST(WriteStatusSummary, EmptyFieldsAndMissingTarget) {
  Status s;
  s.HandlerTarget = "";
  s.MatchesCurrentExecutable = true;  // ignored without a target
  EXPECT_EQ(summaryOf(s),
            "\nStatus\n"
            "  OS: \n"
            "  Support: \n"
            "  Installed: no\n"
            "  Handler target: (none)\n"
            "  Matches current executable: n/a\n");
}

TEST(WriteStatusSummary, SaysWhetherTheFileManagerOffersTheVerbWhereTold) {
  Status s;
  s.HandlerTarget = "C:\\fb\\folderbeacon.exe";
  s.CopyLinkVerb = "not for drives";
  s.Notes = {"n"};
  EXPECT_EQ(summaryOf(s),
            "\nStatus\n"
            "  OS: \n"
            "  Support: \n"
            "  Installed: no\n"
            "  Handler target: C:\\fb\\folderbeacon.exe\n"
            "  Matches current executable: no\n"
            "  Copy FolderBeacon link: not for drives\n"
            "  Notes:\n"
            "    - n\n");
}

TEST(WriteStatusSummary, WritesBytesAsTheyAre) {
  Status s;
  // The explicit length keeps the bytes after the NUL, where a plain literal would stop: six for
  // "/opt/a", then NUL, "b" and the carriage return make 9. The text searched for below adds an
  // 18-byte label and a newline, hence 28.
  s.HandlerTarget = std::string("/opt/a\0b\r", 9);
  s.MatchesCurrentExecutable = true;
  // Percent signs must come out unchanged, which would fail if a note were used as a format
  // string.
  s.Notes = {"%s %v"};
  const std::string text = summaryOf(s);
  EXPECT_NE(text.find(std::string("  Handler target: /opt/a\0b\r\n", 28)), std::string::npos);
  EXPECT_NE(text.find("  Matches current executable: yes\n"), std::string::npos);
  EXPECT_NE(text.find("    - %s %v\n"), std::string::npos);
}

TEST(WriteStatusSummary, NamesTheSystemWideHandlerAndWhichOneLinksUse) {
  struct Case {
    std::string name;
    bool installed, systemWide;
    std::string target;
    std::string wantInstalled;
    std::string wantHandler;
  };
  const std::string entry = "/usr/share/applications/folderbeacon.desktop";
  // The flags choose the Installed line, while the target alone decides whether "(runs ...)" is
  // added. The last row has neither flag and no target, so it gives "no" and the bare entry path.
  const Case cases[] = {
      {"links use it", false, true, "/usr/bin/folderbeacon", "system-wide",
       entry + " (runs /usr/bin/folderbeacon)"},
      {"a per-user handler comes first", true, false, "/usr/bin/folderbeacon", "yes, per-user",
       entry + " (runs /usr/bin/folderbeacon)"},
      {"links do not reach it", false, false, "", "no", entry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status s;
    s.Installed = c.installed;
    s.SystemWide = c.systemWide;
    s.SystemHandler = entry;
    s.SystemHandlerTarget = c.target;
    s.HandlerTarget = "/opt/x";
    s.MatchesCurrentExecutable = true;
    s.Notes = {"a note"};
    EXPECT_EQ(summaryOf(s),
              "\nStatus\n"
              "  OS: \n"
              "  Support: \n"
              "  Installed: " +
                  c.wantInstalled +
                  "\n"
                  "  Handler target: /opt/x\n"
                  "  Matches current executable: yes\n"
                  "  System-wide handler: " +
                  c.wantHandler +
                  "\n"
                  "  Notes:\n"
                  "    - a note\n");
  }
}

TEST(WriteSystemHandlerRemark, SaysWhereLinksGoNow) {
  const std::string entry = "/usr/share/applications/folderbeacon.desktop";
  struct Case {
    std::string name;
    std::string systemHandler;
    bool installed, systemWide;
    std::string want;
  };
  // After an install the per-user flag decides the wording. After an uninstall SystemWide does,
  // telling a handler that receives links from one that is present but not reached. The first row
  // has Installed set and still expects no text, because the missing handler ends the call early.
  const Case cases[] = {
      {"no system-wide handler", "", true, false, ""},
      {"after install", entry, true, false,
       "Your own handler takes precedence over the system-wide one (" + entry +
           "); --uninstall hands links back to it.\n"},
      {"after uninstall", entry, false, true,
       "The system-wide handler remains: links now go to /usr/bin/folderbeacon (" + entry + ").\n"},
      {"after uninstall, a broken system-wide handler", entry, false, false,
       "The system-wide handler " + entry +
           " remains, but links do not reach FolderBeacon through it; folderbeacon --check tells why.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeManager manager;
    manager.status.SystemHandler = c.systemHandler;
    // The same in all rows, though only the row where links go to the system-wide handler prints
    // it.
    manager.status.SystemHandlerTarget = "/usr/bin/folderbeacon";
    manager.status.Installed = c.installed;
    manager.status.SystemWide = c.systemWide;
    OutputStream out;
    writeSystemHandlerRemark(out.get(), manager, "/bin/exe");
    EXPECT_EQ(out.text(), c.want);
    // The status, and the desktop tools it asks, only when there is a
    // system-wide handler to remark on.
    EXPECT_EQ(manager.calls, c.systemHandler.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{"Status /bin/exe"});
  }
  // The handler is set so that the call gets past the early return and reaches the failing Status;
  // without it the empty output would prove nothing about errors.
  FakeManager failing;
  failing.status.SystemHandler = entry;
  failing.statusErr = base::Error::New("boom");
  OutputStream out;
  writeSystemHandlerRemark(out.get(), failing, "/bin/exe");
  EXPECT_EQ(out.text(), "");
}

TEST(RenderCurrentStatus, PassesTheExecutableAndReturnsTheError) {
  FakeManager manager;
  manager.status.OS = "linux";
  OutputStream out;
  EXPECT_TRUE(renderCurrentStatus(out.get(), manager, "/bin/exe").ok());
  EXPECT_EQ(manager.calls, std::vector<std::string>{"Status /bin/exe"});
  EXPECT_NE(out.text().find("  OS: linux\n"), std::string::npos);

  manager.statusErr = base::Error::New("boom");
  // A fresh stream, so that empty text shows the failed call wrote nothing; the first one already
  // holds a summary.
  OutputStream failed;
  base::Error err = renderCurrentStatus(failed.get(), manager, "/bin/exe");
  EXPECT_EQ(err.message(), "boom");
  EXPECT_EQ(failed.text(), "");
}

}  // namespace
}  // namespace folderbeacon::interactive
