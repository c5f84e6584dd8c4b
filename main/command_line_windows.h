// The program's arguments from a Windows command line, as UTF-8. Windows
// only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace folderbeacon::main {

/// The arguments after the program name of `commandLine` (GetCommandLineW).
/// When the text after the program name and the blanks that follow it
/// starts with the scheme "folderbeacon:" (in any case), after one double
/// quote at most, that text is the one argument, whole, without one pair of
/// enclosing double quotes: a link holding a double quote is cut by a
/// shell's "%1", and the pieces that a split joins could name another file.
/// Otherwise the command line is split where blanks stand, each argument
/// bare or enclosed in one pair of double quotes. Errors: "the command line
/// is not Unicode text" (a lone surrogate), and, for any other double quote
/// (inside an argument, unpaired, or after a backslash, where the C runtime
/// would join or cut arguments), "a double quote stands inside an argument
/// of the command line".
base::Result<std::vector<std::string>> ArgumentsOf(std::wstring_view commandLine);

}  // namespace folderbeacon::main
