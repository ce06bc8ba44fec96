// The editor layer's program-wide services.
#include "editor/EditorServices.h"

#include "editor/EditorOptions.h"
#include "editor/SnapEngines.h"
#include "editor/SpellCheckers.h"
#include "editor/StorageHistory.h"

namespace iw {

// Constructor and destructor are defined here, where the types owned through unique_ptr are
// complete; EditorServices() asks the current owner.
TEditorServices::TEditorServices() = default;
TEditorServices::~TEditorServices() = default;

TEditorServices& EditorServices() {
  return TEditorServiceOwner::Services();
}

}  // namespace iw
