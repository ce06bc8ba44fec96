// The first start document read ahead.
#include "shell/StartDocumentsAhead.h"

#include "foundation/StartDocumentPrefetch.h"
#include "storage/ExternalStorages.h"

namespace iw {

std::unique_ptr<TStartDocumentPrefetch> PrefetchStartDocument(const std::vector<std::string>& Params) {
  // Only the archive and the text the storage will read from it: file system calls, libzip and the
  // XML parser, none of which shares state with the main thread.
  if (Params.empty() || !TExternalMindMapStorage::IsZipFile(Params.front())) return nullptr;
  return std::make_unique<TStartDocumentPrefetch>(Params.front(),
                                                  [Path = Params.front()] { return ReadDocumentFileXml(Path); });
}

}  // namespace iw
