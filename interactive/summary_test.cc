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
  s.CurrentExecutable = "/secret/exe";
  s.SupportLevel = "partial";
  s.SupportReason = "Some reason.";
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

TEST(WriteStatusSummary, WritesBytesAsTheyAre) {
  Status s;
  s.HandlerTarget = std::string("/opt/a\0b\r", 9);
  s.MatchesCurrentExecutable = true;
  s.Notes = {"%s %v"};
  const std::string text = summaryOf(s);
  EXPECT_NE(text.find(std::string("  Handler target: /opt/a\0b\r\n", 28)), std::string::npos);
  EXPECT_NE(text.find("  Matches current executable: yes\n"), std::string::npos);
  EXPECT_NE(text.find("    - %s %v\n"), std::string::npos);
}

TEST(RenderCurrentStatus, PassesTheExecutableAndReturnsTheError) {
  FakeManager manager;
  manager.status.OS = "linux";
  OutputStream out;
  EXPECT_TRUE(renderCurrentStatus(out.get(), manager, "/bin/exe").ok());
  EXPECT_EQ(manager.calls, std::vector<std::string>{"Status /bin/exe"});
  EXPECT_NE(out.text().find("  OS: linux\n"), std::string::npos);

  manager.statusErr = base::Error::New("boom");
  OutputStream failed;
  base::Error err = renderCurrentStatus(failed.get(), manager, "/bin/exe");
  EXPECT_EQ(err.message(), "boom");
  EXPECT_EQ(failed.text(), "");
}

}  // namespace
}  // namespace folderbeacon::interactive
