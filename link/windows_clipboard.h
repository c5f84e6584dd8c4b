// What "Copy FolderBeacon link" puts on the Windows clipboard, as pure
// texts: the links as plain text, the "HTML Format" document, and the batch
// that gathers the items of one Explorer selection, which Explorer hands to
// one program each, all started at once. Windows only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/platform.h"

namespace folderbeacon::link {

/// The plain text: each item's line, "\r\n" between them, none at the end.
std::string ClipboardText(const std::vector<CopiedLink>& items);

/// The HTML fragment: HtmlLink of each item's link and name, "<br>" and
/// "\r\n" between them.
std::string ClipboardHtmlFragment(const std::vector<CopiedLink>& items);

/// The CF_HTML document holding the UTF-8 `fragment`: the header
/// "Version:0.9", StartHTML, EndHTML, StartFragment and EndFragment (each a
/// byte offset into the document, ten digits), then
/// <html><body><!--StartFragment-->FRAGMENT<!--EndFragment--></body></html>.
std::string HtmlClipboardDocument(std::string_view fragment);

/// The items on the clipboard and when they were put there (a millisecond
/// tick of this machine), kept in a clipboard format of our own.
struct ClipboardBatch {
  std::uint64_t writtenAt = 0;
  std::vector<CopiedLink> items;
};

/// The batch as the bytes of our format, and back; nothing for bytes that
/// are no batch. Bytes after a batch (the clipboard may round its size up)
/// are ignored.
std::string EncodeBatch(const ClipboardBatch& batch);
std::optional<ClipboardBatch> DecodeBatch(std::string_view bytes);

/// How long after a write the next item joins it, in milliseconds: Explorer
/// starts the programs of one selection within this.
inline constexpr std::uint64_t kBatchWindowMs = 2000;

/// What the clipboard holds after `items` are copied at `now`: `found`'s
/// items followed by `items` when `found` was written at most kBatchWindowMs
/// before `now`, else `items` alone.
ClipboardBatch NextBatch(const std::optional<ClipboardBatch>& found, std::uint64_t now,
                         const std::vector<CopiedLink>& items);

}  // namespace folderbeacon::link
