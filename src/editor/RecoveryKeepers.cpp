// The recovery file of an editor control's document.
#include "editor/RecoveryKeepers.h"

#include "editor/StorageMindMapEditors.h"
#include "foundation/Timers.h"
#include "model/document/IWMindMaps.h"
#include "storage/RecoveryFiles.h"

namespace iw {

TRecoveryKeeper::TRecoveryKeeper(TStorageMindMapEditor& Editor, TRecoveryStore& Store, int DelayMs)
    : FEditor(Editor), FStore(Store), FTimer(std::make_unique<TOneShotTimer>()) {
  FTimer->SetInterval(DelayMs);
  FTimer->OnTimer = [this](TTimerPoolComponent&) { WriteNow(); };
  // A recovered map's file is there from the run that made it: the save that follows, even before
  // anything looks at the modified state, must take it away.
  FEditor.OnRecoveredMapLoaded = [this](TStorageMindMapEditor&) { MapMayHaveChanged(); };
  // Reverted or reloaded over: the changes the file holds were given up (the control has already
  // left them, so a look at the modified state would not tell).
  FEditor.OnChangesDiscarded = [this](TStorageMindMapEditor&) { ChangesDiscarded(); };
}

TRecoveryKeeper::~TRecoveryKeeper() {
  FEditor.OnRecoveredMapLoaded = nullptr;
  FEditor.OnChangesDiscarded = nullptr;
}

std::string TRecoveryKeeper::KeptPath() const {
  const TMindMapStorage* Storage = FEditor.DocumentStorage();
  // A control that may not write the document leaves its recovery to the one that may.
  if (!Storage || FEditor.LoadFailed() || !FEditor.WriteLock() || !FEditor.MindMap().IsLoaded()) return {};
  return Storage->GetPath();
}

bool TRecoveryKeeper::WritePending() const noexcept {
  return FTimer->Enabled();
}

void TRecoveryKeeper::RemoveFile() {
  if (FFileMayExist) FStore.Remove(FPath);
  FFileMayExist = false;
}

void TRecoveryKeeper::MapMayHaveChanged() {
  const std::string Path = KeptPath();
  if (Path != FPath) {
    // Saved elsewhere, or another document: the changes are kept under the new path from now on.
    FTimer->SetEnabled(false);
    RemoveFile();
    FPath = Path;
    FRevision = 0;
  }
  const TMindMap& Map = FEditor.MindMap();
  if (Path.empty() || !Map.IsModified()) {
    FTimer->SetEnabled(false);
    // Saved, or brought back to the saved state: nothing is left to recover.
    if (!Path.empty()) RemoveFile();
    FRevision = 0;
    return;
  }
  // Changes not saved yet have their file, or will have it, or it is left from the run that made
  // them (a recovered map): a save removes it.
  FFileMayExist = true;
  // Each change starts the delay anew; a look without a change leaves it running.
  if (Map.ContentRevision() == FRevision) return;
  FRevision = Map.ContentRevision();
  FTimer->SetEnabled(true);
}

void TRecoveryKeeper::WriteNow() {
  FTimer->SetEnabled(false);
  const std::string Path = KeptPath();
  const TMindMap& Map = FEditor.MindMap();
  if (Path.empty() || Path != FPath || !Map.IsModified()) return;
  FRevision = Map.ContentRevision();
  FStore.Write(Path, Map.SaveToText(TMindMapFormatKind::mfkNative));
  FFileMayExist = true;
}

void TRecoveryKeeper::DocumentLeaving() {
  FTimer->SetEnabled(false);
  if (!FEditor.MindMap().IsModified()) RemoveFile();
  FPath.clear();
  FRevision = 0;
  FFileMayExist = false;
}

void TRecoveryKeeper::ChangesDiscarded() {
  FTimer->SetEnabled(false);
  const std::string Path = FPath.empty() ? KeptPath() : FPath;
  if (!Path.empty()) FStore.Remove(Path);
  FFileMayExist = false;
  // The changes given up are not written again by a later look at the map.
  FRevision = FEditor.MindMap().ContentRevision();
}

}  // namespace iw
