// The texts of "Copy FolderBeacon link" on the Windows clipboard, and how
// the items of one selection gather into one batch.
#include "link/windows_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folderbeacon::link {
namespace {

using namespace std::string_literals;

const CopiedLink kA = {"folderbeacon:///C:/a%20b.txt", "folderbeacon:///C:/a%20b.txt", "a b.txt"};
// The name is made of characters that HTML must escape, so a fragment that copied it raw would
// fail the tests.
const CopiedLink kB = {"folderbeacon://fs/p/x", "folderbeacon://fs/p/x", "<x&y>"};

// The offset the header gives for `field`.
size_t offsetOf(const std::string& document, const std::string& field) {
  // The header stands before the fragment, so the first match is the header's field. The ten
  // characters after the colon are the padded number, read as decimal despite its leading zeros.
  const size_t at = document.find(field + ":");
  EXPECT_NE(at, std::string::npos) << field;
  return std::stoul(document.substr(at + field.size() + 1, 10));
}

// Cuts the document at the offsets its own header states, so header and body are checked against
// each other rather than against fixed numbers.
TEST(HtmlClipboardDocument, HeaderOffsetsPointAtTheDocumentAndTheFragment) {
  struct Case {
    std::string fragment;
  };
  // The empty fragment makes both fragment offsets equal. The last one has letters of two bytes
  // each, which shows that offsets count bytes and not characters.
  const std::vector<Case> cases = {
      {""},
      {"<a href=\"folderbeacon:///C:/x\">x</a>"},
      {ClipboardHtmlFragment({kA, kB})},
      {"<a href=\"l\">\xc3\xa9t\xc3\xa9</a>"},
  };
  for (const Case& c : cases) {
    const std::string document = HtmlClipboardDocument(c.fragment);
    ASSERT_TRUE(document.starts_with("Version:0.9\r\nStartHTML:")) << document;
    const size_t startHtml = offsetOf(document, "StartHTML"), endHtml = offsetOf(document, "EndHTML");
    const size_t startFragment = offsetOf(document, "StartFragment");
    const size_t endFragment = offsetOf(document, "EndFragment");
    EXPECT_EQ(document.substr(startHtml, 6), "<html>") << document;
    EXPECT_EQ(endHtml, document.size()) << document;
    EXPECT_TRUE(document.substr(0, startFragment).ends_with("<!--StartFragment-->")) << document;
    // Both ends must be exact here: an offset wrong by one would take in a byte of a marker or
    // lose one of the fragment.
    EXPECT_EQ(document.substr(startFragment, endFragment - startFragment), c.fragment);
    EXPECT_TRUE(document.substr(endFragment).starts_with("<!--EndFragment-->")) << document;
    EXPECT_TRUE(document.ends_with("</html>")) << document;
  }
}

// Pins the bytes. The header's lines take 13 + 22 + 20 + 26 + 24 = 105 bytes, the opening markup
// 34, the fragment 1 and the closing markup 34, which gives 105, 139, 140 and 174.
TEST(HtmlClipboardDocument, IsExactlyThis) {
  EXPECT_EQ(HtmlClipboardDocument("F"),
            "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000174\r\n"
            "StartFragment:0000000139\r\nEndFragment:0000000140\r\n"
            "<html><body>\r\n<!--StartFragment-->F<!--EndFragment-->\r\n</body></html>");
}

TEST(ClipboardText, HoldsTheLinesWithCRLFBetween) {
  EXPECT_EQ(ClipboardText({}), "");
  EXPECT_EQ(ClipboardText({kA}), kA.line);
  EXPECT_EQ(ClipboardText({kA, kB}), kA.line + "\r\n" + kB.line);
}

// Expects the break between the two links and none after the last, and the name escaped while the
// link stays as it was.
TEST(ClipboardHtmlFragment, HoldsOneEscapedLinkPerItem) {
  EXPECT_EQ(ClipboardHtmlFragment({kA, kB}),
            "<a href=\"folderbeacon:///C:/a%20b.txt\">a b.txt</a><br>\r\n"
            "<a href=\"folderbeacon://fs/p/x\">&lt;x&amp;y&gt;</a>");
}

TEST(Batch, ReadsBackWhatItWrites) {
  // The first time is zero and the second needs more than 32 bits. The last batch has empty fields
  // and fields holding a NUL, colons, digits and line breaks: they survive because a field is cut
  // by its length, not by searching its content. The s suffix keeps the NUL in the literal.
  const std::vector<ClipboardBatch> batches = {
      {0, {}}, {1234567890123, {kA}}, {7, {kA, kB, {"", "", ""}, {"a\0b:9:"s, "\r\n", "1:x"}}}};
  for (const ClipboardBatch& batch : batches) {
    const std::optional<ClipboardBatch> back = DecodeBatch(EncodeBatch(batch));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->writtenAt, batch.writtenAt);
    ASSERT_EQ(back->items.size(), batch.items.size());
    for (size_t i = 0; i < batch.items.size(); ++i) {
      EXPECT_EQ(back->items[i].line, batch.items[i].line);
      EXPECT_EQ(back->items[i].link, batch.items[i].link);
      EXPECT_EQ(back->items[i].name, batch.items[i].name);
    }
  }
}

