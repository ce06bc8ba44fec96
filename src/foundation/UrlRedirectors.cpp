// The URL map.
#include "foundation/UrlRedirectors.h"

#include <memory>

#include "foundation/ClassEx.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/XMLFilers.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"

namespace iw {

namespace {
std::string WithoutTrailingSlash(std::string S) {
  if (!S.empty() && S.back() == '/') S.pop_back();
  return S;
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

TUrlRedirector::TUrlRedirector(std::string MapAddress, TLauncher Launcher, THttpLimits Limits)
    : FMapAddress(std::move(MapAddress)),
      FLauncher(Launcher ? std::move(Launcher) : TLauncher(&OpenWebAddress)),
      FLimits(Limits) {
  TXMLDocument Document;
  TXMLFiler::LoadFromResource(BuiltInUrlMapResource, Document);
  LoadFromDocument(Document);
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

std::string TUrlRedirector::DownloadText(const std::string& Address) {
  return DecodeText(HttpGet(Address, FLimits));
}

void TUrlRedirector::RefreshIfDue() {
  const uint32_t Now = GetTickCount();
  // Unsigned difference: correct across the tick count's wrap.
  if (FLastRefresh && Now - *FLastRefresh <= RefreshIntervalMs) return;
  TXMLDocument Document;
  try {
    std::string Text = DownloadText(FMapAddress);
    if (Text.empty()) return;
    TXMLFiler::LoadFromString(std::move(Text), Document);
  } catch (const Exception&) {
    // No network, a server error or a damaged map: keep the table and try again next time.
    return;
  }
  if (LoadFromDocument(Document)) FLastRefresh = Now;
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
  if (Url.empty()) throw ZADIzuzaVevudurov(Format("No URL found for Key \"%s\"", Key));
  Launch(Url);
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
