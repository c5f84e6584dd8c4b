// The system's own reading of an IPv6 address, so that a link's host is an
// address exactly when the system would connect to it as one.
#pragma once

#include <string>

namespace folderbeacon::url_parser {

/// True when `address` (no zone, no brackets, no NUL) is an IPv6 address in
/// text form as inet_pton reads it.
bool IsIPv6Text(const std::string& address);

}  // namespace folderbeacon::url_parser
