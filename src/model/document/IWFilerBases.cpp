// The read driver and services shared by every map reader, the writer base and the program-wide
// filer factory slot.
#include "model/document/IWFilerBases.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapLayoutSteps.h"
#include "model/styles/IWStyleManager.h"
#include "platform/MainLoop.h"

namespace iw {

namespace {

std::unique_ptr<TIWFilerFactory>& FactorySlot() {
  AssertMainThread();
  static std::unique_ptr<TIWFilerFactory> Factory;
  return Factory;
}

}  // namespace

TIWFilerFactory* FilerFactory() noexcept {
  return FactorySlot().get();
}

std::unique_ptr<TIWFilerFactory> SetFilerFactory(std::unique_ptr<TIWFilerFactory> Factory) {
  std::swap(FactorySlot(), Factory);
  return Factory;
}

// ---- Bounds of a read

void CheckReadElementCounts(size_t Topics, size_t Others) {
  if (ReadElementCountsFit(Topics, Others)) return;
  throw EDocumentTooLarge(Format(Translate("error_document_too_large",
                                           "The document is too large to open: it holds more than %s topics or more "
                                           "than %s other elements."),
                                 IntToStr(static_cast<int64_t>(MaxReadTopics)),
                                 IntToStr(static_cast<int64_t>(MaxReadElements))));
}

std::string OutOfMemoryReadingMessage() {
  return Translate("error_out_of_memory_reading", "There is not enough memory to open the document.");
}

// ---- Reader base

TIWMindMapReaderBase::TIWMindMapReaderBase(TMindMap& Map, std::string_view) : FMap(Map) {}

void TIWMindMapReaderBase::ReadSelection(TPastePlacement) {}

void TIWMindMapReaderBase::Read() {
  // The guards end the read in this order on every path: the epilogue makes whatever was read
  // consistent, the load state returns to normal, every change is requested and the bracket
  // closes. The first failure, the reader's own before the epilogue's, is the one that passes on.
  TMapUpdate Update(FMap);
  TScopeExit AnnounceAll([this] { FMap.RequestChanges(mcAll); });
  TLoadStateGuard Loading(FMap, TLoadState::lsReadingDocument);
  TScopeExit Epilogue([this] { EndRead(); });
  ReadMap();
}

void TIWMindMapReaderBase::EndRead() {
  TMindMap& Map = FMap;
  Map.RebuildCentralThemes();
  Map.RemoveDanglingCrossLinks();
  if (TStyleSheet* Sheet = Map.GetStyleSheet()) Sheet->ApplyTo(Map);
  if (!Map.Selection().GetSelectedElement())
    if (TMindMapNode* Main = Map.GetMainCentralTheme()) Map.Selection().SelectElement(Main);
  for (TMindMapNode* Theme : Map.CentralThemes()) Theme->UpdateChildrenVisibility();
  PropagateLayoutKinds(Map);
  Map.UpdateLayout();
}

void TIWMindMapReaderBase::ReadSelectionIntoMap(TIWMindMapReaderBase& Reader, TPastePlacement Placement) {
  // Texts the paste cuts are told once it is in.
  TTopicTextCutNoticeOnce CutNotice;
  TMindMap& Map = Reader.GetMap();
  TMapUpdate Update(Map);
  TLoadStateGuard Pasting(Map, TLoadState::lsReadingSelection);
  Reader.ReadSelection(Placement);
  Map.RequestChanges(mcShowSelection);
}

TMindMapNode* TIWMindMapReaderBase::CreateTopic() {
  // Readers that cannot count ahead stop here.
  CheckReadElementCounts(static_cast<size_t>(FMap.GetNodeCount()) + 1, 0);
  return FMap.CreateLoadingNode();
}

TCrossLink* TIWMindMapReaderBase::CreateCrossLink() {
  return FMap.NewCrossLink(nullptr, nullptr);
}

TNodeGroup* TIWMindMapReaderBase::CreateNodeGroup(const std::vector<TMindMapNode*>& Nodes) {
  return FMap.NewNodeGroup(Nodes);
}

void TIWMindMapReaderBase::RebuildCentralThemes() {
  FMap.RebuildCentralThemes();
}

void TIWMindMapReaderBase::CompleteReadTopics(int FirstNew) {
  // Readers may call this before the central themes are rebuilt: every topic without parent heads
  // a branch.
  const int Count = FMap.GetNodeCount();
  for (int I = 0; I < Count; ++I) {
    TMindMapNode* N = FMap.GetNode(I);
    if (!N->GetParent()) N->UpdateChildrenVisibility();
  }
  for (int I = std::max(FirstNew, 0); I < Count; ++I) FMap.GetNode(I)->EndLoading();
}

// ---- Writer base

void TIWMindMapWriterBase::WriteSelection() {}

}  // namespace iw
