// Fetching a small document over HTTP(S) with time-outs and a size cap, and opening web addresses
// in the user's browser.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace iw {

struct THttpLimits {
  long ConnectTimeoutMs = 5000;
  long TotalTimeoutMs = 15000;
  size_t MaxBytes = size_t(1) << 20;
  // When set, a transfer ends as soon as it turns true (another thread may set it), as a time-out.
  const std::atomic<bool>* Cancel = nullptr;
};

// The body of an HTTP GET of Address (http or https only, redirects followed within those schemes,
// the system's proxy settings). Only a 2xx answer counts. Raises ZADIzuzaVevudurov "Unable to open
// URL:" + Address when the address is refused, unreachable, times out or answers with another
// status, and "Unable to read data from URL" when the body is empty, cut off or larger than
// Limits.MaxBytes.
std::string HttpGet(const std::string& Address, const THttpLimits& Limits = {});

// True for an address whose scheme is http or https (ignoring case).
bool IsWebAddress(std::string_view Address);

// Opens Address with the desktop's default handler. Only http and https addresses are opened;
// anything else raises ZADIzuzaVevudurov, as does a failed launch.
void OpenWebAddress(const std::string& Address);

}  // namespace iw
