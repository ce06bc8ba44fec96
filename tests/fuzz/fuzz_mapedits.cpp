// Random sequences of edits on a map (topics made, moved, deleted, folded, hidden, styled, given
// texts, labels, pictures and links, selected and hit) with the layout brought up to date between
// them; checks the invariants of the topic tree and of the selection after every step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsWrap.h"
#include "model/styles/IWStyleManager.h"

using namespace iw;

namespace {

using fuzzkit::Check;
using fuzzkit::Pick;
using fuzzkit::TReader;

// Walks every topic and checks its links from both ends. Since a topic's level must be its
// parent's plus one, and 0 without a parent, a cycle of parents cannot pass.
void CheckMap(TMindMap& Map) {
  int Themes = 0;
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode* N = Map.GetNode(I);
    if (TMindMapNode* P = N->GetParent()) {
      Check(P->Children()[static_cast<size_t>(N->GetIndex())] == N);
      // A parent must itself be listed in the map, which catches a child left behind when its
      // parent was deleted.
      Check(Map.IndexOfNode(P) >= 0);
      Check(N->GetLevel() == P->GetLevel() + 1);
    } else {
      ++Themes;
      Check(N->GetLevel() == 0);
    }
    for (TMindMapNode* C : N->Children()) Check(C->GetParent() == N);
    // Case 4 toggles folding on topics with or without children, and cases 2 and 3 can take the
    // last child away; neither may leave a childless topic folded.
    if (N->IsCollapsed()) Check(N->GetChildCount() > 0);
  }
  // Topics without a parent must agree in number with the central themes the map counts itself.
  Check(Themes == Map.GetCentralThemeCount());
  for (TMindMapElement* E : Map.Selection().GetSelection(etsAll)) Check(E->Selected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // Runs on the first input only; later inputs in the same process find the scheme and the sheet
  // registered. The sheet refers to its scheme by key.
  static const bool Styles = [] {
    TStyleManager& M = StyleManager();
    M.AddColorScheme(std::make_unique<TSimpleColorScheme>("fuzz.scheme", 0xE0E0E0, 0x404040));
    M.AddStyleSheet(std::make_unique<TStyleSheet>("fuzz.sheet", "fuzz.scheme", sbsRoundRect, penCable));
    return true;
  }();
  (void)Styles;
  TReader R(Data, Size);
  TNamedPngSurfaceCache Cache;
  // Case 17 uses these names. The extreme width of the first picture puts the size check after the
  // last layout to the test.
  Cache.SetSurface("wide", MakeSizedPicture(100000, 1));
  Cache.SetSurface("photo", MakeSizedPicture(300, 200));
  // The map gets a pointer to the cache, so the cache is declared first and destroyed last.
  TMindMap Map(&Cache);
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  int Steps = 0;
  // The cap of 200 steps bounds the time a long input can take.
  while (R.More() && Steps++ < 200) {
    // Reduces the byte to one of the twenty cases: 47 becomes 7, a change of the selection.
    const uint8_t Op = R.Byte() % 20;
    TMindMapNode* A = Pick(Map, R);
    TMindMapNode* B = Pick(Map, R);
    switch (Op) {
      case 0:
        if (A) Map.NewNode(A, {double(R.Byte()), double(R.Byte())});
        break;
      case 1:
        Map.CreateCentralTheme(R.Text());
        break;
      case 2:
        Map.DeleteNode(A);
        break;
      case 3:
        // A and B are picked independently and may be the same topic or lie on one branch, so
        // CanMoveTo is asked before the parent changes.
        if (A && B && A->CanMoveTo(B)) {
          A->ChangeParent(B);
          // A move can turn a central theme into a child, so the list is rebuilt before CheckMap
          // compares the counts.
          Map.RebuildCentralThemes();
        }
        break;
      case 4:
        if (A) A->SetCollapsed(!A->IsCollapsed());
        break;
      case 5:
        if (A) A->SetHidden(!A->IsHidden());
        break;
      case 6:
        if (A) A->SetText(R.Text(), static_cast<TTextFormat>(R.Byte() % 3));
        break;
      case 7:
        if (A) {
          TMindMapElement* E = A;
          if (R.Byte() & 1) E = &A->GetParentRelation();
          // Overrides the choice of the relation. The byte is read only if the topic has elements.
          if (A->HasElements() && (R.Byte() & 1)) E = A->GetElement(0);
          if (R.Byte() & 1)
            Map.Selection().SelectElement(E);
          else
            Map.Selection().ToggleSelected(E, static_cast<TSelectionRole>(R.Byte() & 1));
        }
        break;
      case 8:
        if (A) {
          TMindMapText* Label = (R.Byte() & 1) ? A->AddText() : A->GetParentRelation().AddText();
          Label->SetText(R.Text(), tfPlain);
          Label->SetNested(R.Byte() & 1);
        }
        break;
      case 9:
        if (A) {
          A->SetCheckboxMode(static_cast<TCheckboxMode>(R.Byte() % 4));
          // Byte values 0 to 255 become -20 to 235, so progress below 0 and above 100 is tried
          // too.
          A->SetProgress(R.Byte() - 20);
        }
        break;
      case 10:
        // Layout is a step of its own, so several edits can pile up before it.
        Map.UpdateLayout();
        break;
      case 11:
        Map.SetAutoNumberingStyle(static_cast<TAutoNumberingStyle>(R.Byte() % 3));
        break;
      case 12:
        if (A) {
          A->GetStyle().ChangeBorderStyle(static_cast<TNodeBorderStyle>(R.Byte() % 12));
          A->GetStyle().ChangeMinWidth(R.Byte());
        }
        break;
      case 13:
        if (A && B && A != B) Map.NewCrossLink(A, B);
        break;
      case 14:
        if (A) A->ClearStyle();
        break;
      case 15:
        if (A) (R.Byte() & 1) ? A->CollapseBranch() : A->ExpandBranch();
        break;
      case 16:
        // The test for more than one child also keeps the modulo from dividing by zero. With 3
        // children, a byte of 7 becomes index 1.
        if (A && A->GetChildCount() > 1) A->MoveChild(R.Byte() % A->GetChildCount(), R.Byte() % A->GetChildCount());
        if (A && (R.Byte() & 1)) A->SortChildren();
        break;
      case 17:
        if (A) {
          const uint8_t Which = R.Byte() % 4;
          if (Which == 0) A->SetEmbeddedImage(R.Byte() & 1 ? "wide" : "photo");
          if (Which == 1) A->SetIcon(R.Byte() & 1 ? "#photo" : "ic8_48_ok");
          if (Which == 2) A->SetCloudLink(R.Text(), "");
          if (Which == 3) A->SetEmailLink(R.Text(), "photo");
        }
        break;
      case 18:
        if (A && Map.GetCentralThemeCount()) {
          // Coordinates run from -200 to 820 in steps of 4. The hits found are not compared with
          // anything; the calls only have to survive.
          const TFloatPoint P{double(R.Byte()) * 4 - 200, double(R.Byte()) * 4 - 200};
          Map.GetCentralTheme(0)->FindAt(P, nullptr, TContainedElements::ceInclude);
          Map.GetCentralTheme(0)->FindIndicatorAt(P);
          A->HitTestPart(P);
        }
        break;
      case 19:
        if (A) {
          if (R.Byte() & 1) {
            A->ApplyDefaultWrap((R.Byte() & 1) ? TDefaultWrap::dwAlways : TDefaultWrap::dwWhenWide);
          } else {
            TNodeWordWrapState State(*A);
            // Widths run from -10 to 245, so zero and negative ones are covered.
            State.SetWrapWidth(R.Byte() - 10);
          }
        }
        break;
    }
    // Checking after each step stops the run at the edit that broke the tree, not at a later one.
    CheckMap(Map);
  }
  // The last edits may have come after the last layout, so sizes are brought up to date before
  // they are measured.
  Map.UpdateLayout();
  CheckMap(Map);
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TFloatPoint S = Map.GetNode(I)->GetSize();
    Check(IsBitmapSizeAllowed(static_cast<int64_t>(S.X), static_cast<int64_t>(S.Y)));
  }
  return 0;
}
