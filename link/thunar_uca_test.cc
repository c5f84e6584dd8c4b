/*
 * Checks adding, finding and removing an action by comparing whole file texts byte for byte. kOurs
 * is the action added under the id "ours", and kUser a file full of text that resembles it without
 * matching. Many cases compare the value without looking at the error first, which works because a
 * failed edit returns an empty value.
 */
#include "link/thunar_uca.h"

#include <gtest/gtest.h>

namespace folderbeacon::link {
namespace {

// Its <unique-id> has to equal the id passed along with it, or the later lookups would not find
// it. It has no line break at the end, since AddUcaAction writes one.
constexpr std::string_view kOurs = "<action><name>Ours</name><unique-id>ours</unique-id></action>";

// A file as a user keeps it: comments, odd spacing, entities, CDATA, a
// processing instruction, attributes, and text that looks like our tags.
constexpr std::string_view kUser =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!-- my actions </actions> <action><unique-id>ours</unique-id></action> -->\n"
    "<actions   >\n"
    "<action>\n\t<icon>utilities-terminal</icon>\n\t<name>Open &amp; Terminal</name>\n"
    "\t<unique-id>1234-1</unique-id>\n"
    "\t<command><![CDATA[exo-open --working-directory %f </actions>]]></command>\n"
    "\t<patterns>*</patterns>\n\t<directories/>\n</action>\n"
    "  <action lang='x'><unique-id> ours </unique-id></action>\n"
    "<?thunar keep?>\n"
    "</actions>\n"
    "<!-- trailing comment -->\n";

TEST(ThunarUca, AddsBeforeTheRootsEndAndRemovesExactlyThat) {
  base::Result<std::string> added = AddUcaAction(kUser, kOurs, "ours");
  ASSERT_TRUE(added.ok()) << added.err.message();
  // The text "</actions>" also occurs in the first comment and in the CDATA section, so the search
  // includes the trailing comment to land on the root's real end tag.
  const size_t end = std::string_view(kUser).rfind("</actions>\n<!-- trailing");
  EXPECT_EQ(added.value,
            std::string(kUser.substr(0, end)) + std::string(kOurs) + "\n" + std::string(kUser.substr(end)));
  EXPECT_TRUE(HasUcaAction(added.value, "ours").value);
  EXPECT_FALSE(HasUcaAction(kUser, "ours").value);  // " ours " is another id

  base::Result<std::string> removed = RemoveUcaAction(added.value, "ours");
  ASSERT_TRUE(removed.ok());
  // Adding writes one line break after the action and removing takes one away, which is why the
  // user's file comes back exactly.
  EXPECT_EQ(removed.value, kUser);

  // Adding twice leaves one copy.
  EXPECT_EQ(AddUcaAction(added.value, kOurs, "ours").value, added.value);
}

TEST(ThunarUca, RemovesTheActionInThunarsOwnLayout) {
  // Thunar writes the whole file itself when its dialog saves.
  const std::string before = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n";
  const std::string theirs = "<action>\n\t<name>Theirs</name>\n\t<unique-id>1-1</unique-id>\n</action>\n";
  const std::string ours =
      "<action>\n\t<icon>edit-copy</icon>\n\t<name>Ours</name>\n\t<unique-id>ours</unique-id>\n"
      "\t<command>x --copy -- %F</command>\n\t<directories/>\n</action>\n";
  EXPECT_EQ(RemoveUcaAction(before + ours + theirs + "</actions>\n", "ours").value,
            before + theirs + "</actions>\n");
  // Both copies go, although they stand side by side: the first cut ends just after its line
  // break, where the second begins.
  EXPECT_EQ(RemoveUcaAction(before + theirs + ours + ours + "</actions>", "ours").value,
            before + theirs + "</actions>");
  // The id comes first here and another element follows it, so this fails if the cut ends at the
  // id and not at the action's end. No line break follows, so nothing more is taken.
  EXPECT_EQ(
      RemoveUcaAction(before + "<action><unique-id>ours</unique-id><x/></action></actions>", "ours").value,
      before + "</actions>");
}

TEST(ThunarUca, OpensAnEmptyRoot) {
  // The line break after "<actions/>" lies outside the root and stays behind the new end tag.
  EXPECT_EQ(AddUcaAction("<actions/>\n", kOurs, "ours").value,
            "<actions>\n" + std::string(kOurs) + "\n</actions>\n");
  EXPECT_EQ(AddUcaAction("<?xml version='1.0'?><actions />", kOurs, "ours").value,
            "<?xml version='1.0'?><actions >\n" + std::string(kOurs) + "\n</actions>");
}

TEST(ThunarUca, LeavesFilesItCannotReadAlone) {
  // The first two texts fail in expat itself. The last is one expat could read, as ISO-8859-1 is
  // built into it, so the refusal there comes from the check on the declaration.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<actions><action></actions>", "not well-formed XML: mismatched tag at line 1"},
      {"", "not well-formed XML: no element found at line 1"},
      {"<menu/>", "the root element is <menu>, not <actions>"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><actions/>", "encoding ISO-8859-1 is not supported"},
  };
  for (const auto& [xml, message] : cases) {
    EXPECT_EQ(AddUcaAction(xml, kOurs, "ours").err.message(), message) << xml;
    // Adding starts with a removal, so both must report the same message.
    EXPECT_EQ(RemoveUcaAction(xml, "ours").err.message(), message) << xml;
  }
}

}  // namespace
}  // namespace folderbeacon::link
