/*
 * Turns copied links into the texts put on the clipboard and merges the links of successive
 * copies. Plain text and HTML are built by joining one piece per item. A batch travels as a marker
 * line followed by length-prefixed fields, which DecodeBatch must take in exactly the order
 * EncodeBatch puts them. NextBatch works on the decoded form and decides whether earlier items are
 * kept.
 */
#include "link/windows_clipboard.h"

#include <cstdio>

#include "link/link.h"

namespace folderbeacon::link {

namespace {

// Begins each encoded batch, and DecodeBatch refuses bytes without it. A changed field layout
// needs a changed marker, or old bytes would be misread.
constexpr std::string_view kBatchMagic = "FolderBeacon batch 1\n";

// The separator goes before each item but the first, so no items give "" and one item gets none.
// `of` is a plain function pointer: lambdas passed here cannot capture.
std::string joined(const std::vector<CopiedLink>& items, std::string_view between,
                   std::string (*of)(const CopiedLink&)) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += between;
    text += of(items[i]);
  }
  return text;
}

// Ten is a minimum width: 105 becomes "0000000105", but an eleven-digit number would lengthen the
// header and shift the offsets.
std::string tenDigits(size_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%010zu", number);
  return text;
}

// A field of the batch: its length in decimal, ":", its bytes.
void putField(std::string& out, std::string_view field) {
  out += std::to_string(field.size());
  out += ':';
  out += field;
}

// Takes one field off the front of `in`: "3:abc1:x" gives "abc" and leaves "1:x". On failure `in`
// is left as it was.
std::optional<std::string> takeField(std::string_view& in) {
  const size_t colon = in.find(':');
  // At most nine digits before the colon keep the length below 10^9, so the sum below cannot
  // overflow.
  if (colon == 0 || colon == std::string_view::npos || colon > 9) return std::nullopt;
  size_t size = 0;
  for (char digit : in.substr(0, colon)) {
    if (digit < '0' || digit > '9') return std::nullopt;
    size = size * 10 + static_cast<size_t>(digit - '0');
  }
  // Subtracting cannot wrap, since the colon lies inside `in`.
  if (in.size() - colon - 1 < size) return std::nullopt;
  std::string field(in.substr(colon + 1, size));
  in.remove_prefix(colon + 1 + size);
  return field;
}

// A field that holds a decimal number of at most 19 digits.
std::optional<std::uint64_t> takeNumber(std::string_view& in) {
  const std::optional<std::string> field = takeField(in);
  // Nineteen digits fit in 64 bits whatever they are; twenty might not.
  if (!field || field->empty() || field->size() > 19) return std::nullopt;
  std::uint64_t number = 0;
  for (char digit : *field) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return number;
}

}  // namespace

std::string ClipboardText(const std::vector<CopiedLink>& items) {
  return joined(items, "\r\n", [](const CopiedLink& item) { return item.line; });
}

std::string ClipboardHtmlFragment(const std::vector<CopiedLink>& items) {
  return joined(items, "<br>\r\n", [](const CopiedLink& item) { return HtmlLink(item.link, item.name); });
}

std::string HtmlClipboardDocument(std::string_view fragment) {
  // Every offset is ten digits, so the header's length is known before the
  // offsets are.
  const auto header = [](size_t startHtml, size_t endHtml, size_t startFragment, size_t endFragment) {
    return "Version:0.9\r\nStartHTML:" + tenDigits(startHtml) + "\r\nEndHTML:" + tenDigits(endHtml) +
           "\r\nStartFragment:" + tenDigits(startFragment) + "\r\nEndFragment:" + tenDigits(endFragment) +
           "\r\n";
  };
  const std::string before = "<html><body>\r\n<!--StartFragment-->";
  const std::string after = "<!--EndFragment-->\r\n</body></html>";
  // The zeros only measure the header, which is 105 bytes; the 34 bytes of `before` then put the
  // fragment at 139.
  const size_t startHtml = header(0, 0, 0, 0).size();
  const size_t startFragment = startHtml + before.size();
  const size_t endFragment = startFragment + fragment.size();
  const size_t endHtml = endFragment + after.size();
  return header(startHtml, endHtml, startFragment, endFragment) + before + std::string(fragment) + after;
}

std::string EncodeBatch(const ClipboardBatch& batch) {
  std::string out(kBatchMagic);
  putField(out, std::to_string(batch.writtenAt));
  putField(out, std::to_string(batch.items.size()));
  for (const CopiedLink& item : batch.items) {
    putField(out, item.line);
    putField(out, item.link);
    putField(out, item.name);
  }
  return out;
}

std::optional<ClipboardBatch> DecodeBatch(std::string_view bytes) {
  if (!bytes.starts_with(kBatchMagic)) return std::nullopt;
  bytes.remove_prefix(kBatchMagic.size());
  const std::optional<std::uint64_t> written = takeNumber(bytes);
  const std::optional<std::uint64_t> count = written ? takeNumber(bytes) : std::nullopt;
  if (!count) return std::nullopt;
  ClipboardBatch batch{*written, {}};
  // Nothing is reserved from the count, which comes from the clipboard: too large a count ends at
  // the first field that is not there.
  for (std::uint64_t i = 0; i < *count; ++i) {
    std::optional<std::string> line = takeField(bytes);
    std::optional<std::string> link = line ? takeField(bytes) : std::nullopt;
    std::optional<std::string> name = link ? takeField(bytes) : std::nullopt;
    if (!name) return std::nullopt;
    batch.items.push_back({std::move(*line), std::move(*link), std::move(*name)});
  }
  return batch;
}

ClipboardBatch NextBatch(const std::optional<ClipboardBatch>& found, std::uint64_t now,
                         const std::vector<CopiedLink>& items) {
  ClipboardBatch next{now, {}};
  // Testing the order first keeps the unsigned subtraction from wrapping. The result is stamped
  // with `now`, so each write restarts the window: items at 10000, 12000 and 14000 all gather.
  if (found && found->writtenAt <= now && now - found->writtenAt <= kBatchWindowMs) next.items = found->items;
  next.items.insert(next.items.end(), items.begin(), items.end());
  return next;
}

}  // namespace folderbeacon::link
