/*
 * Lets inet_pton judge the text; only a result of 1 means a valid address.
 */
#include <arpa/inet.h>

#include "internal/url_parser/ipv6.h"

namespace folderbeacon::url_parser {

bool IsIPv6Text(const std::string& address) {
  in6_addr parsed;
  return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

}  // namespace folderbeacon::url_parser
