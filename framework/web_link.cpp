#include "framework/web_link.h"

std::string CWebLink::AppendQuery(std::string_view url, std::string_view params) {
  std::string out(url);
  if (params.empty()) return out;
  out += url.find('?') == std::string_view::npos ? '?' : '&';
  out += params;
  return out;
}
