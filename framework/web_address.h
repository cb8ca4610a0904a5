// Web addresses of the platform's pages: the settings they are built from, the message that
// reports an address opened in the browser, and what travels with it. The building operations
// themselves are GameApp's (web_address.cpp): BuildSignedParams, BuildWebUrl, Md5Hex,
// GetAdvertUrl, GetPayUrl and OpenUrlAsync.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Posted to the window given to GameApp::OpenUrlAsync once the browser was asked to open the
// address; the payload is a UrlOpenedNotice (ValuePayload), whoever ends up holding it frees it.
constexpr uint32_t WM_URL_OPENED = 0x8618;

struct UrlOpenedNotice {
  uint32_t window = 0;  // the window the notice was posted to
  std::string url;      // the address handed to the browser (at most kMaxOpenUrlBytes)
  bool opened = false;  // whether the browser could be started
};

// Longest address handed to the browser; a longer one is cut (on a character boundary).
constexpr size_t kMaxOpenUrlBytes = 1023;
// Seconds the "opening" wait text stays up unless WM_URL_OPENED hides it first.
constexpr int kOpenUrlWaitSeconds = 15;
// Opening threads that may run at once; a further request is refused until one has ended.
constexpr size_t kMaxOpenUrlThreads = 8;

// Settings of the program ini's [Web] section, with the built-in values used when a key is
// missing. The signing key must equal the web server's; the domain-list key (32 hex digits)
// must be the one the platform's list file was written with.
inline constexpr const char* kWebSettingsSection = "Web";
inline constexpr const char* kDefaultSignKey = "qdzv-web-sign-16";
inline constexpr const char* kDefaultDomainListKeyHex = "3c7a91e05d2b48f6a1e9c4370b5d8f22";
inline constexpr const char* kDefaultShopHost = "shop.qdzv.local";

// The AES-128 key of the trusted-domain list file.
using DomainListKey = std::array<uint8_t, 16>;

// Opens one address in the browser; true when the browser could be started. The default is
// plat::OpenUrl; tests install their own. It runs on an opening thread.
using UrlOpener = std::function<bool(const std::string& url)>;

// Gets the hall's sign for the own user: 1 with the sign, 0 when none came. The hall link
// installs its RequestHallSign here; with none installed the sign is empty.
using HallSignSource = std::function<int(std::string& sign)>;
// Posts a window message to the hall window (message, w, l); 1 when it was posted. The hall
// link installs it; without one nothing is posted.
using HallPoster = std::function<int(uint32_t message, uint32_t w, uint32_t l)>;

// The first `maxBytes` bytes of a GBK text, shortened by one byte rather than cut inside a
// two-byte character.
std::string CutGbkText(const std::string& text, size_t maxBytes);
