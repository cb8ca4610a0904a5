// CWebLink: one address clicked in an embedded web view. This part holds how query parameters
// are joined to an address; the link schemes and their actions build on it.
#pragma once

#include <string>
#include <string_view>

class CWebLink {
 public:
  // The address with the parameters joined after '?', or after '&' when the address already
  // holds a '?'. Empty parameters leave the address as it is.
  static std::string AppendQuery(std::string_view url, std::string_view params);
};
