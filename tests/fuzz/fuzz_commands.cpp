// Random sequences of the map's editing commands on random selections, with undo, redo and map
// searches between them, on a map in a view that is sometimes idle (when the next step's snapshot
// is written ahead; debug builds check it against a fresh one at every step); after every step
// nothing outside the elements (selection, search results, group borders, cross links) may point
// at an element that is gone, and the tree holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_set>
#include <vector>

#include "../model/RecordingMindMapEditor.h"
#include "FuzzKit.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "platform/MainLoop.h"

using namespace iw;

namespace {

using fuzzkit::Check;
using fuzzkit::Pick;
using fuzzkit::TReader;

// Every element reachable from the map, then every pointer held beside them read through.
void CheckMap(const TMindMap& Map) {
  // Holds addresses only, so looking up a pointer here never reads the element behind it. The set
  // has to be filled before the lookups that depend on it.
  std::unordered_set<const TMindMapElement*> Live;
  // Goes one level deep: the composite itself and the elements it directly contains.
  auto Add = [&](const TCompositeElement& C) {
    Live.insert(&C);
    for (int I = 0; I < C.GetElementCount(); ++I) Live.insert(C.GetElement(I));
  };
  size_t Roots = 0;
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode* N = Map.GetNode(I);
    Add(*N);
    // A relation is a composite of its own and can be selected, so it and its contents are
    // registered beside the node.
    Add(N->GetParentRelation());
    if (!N->GetParent()) ++Roots;
  }
  // Needs a second pass, because a parent may stand at a higher index than its child and would not
  // yet be in Live during the first.
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode* N = Map.GetNode(I);
    if (N->GetParent()) Check(Live.count(N->GetParent()) == 1);
    for (const TMindMapNode* C : N->Children()) Check(C->GetParent() == N);
  }
  // Equal counts, together with the next check, catch a parentless node left out of the central
  // themes.
  Check(Roots == Map.CentralThemes().size());
  for (const TMindMapNode* T : Map.CentralThemes()) Check(Live.count(T) && !T->GetParent());
  // Links join Live as they are visited, so both ends must be among the nodes, relations and
  // contained elements gathered above, or links already visited.
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    const TCrossLink* L = Map.GetCrossLink(I);
    Add(*L);
    Check(Live.count(L->Source) && Live.count(L->Target));
  }
  // Groups are registered before the selection is checked, since a group can be selected too. A
  // group that lost its last member must be gone from the map.
  for (int I = 0; I < Map.GetNodeGroupCount(); ++I) {
    const TNodeGroup* G = Map.GetNodeGroup(I);
    Live.insert(G);
    Check(G->GetNodeCount() > 0);
    for (const TMindMapNode* N : G->Nodes()) Check(Live.count(N) == 1);
  }
  // The lookup comes first, so the flag is read only from an element known to be live.
  for (const TMindMapElement* E : Map.Selection().GetSelection(etsAll)) Check(Live.count(E) && E->Selected);
  for (const TMindMapElement* E : Map.Search().SearchResults()) Check(Live.count(E) && E->GetElementType() != etNone);
}

// Kinds 0 and 5 keep the picked topic, as do 2, 3 and 4 when there is no contained element, link
// or group to take. An empty map leaves the selection alone.
void SelectSome(TMindMap& Map, TReader& R) {
  TMindMapNode* A = Pick(Map, R);
  if (!A) return;
  const uint8_t Kind = R.Byte() % 6;
  TMindMapElement* E = A;
  if (Kind == 1) E = &A->GetParentRelation();
  if (Kind == 2 && A->HasElements()) E = A->GetElement(0);
  if (Kind == 3 && Map.GetCrossLinkCount()) E = Map.GetCrossLink(R.Byte() % Map.GetCrossLinkCount());
  if (Kind == 4 && Map.GetNodeGroupCount()) E = Map.GetNodeGroup(R.Byte() % Map.GetNodeGroupCount());
  if (R.Byte() & 1)
    Map.Selection().SelectElement(E);
  else
    Map.Selection().ToggleSelected(E, TSelectionRole::srAdded);
}

}  // namespace

