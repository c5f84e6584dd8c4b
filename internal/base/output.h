// Writing byte strings to standard streams. Texts may hold any byte, NUL
// included, so they are written with their length, never as C strings.
// Write errors are ignored, as everywhere in the front end. A console that
// reads another encoding than UTF-8 (a Windows console's code page) still
// shows UTF-8 text as the characters it encodes; files and pipes get the
// bytes.
#pragma once

#include <cstdio>
#include <string_view>

namespace folderbeacon::base {

/// Writes every byte of `text` to `out`.
void Write(std::FILE* out, std::string_view text);

}  // namespace folderbeacon::base
