// Random edits of a map, each recorded for undo, mixed with undo, redo, two-phase operations that
// are committed or cancelled, selection queries and hit tests. After every step every element
// belongs to the map and the selection agrees with its flags; an undo followed by a redo, and a
// cancelled operation, give back the very same document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestFilers.h"
#include "foundation/IWUndoManagers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsHitTests.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/styles/IWStyleManager.h"

using namespace iw;

namespace {

// Plays the input as up to 120 steps on one map, each choosing an operation and two topics, and
// runs CheckMap after each step. Edits usually push an undo state first, which gives the later
// undo and redo steps something to work on. Documents are compared as saved text, since undo may
// rebuild the elements and pointers prove nothing. Check takes its line number as a default
// argument, which is evaluated at the call, so a failure names the caller's line.
void Check(bool Ok, int Line = __builtin_LINE()) {
  if (Ok) return;
  std::fprintf(stderr, "check failed at line %d\n", Line);
  std::abort();
}

class TInput {
 public:
  TInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool More() const { return FPos < FSize; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  // At most 15 bytes, fewer when the input ends. The bytes are taken raw, so zeros and broken
  // UTF-8 reach the map's texts.
  std::string Text() {
    const size_t Length = Byte() % 16;
    std::string S;
    for (size_t I = 0; I < Length && More(); ++I) S += static_cast<char>(Byte());
    return S;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// Null when the map has no topics, which can happen once central themes are deleted; no byte is
// used up then.
TMindMapNode* Pick(TMindMap& Map, TInput& In) {
  return Map.GetNodeCount() ? Map.GetNode(In.Byte() % Map.GetNodeCount()) : nullptr;
}

// The document as a snapshot holds it.
std::string Document(TMindMap& Map) {
  // The selected element gets its identifier before saving, so that two texts of the same state do
  // not differ by it. This changes the element, hence the non-const map.
  if (TMindMapElement* E = Map.Selection().GetSelectedElement()) E->EnsureGuid();
  return Map.SaveToText(TMindMapFormatKind::mfkNative);
}

// Walks topics, links and selection separately and compares them, so an element that one list
// dropped and another kept is found.
void CheckMap(TMindMap& Map) {
  auto Owned = [&Map](TMindMapElement& E) { Check(E.GetMap() == &Map); };
  auto OwnedComposite = [&](TCompositeElement& C) {
    Owned(C);
    for (int I = 0; I < C.GetElementCount(); ++I) Owned(*C.GetElement(I));
  };
  int Selected = 0;
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode* N = Map.GetNode(I);
    OwnedComposite(*N);
    OwnedComposite(N->GetParentRelation());
    if (TMindMapNode* P = N->GetParent()) Check(Map.IndexOfNode(P) >= 0);
    Selected += N->Selected;
  }
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    TCrossLink* L = Map.GetCrossLink(I);
    OwnedComposite(*L);
    // A link that outlived the deletion of one of its ends is caught here.
    Check(Map.IndexOfNode(L->Source) >= 0 && Map.IndexOfNode(L->Target) >= 0);
  }
  const std::vector<TMindMapElement*>& S = Map.Selection().GetSelection(etsNodes);
  for (TMindMapElement* E : S) Check(E->Selected && Map.ContainsNode(E));
  // The loop above proves that listed topics are flagged; the equal count covers the other
  // direction. Three flagged topics with two in the list fail.
  Check(static_cast<int>(S.size()) == Selected);
  const std::vector<TMindMapNode*> Roots = Map.Selection().GetSelectedRootNodes();
  Check(Roots.size() <= S.size());
  for (TMindMapNode* R : Roots) Check(R->Selected);
  // A map without a main central theme is accepted; if there is one, it must be a root.
  if (TMindMapNode* Main = Map.GetMainCentralTheme()) Check(!Main->GetParent());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Styles = [] {
    TStyleManager& M = StyleManager();
    M.AddColorScheme(std::make_unique<TSimpleColorScheme>("fuzz.scheme", 0xE0E0E0, 0x404040));
    M.AddStyleSheet(std::make_unique<TStyleSheet>("fuzz.sheet", "fuzz.scheme", sbsRoundRect, penCable));
    return true;
  }();
  (void)Styles;
  // Static, so the filers stay registered for the whole process and not just for one input.
  static iwtest::TScopedTestFilers Filers;
  TInput In(Data, Size);
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  int Steps = 0;
  while (In.More() && Steps++ < 120) {
    const uint8_t Op = In.Byte() % 18;
    // The state is pushed before the edit, as undo has to return to what was there before. One
    // byte value in four skips the push, so unrecorded edits occur too. Operations from 10 up do
    // not read this byte.
    if (Op < 10 && (In.Byte() & 3)) Map.PushUndo("Step");
    // Picked anew in each step, because a topic from an earlier step may be gone after a delete or
    // an undo.
    TMindMapNode* A = Pick(Map, In);
    TMindMapNode* B = Pick(Map, In);
    switch (Op) {
      case 0:
        if (A) Map.NewNode(A, {double(In.Byte()), double(In.Byte())})->SetText(In.Text(), tfPlain);
        break;
      case 1:
        Map.CreateCentralTheme(In.Text());
        break;
      case 2:
        Map.DeleteNode(A);
        break;
      case 3:
        if (A && B && A->CanMoveTo(B)) {
          A->ChangeParent(B);
          // Done right after the change of parent, before CheckMap asks for the main central
          // theme.
          Map.RebuildCentralThemes();
        }
        break;
      case 4:
        if (A) A->SetCollapsed(!A->IsCollapsed());
        break;
      case 5:
        // A hidden central theme is shown again when a document is read; only branches hide.
        if (A && A->GetParent()) A->SetHidden(!A->IsHidden());
        break;
      case 6:
        if (A) A->SetText(In.Text(), static_cast<TTextFormat>(In.Byte() % 3));
        break;
      case 7:
        if (A)
          (In.Byte() & 1) ? Map.Selection().SelectElement(A)
                          : Map.Selection().ToggleSelected(A, static_cast<TSelectionRole>(In.Byte() & 1));
        break;
      case 8:
        if (A && B && A != B) Map.NewCrossLink(A, B);
        break;
      case 9:
        Map.SetTitle(In.Text());
        break;
      case 10:
        if (Map.CanUndo()) {
          // A document read without a selection selects its main central theme.
          const bool Whole = Map.Selection().GetSelectedElement() != nullptr;
          // Taken before Undo, while the map is in the state that Redo must bring back.
          const std::string Now = Document(Map);
          Map.Undo();
          Check(Map.CanRedo());
          Map.Redo();
          Check(!Whole || Document(Map) == Now);
          // Leaves an entry to redo for a later step in about half of the cases.
          if (In.Byte() & 1) Map.Undo();
        }
        break;
      case 11:
        if (Map.CanRedo()) Map.Redo();
        break;
      case 12: {
        const bool Whole = Map.Selection().GetSelectedElement() != nullptr;
        // State holds the document from before the move; the next byte decides whether it becomes
        // an undo step or is put back.
        std::shared_ptr<TIWUndoState> State = Map.BeginMoveOperation();
        if (A) A->SetPosition({double(In.Byte()) - 100, double(In.Byte()) - 100});
        if (In.Byte() & 1) {
          const int Count = Map.GetUndoCount();
          Map.CommitUndoableOperation(State);
          // The undo list holds at most 100 entries: 40 become 41, but 100 stay 100 after the
          // commit.
          Check(Map.GetUndoCount() == std::min(Count + 1, 100));
        } else {
          // Copied before the cancel, so the comparison does not depend on what happens to State.
          const std::string Before = State->Snapshot;
          Map.CancelUndoableOperation(State);
          Check(!Whole || Document(Map) == Before);
        }
        break;
      }
      case 13:
        // Three separate bytes, so the selection calls run in any combination, and with a null
        // topic when the map is empty.
        if (In.Byte() & 1) Map.Selection().FocusElement(A);
        if (In.Byte() & 1) Map.Selection().KeepPrimarySelection();
        if (In.Byte() & 1) Map.Selection().DeselectInvisible(static_cast<TSingleSelection>(In.Byte() & 1));
        Map.Selection().SelectionHoldsAllCentralThemes();
        break;
      case 14: {
        Map.UpdateLayout();
        const TFloatPoint P{double(In.Byte()) * 2, double(In.Byte()) * 2};
        Map.HitTests().HitTest(P, A, static_cast<TContainedElements>(In.Byte() & 1));
        Map.HitTests().FindNodeAt(P);
        if (A) Map.HitTests().FindDropParent(A, {A, B ? B : A}, P);
        break;
      }
      case 15:
        Map.SetMainCentralTheme(A);
        break;
      case 16:
        // Null means there is no topic to move, so nothing is changed.
        if (TMindMapNode* N = Map.PushUndoForSelectedNode("Move")) N->SetPosition({double(In.Byte()), 0});
        break;
      case 17:
        Map.RevealNode(A);
        break;
    }
    CheckMap(Map);
  }
  return 0;
}
