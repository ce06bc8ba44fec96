// The start document read ahead.
#include "model/filers/MapReadAhead.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "foundation/XMLParseAhead.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"

namespace iw {

namespace {

// The map the document is read into, with its reader. The worker that parsed the text checks the
// document and makes its topics in its own heap, where the freed nodes of the tree make room for
// them; until Finish or IsReadOf waits for it, only the worker touches them: the map observes
// nothing, and the topics take their style data from the main thread.
class TIwdxMapReadAhead final : public TMapReadAhead {
 public:
  TIwdxMapReadAhead() : FMap(std::make_unique<TMindMap>(nullptr)) {
    FMap->StopObservingStyleManager();
    FCentralThemeData = &StyleManager().GetCentralThemeData();
    // The bracket and load state of a read, until this object goes.
    FUpdate.emplace(*FMap);
    FLoading.emplace(*FMap, TLoadState::lsReadingDocument);
  }

  ~TIwdxMapReadAhead() noexcept override { Join(); }

  // False when there is no worker to read the topics on.
  bool Start() {
    FStarted = RunOnXMLAheadWorker([this] {
      try {
        ReadTopics();
      } catch (...) {
        FError = std::current_exception();
      }
      std::lock_guard Guard(FLock);
      FDone = true;
      FDoneChanged.notify_all();
    });
    return FStarted;
  }

  bool IsReadOf(std::string_view Text) const override {
    Join();
    return FChecked && Text == FText;
  }

  TMindMap& Finish(TNamedPngSurfaceCache* Images) override {
    Join();
    FReader->SetReadingOnWorker(false);
    std::string().swap(FText);
    if (FError) std::rethrow_exception(FError);
    FMap->SetImageCache(Images);
    FReader->ReadMapMeta(*FMindMap);
    FReader->ReadMapTail(*FMindMap);
    FReader.reset();
    return *FMap;
  }

 private:
  // On the worker.
  void ReadTopics() {
    TXMLDocument Parsed;
    if (!TakeXMLParsedAheadIfDone(FText, Parsed)) return;
    FReader = std::make_unique<TIwdxMindMapReader>(*FMap, Parsed);
    FReader->SetLoadingStyleData(FCentralThemeData);
    FReader->SetReadingOnWorker(true);
    FMindMap = FReader->CheckMapQuietly();
    if (!FMindMap) {
      // The map that opens the text reads it, and meets the failure with its message.
      std::string().swap(FText);
      return;
    }
    FChecked = true;
    FReader->ReadMapTopics(*FMindMap);
  }

  void Join() const noexcept {
    if (!FStarted) return;
    std::unique_lock Guard(FLock);
    FDoneChanged.wait(Guard, [this] { return FDone; });
  }

  std::string FText;
  // Holds the document of the map that takes it once that map has it; goes after the bracket.
  std::unique_ptr<TMindMap> FMap;
  TMindNodeStyleData* FCentralThemeData = nullptr;
  std::unique_ptr<TIwdxMindMapReader> FReader;
  std::optional<TMapUpdate> FUpdate;
  std::optional<TLoadStateGuard> FLoading;
  const TXMLElement* FMindMap = nullptr;
  bool FChecked = false;
  std::exception_ptr FError;
  bool FStarted = false;
  mutable std::mutex FLock;
  mutable std::condition_variable FDoneChanged;
  bool FDone = false;
};

}  // namespace

void StartMapReadAhead() {
  auto Ahead = std::make_unique<TIwdxMapReadAhead>();
  if (Ahead->Start()) SetMapReadAhead(std::move(Ahead));
}

}  // namespace iw