TEST(Batch, RefusesWhatIsNoBatch) {
  const std::string whole = EncodeBatch({5, {kA}});
  // In order: no marker, twice; a last name one byte shorter than its length says; a time that is
  // no digit; an empty time; a time of 5 followed by a count that is no digit; and a length with
  // more digits than takeField accepts.
  for (const std::string& bytes : {""s, "hello"s, whole.substr(0, whole.size() - 1),
                                   "FolderBeacon batch 1\n1:x"s, "FolderBeacon batch 1\n0:"s,
                                   "FolderBeacon batch 1\n1:51:x"s, "FolderBeacon batch 1\n99999999999:1"s}) {
    EXPECT_FALSE(DecodeBatch(bytes).has_value()) << bytes;
  }
}

TEST(Batch, IgnoresBytesAfterIt) {
  // The count of one item ends the decoding, so the four bytes added here are not read as a field.
  const std::optional<ClipboardBatch> back = DecodeBatch(EncodeBatch({5, {kA}}) + "\0\0\0x"s);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->writtenAt, 5u);
  ASSERT_EQ(back->items.size(), 1u);
  EXPECT_EQ(back->items[0].name, kA.name);
}

TEST(NextBatch, AppendsWithinTheWindowElseReplaces) {
  struct Case {
    std::string what;
    std::optional<ClipboardBatch> found;
    std::uint64_t now;
    size_t items;
  };
  const ClipboardBatch earlier = {10000, {kA, kB}};
  // With `earlier` written at 10000 and a window of 2000, a copy at 12000 still joins, making 2 +
  // 1 = 3 items, and one at 12001 starts afresh with 1. At 9999 the found batch lies in the future
  // and is dropped.
  const std::vector<Case> cases = {
      {"nothing of ours on the clipboard", std::nullopt, 10000, 1},
      {"written just now", earlier, 10000, 3},
      {"written within the window", earlier, 10000 + kBatchWindowMs, 3},
      {"written before the window", earlier, 10001 + kBatchWindowMs, 1},
      {"written after now (another boot's tick)", earlier, 9999, 1},
  };
  for (const Case& c : cases) {
    const ClipboardBatch next = NextBatch(c.found, c.now, {kB});
    // The new time is expected in each case, joined or not, because the next copy measures its
    // window from it.
    EXPECT_EQ(next.writtenAt, c.now) << c.what;
    ASSERT_EQ(next.items.size(), c.items) << c.what;
    EXPECT_EQ(next.items.back().link, kB.link) << c.what;
    // Three items mean the batches were joined, so the older ones must come first and the new one
    // last.
    if (c.items == 3) {
      EXPECT_EQ(next.items.front().link, kA.link) << c.what;
    }
  }
}

}  // namespace
}  // namespace folderbeacon::link
