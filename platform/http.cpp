/*
 * Fetches an http or https address over libcurl, by GET or POST, and follows redirects itself.
 * HttpGet checks the address and calls RequestOnce for each hop with what is left of the total
 * time. RequestOnce sets up a fresh curl handle, Perform drives it while OnBody gathers the body
 * in a Transfer, and the outcome is sorted into an HttpError. A redirect target passes the same
 * address check before it is requested. Calls share nothing but curl's one-time global start.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>

namespace plat {

namespace {

void EnsureCurl() {
  // Callers that arrive during the first start wait for it to finish.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Folds only text, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The address as curl takes it: blanks and bytes above 0x7E percent-encoded, the rest as is.
std::string EncodeForCurl(std::string_view url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (unsigned char c : url) {
    // '%' passes unchanged, so escapes already in the address are not encoded twice: "a b%20c"
    // becomes "a%20b%20c".
    if (c == ' ' || c > 0x7E) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// State of one request, shared with OnBody through a raw pointer; it must outlive the transfer.
struct Transfer {
  std::string body;
  size_t cap = 0;
  bool tooLarge = false;
  const std::atomic<bool>* cancel = nullptr;
  bool cancelled = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The body never exceeds cap, so the subtraction cannot wrap, whereas adding n to the size
  // could. With cap 10 and 8 bytes held, a block of 3 is refused and nothing of it is stored.
  if (n > t->cap - t->body.size()) {
    t->tooLarge = true;
    return 0;  // any count short of n ends the transfer
  }
  t->body.append(data, n);
  return n;
}

bool CancelRequested(Transfer& t) {
  // Once seen, a cancel sticks even if the flag is cleared later. A null flag means the request
  // cannot be cancelled.
  if (t.cancel && t.cancel->load(std::memory_order_acquire)) t.cancelled = true;
  return t.cancelled;
}

// How long one wait for socket activity lasts before the cancel flag is looked at again.
constexpr int kCancelPollMs = 100;

// Runs the transfer on a multi handle so that the cancel flag is seen between short waits,
// even while the peer sends nothing.
CURLcode Perform(CURL* curl, Transfer& t) {
  CURLM* multi = curl_multi_init();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  curl_multi_add_handle(multi, curl);
  // Stays CURLE_OK when the loop ends through a cancel, so the caller must look at t.cancelled
  // before it trusts this value.
  CURLcode result = CURLE_OK;
  bool done = false;
  while (!done && !CancelRequested(t)) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    // The outcome of the transfer comes only as a message; curl_multi_perform itself reports just
    // faults of the multi handle.
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        done = true;
      }
    }
    if (!done && running == 0) {  // ended without a message: treat as a broken transfer
      result = CURLE_RECV_ERROR;
      done = true;
    }
    // Returns early on socket activity; the time-out only bounds how long a cancel can go
    // unnoticed while the peer is silent.
    if (!done) curl_multi_poll(multi, nullptr, 0, kCancelPollMs, nullptr);
  }
  // The easy handle is detached but stays alive, because RequestOnce still queries it and cleans
  // it up.
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);
  return result;
}

// Leaves body empty, so a failed request never hands out a partial one.
HttpResult Fail(HttpError error, std::string detail, int status = 0) {
  HttpResult r;
  r.error = error;
  r.status = status;
  r.detail = std::move(detail);
  return r;
}

}  // namespace

bool IsHttpAddress(std::string_view url) {
  size_t rest;
  if (StartsWithNoCase(url, "http://")) {
    rest = 7;
  } else if (StartsWithNoCase(url, "https://")) {
    rest = 8;
  } else {
    return false;
  }
  for (unsigned char c : url) {
    // Control characters are stopped here because EncodeForCurl would pass those below 0x20 on
    // unchanged.
    if (c < 0x20 || c == 0x7F) return false;
  }
  // The authority runs to the first '/', '?' or '#'; it must hold a host.
  const size_t end = url.find_first_of("/?#", rest);
  std::string_view authority = url.substr(rest, end == std::string_view::npos ? url.npos : end - rest);
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority = authority.substr(at + 1);
  return !authority.empty() && authority[0] != ':';
}

namespace {

struct Hop {
  HttpResult result;
  std::string location;  // the redirect target of a 3xx answer, "" when none
};

// One request with no redirect followed.
Hop RequestOnce(const std::string& url, const HttpGetOptions& options, uint32_t totalTimeoutMs,
                const std::string* postData) {
  Hop hop;
  CURL* curl = curl_easy_init();
  if (!curl) {
    hop.result = Fail(HttpError::kTransfer, "curl_easy_init failed");
    return hop;
  }
  Transfer t;
  t.cap = options.maxBodyBytes;
  t.cancel = options.cancel;
  char errorText[CURL_ERROR_SIZE] = {};
  const std::string address = EncodeForCurl(url);
  curl_slist* resolve = nullptr;
  for (const std::string& entry : options.resolve) resolve = curl_slist_append(resolve, entry.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Left to HttpGet, so that each target can be checked before anything is sent to it.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // An empty text also switches off proxies named in the environment.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeoutMs));
  // Stops a body whose announced length is too large before it arrives; OnBody enforces the same
  // cap when no length is given.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
  // Empty offers every encoding this curl supports. The body is decoded before OnBody, so the cap
  // there counts unpacked bytes.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  if (resolve) curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
  if (postData) {
    // Must come before COPYPOSTFIELDS, which copies this many bytes at once; without it the data
    // would end at its first zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postData->size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, postData->c_str());
  }
  const CURLcode rc = Perform(curl, t);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  const char* contentType = nullptr;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
  const char* location = nullptr;
  curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
  // These texts belong to the curl handle and are copied before its cleanup frees them.
  const std::string type = contentType ? contentType : "";
  if (location) hop.location = location;
  curl_easy_cleanup(curl);
  // Freed after the handle, which uses the list until then.
  curl_slist_free_all(resolve);

  const int code = static_cast<int>(status);
  const std::string why = errorText[0] ? errorText : curl_easy_strerror(rc);
  HttpResult& r = hop.result;
  // The transfer's own flags are tested before the curl codes: a block refused by OnBody shows up
  // as a mere write error, and a cancel as CURLE_OK.
  if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    r = Fail(HttpError::kTooLarge, "body larger than " + std::to_string(t.cap) + " bytes", code);
  } else if (t.cancelled) {
    r = Fail(HttpError::kCancelled, "cancelled", code);
  } else if (rc == CURLE_OPERATION_TIMEDOUT) {
    r = Fail(HttpError::kTimedOut, why, code);
  } else if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT) {
    r = Fail(HttpError::kConnect, why, code);
  } else if (rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_URL_MALFORMAT) {
    r = Fail(HttpError::kRefusedAddress, why, code);
  } else if (rc != CURLE_OK) {
    r = Fail(HttpError::kTransfer, why, code);
  } else if (code < 200 || code > 299) {
    // Redirects end up here too; HttpGet recognises them by this error and the status. The
    // received body is dropped.
    r = Fail(HttpError::kHttpStatus, "HTTP status " + std::to_string(code), code);
  } else {
    r.status = code;
    r.body = std::move(t.body);
  }
  r.contentType = type;
  r.finalUrl = url;
  return hop;
}

}  // namespace

HttpResult HttpGet(std::string_view url, const HttpGetOptions& options) {
  if (!IsHttpAddress(url)) return Fail(HttpError::kRefusedAddress, "not an http or https address");
  EnsureCurl();
  const auto started = std::chrono::steady_clock::now();
  std::string current(url);
  const std::string* postData = options.postData;
  for (int redirects = 0;; ++redirects) {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
    // Guards the subtraction below, which would wrap, and keeps the remainder at 1 or more, since
    // curl takes 0 as no limit. Of 10000 ms with 2500 spent, the next hop gets 7500.
    if (spent >= options.totalTimeoutMs) return Fail(HttpError::kTimedOut, "total time-out");
    Hop hop = RequestOnce(current, options,
                          options.totalTimeoutMs - static_cast<uint32_t>(spent), postData);
    const int status = hop.result.status;
    const bool redirect = hop.result.error == HttpError::kHttpStatus && status >= 300 &&
                          status <= 399 && !hop.location.empty();
    // With redirects turned off, a 3xx answer is returned as it came, as an HTTP status error.
    if (!redirect || options.maxRedirects <= 0) return std::move(hop.result);
    // redirects counts the hops already followed: with a limit of 3, up to four requests are made
    // and a fourth redirect fails.
    if (redirects >= options.maxRedirects) {
      return Fail(HttpError::kTransfer, "more than " + std::to_string(options.maxRedirects) +
                                            " redirects", status);
    }
    // curl reports the target as an absolute address, so relative redirects pass this check as
    // well.
    if (!IsHttpAddress(hop.location)) {
      return Fail(HttpError::kRefusedAddress, "redirect to a refused address", status);
    }
    if (options.allowRedirect && !options.allowRedirect(hop.location)) {
      return Fail(HttpError::kRefusedAddress, "redirect refused", status);
    }
    current = std::move(hop.location);
    // Later hops are plain GETs whatever the 3xx code, so the posted data goes to the first
    // address only.
    postData = nullptr;
  }
}

const char* HttpErrorName(HttpError error) {
  switch (error) {
    case HttpError::kNone: return "ok";
    case HttpError::kRefusedAddress: return "refused address";
    case HttpError::kConnect: return "cannot connect";
    case HttpError::kTimedOut: return "timed out";
    case HttpError::kTooLarge: return "body too large";
    case HttpError::kHttpStatus: return "HTTP error status";
    case HttpError::kTransfer: return "transfer failed";
    case HttpError::kCancelled: return "cancelled";
  }
  // Reached only by a value outside the enumerators above.
  return "unknown";
}

}  // namespace plat
