// The tool handles: their places around a topic, which show in a read-only view, click versus
// drag, the placing drags, rotation, topic resizing and picture scaling as one step each, and the
// pending step settled on every exit.
#include "editor/NodeCreatorTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <utility>
#include <vector>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/IWMindMapEditor.h"
#include "editor/SnapEngines.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "foundation/TouchCaps.h"
#include "model/basics/RelationPaths.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/NodeDecorations.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/Pictures.h"

namespace iw {
namespace {

using enum TShiftStateItem;

// Stands in for the editor and writes each request down as text, in call order, so a test can
// compare the whole sequence at once. DragRelationEnd leaves no entry, so moves of a relation end
// can't be checked through Calls.
class TRecordingTools : public INodeCreatorToolsEditor {
 public:
  std::vector<std::string> Calls;
  // The casts cut the coordinates to whole numbers, so a drop at (457.0, 40.0) reads "drop
  // 457,40".
  void DropAddChildTool(const TFloatPoint& P) override {
    Calls.push_back("drop " + std::to_string(int(P.X)) + "," + std::to_string(int(P.Y)));
  }
  // One entry is added per call, so the number of "drag" entries tells how many moves were
  // reported.
  void DragAddChildTool(TToolId Id) override { Calls.push_back("drag " + std::to_string(ToolIndex(Id))); }
  void ShowToolMenu(TToolId Id, const TFloatPoint&) override {
    Calls.push_back("menu " + std::to_string(ToolIndex(Id)));
  }
  void DropRelationEnd(TToolId Id, const TFloatPoint&) override {
    Calls.push_back("end " + std::to_string(ToolIndex(Id)));
  }
  void DragRelationEnd(TToolId) override {}
};

// Builds Root with child A at 300 and A's children A1 and A2. T is handed the recorder and the
// snap engine, so both are declared before it: members are built in that order and destroyed in
// reverse.
class Tools : public testing::Test, public iwtest::TViewerFixture {
 protected:
  // The history is reset once the topics exist, so undo counts in the tests start at 0. The size
  // is set after the layout and the handles are placed last, because their offsets depend on the
  // selected topic and its size.
  void SetUp() override {
    A = Add(Root, 300, 0, "A");
    A1 = Add(A, 500, 0, "A1");
    A2 = Add(A, 500, 100, "A2");
    Map().UpdateLayout();
    Map().ResetHistory("");
    Map().Selection().SelectElement(A);
    A->SetSize({100, 20});
    T.LayoutTools();
  }
  // The record's X and Y count from the selected topic's centre; GetToolPosition gives map
  // coordinates instead. With A at 300, offset 57 is position 357.
  TFloatPoint Offset(TToolId I) const {
    const TToolRecord R = T.GetTool(I);
    return {R.X, R.Y};
  }
  // Collects ToolIndex numbers in the order of AllToolIds, so the expected lists must follow that
  // order too.
  std::vector<int> VisibleTools() const {
    std::vector<int> V;
    for (TToolId I : AllToolIds())
      if (T.GetTool(I).Visible) V.push_back(ToolIndex(I));
    return V;
  }
  TRecordingTools Recorder;
  TSnapEngine Snap;
  TNodeCreatorTools T{*Viewer, Recorder, &Snap, TToolInputMode::timNormal};
  TMindMapNode *A, *A1, *A2;
};

TEST_F(Tools, PlacesAroundATopicGrowingRight) {
  // Half of the width 100 is 50, and a gap of 7 outside the edge gives 57. The collapse handle
  // mirrors it on the side facing the parent.
  EXPECT_EQ(Offset(nctAddChild), (TFloatPoint{57, 0}));
  EXPECT_EQ(Offset(nctCollapse), (TFloatPoint{-57, 0}));
  // The topic's content keeps it taller than 20; its short text pulls the element handle inwards.
  const double Above = 7 + A->GetSize().Y / 2;
  EXPECT_EQ(Offset(nctNote), (TFloatPoint{36, -Above}));
  EXPECT_EQ(Offset(nctElementTools), (TFloatPoint{-5, -Above}));
  EXPECT_EQ(Offset(nctAddSibling), (TFloatPoint{-5, Above}));
  EXPECT_EQ(Offset(nctRotate), (TFloatPoint{0, Above + 16})) << "the near element handle pushes it out";
  EXPECT_EQ(T.GetToolPosition(nctAddChild), (TFloatPoint{357, 0}));
  // The handle reaches 7 units from its centre at 357: the corner (364, 7) still hits, while 364.5
  // is past the edge.
  EXPECT_EQ(T.HitTest({357 + 7, 7}), nctAddChild) << "edges included";
  EXPECT_EQ(T.HitTest({357 + 7.5, 0}), std::nullopt);
  EXPECT_FALSE(T.GetTool(static_cast<TToolId>(14)).Visible);

  EditorOptions().SetTopicsHaveResizeTool(true);
  A->SetSize({100, 20});
  T.LayoutTools();
  // The resize handle takes the place next to the edge, and the child handle moves 18 units
  // further out, from 57 to 75.
  EXPECT_EQ(Offset(nctResizeTopic), (TFloatPoint{57, 0}));
  EXPECT_EQ(Offset(nctAddChild), (TFloatPoint{75, 0}));
  EXPECT_TRUE(T.GetTool(nctResizeTopic).Visible);
  // The option is not part of the fixture, so it is switched back here for the tests that run
  // later.
  EditorOptions().SetTopicsHaveResizeTool(false);
}

TEST_F(Tools, RelationHandlesSitOnTheLineAsDrawn) {
  // A2 lies off A's axis, so its line is a curve, not the straight line between the centres.
  TParentRelation& Line = A2->GetParentRelation();
  Map().Selection().SelectElement(&Line);
  T.LayoutTools();
  // The path is the one the relation is drawn with, so hitting it shows that the handle follows
  // the curve.
  const TRelationPath& Path = Line.GetPath();
  ASSERT_FALSE(Path.IsEmpty());
  for (TToolId I : {nctRelationSource, nctHide}) {
    SCOPED_TRACE(ToolIndex(I));
    EXPECT_TRUE(Path.HitTest(T.GetToolPosition(I))) << T.GetToolPosition(I).X << "," << T.GetToolPosition(I).Y;
  }
  // A hidden child's handle sits at the line's end, not at the child's centre.
  A2->SetHidden(true);
  Map().UpdateLayout();
  Map().Selection().SelectElement(&Line);
  T.LayoutTools();
  EXPECT_EQ(T.GetToolPosition(nctHide), Line.GetPath().GetEndPoint());

  TCrossLink* Link = Map().StructureCommands().AddCrossLink(A1, Root);
  // The new link's path is brought up to date before the handles are laid out, since they are
  // expected to lie on it.
  Map().UpdateCrossLinkPaths();
  Map().Selection().SelectElement(Link);
  T.LayoutTools();
  for (TToolId I : {nctRelationSource, nctRelationTarget}) {
    SCOPED_TRACE(ToolIndex(I));
    EXPECT_TRUE(Link->GetPath().HitTest(T.GetToolPosition(I)));
  }
}

TEST_F(Tools, ReadOnlyViewShowsOnlyTheViewingHandles) {
  // In an editable view handle 3, the note handle, shows although A has no note. The read-only
  // view below shows it only once there is a note to read, while the collapse handle, 6, stays in
  // both cases.
  EXPECT_EQ(VisibleTools(), (std::vector<int>{0, 2, 3, 5, 6, 10}));
  Viewer->SetReadOnly(true);
  // The tools are told to look again after the read-only state or the note changes;
  // UpdateVisibility is enough, without a new layout.
  T.UpdateVisibility();
  EXPECT_EQ(VisibleTools(), (std::vector<int>{6})) << "no note, so no note handle";
  A->SetNote("n", tfPlain);
  T.UpdateVisibility();
  EXPECT_EQ(VisibleTools(), (std::vector<int>{3, 6}));
}

TEST_F(Tools, SmallMoveIsAClickAndAddsAChildAsOneStep) {
  const TFloatPoint P = T.GetToolPosition(nctAddChild);
  T.MouseDown(nctAddChild, P);
  // Four units still count as a click for this handle, while the next test starts a drag with six.
  T.MouseMove({P.X + 4, P.Y});
  EXPECT_FALSE(T.IsDragging());
  EXPECT_EQ(T.MouseUp(), nctAddChild);
  // The two children from SetUp plus the new one make three. A is looked up by its text instead of
  // going through the old pointer.
  EXPECT_EQ(iwtest::FindTopic(Map(), "A")->GetChildCount(), 3);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Add Topic");
  EXPECT_TRUE(Recorder.Calls.empty());
}

TEST_F(Tools, DragOfTheChildHandleDropsAtTheHandle) {
  const TFloatPoint P = T.GetToolPosition(nctAddChild);
  T.MouseDown(nctAddChild, P);
  // Six units pass the limit that four did not, so this move starts the drag and is already
  // reported as the first "drag 0".
  T.MouseMove({P.X + 6, P.Y});
  EXPECT_TRUE(T.IsDragging());
  EXPECT_TRUE(T.IsPlacingDrag());
  EXPECT_EQ(VisibleTools(), (std::vector<int>{0})) << "the others hide while dragging";
  T.MouseMove({P.X + 100, P.Y + 40});
  T.MouseUp();
  // The two moves give two drag entries, and the release drops where the handle was last moved to:
  // 357 + 100 = 457 and 0 + 40 = 40.
  EXPECT_EQ(Recorder.Calls, (std::vector<std::string>{"drag 0", "drag 0", "drop 457,40"}));
  EXPECT_FALSE(T.HasActiveTool());
}

TEST_F(Tools, SiblingHandleDoesNotDragInAnAutomaticLayout) {
  // A1's parent is A, so this sets the layout for A1 and its siblings. The history is reset
  // afterwards so that only the release can add a step.
  A1->GetParent()->SetLayoutMode(TLayoutMode::lmStrictHorizontal);
  Map().UpdateLayout();
  Map().ResetHistory("");
  Map().Selection().SelectElement(A1);
  T.LayoutTools();
  const TFloatPoint P = T.GetToolPosition(nctAddSibling);
  T.MouseDown(nctAddSibling, P);
  // Fifty units each way is far beyond the click limit, so it is the layout that holds the drag
  // back, not the distance.
  T.MouseMove({P.X + 50, P.Y + 50});
  EXPECT_FALSE(T.IsDragging());
  T.MouseUp();
  EXPECT_TRUE(Recorder.Calls.empty()) << "no drag";
  EXPECT_EQ(iwtest::FindTopic(Map(), "A")->GetChildCount(), 3) << "the release still adds a sibling";
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(Tools, RotationIsOneStepAndCancelRestoresTheBranch) {
  // The text of the whole map is compared, so a change left behind in A1 or A2 would show as well
  // as one in A.
  const std::string Before = Dump();
  const TFloatPoint C = A->Position();
  const TFloatPoint P = T.GetToolPosition(nctRotate);
  T.MouseDown(nctRotate, P);
  // The handle starts straight below the centre, where ToolAngle is 0. A point beside the centre
  // at the same height is therefore 90 degrees away.
  T.MouseMove({C.X + 30, C.Y});  // a quarter turn
  EXPECT_TRUE(T.IsDragging());
  EXPECT_NE(Dump(), Before);
  T.Cancel();
  EXPECT_EQ(Dump(), Before);
  EXPECT_EQ(Map().GetUndoCount(), 0);

  // The cancel restored the map, so the topic is fetched again by its text, selected and given its
  // handles before the next press.
  A = iwtest::FindTopic(Map(), "A");
  Map().Selection().SelectElement(A);
  T.LayoutTools();
  T.MouseDown(nctRotate, T.GetToolPosition(nctRotate));
  T.MouseMove({A->Position().X + 30, A->Position().Y});
  T.MouseUp();
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Rotate");
  // A pending step left open after the release would go on collecting later changes.
  EXPECT_EQ(Map().GetPendingUndo(), nullptr);
}

TEST_F(Tools, ReLayoutMidDragSettlesThePendingStep) {
  T.MouseDown(nctRotate, T.GetToolPosition(nctRotate));
  // The press alone opens the pending step, before any movement. Each way out of a press therefore
  // has to settle it, even when nothing was changed.
  ASSERT_NE(Map().GetPendingUndo(), nullptr);
  T.LayoutTools();
  EXPECT_EQ(Map().GetPendingUndo(), nullptr) << "a press without a drag leaves no step";
  EXPECT_EQ(Map().GetUndoCount(), 0);

  T.MouseDown(nctRotate, T.GetToolPosition(nctRotate));
  T.MouseMove({A->Position().X + 30, A->Position().Y});
  // Laying out the handles ends the drag as a release would: the rotation is kept. Only Cancel
  // takes it back.
  T.LayoutTools();
  EXPECT_FALSE(T.HasActiveTool());
  EXPECT_EQ(Map().GetPendingUndo(), nullptr);
  EXPECT_EQ(Map().GetUndoCount(), 1) << "the dragged change is kept as its step";
}

TEST_F(Tools, LongPressOpensTheMenu) {
  T.MouseDown(nctCollapse, T.GetToolPosition(nctCollapse));
  EXPECT_TRUE(T.HoldTimer().Enabled());
  // The timer's handler is called directly, so the test doesn't have to wait for the hold time.
  // The menu request carries index 6, the collapse handle, and the press is over afterwards.
  T.HoldTimerFired();
  EXPECT_EQ(Recorder.Calls, (std::vector<std::string>{"menu 6"}));
  EXPECT_FALSE(T.HasActiveTool());
}

TEST_F(Tools, ResizeHandleSetsTheOwnMinimumSizeAsOneStep) {
  EditorOptions().SetTopicsHaveResizeTool(true);
  T.LayoutTools();
  ASSERT_TRUE(T.GetTool(nctResizeTopic).Visible);
  const TFloatPoint C = A->Position();
  const TFloatPoint Natural = A->GetNaturalSize();
  const std::string Before = Dump();
  // X and Y are distances from the topic's centre, not from the handle. The button stays down at
  // the end, so the caller chooses between further moves, Cancel and MouseUp.
  auto DragTo = [&](double X, double Y, TShiftState Shift) {
    T.SetShiftState(Shift);
    T.MouseDown(nctResizeTopic, T.GetToolPosition(nctResizeTopic));
    T.MouseMove({C.X + X, C.Y + Y});
  };

  // The handle stands Gap (7) outside the edge: 150 gives 2 × 143 = 286, made 290; 40 below the
  // centre gives 80.
  DragTo(150, 40, {});
  // 286 / 10 = 28.6 rounds to 29, hence 290. The gap of 7 is taken off the width only; the height
  // is simply 2 × 40.
  EXPECT_EQ(A->GetStyle().GetMinWidth(), 290);
  EXPECT_EQ(A->GetStyle().GetMinHeight(), 80);
  // The hint gives the rounded sizes that were stored in the style, not the raw pointer distance.
  EXPECT_EQ(T.GetToolHint(T.GetToolPosition(nctResizeTopic))->Hint, MakeTitledHint("Resize", "290 x 80"));
  Map().UpdateLayout();
  // The minimum is a lower limit for the layout, so the topic may come out wider but not narrower.
  EXPECT_GE(A->GetSize().X, 290);
  T.Cancel();
  A = Find("A");
  EXPECT_EQ(Dump(), Before);
  EXPECT_FALSE(A->GetStyle().IsAssigned(TNodeStyleAttr::nsaMinWidth)) << "a cancel restores the map";
  EXPECT_EQ(Map().GetUndoCount(), 0);

  Map().Selection().SelectElement(A);
  T.LayoutTools();
  // Below 0.9 of the natural size the own minimum goes; with Ctrl both sides take the larger one.
  DragTo(7 + 0.2 * Natural.X, 40, TShiftState{ssCtrl});
  // The width asked for is 2 × 0.2 = 0.4 of the natural one, which alone would drop the minimum.
  // Ctrl lets it take the height's 2 × 40 = 80 instead.
  EXPECT_EQ(A->GetStyle().GetMinWidth(), 80);
  EXPECT_EQ(A->GetStyle().GetMinHeight(), 80);
  // The keys count at each move, so letting go of Ctrl during the drag works from the next move
  // on. Without it the width is again 0.4 of the natural size and the height is 2 × 1 = 2, and
  // both minimums go.
  T.SetShiftState({});
  T.MouseMove({C.X + 7 + 0.2 * Natural.X, C.Y + 1});
  EXPECT_FALSE(A->GetStyle().IsAssigned(TNodeStyleAttr::nsaMinWidth));
  EXPECT_FALSE(A->GetStyle().IsAssigned(TNodeStyleAttr::nsaMinHeight));
  // Going back to a large size in the same drag shows that a minimum removed on the way can
  // return, and that all these moves make one step.
  T.MouseMove({C.X + 150, C.Y + 40});
  EXPECT_EQ(T.MouseUp(), nctResizeTopic);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Resize");
  Map().Undo();
  EXPECT_FALSE(Find("A")->GetStyle().IsAssigned(TNodeStyleAttr::nsaMinWidth));
  EditorOptions().SetTopicsHaveResizeTool(false);
}

// A map with a file-based image store and a source cache, holding a 400 x 200 source picture
// stored reduced to 100 x 50.
class PictureTools : public Tools {
 protected:
  // The base fixture comes first because the map must exist. The source cache is set before
  // AddImageSource, and the same picture then goes into the store with 100 as its limit, so Key
  // names the reduced copy and Source the full one.
  void SetUp() override {
    Tools::SetUp();
    SetImageSourceCache(std::make_unique<TImageSourceCache>(Dir.File("sources")));
    Map().SetImageCache(&Store);
    TPicture Picture;
    Picture.Assign(TPngImage(400, 200, TPngColorType::RGB));
    Source = AddImageSource(&Picture);
    Key = Store.AddImage(&Picture, 100);
    ASSERT_FALSE(Key.empty());
  }
  // Store belongs to this fixture and is destroyed before the base part that holds the map, so the
  // map has to let go of it first.
  void TearDown() override {
    Map().SetImageCache(nullptr);
    SetImageSourceCache(nullptr);
  }
  // Presses the picture handle, which stands near the top right corner of Picture, and drags it
  // once so that the corner it stands for lies Factor times as far from the picture's centre.
  void DragPictureHandle(const TFloatRect& Picture, double Factor) {
    const TFloatPoint P = T.GetToolPosition(nctPictureResize);
    const TFloatPoint Centre{Picture.Left + Picture.Width / 2, Picture.Top + Picture.Height / 2};
    const TFloatPoint Corner{Picture.Right(), Picture.Top};
    T.MouseDown(nctPictureResize, P);
    // The handle's distance from the corner is added back, so the corner itself is scaled. With
    // the centre at (0, 0), the corner at (50, -25) and the handle at (57, -32), factor 2 moves
    // the pointer to (107, -57).
    T.MouseMove({Centre.X + (Corner.X - Centre.X) * Factor + P.X - Corner.X,
                 Centre.Y + (Corner.Y - Centre.Y) * Factor + P.Y - Corner.Y});
  }
  // Dir is declared before Store because the store's folder lies in it; the folder then also
  // outlives the store.
  iwtest::TTempDir Dir;
  TFileBasedImageStore Store{Dir.File("images")};
  std::unique_ptr<TImageSource> Source;
  std::string Key;
};

TEST_F(PictureTools, EmbeddedPictureIsResampledToTheDraggedSizeAsOneStep) {
  A->SetEmbeddedImage(Key);
  // The source is what makes resampling possible. Without it the same drag only changes the scale,
  // as the next test shows.
  A->GetEmbeddedImage()->SetSource(Source.get());
  A->GetEmbeddedImage()->SetLink("https://example.org/full.png");
  Map().UpdateLayout();
  T.LayoutTools();
  ASSERT_TRUE(T.GetTool(nctPictureResize).Visible);
  const double Scale = A->GetEmbeddedImage()->GetPictureScale();
  // Measured from the picture's own centre (not the topic's), a small drag keeps about the size.
  DragPictureHandle(TNodeDecorations(*A).GetEmbeddedImageRect(), 1.02);
  ASSERT_TRUE(T.Resampling());
  // 1.02 × 100 = 102 pixels, and 102 / 16 = 6.375 rounds to 6, giving 6 × 16 = 96.
  EXPECT_EQ(T.ResampleSize(), 96);
  T.Cancel();
  A = Find("A");
  EXPECT_EQ(A->GetEmbeddedImageKey(), Key);
  EXPECT_EQ(A->GetEmbeddedImage()->GetPictureScale(), Scale);
  // The source is not attached again here, so the second drag also shows that the cancel brought
  // it back with the picture.
  Map().Selection().SelectElement(A);
  T.LayoutTools();

  DragPictureHandle(TNodeDecorations(*A).GetEmbeddedImageRect(), 2);
  // Twice the 100 pixels, as a multiple of 16 (12.5 rounds to 12).
  EXPECT_EQ(T.ResampleSize(), 192);
  // During the drag the old picture of 100 pixels is still the one shown, enlarged by 192 / 100 =
  // 1.92. After the release a real 192 pixel picture takes its place at the original scale, so its
  // size on the map stays the same.
  EXPECT_DOUBLE_EQ(A->GetEmbeddedImage()->GetPictureScale(), 1.92 * Scale) << "shown as it will look";
  EXPECT_EQ(T.GetToolHint({})->Hint, MakeTitledHint("Resize", "Size: 192\r" + PictureScaleHintLines(Scale)));
  T.MouseUp();
  const TEmbeddedImage* I = Find("A")->GetEmbeddedImage();
  ASSERT_NE(I, nullptr);
  // The resampled picture gets its own key in the store. The scale, link and source have to be
  // carried over to it, which the next checks confirm.
  EXPECT_NE(I->GetKey(), Key);
  ASSERT_TRUE(I->GetSurface());
  EXPECT_EQ(I->GetSurface()->GetWidth(), 192);
  EXPECT_DOUBLE_EQ(I->GetPictureScale(), Scale);
  EXPECT_EQ(I->GetLink(), "https://example.org/full.png");
  ASSERT_NE(I->GetSource(), nullptr);
  EXPECT_EQ(I->GetSource()->GetKey(), Source->GetKey());
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Scale Image");
  Map().Undo();
  EXPECT_EQ(Find("A")->GetEmbeddedImageKey(), Key);
}

TEST_F(PictureTools, WithoutSourceOrWithCtrlThePictureScaleSnapsToTheSteps) {
  A->SetEmbeddedImage(Key);
  Map().UpdateLayout();
  T.LayoutTools();
  const double Scale = A->GetEmbeddedImage()->GetPictureScale();
  // The first step of a drag is a single unit: measured from the picture's own centre it changes
  // nothing.
  const TFloatPoint P = T.GetToolPosition(nctPictureResize);
  T.MouseDown(nctPictureResize, P);
  // One unit is enough to start a drag with this handle, unlike the child handle, which takes four
  // units as a click.
  T.MouseMove({P.X + 1, P.Y});
  EXPECT_TRUE(T.IsDragging());
  EXPECT_DOUBLE_EQ(A->GetEmbeddedImage()->GetPictureScale(), SnapImageScale(Scale));
  T.Cancel();

  A = Find("A");
  A->GetEmbeddedImage()->SetSource(Source.get());
  Map().Selection().SelectElement(A);
  T.LayoutTools();
  // Ctrl chooses scaling although the source would allow resampling; it is set before the press so
  // that the whole drag runs with it.
  T.SetShiftState(TShiftState{ssCtrl});
  DragPictureHandle(TNodeDecorations(*A).GetEmbeddedImageRect(), 1.6);
  EXPECT_FALSE(T.Resampling());
  EXPECT_DOUBLE_EQ(A->GetEmbeddedImage()->GetPictureScale(), SnapImageScale(1.6 * Scale));
  const std::string Hint = T.GetToolHint({})->Hint;
  // The pixel size in the hint stays that of the stored picture, 100 x 50, because only the scale
  // changes.
  EXPECT_EQ(Hint, MakeTitledHint("Scale Image", PictureSizeHintLines(100, 50, SnapImageScale(1.6 * Scale))));
  T.MouseUp();
  EXPECT_EQ(Find("A")->GetEmbeddedImageKey(), Key) << "no new picture";
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(PictureTools, PictureThatCannotBeReloadedKeepsTheSizeShown) {
  std::vector<std::string> Errors;
  // The handler collects errors in a local list, so it is removed again right after the release,
  // before the list goes out of scope.
  SetExceptionHandler([&](std::exception_ptr E) { Errors.push_back(ExceptionMessage(E)); });
  A->SetEmbeddedImage(Key);
  A->GetEmbeddedImage()->SetSource(Source.get());
  Map().UpdateLayout();
  T.LayoutTools();
  const double Scale = A->GetEmbeddedImage()->GetPictureScale();
  DragPictureHandle(TNodeDecorations(*A).GetEmbeddedImageRect(), 2);
  ASSERT_TRUE(T.Resampling());
  // The source goes away during the drag.
  std::filesystem::remove(Source->GetFileName());
  T.MouseUp();
  SetExceptionHandler(nullptr);
  EXPECT_EQ(Errors.size(), 1u) << "the user hears of it";
  const TEmbeddedImage* I = Find("A")->GetEmbeddedImage();
  EXPECT_EQ(I->GetKey(), Key);
  // The scale of the drag remains: 192 / 100 = 1.92 times the old one, on the old picture.
  EXPECT_DOUBLE_EQ(I->GetPictureScale(), 1.92 * Scale) << "not back to the old size";
  EXPECT_EQ(Map().GetUndoCaption(), "Scale Image");
}

TEST_F(PictureTools, FreePictureKeepsItsLinkWhenResampled) {
  TMindMapImage* Image = A->AddImage(Key, "");
  Image->SetSource(Source.get());
  Image->SetLink("cloud://pictures/full.png");
  Map().UpdateLayout();
  Map().Selection().SelectElement(Image);
  T.LayoutTools();
  ASSERT_TRUE(T.GetTool(nctPictureResize).Visible);
  DragPictureHandle(Image->Bounds(), 0.5);
  // Half of 100 is 50, and 50 / 16 = 3.125 rounds to 3, which gives 3 × 16 = 48.
  EXPECT_EQ(T.ResampleSize(), 48) << "never below 48";
  T.MouseUp();
  // The picture is taken from the selection again instead of the old pointer, which also shows
  // that the picture is still selected after the swap.
  Image = dynamic_cast<TMindMapImage*>(Map().Selection().GetSelectedElement());
  ASSERT_NE(Image, nullptr);
  EXPECT_NE(Image->GetImageKey(), Key);
  EXPECT_EQ(Image->GetSurface()->GetWidth(), 48);
  EXPECT_EQ(Image->GetLink(), "cloud://pictures/full.png");
  EXPECT_EQ(Map().GetUndoCaption(), "Scale Image");
}

// The handles as the editor control runs them: hover, and the long-press menus.
class ToolsInTheEditor : public testing::Test {
 protected:
  // The window gets its size before the map is centred, because centring depends on it. The manual
  // clock keeps timers from firing on their own, and the history is reset so that undo counts
  // start at 0.
  ToolsInTheEditor() {
    iwtest::EnsureTestStyles();
    RestartTimerPool(TTimerPoolClock::tpcManual);
    InstallNativeFormat();
    E.ScrollWindow().SetHost(&Host);
    E.ScrollWindow().Resize(800, 600);
    TMindMap& M = E.MindMap();
    M.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    M.GetCentralTheme(0)->SetLayoutMode(TLayoutMode::lmFree);
    A = M.NewNode(M.GetCentralTheme(0), {300, 0});
    A->SetText("Alpha beta gamma", tfPlain);
    A->SetPosition({300, 0});
    M.NewNode(A, {500, 0})->SetPosition({500, 0});
    M.UpdateLayout();
    M.ResetHistory("");
    E.CenterOnMapPoint({300, 0}, TScrollMotion::smJump);
    M.Selection().SelectElement(A);
  }
  // Map coordinates become client pixels rounded to the nearest whole one, as mouse input and
  // popup positions use integers.
  TPoint Client(const TFloatPoint& P) const {
    const TFloatPoint C = E.Transform().MapToClient(P);
    return {int(std::lround(C.X)), int(std::lround(C.Y))};
  }
  iwtest::TRecordingHost Host;
  TMindMapEditor E;
  TMindMapNode* A;
};

TEST_F(ToolsInTheEditor, HandlesShowTheirHintsAndLongPressMenus) {
  EditorOptions().SetShowEditorHint(true);
  ASSERT_TRUE(E.Tools().GetTool(nctAddChild).Visible);
  const TPoint Knob = Client(E.Tools().GetToolPosition(nctAddChild));
  // No button is pressed: hovering alone has to set both the cursor and the hint.
  E.MouseMove({}, Knob.X, Knob.Y);
  EXPECT_EQ(Host.Cursor, TViewCursor::vcShapeCreate);
  EXPECT_EQ(Host.Hint, MakeTitledHint("Add Topic",
                                      "Click to add a child topic.\rDrag and release on another "
                                      "topic to create a Cross Link."));

  std::vector<std::pair<TViewPopup, TPoint>> Popups;
  E.OnPopupMenu = [&](TMindMapViewer&, TViewPopup Popup, TPoint At) { Popups.emplace_back(Popup, At); };
  const TFloatPoint Collapse = E.Tools().GetToolPosition(nctCollapse);
  E.Tools().MouseDown(nctCollapse, Collapse);
  EXPECT_FALSE(E.Input().IsIdle()) << "a pressed handle is an interaction";
  E.Tools().HoldTimerFired();
  // The menu is not opened inside the timer's handler but queued, so Popups stays empty until the
  // pending calls have run.
  ProcessPendingCalls();
  ASSERT_EQ(Popups.size(), 1u);
  EXPECT_EQ(Popups[0].first, TViewPopup::vpCollapseExpand);
  EXPECT_EQ(Popups[0].second, Client(Collapse));
  EXPECT_EQ(E.MindMap().GetUndoCount(), 0);

  E.Tools().MouseDown(nctWordWrap, E.Tools().GetToolPosition(nctWordWrap));
  E.Tools().HoldTimerFired();
  // The press opened a pending step for the topic's own word wrap. The long press changes the
  // default instead, and the count of 1 shows that the two don't both stay.
  EXPECT_EQ(E.MindMap().GetUndoCount(), 1) << "the pressed handle's own step is dropped";
  EXPECT_EQ(E.MindMap().GetUndoCaption(), "Default Word Wrap");
  EXPECT_TRUE(E.Input().IsIdle());
}

TEST_F(ToolsInTheEditor, PictureHandleDrawsTheResizeFrame) {
  iwtest::TTempDir Dir;
  TFileBasedImageStore Store(Dir.File("images"));
  E.MindMap().SetImageCache(&Store);
  TPicture Picture;
  Picture.Assign(TPngImage(80, 80, TPngColorType::RGB));
  TMindMapImage* Image = A->AddImage(Store.AddImage(&Picture, 640), "");
  Image->SetRelativePosition({0, -120});
  E.MindMap().UpdateLayout();
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  // Repaints the view and tests one pixel, flushing first so that the drawing has reached the
  // memory being read. Blue is the lowest byte and red the third: 0xC0D0FF has 255 against 192 and
  // passes, white has 255 twice and fails.
  auto Bluish = [&] {
    TCairoContext C(Surface);
    E.Buffer().Refresh(C);
    Surface.Flush();
    // The middle of the frame's left side, 3 units outside the picture.
    const TFloatRect B = Image->Bounds();
    const TPoint P = Client({B.Left - 3, B.Top + B.Height / 2});
    const uint32_t Pixel = reinterpret_cast<const uint32_t*>(Surface.GetData() + P.Y * Surface.GetStride())[P.X];
    return (Pixel & 0xFF) > (Pixel >> 16 & 0xFF) + 30;
  };
  EXPECT_FALSE(Bluish());
  E.MindMap().Selection().SelectElement(Image);
  E.UpdateToolsVisibility();
  ASSERT_TRUE(E.Tools().GetTool(nctPictureResize).Visible);
  EXPECT_TRUE(Bluish()) << "a translucent blue frame on a light background";
  // Store is local and dies before the fixture's editor, so the map must not keep the pointer.
  E.MindMap().SetImageCache(nullptr);
}

TEST_F(ToolsInTheEditor, StemsLieUnderTheTopic) {
  ASSERT_TRUE(E.Tools().GetTool(nctAddChild).Visible);
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  // Paints the view and copies it row by row, so pixel (X, Y) is at index Y * 800 + X. The stride
  // is in bytes, which is why the row is added before the cast.
  auto Paint = [&] {
    TCairoContext C(Surface);
    E.Buffer().Refresh(C);
    Surface.Flush();
    std::vector<uint32_t> Pixels;
    for (int Y = 0; Y < 600; ++Y)
      for (int X = 0; X < 800; ++X)
        Pixels.push_back(reinterpret_cast<const uint32_t*>(Surface.GetData() + Y * Surface.GetStride())[X]);
    return Pixels;
  };
  const std::vector<uint32_t> With = Paint();
  // Takes a client pixel back to the map and widens each handle by one unit on every side, so that
  // the handles' own pixels don't count as stems.
  auto OnAHandle = [&](int X, int Y) {
    const TFloatPoint M = E.Transform().ClientToMap({double(X), double(Y)});
    for (TToolId I : AllToolIds()) {
      const TFloatRect R = E.Tools().GetToolBounds(I);
      if (E.Tools().GetTool(I).Visible && PointInRect({R.Left - 1, R.Top - 1, R.Width + 2, R.Height + 2}, M))
        return true;
    }
    return false;
  };
  // The scene is otherwise unchanged, so pixels that differ between the two paintings come from
  // the handles and their stems.
  E.Tools().SetEnabled(false);
  const std::vector<uint32_t> Without = Paint();
  // The stems run from the topic's centre to the handles: the topic's body (inside its border and
  // shadow) hides them, outside they show.
  const TPoint TopLeft = Client({A->Bounds().Left, A->Bounds().Top});
  const TPoint BottomRight = Client({A->Bounds().Right(), A->Bounds().Bottom()});
  // The last expression picks the counter to raise. Inside means more than 6 pixels within the
  // topic's edges; the rim itself is counted as outside.
  int Inside = 0, Outside = 0;
  for (int Y = 0; Y < 600; ++Y)
    for (int X = 0; X < 800; ++X)
      if (With[size_t(Y * 800 + X)] != Without[size_t(Y * 800 + X)] && !OnAHandle(X, Y))
        ++(X > TopLeft.X + 6 && X < BottomRight.X - 6 && Y > TopLeft.Y + 6 && Y < BottomRight.Y - 6 ? Inside : Outside);
  EXPECT_EQ(Inside, 0);
  EXPECT_GT(Outside, 50);
  E.Tools().SetEnabled(true);
}

TEST(ToolMath, SizesOfResampledPicturesAndResizedTopics) {
  struct TCase {
    double Pixels;
    int Max, Expected;
  } Cases[] = {{40, 640, 48}, {20, 640, 48}, {100, 640, 96}, {1000, 640, 640}, {200, 640, 192}, {300, 250, 250}};
  // The limit is applied after the rounding: 300 / 16 = 18.75 gives 19 × 16 = 304, cut to 250,
  // which is no multiple of 16. 200 / 16 = 12.5 goes down to 12, hence 192.
  for (const TCase& C : Cases) EXPECT_EQ(ResampledPictureSize(C.Pixels, C.Max), C.Expected) << C.Pixels;
  EXPECT_EQ(SnapTopicMinimumSize(286, 100), 290);
  EXPECT_EQ(SnapTopicMinimumSize(-80, 30), 80) << "above the centre counts the same";
  EXPECT_EQ(SnapTopicMinimumSize(85, 100), 0) << "8.5 rounds to 8; 80 is below 0.9 × 100";
  EXPECT_EQ(SnapTopicMinimumSize(95, 100), 100) << "9.5 rounds to 10";
  // The scale is shown with two decimals, while the resolution comes from the exact value: 300 /
  // 1.875 = 160.
  EXPECT_EQ(PictureSizeHintLines(640, 480, 1.875), "Image size: 640 x 480\rScale: 1.88\rResolution 160 dpi");
}

TEST(ToolMath, TouchScreensGetTheLargeHandles) {
  SetTouchCapabilitiesQuery([] { return tcReady | tcIntegratedTouch | tcMultiInput; });
  EXPECT_EQ(SystemToolInputMode(), TToolInputMode::timTouch);
  SetTouchCapabilitiesQuery([] { return tcReady; });
  EXPECT_EQ(SystemToolInputMode(), TToolInputMode::timNormal) << "a touch pad is no touch screen";
  SetTouchCapabilitiesQuery(nullptr);
  EXPECT_EQ(SystemToolInputMode(), TToolInputMode::timNormal);
}

TEST(ToolMath, ScaleStepsAndRotationSnap) {
  // The steps are 300 divided by a resolution: 300 / 145 is about 2.07, the step taken for 2.0. A
  // request of 9 ends at 300 / 96 = 3.125.
  EXPECT_DOUBLE_EQ(SnapImageScale(2.0), 300.0 / 145);
  EXPECT_DOUBLE_EQ(SnapImageScale(1.0), 1.0);
  EXPECT_DOUBLE_EQ(SnapImageScale(9.0), 300.0 / 96);
  const double Deg = std::numbers::pi / 180;
  // 11.25 degrees is a thirty-second of a full turn, and 10 is nearer to it than to 0.
  EXPECT_NEAR(SnapRotationAngle(10 * Deg) / Deg, 11.25, 1e-9);
  // Y grows downwards, so (0, 5) lies straight below the centre, where the rotation handle stands;
  // a point to the left is a negative quarter turn.
  EXPECT_DOUBLE_EQ(ToolAngle({0, 5}), 0);
  EXPECT_DOUBLE_EQ(ToolAngle({-3, 0}), -std::numbers::pi / 2);
}

}  // namespace
}  // namespace iw
