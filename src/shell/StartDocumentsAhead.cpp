// The first start document read ahead.
#include "shell/StartDocumentsAhead.h"

#include "foundation/StartDocumentPrefetch.h"
#include "model/filers/IWFilers.h"
#include "storage/ExternalStorages.h"

namespace iw {

std::unique_ptr<TStartDocumentPrefetch> PrefetchStartDocument(const std::vector<std::string>& Params,
                                                              size_t LargeText) {
  // Only the archive and the text the storage will read from it: file system calls, libzip and the
  // XML parser, none of which shares state with the main thread.
  if (Params.empty() || !TExternalMindMapStorage::IsZipFile(Params.front())) return nullptr;
  // The first version's maps are read from their text by the open: no tree is made for them.
  return std::make_unique<TStartDocumentPrefetch>(
      Params.front(),
      [Path = Params.front()] {
        std::string Text = ReadDocumentFileXml(Path);
        // Returned by name, not through a conditional, which would copy it (8.6 MB at 100 000 topics).
        if (IsV1Document(Text)) return std::string();
        return Text;
      },
      LargeText);
}

}  // namespace iw
