// The vendor's web pages by key: a URL map built into the program and refreshed from the vendor's
// server at most once a day, and the forwarding of links into the former product site.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HttpDownloads.h"

namespace iw {

class TPostTarget;
class TSerialQueue;
class TXMLDocument;

// Where the current map is published (the vendor's host never resolves outside tests).
inline constexpr char DefaultUrlMapAddress[] =
    "https://ideaweave.halvorntools.example/ideaweave/appdata/ideaweave_links.xml";
// The product web site whose earlier page addresses the map knows.
inline constexpr char ProductSiteHost[] = "ideaweave.halvorntools.example";
// The built-in map.
inline constexpr char BuiltInUrlMapResource[] = "/ideaweave/urlmap/default_ideaweave_links.xml";

struct TUrlMapItem {
  std::string Key;
  std::string Url;
  std::string V1Url;  // the page's earlier address, without a trailing "/"
};

// Used on the UI thread only. The map is downloaded on a work queue (platform/WorkQueue.h) and taken
// over on the UI thread when it arrives; until then the table held (the built-in map or the last
// download) serves every request, so opening a page never waits on the network.
class TUrlRedirector {
 public:
  // Opens a web address (OpenWebAddress unless a test puts a recorder in its place).
  using TLauncher = std::function<void(const std::string& Url)>;
  // The bytes of the document at Address (HttpGet unless a test puts a stand-in in its place). Runs
  // on the work queue's thread: it may touch nothing of the UI thread.
  using TFetcher = std::function<std::string(const std::string& Address, const THttpLimits& Limits)>;
  // The refresh is paced by the platform's monotonic tick count (GetTickCount).
  static constexpr uint32_t RefreshIntervalMs = 24u * 60 * 60 * 1000;

  // Loads the built-in map. MapAddress is where the current map is downloaded from.
  explicit TUrlRedirector(std::string MapAddress = DefaultUrlMapAddress, TLauncher Launcher = {},
                          THttpLimits Limits = {}, TFetcher Fetcher = {});
  // Ends a running download and waits for its thread.
  ~TUrlRedirector();
  TUrlRedirector(const TUrlRedirector&) = delete;
  TUrlRedirector& operator=(const TUrlRedirector&) = delete;

  // Starts a refresh when due, then opens the page of Key (ignoring case) in the table held. A key
  // the table lacks while a refresh runs is looked up again when the refresh ends and opened then,
  // or reported through HandleException; otherwise an unknown key raises ZADIzuzaVevudurov
  // "No URL found for Key "%s"".
  void OpenUrl(const std::string& Key);
  // For a link into the product site (http or https on ProductSiteHost): starts a refresh when due
  // and opens the current address of the page whose earlier address it is (a trailing "/" ignored)
  // in the table held, or the link itself; true. Any other link: false, nothing opened.
  bool OpenOldSiteLink(const std::string& Url);
  // Replaces the table by the "url" entries of a "url-map" document; false (table unchanged) for
  // another root. Entries without key or address, and addresses that are not http or https, are
  // dropped.
  bool LoadFromDocument(const TXMLDocument& Document);
  // The text of the document at Address, decoded by its byte-order mark. Raises like HttpGet. Any
  // thread.
  std::string DownloadText(const std::string& Address) const;
  // When the last success is 24 hours old (or none) and no refresh runs, starts downloading the
  // current map on the work queue and returns at once. The map replaces the table when it arrives
  // through the main loop. A failed, empty, malformed or unacceptable download changes nothing and
  // is tried again at the next use.
  void RefreshIfDue();
  // A refresh was started and its outcome has not been taken yet.
  bool Refreshing() const noexcept { return FRefreshing; }

  // The address for Key (ignoring case); empty when there is none.
  std::string FindUrl(std::string_view Key) const;
  const std::vector<TUrlMapItem>& Items() const noexcept { return FItems; }

 private:
  void Launch(const std::string& Url);
  // On the UI thread: takes the downloaded map (nullptr: the download failed) and serves the keys
  // that waited for it.
  void RefreshDone(uint32_t Started, const TXMLDocument* Document);
  std::string FMapAddress;
  TLauncher FLauncher;
  TFetcher FFetcher;
  THttpLimits FLimits;
  std::optional<uint32_t> FLastRefresh;  // tick of the last accepted download; none: the first use downloads
  std::vector<TUrlMapItem> FItems;
  bool FRefreshing = false;
  std::vector<std::string> FWaitingKeys;  // keys asked for while a refresh ran, missing from the table
  std::atomic<bool> FCancel{false};       // ends a running download (the destructor)
  std::unique_ptr<TPostTarget> FPost;
  std::unique_ptr<TSerialQueue> FWork;
};

// True for an http or https address on ProductSiteHost (the host ends there: a port, path, query or
// fragment may follow).
bool IsProductSiteLink(std::string_view Url);

// The program-wide map, made with the built-in table on first use.
TUrlRedirector& UrlRedirector();

}  // namespace iw
