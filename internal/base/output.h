// Writing byte strings to standard streams. Texts may hold any byte, NUL
// included, so they are written with their length, never as C strings.
// Write errors are ignored, as everywhere in the front end.
#pragma once

#include <cstdio>
#include <string_view>

namespace folderbeacon::base {

/// Writes every byte of `text` to `out`.
inline void Write(std::FILE* out, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace folderbeacon::base
