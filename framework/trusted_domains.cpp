/*
 * Decides whether a web address may be opened by comparing its host with a list of domains kept on
 * disk as fixed-size enciphered records. An address is first reduced to a lower-case host, with an
 * empty host meaning refusal, and the host and its shorter suffixes are then looked up in the
 * deciphered list. The view's own check and the filter given to the fetch worker end in the same
 * list test, so both follow one set of rules. The list is read again for each check that needs it,
 * and a list that can't be read counts as empty, which refuses every http address.
 */
#include "framework/trusted_domains.h"

#include <algorithm>
#include <cstring>

#include "framework/web_address.h"
#include "net/nbx_codec.h"
#include "platform/fs.h"

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded, so `prefix` must already be lower case or it can never match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool IsHostByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = LowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

// Takes exactly two hex digits per key byte, high digit first: "a7" gives 10 << 4 | 7 = 167. The
// bytes gather in a local, so `key` keeps its old value when any digit is bad.
bool ParseDomainListKey(std::string_view hex, DomainListKey& key) {
  if (hex.size() != 2 * key.size()) return false;
  DomainListKey parsed{};
  for (size_t i = 0; i < key.size(); ++i) {
    const int high = HexValue(hex[2 * i]);
    const int low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    parsed[i] = static_cast<uint8_t>(high << 4 | low);
  }
  key = parsed;
  return true;
}

std::vector<std::string> DecipherTrustedDomains(const uint8_t* data, size_t size,
                                                const DomainListKey& key) {
  std::vector<std::string> list;
  // A short last record is not a record. ECB enciphers every block on its own, so the whole run
  // of records deciphers in one call exactly as record by record.
  const size_t whole = size - size % kTrustedDomainRecordSize;
  if (whole == 0) return list;
  std::vector<uint8_t> plain(whole);
  size_t outLength = 0;
  if (!NbxAesCoder::Process(key.data(), 128, data, whole, plain.data(), plain.size(), &outLength,
                            kNbxCodecAes | kNbxCodecDecode)) {
    return list;
  }
  list.reserve(whole / kTrustedDomainRecordSize);
  for (size_t at = 0; at < whole; at += kTrustedDomainRecordSize) {
    const char* text = reinterpret_cast<const char*>(plain.data() + at);
    // A name may fill its record with no terminator, so the search for the zero stops at the
    // record's end.
    const size_t length = strnlen(text, kTrustedDomainRecordSize);
    if (length == 0) continue;
    std::string domain(text, length);
    // The lookup compares exact bytes against a lower-cased host, so an entry left in upper case
    // would never match.
    for (char& c : domain) c = LowerAscii(c);
    list.push_back(std::move(domain));
  }
  return list;
}

std::vector<std::string> ReadTrustedDomainFile(const std::string& path, const DomainListKey& key) {
  std::vector<uint8_t> bytes;
  if (path.empty() ||
      plat::ReadFileBytes(path, bytes, kMaxTrustedDomainRecords * kTrustedDomainRecordSize) !=
          plat::FileStatus::kOk) {
    return {};
  }
  return DecipherTrustedDomains(bytes.data(), bytes.size(), key);
}

bool WriteTrustedDomainFile(const std::string& path, const DomainListKey& key,
                            const std::vector<std::string>& domains) {
  // The zero fill supplies both the padding and the terminator; an empty name becomes an all-zero
  // record, which the reader skips.
  std::vector<uint8_t> plain(domains.size() * kTrustedDomainRecordSize, 0);
  for (size_t i = 0; i < domains.size(); ++i) {
    // Longer names are cut so that at least one zero byte remains in the record.
    const size_t length = std::min(domains[i].size(), kTrustedDomainRecordSize - 1);
    std::memcpy(plain.data() + i * kTrustedDomainRecordSize, domains[i].data(), length);
  }
  std::vector<uint8_t> cipher(plain.size());
  size_t outLength = 0;
  // An empty list skips the cipher and is written as an empty file.
  if (!plain.empty() &&
      !NbxAesCoder::Process(key.data(), 128, plain.data(), plain.size(), cipher.data(),
                            cipher.size(), &outLength, kNbxCodecAes | kNbxCodecEncode)) {
    return false;
  }
  return plat::WriteFileBytes(path, cipher.data(), cipher.size());
}

