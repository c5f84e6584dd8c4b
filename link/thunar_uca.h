// Thunar's custom actions file (uca.xml): finding, adding and removing one
// action identified by its <unique-id>, leaving every other byte of the
// file as it was. The file is read with expat, which reports where each
// element begins and ends; the edits are made on the original bytes.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace folderbeacon::link {

/// True when `xml` holds an <action> whose <unique-id> is `id`. Errors:
/// "not well-formed XML: REASON at line N", "the root element is <NAME>,
/// not <actions>", "encoding NAME is not supported".
base::Result<bool> HasUcaAction(std::string_view xml, std::string_view id);

/// `xml` with `action` (a whole <action> element) added as the root's last
/// child, after removing any action with the same `id`. Errors as above.
base::Result<std::string> AddUcaAction(std::string_view xml, std::string_view action, std::string_view id);

/// `xml` without the actions whose <unique-id> is `id` (each with the line
/// break after it); unchanged when there is none. Errors as above.
base::Result<std::string> RemoveUcaAction(std::string_view xml, std::string_view id);

}  // namespace folderbeacon::link
