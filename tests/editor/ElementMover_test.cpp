// The element mover: presses that only select, the drag threshold, drops that re-parent as one
// undo step, cancelled drags that restore the document, Ctrl-clicks and the hold that adds a branch.
#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {
namespace {

using enum TShiftStateItem;

class Mover : public testing::Test, public iwtest::TViewerFixture {
 protected:
  // ResetHistory comes last, so that building the four topics leaves no undo step and a count of 1
  // in a test means the drag alone.
  void SetUp() override {
    A = Add(Root, 300, 0, "A");
    B = Add(Root, 300, 200, "B");
    A1 = Add(A, 500, 0, "A1");
    A2 = Add(A, 500, 60, "A2");
    Map().UpdateLayout();
    Map().ResetHistory("");
  }
  TMindMapElementMover& M() { return Viewer->Mover(); }
  TMindMapNode *A, *B, *A1, *A2;
};

TEST_F(Mover, PressAndReleaseWithoutMovingOnlySelects) {
  M().BeginDrag(B, B->Position(), TDragInput::diMouse, {});
  EXPECT_EQ(Map().Selection().GetSelectedElement(), B);
  // The move is handled and returns true although no drag starts, as the button is still held.
  EXPECT_TRUE(M().MouseMove({B->Position().X + 4.9, B->Position().Y}, {})) << "under 5 units is no drag";
  EXPECT_FALSE(M().Dragging());
  EXPECT_TRUE(M().EndDrag());
  EXPECT_FALSE(Map().CanUndo());
  EXPECT_EQ(B->Position(), (TFloatPoint{300, 200}));
  EXPECT_FALSE(M().EndDrag()) << "nothing pressed any more";
}

TEST_F(Mover, DropOnATopicReparentsAsOneUndoStep) {
  const std::string Before = Dump();
  const TFloatPoint Grab = B->Position();
  M().BeginDrag(B, Grab, TDragInput::diMouse, {});
  // This first move is about 54 units long (20 across, 50 up), well past the threshold, so the
  // press turns into a drag here.
  M().MouseMove({Grab.X + 20, Grab.Y - 50}, {});
  EXPECT_TRUE(M().Dragging());
  EXPECT_TRUE(Viewer->Buffer().PaintFlags() & mpfFast);
  M().MouseMove(A1->Position(), {});
  EXPECT_EQ(Map().GetHotNode(), A1);
  EXPECT_TRUE(M().EndDrag());
  EXPECT_EQ(B->GetParent(), A1);
  EXPECT_EQ(Map().GetHotNode(), nullptr);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Change Parent");
  EXPECT_FALSE(Map().IsElementMoving());
  Map().Undo();
  EXPECT_EQ(Dump(), Before);
}

TEST_F(Mover, ResetMidDragRestoresTheDocumentExactly) {
  Map().Selection().SelectElement(A);
  Map().Selection().ToggleSelected(B, TSelectionRole::srAdded);
  const std::string Before = Dump();
  M().BeginDrag(A, A->Position(), TDragInput::diMouse, {});
  // The first step already goes 30 right and 17 down, about 34 units, which starts the drag; the
  // tenth ends at (600, 170), far from A's place at (300, 0).
  for (int I = 1; I <= 10; ++I) M().MouseMove({300.0 + 30 * I, 17.0 * I}, {});
  ASSERT_TRUE(M().Dragging());
  Viewer->CancelInteraction();
  EXPECT_FALSE(M().Pressed());
  EXPECT_EQ(Dump(), Before);
  EXPECT_FALSE(Map().CanUndo());
  EXPECT_FALSE(Map().IsElementMoving());
}

TEST_F(Mover, CtrlClickOnTheOnlySelectedElementDeselectsIt) {
  Map().Selection().SelectElement(A);
  M().BeginDrag(A, A->Position(), TDragInput::diMouse, {ssCtrl});
  EXPECT_EQ(Map().Selection().GetSelectedElement(), nullptr);
  // The press itself takes A out of the selection, which leaves nothing to drag, so no press is
  // open and no EndDrag is needed.
  EXPECT_FALSE(M().Pressed());
  EXPECT_FALSE(Map().IsElementMoving());
}

TEST_F(Mover, HoldingAddsTheBranchAndShiftDoesSoAtOnce) {
  A2->SetHidden(true);
  M().BeginDrag(A, A->Position(), TDragInput::diMouse, {});
  EXPECT_FALSE(A1->Selected);
  Elapse(300);
  EXPECT_FALSE(A1->Selected) << "the hold lasts the double-click time + 200 ms";
  // The waits add up: after 300 ms the hold is still running, after 700 ms it is over. That works
  // while the double-click time is more than 100 and at most 500 ms.
  Elapse(400);
  EXPECT_TRUE(A1->Selected);
  EXPECT_TRUE(A2->Selected) << "a hold on a single selection adds hidden topics too";
  M().EndDrag();
  EXPECT_TRUE(A1->Selected);
  EXPECT_FALSE(A2->Selected) << "hidden topics leave a multiple selection at the release";

  // A1 is still selected from the hold. Clearing the selection first makes sure that Shift alone
  // brings it back below, with no time passing.
  Map().Selection().SelectElement(nullptr);
  M().BeginDrag(A, A->Position(), TDragInput::diMouse, {ssShift});
  EXPECT_TRUE(A1->Selected);
  M().EndDrag();
}

TEST_F(Mover, AltDragTurnsTheBranchAroundTheParent) {
  const TFloatPoint Grab = A->Position();
  M().BeginDrag(A, Grab, TDragInput::diMouse, {ssAlt});
  EXPECT_TRUE(A1->Selected && A2->Selected);
  // A quarter turn around the root at (0, 0): A goes from (300, 0) to (0, 300).
  M().MouseMove({0, 300}, {});
  EXPECT_NEAR(A->Position().X, 0, 1e-9);
  EXPECT_NEAR(A->Position().Y, 300, 1e-9);
  // The same turn takes (x, y) to (-y, x): A1 goes from (500, 0) to (0, 500) and A2 from (500, 60)
  // to (-60, 500).
  EXPECT_NEAR(A1->Position().X, 0, 1e-6);
  EXPECT_NEAR(A1->Position().Y, 500, 1e-6);
  EXPECT_NEAR(A2->Position().X, -60, 1e-6);
  EXPECT_NEAR(A2->Position().Y, 500, 1e-6);
  M().EndDrag();
  EXPECT_EQ(A->GetParent(), Root) << "an Alt drag never re-parents";
  // The branch was selected for the turn only; after the release a single element is left in the
  // selection.
  EXPECT_EQ(Map().Selection().GetSelection(etsAll).size(), 1u);
}

TEST_F(Mover, ReadOnlyPressesStartNothing) {
  Viewer->SetReadOnly(true);
  M().BeginDrag(A, A->Position(), TDragInput::diMouse, {});
  EXPECT_FALSE(M().Pressed());
}

}  // namespace
}  // namespace iw
