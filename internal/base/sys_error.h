// The system's error texts as users read them: "OP PATH: reason" for a
// failed file operation, and the lower-case system reason for an errno value
// ("permission denied", "no such file or directory", "is a directory"). The
// reasons are the platform's own: the same errno value may read differently
// on another system.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace folderbeacon::base {

/// The system's description of `errnum`, starting with a lower-case letter;
/// "errno N" when it has none. Independent of the process locale.
std::string ErrnoText(int errnum);

/// The error "OP PATH: reason" for a file operation that failed with `errnum`.
Error PathError(std::string_view op, std::string_view path, int errnum);
/// The error "OP PATH: REASON" for a reason given as text: the system's own
/// description of an error it reports otherwise than by an errno value, or
/// the caller's.
Error PathError(std::string_view op, std::string_view path, std::string_view reason);

/// True when `text` holds a NUL byte and so cannot be handed to the system.
bool HasNul(std::string_view text);

}  // namespace folderbeacon::base
