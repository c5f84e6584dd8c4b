// What the Windows files share at the edge of the Win32 API: UTF-8 inside,
// UTF-16 only at the wide call, and the system's error texts. Windows only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace folderbeacon::base {

/// `text` as UTF-16. None when `text` is not valid UTF-8: such bytes are
/// refused, never replaced, so that a call never reaches another file than
/// the one named.
std::optional<std::wstring> Widen(std::string_view text);

/// `text` as UTF-8. A lone surrogate, which no UTF-8 can hold, is written as
/// its own three bytes (as WTF-8 does): not UTF-8, so Widen refuses it
/// rather than reaching a file of another name.
std::string Narrow(std::wstring_view text);

/// The full path of `wide` (GetFullPathNameW: made absolute against the
/// current folder, "." and ".." resolved, no file looked at) in UTF-8, with
/// trailing separators dropped except a drive root's. Errors name `path`,
/// the text `wide` came from: "GetFullPathName PATH: reason".
Result<std::string> FullPathName(const std::wstring& wide, std::string_view path);

/// The system's English description of the Win32 error `code`, starting with
/// a lower-case letter and without the final period ("access is denied");
/// "error N" when it has none.
std::string Win32ErrorText(unsigned long code);

/// True when what this process writes to standard error is read: by a
/// program (a file or a pipe) or by a person at a console that another
/// process, their command prompt, shares.
bool ErrorOutputIsRead();

/// The error "OP PATH: reason" for a file operation that failed with the
/// Win32 error `code`.
Error Win32PathError(std::string_view op, std::string_view path, unsigned long code);

}  // namespace folderbeacon::base
