// The vendor's web pages by key: a URL map built into the program and refreshed from the vendor's
// server at most once a day, and the forwarding of links into the former product site.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HttpDownloads.h"

namespace iw {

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

class TUrlRedirector {
 public:
  // Opens a web address (OpenWebAddress unless a test puts a recorder in its place).
  using TLauncher = std::function<void(const std::string& Url)>;
  // The refresh is paced by the platform's monotonic tick count (GetTickCount).
  static constexpr uint32_t RefreshIntervalMs = 24u * 60 * 60 * 1000;

  // Loads the built-in map. MapAddress is where the current map is downloaded from.
  explicit TUrlRedirector(std::string MapAddress = DefaultUrlMapAddress, TLauncher Launcher = {},
                          THttpLimits Limits = {});

  // Refreshes the map when due, then opens the page of Key (ignoring case). Raises
  // ZADIzuzaVevudurov "No URL found for Key "%s"" for an unknown key.
  void OpenUrl(const std::string& Key);
  // For a link into the product site (http or https on ProductSiteHost): refreshes when due and
  // opens the current address of the page whose earlier address it is (a trailing "/" ignored),
  // or the link itself; true. Any other link: false, nothing opened.
  bool OpenOldSiteLink(const std::string& Url);
  // Replaces the table by the "url" entries of a "url-map" document; false (table unchanged) for
  // another root. Entries without key or address, and addresses that are not http or https, are
  // dropped.
  bool LoadFromDocument(const TXMLDocument& Document);
  // The text of the document at Address, decoded by its byte-order mark. Raises like HttpGet.
  std::string DownloadText(const std::string& Address);
  // Downloads and applies the current map when the last success is 24 hours old (or none). A
  // failed, empty, malformed or unacceptable download changes nothing and is tried again at the
  // next use.
  void RefreshIfDue();

  // The address for Key (ignoring case); empty when there is none.
  std::string FindUrl(std::string_view Key) const;
  const std::vector<TUrlMapItem>& Items() const noexcept { return FItems; }

 private:
  void Launch(const std::string& Url);
  std::string FMapAddress;
  TLauncher FLauncher;
  THttpLimits FLimits;
  std::optional<uint32_t> FLastRefresh;  // tick of the last accepted download; none: the first use downloads
  std::vector<TUrlMapItem> FItems;
};

// True for an http or https address on ProductSiteHost (the host ends there: a port, path, query or
// fragment may follow).
bool IsProductSiteLink(std::string_view Url);

// The program-wide map, made with the built-in table on first use.
TUrlRedirector& UrlRedirector();

}  // namespace iw
