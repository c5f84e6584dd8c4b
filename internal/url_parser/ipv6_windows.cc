#include <winsock2.h>
// After winsock2.h, which it needs.
#include <ws2tcpip.h>

#include "internal/url_parser/ipv6.h"

namespace folderbeacon::url_parser {

bool IsIPv6Text(const std::string& address) {
  // inet_pton needs no WSAStartup: it only reads text.
  in6_addr parsed;
  return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

}  // namespace folderbeacon::url_parser
