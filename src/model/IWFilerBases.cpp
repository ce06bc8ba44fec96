// The read driver shared by every map reader.
#include "model/IWFilerBases.h"

#include "model/IWMindMaps.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWMindMapsRelations.h"
#include "model/IWStyleManager.h"
#include "model/NestedNodeLayouters.h"

namespace iw {

// Puts the same frame around each format's reading: a load state and an update bracket are opened,
// the subclass creates topics and links, and the derived state is rebuilt before the bracket
// closes. A whole document reads in load state 1 and ends by requesting every change; a pasted
// selection reads in state 2 and asks only for the selection to be shown.
TIWMindMapReaderBase::TIWMindMapReaderBase(TMindMap& Map, std::string_view) : TIWMindMapFilerBase(Map) {}

void TIWMindMapReaderBase::ReadSelection(bool) {}

void TIWMindMapReaderBase::Read() {
  BeginRead();
  try {
    ReadMap();
  } catch (...) {
    EndRead();
    throw;
  }
  EndRead();
}

void TIWMindMapReaderBase::BeginRead() {
  FMap.SetLoadState(1);
  FMap.BeginUpdate();
}

void TIWMindMapReaderBase::EndRead() {
  // Closes the bracket even when a step below throws. The requests are added before EndUpdate,
  // while the bracket still collects them.
  struct TClose {
    TMindMap& Map;
    ~TClose() {
      Map.SetLoadState(0);
      Map.RequestChanges(mcAll);
      Map.EndUpdate();
    }
  } Close{FMap};
  // Comes first because the steps below walk the central themes.
  FMap.RebuildCentralThemes();
  FMap.RemoveDanglingCrossLinks();
  if (TStyleSheet* Sheet = FMap.GetStyleSheet()) Sheet->ApplyTo(FMap);
  if (!FMap.GetSelectedElement())
    if (TMindMapNode* Main = FMap.GetMainCentralTheme()) FMap.SelectElement(Main);
  for (TMindMapNode* Theme : FMap.CentralThemes()) Theme->UpdateChildrenVisibility();
  TNestedNodeLayouter::PropagateLayoutKinds(FMap);
  FMap.UpdateLayout();
}

void TIWMindMapReaderBase::ReadSelectionIntoMap(TIWMindMapReaderBase& Reader, bool AsCentralThemes) {
  TMindMap& Map = Reader.GetMap();
  Map.SetLoadState(2);
  Map.BeginUpdate();
  struct TClose {
    TMindMap& Map;
    ~TClose() {
      Map.SetLoadState(0);
      Map.EndUpdate();
    }
  } Close{Map};
  Reader.ReadSelection(AsCentralThemes);
  Map.RequestChanges(mcShowSelection);
}

TMindMapNode* TIWMindMapReaderBase::CreateTopic() {
  return FMap.CreateLoadingNode();
}

TCrossLink* TIWMindMapReaderBase::CreateCrossLink() {
  return FMap.AddCrossLink(nullptr, nullptr);
}

void TIWMindMapReaderBase::RebuildCentralThemes() {
  FMap.RebuildCentralThemes();
}

// New topics are appended, so with 10 topics before a paste of 3, FirstNew = 10 ends the loading
// of topics 10 to 12. A negative index means all topics.
void TIWMindMapReaderBase::CompleteReadTopics(int FirstNew) {
  for (TMindMapNode* Theme : FMap.CentralThemes()) Theme->UpdateChildrenVisibility();
  for (int I = FirstNew < 0 ? 0 : FirstNew; I < FMap.GetNodeCount(); ++I) FMap.GetNode(I)->EndLoading();
}

}  // namespace iw
