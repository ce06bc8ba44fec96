// The editor layer's program-wide services, owned by one object per run (platform/ServiceOwners.h).
#pragma once

#include <memory>

#include "platform/ServiceOwners.h"

namespace iw {

class TIWSpellChecker;

// Made in this order, freed in the reverse order. The start-up fills the slots as its stages come.
struct TEditorServices {
  TEditorServices();
  ~TEditorServices();
  TEditorServices(const TEditorServices&) = delete;
  TEditorServices& operator=(const TEditorServices&) = delete;

  // The run's spell checker; SpellChecker() answers the newest checker alive, this one in the
  // program.
  std::unique_ptr<TIWSpellChecker> SpellChecker;
};

using TEditorServiceOwner = TServiceOwner<TEditorServices>;

// The services of the newest editor owner alive (or of the fallback, see TServiceOwner).
TEditorServices& EditorServices();

}  // namespace iw
