// The start document read and parsed ahead.
#include "foundation/StartDocumentPrefetch.h"

#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include "foundation/HVXMLDOM.h"
#include "foundation/XMLFilers.h"

namespace iw {

namespace {

// The tags that open an element: '<' followed by neither '/' (an end tag) nor '?' or '!' (a
// declaration, a comment, a section). A '<' in an attribute's value would be an error.
size_t CountStartTags(std::string_view Text) noexcept {
  size_t Count = 0;
  const char* P = Text.data();
  const char* const End = P + Text.size();
  while (P < End) {
    const auto* Lt = static_cast<const char*>(std::memchr(P, '<', static_cast<size_t>(End - P)));
    if (!Lt || Lt + 1 >= End) break;
    const char Next = Lt[1];
    Count += Next != '/' && Next != '?' && Next != '!';
    P = Lt + 1;
  }
  return Count;
}

}  // namespace

TStartDocumentPrefetch::TStartDocumentPrefetch(std::string Path, std::function<std::string()> Read, size_t LargeText)
    : FPath(std::move(Path)), FLargeText(LargeText) {
  try {
    FWorker.Post([this, Read = std::move(Read)](std::stop_token) { Work(Read); });
  } catch (const std::system_error&) {
    // The open reads the document itself.
  }
}

TStartDocumentPrefetch::~TStartDocumentPrefetch() = default;

void TStartDocumentPrefetch::Work(const std::function<std::string()>& Read) noexcept {
  std::optional<TFileIdentity> Identity = TFileIdentity::Of(FPath);
  std::unique_ptr<TXMLDocument> Document;
  std::optional<std::string> Large;
  try {
    std::string Text = Read();
    FTextBytes = Text.size();
    FElements = CountStartTags(Text);
    // A file written while it was read is no state of it that the open could meet; an empty text
    // is no tree (the open reads it as an empty map).
    if (Identity && Identity == TFileIdentity::Of(FPath) && !Text.empty()) {
      if (Text.size() >= FLargeText) {
        Large = std::move(Text);
      } else {
        Document = std::make_unique<TXMLDocument>();
        TXMLFiler::LoadFromString(Text, *Document);
      }
    }
  } catch (...) {
    // The open meets the same failure and reports it as it always does.
    Document.reset();
    Large.reset();
  }
  std::lock_guard Guard(FLock);
  FIdentity = Document || Large ? Identity : std::nullopt;
  FDocument = std::move(Document);
  FText = std::move(Large);
}

bool TStartDocumentPrefetch::TakeIdentity(const std::string& Path) {
  if (!FIdentity || TFileIdentity::Of(Path) != FIdentity) return false;
  FIdentity.reset();
  return true;
}

std::unique_ptr<TXMLDocument> TStartDocumentPrefetch::Take(const std::string& Path) {
  FWorker.Wait();
  std::lock_guard Guard(FLock);
  if (!FDocument || !TakeIdentity(Path)) return nullptr;
  return std::move(FDocument);
}

std::optional<std::string> TStartDocumentPrefetch::TakeText(const std::string& Path) {
  FWorker.Wait();
  std::lock_guard Guard(FLock);
  if (!FText || !TakeIdentity(Path)) return std::nullopt;
  return std::exchange(FText, std::nullopt);
}

void TStartDocumentPrefetch::Drop() noexcept {
  FWorker.Wait();
  std::unique_ptr<TXMLDocument> Dropped;
  std::optional<std::string> DroppedText;
  std::lock_guard Guard(FLock);
  FIdentity.reset();
  Dropped = std::move(FDocument);
  DroppedText = std::exchange(FText, std::nullopt);
}

void TStartDocumentPrefetch::Dispose(std::unique_ptr<TXMLDocument> Document) noexcept {
  if (!Document) return;
  try {
    // The task owns the tree: it goes when the task has run, or when the queue drops the task.
    FWorker.Post([Tree = std::shared_ptr<TXMLDocument>(std::move(Document))](std::stop_token) {});
  } catch (...) {
    // Without a thread (or the memory for the task) the tree went here, as the task was made.
  }
}

}  // namespace iw
