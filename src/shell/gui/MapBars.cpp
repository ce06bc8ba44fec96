// The bars over the editor form's map.
#include "shell/gui/MapBars.h"

#include "editor/StorageMindMapEditors.h"
#include "editor/gui/BrainstormForm.h"
#include "editor/gui/MapSearchForm.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"
#include "styles/StylePresets.h"
#include "styles/gui/PresetsFrm.h"

namespace iw {

TMapBars::TMapBars(TMindMapEditorWidget& Editor) : FEditor(Editor) {}

TMapBars::~TMapBars() = default;

void TMapBars::ShowSearch() {
  // Only the first call makes the bar and overlays it; later calls reuse it.
  if (!FSearchBar) {
    FSearchBar = std::make_unique<TMapSearchForm>(FEditor.Editor(), FEditor.Canvas());
    FEditor.add_overlay(*FSearchBar);
  }
  FSearchBar->ShowSearch();
}

// Makes no bar: before the first search this does nothing, so the form can call it on every close
// query.
void TMapBars::HideSearch() {
  if (FSearchBar) FSearchBar->HideBar();
}

void TMapBars::ShowBrainstorm() {
  if (!FBrainstormBar) {
    FBrainstormBar = std::make_unique<TBrainstormForm>(FEditor.Editor(), FEditor.Canvas());
    FEditor.add_overlay(*FBrainstormBar);
  }
  FBrainstormBar->ShowBar();
}

void TMapBars::ShowStylePresets() {
  TMindMap& Map = FEditor.MindMap();
  // Comes before the selection is read, so Element reflects the map after the interaction has
  // ended.
  Map.EndEditorInteraction();
  const TMindMapElement* Element = Map.Selection().GetSelectedElement();
  if (!Element || !StylePresetsFor(Element->GetElementType())) return;
  // The callback holds this and runs when a preset is chosen, so the form's destructor closes the
  // browser before it resets the bars.
  TPresetsForm::ShowPresets(&FEditor.Canvas(), Element, [this](const TStylePreset& Preset) {
    FEditor.MindMap().StyleCommands().ApplyStylePreset(Preset.GetElementStyle());
  });
}

// A bar not made yet counts as unfocused; is_ancestor is true only for widgets inside a bar, not
// the bar itself.
bool TMapBars::HoldsFocus(Gtk::Widget& Focus) const {
  return (FSearchBar && Focus.is_ancestor(*FSearchBar)) || (FBrainstormBar && Focus.is_ancestor(*FBrainstormBar));
}

}  // namespace iw
