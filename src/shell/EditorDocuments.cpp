// The document of an editor window.
#include "shell/EditorDocuments.h"

#include "editor/IWMindMapViewer.h"
#include "model/IWFilerBases.h"
#include "model/CustomImageStores.h"
#include "model/IWMindMaps.h"
#include "model/MapSlides.h"
#include "model/SlidesFilers.h"
#include "storage/Providers.h"

namespace iw {

// Ties one open storage to the map and slides that a viewer shows. Open commits and closes the
// previous document first and keeps the new storage only once its map and slides have loaded, so a
// set FStorage means a loaded document. CommitChanges writes through that storage, while Close
// drops unsaved edits.
TEditorDocument::TEditorDocument(TMindMapViewer& Viewer)
    : FViewer(Viewer), FSlides(std::make_unique<TMapSlides>(Viewer.MindMap())) {}

TEditorDocument::~TEditorDocument() { Close(); }

TMindMapProvider* TEditorDocument::Provider() const noexcept {
  return FStorage ? FStorage->GetProvider() : nullptr;
}

std::string TEditorDocument::DocumentPath() const { return FStorage ? FStorage->GetPath() : std::string(); }

void TEditorDocument::Open(TMindMapProvider& Provider, const std::string& Path) {
  FViewer.CancelInteraction();
  CommitChanges();
  Close();
  std::unique_ptr<TMindMapStorage> Storage = Provider.OpenStorage(Path);
  Storage->Open();
  TMindMap& Map = FViewer.MindMap();
  try {
    // The map only borrows the storage's image store, so both the catch block and Close detach it
    // before the storage is closed.
    Map.SetImageCache(&Storage->GetImageStore());
    Map.LoadFromText(Storage->ReadMindMapXml(), "", TFailureMode::fmRaise, mfkNative);
    TSlidesFiler::LoadFromFile(*FSlides, Storage->GetSlidesFileName());
  } catch (...) {
    Map.Close();
    Map.SetImageCache(nullptr);
    Storage->Close();
    throw;
  }
  Map.SetModified(false);
  FStorage = std::move(Storage);
  FViewer.ScrollToMapCenter();
  FViewer.Invalidate();
}

bool TEditorDocument::CommitChanges() {
  TMindMap& Map = FViewer.MindMap();
  if (!FStorage || !FStorage->IsOpened() || FViewer.ReadOnly() || !Map.IsLoaded() || !Map.IsModified())
    return false;
  // The modified mark is cleared only after Save reports success, so a failed save can be tried
  // again.
  if (!FStorage->Save(Map, FSlides.get())) return false;
  Map.SetModified(false);
  return true;
}

void TEditorDocument::Close() {
  if (!FStorage) return;
  TMindMap& Map = FViewer.MindMap();
  Map.Close();
  FSlides->Clear();
  Map.SetImageCache(nullptr);
  FStorage->Close();
  FStorage.reset();
  FViewer.Invalidate();
}

}  // namespace iw
