// The first start document parsed ahead.
#include "shell/StartDocumentsAhead.h"

#include "foundation/XMLParseAhead.h"
#include "model/filers/IWFilers.h"
#include "platform/HeapReserve.h"
#include "storage/ExternalStorages.h"

namespace iw {

TStartDocumentAhead::TStartDocumentAhead(const std::vector<std::string>& Params) {
  // Only the archive and the text the storage will read from it: file system calls, libzip and the
  // XML parser, none of which shares state with the main thread.
  if (Params.empty() || !TExternalMindMapStorage::IsZipFile(Params.front())) return;
  ParseXMLAhead([Path = Params.front()] {
    std::string Xml = ReadDocumentFileXml(Path, ReserveHeapForXMLAhead);
    // A large map's topics are made on the main thread once its window is up: its heap's pages
    // are faulted in while the toolkit starts.
    PrefaultHeapReserve(HeapAheadOfTopics(CountTopicTags(Xml), 0));
    return Xml;
  });
}

TStartDocumentAhead::~TStartDocumentAhead() {
  DropXMLParsedAhead();
  JoinHeapPrefault();
}

}  // namespace iw
