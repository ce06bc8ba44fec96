// HTTP GET over libcurl and opening web addresses through GIO.
#include "foundation/HttpDownloads.h"

#include <curl/curl.h>
#include <gio/gio.h>

#include <cstdlib>
#include <memory>

#include "foundation/ClassEx.h"
#include "platform/SharedLibraries.h"

namespace iw {

namespace {

// libcurl and the two dozen libraries it needs (TLS, Kerberos, LDAP, ...) are loaded by the first
// download, not by every start of the program.
struct TCurl {
  // decltype takes the signatures from libcurl's header without creating a link-time reference, so
  // the program can start without the library.
  decltype(&curl_global_init) GlobalInit = nullptr;
  decltype(&curl_easy_init) EasyInit = nullptr;
  decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
  decltype(&curl_easy_setopt) SetOpt = nullptr;
  decltype(&curl_easy_perform) Perform = nullptr;
  decltype(&curl_easy_getinfo) GetInfo = nullptr;
  decltype(&curl_slist_append) SlistAppend = nullptr;
  decltype(&curl_slist_free_all) SlistFreeAll = nullptr;
};

// nullptr when libcurl is missing or lacks a function; the library stays loaded for the process.
const TCurl* Curl() {
  // Runs once, even when several threads make their first download together. A failure is
  // remembered too: later calls return nullptr without trying again.
  static const TCurl* Loaded = []() -> const TCurl* {
    static TCurl Api;
    try {
      const TSharedLibrary Library("libcurl.so.4");
      Library.Resolve("curl_global_init", Api.GlobalInit);
      Library.Resolve("curl_easy_init", Api.EasyInit);
      Library.Resolve("curl_easy_cleanup", Api.EasyCleanup);
      Library.Resolve("curl_easy_setopt", Api.SetOpt);
      Library.Resolve("curl_easy_perform", Api.Perform);
      Library.Resolve("curl_easy_getinfo", Api.GetInfo);
      Library.Resolve("curl_slist_append", Api.SlistAppend);
      Library.Resolve("curl_slist_free_all", Api.SlistFreeAll);
    } catch (const ESharedLibraryError&) {
      return nullptr;
    }
    // libcurl needs this before other use; inside the static's initializer it precedes every
    // EasyInit made through the returned table.
    if (Api.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &Api;
  }();
  return Loaded;
}

struct TSink {
  std::string Data;
  size_t MaxBytes = 0;
  bool TooLarge = false;
};

// libcurl calls this once per piece of the body. Any result other than N makes it stop with
// CURLE_WRITE_ERROR.
size_t WriteBody(char* Ptr, size_t Size, size_t Count, void* User) {
  auto* Sink = static_cast<TSink*>(User);
  size_t N = Size * Count;
  // Tested before appending, so Data never exceeds the cap, while a body of exactly MaxBytes
  // passes: with a cap of 1048576 and 1048000 bytes held, a piece of 576 fits and one of 577 ends
  // the transfer.
  if (Sink->Data.size() + N > Sink->MaxBytes) {
    Sink->TooLarge = true;
    return 0;  // ends the transfer
  }
  Sink->Data.append(Ptr, N);
  return N;
}

// A non-zero answer ends the transfer (CURLE_ABORTED_BY_CALLBACK).
int Progress(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* Cancel = static_cast<const std::atomic<bool>*>(User);
  return Cancel->load() ? 1 : 0;
}

}  // namespace

bool IsWebAddress(std::string_view Address) {
  return StartsText("http://", Address) || StartsText("https://", Address);
}

std::string HttpGet(const std::string& Address, const THttpLimits& Limits) {
  const std::string OpenError = "Unable to open URL:" + Address;
  if (!IsWebAddress(Address)) throw ZADIzuzaVevudurov(OpenError);
  const TCurl* Api = Curl();
  // Without the library both pointer and deleter are null; unique_ptr does not call its deleter
  // for a null pointer. A missing library and a failed EasyInit thus end in the same exception.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> Session(Api ? Api->EasyInit() : nullptr,
                                                              Api ? Api->EasyCleanup : nullptr);
  if (!Session) throw ZADIzuzaVevudurov("Unable to open internet session");
  const auto SetOpt = Api->SetOpt;
  TSink Sink;
  Sink.MaxBytes = Limits.MaxBytes;
  CURL* C = Session.get();
  SetOpt(C, CURLOPT_URL, Address.c_str());
  SetOpt(C, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same schemes; the check of Address covers only the first request.
  SetOpt(C, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // The option function is variadic, so numeric values must be passed as long, hence the L
  // suffixes.
  SetOpt(C, CURLOPT_FOLLOWLOCATION, 1L);
  SetOpt(C, CURLOPT_MAXREDIRS, 5L);
  SetOpt(C, CURLOPT_CONNECTTIMEOUT_MS, Limits.ConnectTimeoutMs);
  // Covers the whole transfer, connecting included: by default at most 5 of the 15 seconds may go
  // into the connection.
  SetOpt(C, CURLOPT_TIMEOUT_MS, Limits.TotalTimeoutMs);
  // Stops early when the server announces a larger size; WriteBody enforces the cap when no size
  // is announced.
  SetOpt(C, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(Limits.MaxBytes));
  // Keeps libcurl from using signals for time-outs, which a program with several threads needs.
  SetOpt(C, CURLOPT_NOSIGNAL, 1L);
  // The system's proxy settings (the environment), except that the own machine is never proxied.
  const char* NoProxy = std::getenv("no_proxy");
  if (!NoProxy) NoProxy = std::getenv("NO_PROXY");
  std::string Bypass = NoProxy ? NoProxy : "";
  if (Bypass != "*") Bypass += std::string(Bypass.empty() ? "" : ",") + "localhost,127.0.0.1,::1";
  SetOpt(C, CURLOPT_NOPROXY, Bypass.c_str());
  SetOpt(C, CURLOPT_USERAGENT, "ideaweave");
  SetOpt(C, CURLOPT_ACCEPT_ENCODING, "");
  // Always from the server, never from a cache on the way.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> Headers(
      Api->SlistAppend(nullptr, "Cache-Control: no-cache"), Api->SlistFreeAll);
  // libcurl does not copy the list, so Headers has to live until Perform is done.
  SetOpt(C, CURLOPT_HTTPHEADER, Headers.get());
  SetOpt(C, CURLOPT_WRITEFUNCTION, &WriteBody);
  SetOpt(C, CURLOPT_WRITEDATA, &Sink);
  if (Limits.Cancel) {
    SetOpt(C, CURLOPT_XFERINFOFUNCTION, &Progress);
    SetOpt(C, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(Limits.Cancel));
    // The progress callback is off by default and runs only after this.
    SetOpt(C, CURLOPT_NOPROGRESS, 0L);
  }

  CURLcode Rc = Api->Perform(C);
  // Stays 0 when no answer arrived, which the tests below treat as not 2xx.
  long Status = 0;
  Api->GetInfo(C, CURLINFO_RESPONSE_CODE, &Status);
  // Failures while reading the body must be sorted out first, since the next test reports every
  // remaining error as a failure to open. A transfer ended by Cancel falls through to that test,
  // as a time-out does.
  if (Sink.TooLarge || Rc == CURLE_FILESIZE_EXCEEDED || Rc == CURLE_PARTIAL_FILE || Rc == CURLE_RECV_ERROR ||
      (Rc == CURLE_WRITE_ERROR && Status / 100 == 2))
    throw ZADIzuzaVevudurov("Unable to read data from URL");
  if (Rc != CURLE_OK || Status / 100 != 2) throw ZADIzuzaVevudurov(OpenError);
  if (Sink.Data.empty()) throw ZADIzuzaVevudurov("Unable to read data from URL");
  // Data is a member of a local, which return would copy without the explicit move.
  return std::move(Sink.Data);
}

void OpenWebAddress(const std::string& Address) {
  if (!IsWebAddress(Address)) throw ZADIzuzaVevudurov(Format("Refused to open \"%s\": not a web address", Address));
  GError* Error = nullptr;
  if (!g_app_info_launch_default_for_uri(Address.c_str(), nullptr, &Error)) {
    // Copied before g_error_free releases the message.
    std::string Reason = Error ? Error->message : "unknown error";
    if (Error) g_error_free(Error);
    throw ZADIzuzaVevudurov(Format("Unable to open \"%s\": %s", Address, Reason));
  }
}

}  // namespace iw
