// The trusted-domain check of the embedded web views and of signed web addresses.
//
// The list file is a run of 64-byte records, each enciphered on its own with AES-128 in ECB
// mode under the domain-list key; a record deciphers to one NUL-terminated domain. The list is
// read again at every check, so a list replaced on disk takes effect at once.
//
// An address passes when it is a "javascript:" address, or an "http://" address whose host
// (the authority up to '/', '?', '#' or '\', with the port dropped) is on the list, or whose
// host after its first label is on the list, or whose last two labels are on the list. Any other
// scheme (https included), an authority with user information, and a host with a byte other
// than a letter, a digit, '-', '_' or '.' are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/html_view.h"
#include "framework/web_address.h"

// Size of one record of the list file.
constexpr size_t kTrustedDomainRecordSize = 64;
// A list file of more records than this is not read at all (a list is a few dozen domains; the
// cap bounds the work of a check on a damaged or hostile file).
constexpr size_t kMaxTrustedDomainRecords = 8192;

// The 32 hex digits of a key (either letter case) as the key; false for any other text.
bool ParseDomainListKey(std::string_view hex, DomainListKey& key);

// Deciphers the bytes of a list file: every domain lower-cased, empty records skipped, a short
// last record ignored.
std::vector<std::string> DecipherTrustedDomains(const uint8_t* data, size_t size,
                                                const DomainListKey& key);

// Reads and deciphers the list file: every domain lower-cased, empty records skipped, a short
// last record ignored. An unreadable or oversized file gives an empty list.
std::vector<std::string> ReadTrustedDomainFile(const std::string& path, const DomainListKey& key);

// Writes a list file of the given domains (each cut to 63 bytes), for the platform's set-up and
// the tests; false when the file cannot be written.
bool WriteTrustedDomainFile(const std::string& path, const DomainListKey& key,
                            const std::vector<std::string>& domains);

// The lower-cased host of an "http://" address for the check, or "" when the address is not
// http or its authority holds user information, a bad port or a byte a host cannot hold.
std::string TrustedCheckHost(std::string_view url);

// The check of one address against a list already read (rules above): 1 allowed, 0 refused.
int IsUrlAllowedByList(std::string_view url, const std::vector<std::string>& list);

// The navigation filter of the embedded web views: with the check switched on, a navigation to
// an address that IsUrlAllowed refuses is cancelled.
class CFixHtmlView : public HtmlView {
 public:
  CFixHtmlView();
  ~CFixHtmlView() override = default;

  void SetDomainCheck(int flag) { urlCheck_ = flag != 0 ? 1 : 0; }
  int GetDomainCheck() const { return urlCheck_; }
  void SetDomainListPath(std::string path) { listPath_ = std::move(path); }
  const std::string& GetDomainListPath() const { return listPath_; }
  void SetDomainListKey(const DomainListKey& key) { key_ = key; }

  // 1 when the address may be shown, else 0 (rules above).
  virtual int IsUrlAllowed(std::string_view url);
  // Fills list from the list file; the number of domains read.
  virtual int LoadTrustedDomains(std::vector<std::string>& list);

  // Whether a navigation to the address is to be cancelled: only with the check switched on.
  bool ShouldCancelNavigation(std::string_view url) {
    return urlCheck_ != 0 && IsUrlAllowed(url) == 0;
  }

  // With the check on, a navigation the check refuses is cancelled; so is every redirect,
  // style sheet and image the worker would fetch for a page (MakeFetchFilter).
  void OnBeforeNavigate2(const std::string& url, int* cancel) override;
  FetchFilter MakeFetchFilter() const override;

 private:
  int urlCheck_ = 0;
  std::string listPath_;
  DomainListKey key_{};
};