// The input is a small program: each step reads an operation byte, two topic picks, the
// operation's own arguments and an idle byte. Reading more, fewer or reordered bytes changes what
// stored inputs do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzzkit::EnsureStyles();
  TReader R(Data, Size);
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  // Parents are taken at indices 0, 0, 1, 1, 2, 2; each exists already, as the map has gained one
  // node per earlier round.
  for (int I = 0; I < 6; ++I)
    Map.NewNode(Map.GetNode(I / 2), {double(I) * 50, 40})->SetText("topic " + std::to_string(I), tfPlain);
  // The commands' new topics and labels go untaken: their steps are recorded at once, as when the
  // user ends every in-place edit at once.
  Map.SetEditor(std::make_shared<iwtest::TRecordingMindMapEditor>());
  // The cap bounds the time one input can take. A step begun on the last byte still completes,
  // with zeros for the rest.
  int Steps = 0;
  while (R.More() && Steps++ < 80) {
    const uint8_t Op = R.Byte() % 32;
    // Both picks are made for every operation, used or not. They may be the same topic, and both
    // are null once the map is empty, so commands given A or B must accept null.
    TMindMapNode* A = Pick(Map, R);
    TMindMapNode* B = Pick(Map, R);
    switch (Op) {
      case 0:
        SelectSome(Map, R);
        break;
      case 1:
        Map.StructureCommands().AddChild();
        break;
      case 2:
        Map.StructureCommands().AddSibling();
        break;
      case 3:
        Map.StructureCommands().InsertNode();
        break;
      case 4:
        Map.StructureCommands().AddLabel();
        break;
      case 5:
        Map.StructureCommands().AddCrossLink(A, B);
        break;
      case 6:
        Map.StructureCommands().DeleteSelection();
        break;
      case 7:
        Map.StructureCommands().DeleteKeepChildren();
        break;
      case 8:
        // The position runs from -2 to 9, thus also below zero: byte 0 gives -2, byte 23 gives 9.
        Map.StructureCommands().MoveNode(A, (R.Byte() & 1) ? B : nullptr, R.Byte() % 12 - 2);
        break;
      case 9:
        (R.Byte() & 1) ? Map.StructureCommands().OrderUp() : Map.StructureCommands().OrderDown();
        break;
      case 10:
        Map.StructureCommands().Reorder(static_cast<TDirection>(R.Byte() & 1));
        break;
      case 11:
        Map.StructureCommands().Flip(static_cast<TFlipAxis>(R.Byte() & 1));
        break;
      case 12:
        Map.StructureCommands().Rotate(std::numbers::pi / (1 + R.Byte() % 4));
        break;
      case 13:
        (R.Byte() & 1) ? Map.StructureCommands().Collapse() : Map.StructureCommands().FullExpand();
        break;
      case 14:
        (R.Byte() & 1) ? Map.StructureCommands().FullHide() : Map.StructureCommands().Show();
        break;
      case 15:
        (R.Byte() & 1) ? Map.StructureCommands().Hide() : Map.StructureCommands().FullShow();
        break;
      case 16:
        Map.StructureCommands().AddNodeGroup(TNodeGroupStyle());
        break;
      case 17:
        if (Map.GetNodeGroupCount()) Map.StructureCommands().ToggleNodeGroupMember(Map.GetNodeGroup(0), A);
        break;
      case 18:
        // The word "found" is one of the two searched for in case 27, so editing texts changes
        // what a search matches.
        Map.ContentCommands().SetNodeText(A, "found " + std::to_string(R.Byte()), tfPlain);
        break;
      case 19:
        // Repeats the byte in three channels: 0x40 becomes 0x404040.
        Map.StyleCommands().SetFillColor(R.Byte() * 0x10101u);
        break;
      case 20:
        Map.StyleCommands().CopyStyle();
        break;
      case 21:
        // A paste may be refused with an exception; the map must still pass CheckMap afterwards.
        try {
          Map.StyleCommands().PasteStyle();
        } catch (const std::exception&) {
        }
        break;
      case 22:
        Map.ContentCommands().ToggleChecked();
        break;
      case 23:
        Map.ContentCommands().SetLayout(TLayoutOptions(static_cast<TLayoutMode>(R.Byte() % 4)));
        break;
      case 24:
        Map.StyleCommands().ClearCustomization();
        break;
      case 25:
        Map.Undo();
        break;
      case 26:
        Map.Redo();
        break;
      case 27: {
        TMindMapSearchData D;
        D.SetText((R.Byte() & 1) ? "found" : "topic");
        D.Criteria = R.Byte() % 16;
        Map.Search().SetSearchData(D);
        Map.Search().SetSearchNotes(R.Byte() & 1);
        break;
      }
      case 28:
        Map.ContentCommands().SetIcon((R.Byte() & 1) ? "ic8_48_ok" : "");
        break;
      case 29:
        Map.StructureCommands().SortChildren();
        break;
      case 30:
        Map.UpdateLayout();
        break;
      case 31:
        // Deletes without going through the selection, so A may be selected, grouped, linked or a
        // search result at that moment.
        Map.DeleteNode(A);
        break;
    }
    // Comes before the idle work, so a dangling pointer shows up right after the operation that
    // left it.
    CheckMap(Map);
    // The view is painted and the program idle.
    if ((R.Byte() & 3) == 0) {
      Map.UpdateLayout();
      ProcessPendingCalls();
    }
  }
  // Pending calls are run while Map still exists, so that none is left over for the next input.
  Map.SetEditor(nullptr);
  ProcessPendingCalls();
  return 0;
}
