// The first start document parsed ahead.
#include "shell/StartDocumentsAhead.h"

#include "foundation/XMLParseAhead.h"
#include "platform/HeapReserve.h"
#include "storage/ExternalStorages.h"

namespace iw {

TStartDocumentAhead::TStartDocumentAhead(const std::vector<std::string>& Params) {
  // Only the archive and the text the storage will read from it: file system calls, libzip and the
  // XML parser, none of which shares state with the main thread.
  if (Params.empty() || !TExternalMindMapStorage::IsZipFile(Params.front())) return;
  // Its topics are made by the same worker, in its heap (StartMapReadAhead).
  ParseXMLAhead([Path = Params.front()] { return ReadDocumentFileXml(Path, ReserveHeapForXMLAhead); });
}

TStartDocumentAhead::~TStartDocumentAhead() {
  DropXMLParsedAhead();
  JoinHeapPrefault();
}

}  // namespace iw
