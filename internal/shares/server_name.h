// How servers and shares are compared by name, on every platform: as SMB
// compares them.
#pragma once

#include <string_view>

#include "internal/url_parser/url_parser.h"

namespace folderbeacon::shares {

/// True when `a` and `b` name the same server, ASCII letter case ignored.
bool SameServer(std::string_view a, std::string_view b);

/// True when the server and share of `a` and `b` are the same, letter case
/// ignored (ASCII).
bool SameShare(const url_parser::ShareLink& a, const url_parser::ShareLink& b);

}  // namespace folderbeacon::shares
