// The trusted-domain check over hostile input: the bytes up to the first NUL are an address
// from a web page, the bytes after it the content of a list file, deciphered with a fixed key
// and then used for the address's check.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "framework/trusted_domains.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const DomainListKey kKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                     0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  const void* nul = size != 0 ? std::memchr(data, 0, size) : nullptr;
  const size_t urlLength = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
  const std::string_view url(reinterpret_cast<const char*>(data), urlLength);
  const uint8_t* list = data + urlLength + (nul ? 1 : 0);
  size_t listSize = size - urlLength - (nul ? 1 : 0);
  if (listSize > kMaxTrustedDomainRecords * kTrustedDomainRecordSize) {
    listSize = kMaxTrustedDomainRecords * kTrustedDomainRecordSize;
  }
  const auto domains = DecipherTrustedDomains(list, listSize, kKey);
  for (const auto& d : domains) {
    if (d.empty() || d.size() > kTrustedDomainRecordSize) __builtin_trap();
  }
  const int allowed = IsUrlAllowedByList(url, domains);
  if (allowed != 0 && allowed != 1) __builtin_trap();
  (void)TrustedCheckHost(url);
  return 0;
}
