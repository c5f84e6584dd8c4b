// The path part of the URIs this program hands to the file manager.
#pragma once

#include <string>
#include <string_view>

namespace folderbeacon::base {

/// `path` percent-encoded byte by byte for the path of a URI: letters,
/// digits and - . _ ~ $ & + , / : ; = @ stay, every other byte becomes "%XX"
/// (upper-case hex), so a space is "%20" and the result holds no quote,
/// backslash, "%" that is not an escape, "?" or "#".
std::string EscapeURIPath(std::string_view path);

}  // namespace folderbeacon::base