std::string TrustedCheckHost(std::string_view url) {
  constexpr std::string_view kHttp = "http://";
  if (!StartsWithNoCase(url, kHttp)) return {};
  std::string_view authority = url.substr(kHttp.size());
  // Browsers end the authority at '\' as at '/', so it must end the host here too.
  const size_t end = authority.find_first_of("/?#\\");
  if (end != std::string_view::npos) authority = authority.substr(0, end);
  // Text before an '@' is user information rather than the host, so such an address is refused
  // instead of being split.
  if (authority.find('@') != std::string_view::npos) return {};
  const size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    // A second colon falls into the port text and fails the digit test; an empty port passes.
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return {};
    }
    authority = authority.substr(0, colon);
  }
  std::string host(authority);
  for (char& c : host) {
    c = LowerAscii(c);
    if (!IsHostByte(c)) return {};
  }
  return host;
}

CFixHtmlView::CFixHtmlView() { ParseDomainListKey(kDefaultDomainListKeyHex, key_); }

// Tries the whole host, then the host without its first label, then its last two labels.
// "a.b.c.example.com" is looked up as itself, "b.c.example.com" and "example.com", but not as
// "c.example.com".
int IsUrlAllowedByList(std::string_view url, const std::vector<std::string>& list) {
  if (StartsWithNoCase(url, "javascript:")) return 1;
  const std::string host = TrustedCheckHost(url);
  if (host.empty() || list.empty()) return 0;
  if (Contains(list, host)) return 1;
  const size_t firstDot = host.find('.');
  if (firstDot == std::string::npos) return 0;
  if (Contains(list, std::string_view(host).substr(firstDot + 1))) return 1;
  // The last two labels, when the host has at least two dots.
  const size_t lastDot = host.rfind('.');
  if (lastDot == firstDot) return 0;
  // Two different dots exist here, so this search always finds one. In "a.b.example.com" the last
  // dot is at 11 and this one at 3, leaving "example.com" from 4.
  const size_t secondLast = host.rfind('.', lastDot - 1);
  return Contains(list, std::string_view(host).substr(secondLast + 1)) ? 1 : 0;
}

int CFixHtmlView::IsUrlAllowed(std::string_view url) {
  if (StartsWithNoCase(url, "javascript:")) return 1;
  // Nothing is read for an address the rules refuse whatever the list holds.
  if (TrustedCheckHost(url).empty()) return 0;
  std::vector<std::string> list;
  if (LoadTrustedDomains(list) == 0) return 0;
  return IsUrlAllowedByList(url, list);
}

// Only ever raises `cancel`; a value already set by the caller stays.
void CFixHtmlView::OnBeforeNavigate2(const std::string& url, int* cancel) {
  if (ShouldCancelNavigation(url)) *cancel = 1;
}

// A null filter lets everything through. The check setting is read when the filter is made, so
// changing it later doesn't affect a filter already handed out.
HtmlView::FetchFilter CFixHtmlView::MakeFetchFilter() const {
  if (urlCheck_ == 0) return nullptr;
  // Copies only: the filter runs on the fetch worker and may outlive nothing of the view.
  return [path = listPath_, key = key_](const std::string& url) {
    return IsUrlAllowedByList(url, ReadTrustedDomainFile(path, key)) == 1;
  };
}

// Replaces what `list` held; 0 means either an unreadable file or one without names.
int CFixHtmlView::LoadTrustedDomains(std::vector<std::string>& list) {
  list = ReadTrustedDomainFile(listPath_, key_);
  return static_cast<int>(list.size());
}
