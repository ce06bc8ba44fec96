// The editor layer's program-wide services, owned by one object per run (platform/ServiceOwners.h).
#pragma once

#include <memory>

#include "platform/ServiceOwners.h"

namespace iw {

class TEditorOptions;
class TIWSpellChecker;
class TRecentStorageList;
class TSnapEngineOptions;

// Made in this order, freed in the reverse order. The start-up fills the spell checker's slot; the
// others are made on first use, as the options read the environment when they are made.
struct TEditorServices {
  TEditorServices();
  ~TEditorServices();
  TEditorServices(const TEditorServices&) = delete;
  TEditorServices& operator=(const TEditorServices&) = delete;

  // The run's spell checker; SpellChecker() answers the newest checker alive, this one in the
  // program.
  std::unique_ptr<TIWSpellChecker> SpellChecker;
  // The editor's options (EditorOptions) and the snapping's (SnapEngineOptions), kept by the
  // settings.
  std::unique_ptr<TEditorOptions> Options;
  std::unique_ptr<TSnapEngineOptions> SnapOptions;
  // The documents opened last (TStorageHistoryManager::GetRecentList).
  std::unique_ptr<TRecentStorageList> RecentStorages;
};

using TEditorServiceOwner = TServiceOwner<TEditorServices>;

// The services of the newest editor owner alive (or of the fallback, see TServiceOwner).
TEditorServices& EditorServices();

}  // namespace iw
