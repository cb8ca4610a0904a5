// HTTP GET of one address over libcurl, into memory: http and https only, a connect time-out, a
// time-out for the whole transfer, and a cap on the body. The call blocks until the transfer has
// ended (or was cancelled); run it on a worker thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class HttpError {
  kNone,            // the body arrived whole with a 2xx status
  kRefusedAddress,  // not an http or https address, no host, or a control byte in it
  kConnect,         // the host cannot be resolved or refused the connection
  kTimedOut,        // the connect or the total time-out ran out
  kTooLarge,        // the body (announced or received) is larger than the cap
  kHttpStatus,      // the server answered with a status outside 200..299
  kTransfer,        // the connection broke or the answer is not valid HTTP
  kCancelled,       // the cancel flag was set during the transfer
};

struct HttpGetOptions {
  uint32_t connectTimeoutMs = 10000;
  uint32_t totalTimeoutMs = 30000;
  size_t maxBodyBytes = 64 * 1024;
  // Redirects are followed (to http and https only) up to this many times; 0 refuses them.
  int maxRedirects = 5;
  // When set, every redirect target is asked first; false ends the transfer as kRefusedAddress
  // before the target is requested.
  std::function<bool(const std::string& url)> allowRedirect;
  // When not null, a set flag ends the transfer within about a tenth of a second.
  const std::atomic<bool>* cancel = nullptr;
  // When not null, the first request is a POST of these bytes (a redirect after it is a GET).
  const std::string* postData = nullptr;
  // Fixed name resolutions "host:port:address" (curl's resolve list), for tests that send
  // made-up host names to a local server.
  std::vector<std::string> resolve;
};

struct HttpResult {
  HttpError error = HttpError::kNone;
  int status = 0;     // the last HTTP status received, 0 when none
  std::string body;   // the whole body when error is kNone, empty otherwise
  std::string detail; // a short English reason when error is not kNone
  std::string contentType;  // the last answer's Content-Type header, "" when none
  std::string finalUrl;     // the address of the last request, after redirects
  bool ok() const { return error == HttpError::kNone; }
};

// Whether the text is an address HttpGet will try: "http://" or "https://" (any letter case),
// a host, and no control byte (below 0x20, or 0x7F) anywhere.
bool IsHttpAddress(std::string_view url);

// Fetches the address. Blanks and bytes above 0x7E (GBK text) in the address are sent
// percent-encoded. No proxy from the environment is used. Redirects are followed one request at
// a time, each target checked as an http or https address and by allowRedirect.
HttpResult HttpGet(std::string_view url, const HttpGetOptions& options = {});

// A short English name of the error, for logs.
const char* HttpErrorName(HttpError error);

}  // namespace plat
