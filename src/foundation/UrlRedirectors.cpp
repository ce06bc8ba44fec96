// The URL map.
#include "foundation/UrlRedirectors.h"

#include <memory>
#include <system_error>
#include <utility>

#include "foundation/ClassEx.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/XMLFilers.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"

namespace iw {

namespace {
std::string WithoutTrailingSlash(std::string S) {
  if (!S.empty() && S.back() == '/') S.pop_back();
  return S;
}

// On the work queue: the map at Address parsed into a document nothing else sees, or nullptr when
// the download fails or is empty or the text is not well-formed.
std::shared_ptr<const TXMLDocument> DownloadMap(const TUrlRedirector::TFetcher& Fetch, const std::string& Address,
                                                const THttpLimits& Limits) {
  try {
    const std::string Text = DecodeText(Fetch(Address, Limits));
    if (Text.empty()) return nullptr;
    auto Document = std::make_shared<TXMLDocument>();
    TXMLFiler::LoadFromString(Text, *Document);
    return Document;
  } catch (...) {
    // No network, a server error or a damaged map: the table stays and the next use tries again.
    return nullptr;
  }
}
}  // namespace

bool IsProductSiteLink(std::string_view Url) {
  size_t Start;
  if (StartsText("http://", Url))
    Start = 7;
  else if (StartsText("https://", Url))
    Start = 8;
  else
    return false;
  std::string_view Host = ProductSiteHost;
  if (Url.size() < Start + Host.size() || !SameTextAscii(Url.substr(Start, Host.size()), Host)) return false;
  size_t End = Start + Host.size();
  return End == Url.size() || std::string_view("/:?#").find(Url[End]) != std::string_view::npos;
}

TUrlRedirector::TUrlRedirector(std::string MapAddress, TLauncher Launcher, THttpLimits Limits, TFetcher Fetcher)
    : FMapAddress(std::move(MapAddress)),
      FLauncher(Launcher ? std::move(Launcher) : TLauncher(&OpenWebAddress)),
      FFetcher(Fetcher ? std::move(Fetcher) : TFetcher(&HttpGet)),
      FLimits(Limits),
      FPost(std::make_unique<TPostTarget>()),
      FWork(std::make_unique<TSerialQueue>()) {
  if (!FLimits.Cancel) FLimits.Cancel = &FCancel;
  TXMLDocument Document;
  TXMLFiler::LoadFromResource(BuiltInUrlMapResource, Document);
  LoadFromDocument(Document);
}

TUrlRedirector::~TUrlRedirector() {
  FCancel = true;
  // The download reads FCancel and posts through FPost: its thread ends before they go.
  FWork.reset();
}

bool TUrlRedirector::LoadFromDocument(const TXMLDocument& Document) {
  const TXMLElement* Root = Document.GetDocumentElement();
  if (!Root || !SameTextAscii(Root->Name, "url-map")) return false;
  std::vector<TUrlMapItem> Items;
  for (const auto& Child : Root->GetChildren()) {
    if (Child->Kind != TXMLNodeKind::xnkElement || !SameTextAscii(Child->Name, "url")) continue;
    TUrlMapItem Item{Trim(Child->Attributes.GetValue("key")), Trim(Child->Attributes.GetValue("url")),
                     WithoutTrailingSlash(Trim(Child->Attributes.GetValue("v1url")))};
    // A downloaded map names only web pages: anything else would hand the desktop a file or a
    // program to open.
    if (Item.Key.empty() || Item.Url.empty() || !IsWebAddress(Item.Url)) continue;
    Items.push_back(std::move(Item));
  }
  FItems = std::move(Items);
  return true;
}

std::string TUrlRedirector::DownloadText(const std::string& Address) const {
  return DecodeText(FFetcher(Address, FLimits));
}

void TUrlRedirector::RefreshIfDue() {
  AssertMainThread();
  const uint32_t Now = GetTickCount();
  // Unsigned difference: correct across the tick count's wrap.
  if (FRefreshing || (FLastRefresh && Now - *FLastRefresh <= RefreshIntervalMs)) return;
  // The task gets copies of what it needs and never touches this object; the map comes back
  // through the main loop.
  try {
    FWork->Post(
        [this, Now, Fetch = FFetcher, Address = FMapAddress, Limits = FLimits, Post = FPost.get()](std::stop_token) {
          std::shared_ptr<const TXMLDocument> Document = DownloadMap(Fetch, Address, Limits);
          Post->Post([this, Now, Document] { RefreshDone(Now, Document.get()); });
        });
  } catch (const std::system_error&) {
    return;  // no thread to download on: the table held serves, and the next use tries again
  }
  FRefreshing = true;
}

void TUrlRedirector::RefreshDone(uint32_t Started, const TXMLDocument* Document) {
  FRefreshing = false;
  if (Document && LoadFromDocument(*Document)) FLastRefresh = Started;
  const std::vector<std::string> Keys = std::exchange(FWaitingKeys, {});
  const std::string* Missing = nullptr;
  for (const std::string& Key : Keys) {
    std::string Url = FindUrl(Key);
    if (!Url.empty())
      Launch(Url);
    else if (!Missing)
      Missing = &Key;
  }
  if (Missing) throw ZADIzuzaVevudurov(Format("No URL found for Key \"%s\"", *Missing));
}

std::string TUrlRedirector::FindUrl(std::string_view Key) const {
  for (const TUrlMapItem& Item : FItems)
    if (SameTextAscii(Item.Key, Key)) return Item.Url;
  return {};
}

void TUrlRedirector::Launch(const std::string& Url) {
  if (!IsWebAddress(Url)) throw ZADIzuzaVevudurov(Format("Refused to open \"%s\": not a web address", Url));
  FLauncher(Url);
}

void TUrlRedirector::OpenUrl(const std::string& Key) {
  RefreshIfDue();
  std::string Url = FindUrl(Key);
  if (!Url.empty()) {
    Launch(Url);
    return;
  }
  // The map on its way may know the key: the page opens when it arrives.
  if (FRefreshing) {
    FWaitingKeys.push_back(Key);
    return;
  }
  throw ZADIzuzaVevudurov(Format("No URL found for Key \"%s\"", Key));
}

bool TUrlRedirector::OpenOldSiteLink(const std::string& Url) {
  if (!IsProductSiteLink(Url)) return false;
  RefreshIfDue();
  const std::string Bare = WithoutTrailingSlash(Url);
  for (const TUrlMapItem& Item : FItems)
    if (!Item.V1Url.empty() && SameTextAscii(Item.V1Url, Bare)) {
      Launch(Item.Url);
      return true;
    }
  Launch(Url);
  return true;
}

TUrlRedirector& UrlRedirector() {
  AssertMainThread();
  static std::unique_ptr<TUrlRedirector> Redirector = std::make_unique<TUrlRedirector>();
  return *Redirector;
}

}  // namespace iw
