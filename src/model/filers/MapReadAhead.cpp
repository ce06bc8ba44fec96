// The start document's topics made ahead.
#include "model/filers/MapReadAhead.h"

#include <cassert>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "foundation/HVXMLDOM.h"
#include "foundation/StartDocumentPrefetch.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "platform/MainLoop.h"

namespace iw {

namespace {

// The map the document is read into, with its reader. Made on the main thread; the worker makes
// the topics in its own heap, where the freed elements of the tree make room for them. Until the
// open takes this object only the worker touches the map: it observes nothing, and its topics take
// their style data from the style manager handed in, not from the program's globals.
class TIwdxMapReadAhead final : public TStartDocumentPrefetch::TBuild, public TMapReadAhead {
 public:
  explicit TIwdxMapReadAhead(TStyleManager& Styles)
      : FStyles(&Styles), FCentralThemeData(&Styles.GetCentralThemeData()), FMap(std::make_unique<TMindMap>(nullptr)) {
    FMap->StopObservingStyleManager();
    // The bracket and load state of a read, until this object goes.
    FUpdate.emplace(*FMap);
    FLoading.emplace(*FMap, TLoadState::lsReadingDocument);
  }

  ~TIwdxMapReadAhead() noexcept override {
    // The reader's rest of the tree before the map and its bracket.
    FReader.reset();
  }

  // On the worker.
  bool Run(std::unique_ptr<TXMLDocument>& Tree) noexcept override {
    try {
      auto Reader = std::make_unique<TIwdxMindMapReader>(*FMap, *Tree);
      const TXMLElement* MindMap = Reader->CheckMapQuietly();
      if (!MindMap || !TIwdxMindMapReader::HasPlainTopicsOnly(*MindMap)) {
        // The open reads the document as ever, and meets a failure with its message.
        Reader->GiveTreeBack(*Tree);
        return false;
      }
      Reader->SetLoadingStyleData(FCentralThemeData);
      FMindMap = MindMap;
      FReader = std::move(Reader);
      FReader->ReadMapTopics(*FMindMap);
    } catch (...) {
      // What the main thread raises for the same document is the one the open shows.
      FError = std::current_exception();
    }
    Tree.reset();
    return true;
  }

  TMindMap& Finish(TNamedPngSurfaceCache* Images) override {
    AssertMainThread();
    // The topics point into this style manager's data.
    assert(&StyleManager() == FStyles && "the start map was built with the program's style manager");
    if (FError) std::rethrow_exception(FError);
    FMap->SetImageCache(Images);
    FReader->ReadMapMeta(*FMindMap);
    FReader->ReadMapTail(*FMindMap);
    FReader.reset();
    return *FMap;
  }

 private:
  TStyleManager* const FStyles;
  TMindNodeStyleData* const FCentralThemeData;
  std::unique_ptr<TMindMap> FMap;
  std::optional<TMapUpdate> FUpdate;
  std::optional<TLoadStateGuard> FLoading;
  std::unique_ptr<TIwdxMindMapReader> FReader;
  const TXMLElement* FMindMap = nullptr;
  std::exception_ptr FError;
};

}  // namespace

void BuildStartMapAhead(TStartDocumentPrefetch& Prefetch, TStyleManager& Styles) {
  AssertMainThread();
  Prefetch.Build(std::make_unique<TIwdxMapReadAhead>(Styles));
}

}  // namespace iw
