// HTTP GET over libcurl and opening web addresses through GIO.
#include "foundation/HttpDownloads.h"

#include <curl/curl.h>
#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "foundation/ClassEx.h"

namespace iw {

namespace {

void GlobalInit() {
  static std::once_flag Once;
  std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TSink {
  std::string Data;
  size_t MaxBytes = 0;
  bool TooLarge = false;
};

size_t WriteBody(char* Ptr, size_t Size, size_t Count, void* User) {
  auto* Sink = static_cast<TSink*>(User);
  size_t N = Size * Count;
  if (Sink->Data.size() + N > Sink->MaxBytes) {
    Sink->TooLarge = true;
    return 0;  // ends the transfer
  }
  Sink->Data.append(Ptr, N);
  return N;
}

}  // namespace

bool IsWebAddress(std::string_view Address) {
  return StartsText("http://", Address) || StartsText("https://", Address);
}

std::string HttpGet(const std::string& Address, const THttpLimits& Limits) {
  const std::string OpenError = "Unable to open URL:" + Address;
  if (!IsWebAddress(Address)) throw ZADIzuzaVevudurov(OpenError);
  GlobalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> Curl(curl_easy_init(), &curl_easy_cleanup);
  if (!Curl) throw ZADIzuzaVevudurov("Unable to open internet session");
  TSink Sink;
  Sink.MaxBytes = Limits.MaxBytes;
  CURL* C = Curl.get();
  curl_easy_setopt(C, CURLOPT_URL, Address.c_str());
  curl_easy_setopt(C, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(C, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(C, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(C, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(C, CURLOPT_CONNECTTIMEOUT_MS, Limits.ConnectTimeoutMs);
  curl_easy_setopt(C, CURLOPT_TIMEOUT_MS, Limits.TotalTimeoutMs);
  curl_easy_setopt(C, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(Limits.MaxBytes));
  curl_easy_setopt(C, CURLOPT_NOSIGNAL, 1L);
  // The system's proxy settings (the environment), except that the own machine is never proxied.
  const char* NoProxy = std::getenv("no_proxy");
  if (!NoProxy) NoProxy = std::getenv("NO_PROXY");
  std::string Bypass = NoProxy ? NoProxy : "";
  if (Bypass != "*") Bypass += std::string(Bypass.empty() ? "" : ",") + "localhost,127.0.0.1,::1";
  curl_easy_setopt(C, CURLOPT_NOPROXY, Bypass.c_str());
  curl_easy_setopt(C, CURLOPT_USERAGENT, "ideaweave");
  curl_easy_setopt(C, CURLOPT_ACCEPT_ENCODING, "");
  // Always from the server, never from a cache on the way.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> Headers(
      curl_slist_append(nullptr, "Cache-Control: no-cache"), &curl_slist_free_all);
  curl_easy_setopt(C, CURLOPT_HTTPHEADER, Headers.get());
  curl_easy_setopt(C, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(C, CURLOPT_WRITEDATA, &Sink);

  CURLcode Rc = curl_easy_perform(C);
  long Status = 0;
  curl_easy_getinfo(C, CURLINFO_RESPONSE_CODE, &Status);
  if (Sink.TooLarge || Rc == CURLE_FILESIZE_EXCEEDED || Rc == CURLE_PARTIAL_FILE || Rc == CURLE_RECV_ERROR ||
      (Rc == CURLE_WRITE_ERROR && Status / 100 == 2))
    throw ZADIzuzaVevudurov("Unable to read data from URL");
  if (Rc != CURLE_OK || Status / 100 != 2) throw ZADIzuzaVevudurov(OpenError);
  if (Sink.Data.empty()) throw ZADIzuzaVevudurov("Unable to read data from URL");
  return std::move(Sink.Data);
}

void OpenWebAddress(const std::string& Address) {
  if (!IsWebAddress(Address)) throw ZADIzuzaVevudurov(Format("Refused to open \"%s\": not a web address", Address));
  GError* Error = nullptr;
  if (!g_app_info_launch_default_for_uri(Address.c_str(), nullptr, &Error)) {
    std::string Reason = Error ? Error->message : "unknown error";
    if (Error) g_error_free(Error);
    throw ZADIzuzaVevudurov(Format("Unable to open \"%s\": %s", Address, Reason));
  }
}

}  // namespace iw
