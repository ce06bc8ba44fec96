// The editor control: one step per text edit, new topics that go with a cancelled edit, old
// topics that never do, the add-child handle dragged onto the map, drops from other programs and
// the menu of a dropped picture, check boxes, the bars of the pick modes and the action bars.
#include "editor/IWMindMapEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/EditingOverlays.h"
#include "editor/EditorOptions.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/FileUtil.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ImageSources.h"
#include "platform/MainLoop.h"
#include "platform/Pictures.h"

namespace iw {
namespace {

using enum TShiftStateItem;
// Function keys have consecutive virtual-key codes, so F2 follows F1.
constexpr uint8_t vkF2 = vkF1 + 1;

// Runs the editor without a window: the host only records, and the timers follow a manual clock,
// so no test waits for real time. Each test starts with a central theme at (0, 0) and one selected
// topic A at (300, 0).
class Editor : public testing::Test {
 protected:
  Editor() {
    iwtest::EnsureTestStyles();
    RestartTimerPool(TTimerPoolClock::tpcManual);
    InstallNativeFormat();
    E.ScrollWindow().SetHost(&Host);
    E.ScrollWindow().Resize(800, 600);
    Map().InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map().GetCentralTheme(0);
    Root->SetPosition({0, 0});
    // In the free layout the topics stay where SetPosition puts them, which the fixed coordinates
    // in the tests rely on.
    Root->SetLayoutMode(TLayoutMode::lmFree);
    A = Map().NewNode(Root, {300, 0});
    A->SetText("A", tfPlain);
    A->SetPosition({300, 0});
    Map().UpdateLayout();
    // Clears the steps made by the setup, so that the undo counts in the tests start at 0.
    Map().ResetHistory("");
    Map().Selection().SelectElement(A);
  }
  TMindMap& Map() { return E.MindMap(); }
  TInplaceEditorCore& Ed() { return E.InplaceEditor(); }
  void Type(const std::string& Text) { Ed().SetText(Text); }
  // Mouse events take whole pixels, so the mapped point is rounded. That costs up to half a pixel
  // each way, which is why checks of drop positions allow a small difference.
  TPoint Client(const TFloatPoint& P) const {
    const TFloatPoint C = E.Transform().MapToClient(P);
    return {int(std::lround(C.X)), int(std::lround(C.Y))};
  }

  // Declared before E and so destroyed after it, because the scroll window keeps a pointer to the
  // host.
  iwtest::TRecordingHost Host;
  TMindMapEditor E;
  TMindMapNode* Root;
  // Tests look A up again by its text after steps that may rebuild the topics, such as an undo or
  // a cancelled edit, instead of going on with this pointer.
  TMindMapNode* A;
};

TEST_F(Editor, TextEditIsOneStepAndEscapeLeavesNone) {
  ASSERT_TRUE(E.KeyDown(vkF2, {}));
  ASSERT_TRUE(Ed().Editing());
  EXPECT_TRUE(E.InlineEditing());
  EXPECT_FALSE(Ed().SelectAllAtStart()) << "an old topic is not new";
  Type("Hello wörld");
  EXPECT_TRUE(E.KeyDown(vkReturn, {}));
  EXPECT_FALSE(Ed().Editing());
  EXPECT_FALSE(E.InlineEditing());
  EXPECT_EQ(iwtest::FindTopic(Map(), "Hello wörld"), Map().Selection().GetSelectedNode());
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Text");

  E.KeyDown(vkF2, {});
  Type("discarded");
  E.KeyDown(vkEscape, {});
  EXPECT_EQ(Map().GetUndoCount(), 1);
  // The count alone would not show a step that was prepared for the edit and left waiting, so the
  // pending one is checked as well.
  EXPECT_EQ(Map().GetPendingUndo(), nullptr);
  EXPECT_NE(iwtest::FindTopic(Map(), "Hello wörld"), nullptr);

  E.KeyDown(vkF2, {});
  E.KeyDown(vkReturn, {});  // unchanged
  EXPECT_EQ(Map().GetUndoCount(), 1) << "an unchanged text records nothing";
}

TEST_F(Editor, NewChildGoesWithEscapeButEnterKeepsIt) {
  // Tab on a selected topic adds a child and opens its text at once, so the key pressed next goes
  // to the text box.
  ASSERT_TRUE(E.KeyDown(vkTab, {}));
  ASSERT_TRUE(Ed().Editing());
  EXPECT_EQ(A->GetChildCount(), 1);
  E.KeyDown(vkEscape, {});
  A = iwtest::FindTopic(Map(), "A");
  EXPECT_EQ(A->GetChildCount(), 0);
  // Neither the adding of the topic nor its edit is left in the history: the cancelled child
  // counts as never made.
  EXPECT_EQ(Map().GetUndoCount(), 0);
  EXPECT_EQ(Map().Selection().GetSelectedNode(), A);

  E.KeyDown(vkTab, {});
  E.KeyDown(vkReturn, {});  // untouched
  A = iwtest::FindTopic(Map(), "A");
  EXPECT_EQ(A->GetChildCount(), 1) << "Enter always keeps the new topic";
  // Adding the topic and editing its text share one step; two separate ones would give 2 here.
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(Editor, OldTopicWithDefaultTextSurvivesACancelledEdit) {
  // Gives an existing topic the mark of an untouched default text. Cancelling must go by whether
  // this edit made the topic, not by the mark, or Escape would delete A.
  A->EditState = TEditState::esDefaultText;
  E.KeyDown(vkF2, {});
  EXPECT_TRUE(Ed().SelectAllAtStart()) << "typing replaces the default text";
  E.KeyDown(vkEscape, {});
  EXPECT_NE(iwtest::FindTopic(Map(), "A"), nullptr);
  EXPECT_EQ(Root->GetChildCount(), 1);
}

TEST_F(Editor, DraggingTheAddChildHandleAddsAChildAtTheDropPoint) {
  // The handles are placed for the current selection here, so this call has to come before their
  // visibility or position is read.
  E.UpdateToolsVisibility();
  ASSERT_TRUE(E.Tools().GetTool(nctAddChild).Visible);
  const TPoint Start = Client(E.Tools().GetToolPosition(nctAddChild));
  const TFloatPoint Goal{600, 250};
  const TPoint End = Client(Goal);
  E.MouseDown(TMouseButton::mbLeft, {ssLeft}, Start.X, Start.Y);
  // A short first move, 20 pixels each way, turns the press into a drag; the next one jumps to the
  // goal.
  E.MouseMove({ssLeft}, Start.X + 20, Start.Y + 20);
  E.MouseMove({ssLeft}, End.X, End.Y);
  E.MouseUp(TMouseButton::mbLeft, {}, End.X, End.Y);
  ASSERT_EQ(A->GetChildCount(), 1);
  const TFloatPoint P = A->GetChild(0)->Position();
  // Both ends were rounded to whole pixels on the way, hence the tolerance of 2 units.
  EXPECT_NEAR(P.X, Goal.X, 2);
  EXPECT_NEAR(P.Y, Goal.Y, 2);
  ASSERT_TRUE(Ed().Editing()) << "the new topic's text is edited at once";
  E.KeyDown(vkReturn, {});
  // Adding the child by the drag and the text edit that follows are a single step, named after the
  // adding.
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Add Topic");
}

TEST_F(Editor, ClickingAnAddHandleEditsTheNewTopicAndEscapeTakesItAway) {
  const std::pair<const char*, TToolId> Handles[] = {{"child", nctAddChild}, {"sibling", nctAddSibling}};
  for (auto [Name, Tool] : Handles) {
    SCOPED_TRACE(Name);
    // The Escape of the previous round may have rebuilt the topics, so A is looked up again for
    // each handle.
    Map().Selection().SelectElement(iwtest::FindTopic(Map(), "A"));
    E.UpdateToolsVisibility();
    ASSERT_TRUE(E.Tools().GetTool(Tool).Visible);
    const int Topics = Map().GetNodeCount();
    const TPoint P = Client(E.Tools().GetToolPosition(Tool));
    E.MouseDown(TMouseButton::mbLeft, {ssLeft}, P.X, P.Y);
    // Released at the very point of the press, so it counts as a click on the handle and not as a
    // drag.
    E.MouseUp(TMouseButton::mbLeft, {}, P.X, P.Y);
    ASSERT_TRUE(Ed().Editing()) << "the new topic's text is edited at once";
    EXPECT_TRUE(Ed().Data().IsNew);
    // The default text is selected as a whole, so that the first typed character replaces it.
    EXPECT_EQ(Ed().Data().EditState, TEditState::esEditingReplaceAll);
    EXPECT_EQ(Map().GetNodeCount(), Topics + 1);
    EXPECT_EQ(Ed().Data().Element, Map().Selection().GetSelectedElement());
    E.KeyDown(vkEscape, {});
    EXPECT_EQ(Map().GetNodeCount(), Topics);
    EXPECT_EQ(Map().GetUndoCount(), 0);
    // Escape must remove the topic together with its prepared step, or the second handle would not
    // start from a clean history.
    EXPECT_EQ(Map().GetPendingUndo(), nullptr);
  }
}

TEST_F(Editor, DroppedFilesLinksAndTextBecomeTopicsAndLinks) {
  const TPoint OnA = Client(A->Position());
  const TPoint Empty = Client({0, 300});
  TDropInformation File = DropInformationForFile("/home/me/Report.txt");
  EXPECT_EQ(File.Kind, TDropKind::dkFile);
  // The kind follows from the file name's ending, whatever its case: ".PNG" counts as a picture,
  // ".txt" as a plain file.
  EXPECT_EQ(DropInformationForFile("/x/photo.PNG").Kind, TDropKind::dkImageFile);
  EXPECT_EQ(E.Drops().DragOver(File, OnA.X, OnA.Y), TDropEffect::deLink);
  EXPECT_EQ(Map().GetHotNode(), A);

  // Drop only queues the work; ProcessPendingCalls carries it out. The check between the two would
  // fail if the map changed while the drag was still going on.
  E.Drops().Drop(File, OnA.X, OnA.Y);
  EXPECT_FALSE(A->HasLink()) << "processed after the drag ends";
  ProcessPendingCalls();
  ASSERT_TRUE(A->HasLink());
  // A plain drop puts the link on the topic itself. With Ctrl, below, the same file becomes a new
  // child that carries the link and the file's name.
  EXPECT_EQ(A->GetChildCount(), 0);

  TDropInformation WithCtrl = File;
  WithCtrl.Shift = {ssCtrl};
  E.Drops().Drop(WithCtrl, OnA.X, OnA.Y);
  ProcessPendingCalls();
  ASSERT_EQ(A->GetChildCount(), 1);
  EXPECT_EQ(A->GetChild(0)->GetText(), "Report.txt");
  EXPECT_TRUE(A->GetChild(0)->HasLink());

  // With nothing selected and no topic under the point, the drops that follow have to make topics
  // of their own.
  Map().Selection().SelectElement(nullptr);
  E.Drops().Drop(File, Empty.X, Empty.Y);
  TDropInformation Link;
  Link.Kind = TDropKind::dkLink;
  Link.FileName = "https://example.org/a?b";
  // Three drops are queued at places 300 pixels apart and handled by one ProcessPendingCalls, so
  // each must keep its own data and position.
  E.Drops().Drop(Link, Empty.X + 300, Empty.Y);
  TDropInformation Text;
  Text.Text = "dropped\ntext";
  E.Drops().Drop(Text, Empty.X - 300, Empty.Y);
  ProcessPendingCalls();
  EXPECT_NE(iwtest::FindTopic(Map(), "Report.txt"), nullptr);
  ASSERT_NE(iwtest::FindTopic(Map(), "https://example.org/a?b"), nullptr);
  EXPECT_TRUE(iwtest::FindTopic(Map(), "https://example.org/a?b")->HasLink());
  // The line feed of the dropped text is stored as a carriage return, so the lookup has to use
  // that form.
  EXPECT_NE(iwtest::FindTopic(Map(), "dropped\rtext"), nullptr);

  E.SetReadOnly(true);
  EXPECT_EQ(E.Drops().DragOver(File, OnA.X, OnA.Y), TDropEffect::deNone);
}

TEST_F(Editor, DropWhileATextIsEditedKeepsTheTypedText) {
  // Text dragged out of the in-place editor of a new topic onto the map.
  ASSERT_TRUE(E.KeyDown(vkTab, {}));
  Type("typed");
  TDropInformation Text;
  Text.Text = "dropped";
  const TPoint Empty = Client({0, 300});
  // The child's text box is still open here. The edit has to be finished before the drop changes
  // the map, or the typed text would be lost.
  E.Drops().Drop(Text, Empty.X, Empty.Y);
  ProcessPendingCalls();
  EXPECT_FALSE(Ed().Editing());
  TMindMapNode* Typed = iwtest::FindTopic(Map(), "typed");
  ASSERT_NE(Typed, nullptr) << "the edit ends as Enter ends it";
  EXPECT_EQ(Typed->GetParent(), iwtest::FindTopic(Map(), "A"));
  EXPECT_NE(iwtest::FindTopic(Map(), "dropped"), nullptr);
  // One step for the new child with its text and one for the dropped topic. The undo below
  // therefore takes back the drop and leaves "typed" in place.
  EXPECT_EQ(Map().GetUndoCount(), 2);
  Map().Undo();
  EXPECT_EQ(iwtest::FindTopic(Map(), "dropped"), nullptr);
  EXPECT_NE(iwtest::FindTopic(Map(), "typed"), nullptr);
}

TEST_F(Editor, DraggedCrossLinkEndReconnects) {
  TMindMapNode* B = Map().NewNode(Root, {300, 300});
  B->SetText("B", tfPlain);
  B->SetPosition({300, 300});
  TMindMapNode* C = Map().NewNode(Root, {-300, 300});
  C->SetText("C", tfPlain);
  C->SetPosition({-300, 300});
  // The link starts out from A to B; dropping its target end on C's centre has to move that end.
  TCrossLink* L = Map().StructureCommands().AddCrossLink(A, B);
  ASSERT_NE(L, nullptr);
  Map().UpdateLayout();
  Map().Selection().SelectElement(L);
  E.DropRelationEnd(nctRelationTarget, C->Position());
  // Fetched again from the selection, as the command may have replaced the link object. For the
  // same reason the target is compared by its text and not by its pointer.
  L = dynamic_cast<TCrossLink*>(Map().Selection().GetSelectedElement());
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->Target->GetText(), "C");
  EXPECT_EQ(Map().GetUndoCaption(), "Change Relation");
}

TEST_F(Editor, HandlesAndSnapGuidesAreDrawnOverTheMap) {
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  // Paints the whole view anew at each call, so a pixel shows the current selection and guides.
  // Points off the view give 0x1000000, which no 24-bit colour can equal.
  auto PixelAt = [&](const TFloatPoint& M) {
    TCairoContext C(Surface);
    E.Buffer().Refresh(C);
    Surface.Flush();
    const TPoint P = Client(M);
    if (P.X < 0 || P.Y < 0 || P.X >= 800 || P.Y >= 600) return 0x1000000u;
    // Rows lie GetStride bytes apart, and each pixel takes 32 bits with an unused top byte, which
    // the mask removes.
    const auto* Row = reinterpret_cast<const uint32_t*>(Surface.GetData() + P.Y * Surface.GetStride());
    return Row[P.X] & 0xFFFFFF;
  };
  // Puts the topic's handles as well as the stretch of the guide read below inside the 800 by 600
  // view.
  E.CenterOnMapPoint({300, 150}, TScrollMotion::smJump);
  E.UpdateToolsVisibility();
  const TFloatPoint Knob = E.Tools().GetToolPosition(nctAddChild);
  auto Gray = [](uint32_t P, uint32_t Lo, uint32_t Hi) {
    const uint32_t R = P >> 16 & 0xFF, G = P >> 8 & 0xFF, B = P & 0xFF;
    return R == G && G == B && R >= Lo && R <= Hi;
  };
  // Three units off the centre both ways misses the arms of the plus and hits the knob's fill; the
  // centre itself hits the glyph.
  EXPECT_TRUE(Gray(PixelAt({Knob.X + 3, Knob.Y + 3}), 0x60, 0x90)) << "the knob's fill";
  EXPECT_TRUE(Gray(PixelAt(Knob), 0xE0, 0xFF)) << "the plus glyph";
  Map().Selection().SelectElement(nullptr);
  E.UpdateToolsVisibility();
  EXPECT_FALSE(Gray(PixelAt({Knob.X + 3, Knob.Y + 3}), 0x60, 0x90)) << "no selection, no handles";

  SnapEngineOptions().SetSnapEnabled(true);
  // x = 302 is 2 units from A's centre line at 300 and snaps to it, while y = 400 has nothing
  // near. That makes exactly one guide, the vertical one at x = 300.
  E.SnapEngine().Snap(Map(), nullptr, {302, 400}, {});
  ASSERT_EQ(E.SnapEngine().GetGuideLineCount(), 1);
  int Blue = 0;
  for (int Y = 180; Y < 200; ++Y) {
    const uint32_t P = PixelAt({300, double(Y)});
    // Counts pixels whose blue exceeds their red by more than 40. The guide is dashed, so only
    // part of the 20 rows is blue and more than 5 are enough.
    if ((P & 0xFF) > (P >> 16 & 0xFF) + 40) ++Blue;
  }
  EXPECT_GT(Blue, 5) << "the dashed blue guide on a light background";
  // The snap options are shared by the whole test program, so the switch is turned off again for
  // the tests that follow.
  SnapEngineOptions().SetSnapEnabled(false);
}

// The pixel of the editor's paint at map point M, 0x1000000 off the view.
uint32_t EditorPixelAt(TMindMapEditor& E, TImageSurface& Surface, const TFloatPoint& M) {
  TCairoContext C(Surface);
  E.Buffer().Refresh(C);
  // Cairo may hold back drawing; the flush makes sure it has reached the bytes that are read
  // directly below.
  Surface.Flush();
  const TFloatPoint F = E.Transform().MapToClient(M);
  const TPoint P{int(std::lround(F.X)), int(std::lround(F.Y))};
  if (P.X < 0 || P.Y < 0 || P.X >= Surface.GetWidth() || P.Y >= Surface.GetHeight()) return 0x1000000u;
  const auto* Row = reinterpret_cast<const uint32_t*>(Surface.GetData() + P.Y * Surface.GetStride());
  return Row[P.X] & 0xFFFFFF;
}

TEST_F(Editor, StemsLieOverAFilledGroupBorderAndUnderTheTopics) {
  // A curved line from Root to A; the stem of its source handle runs straight from A across the
  // filled border around both.
  A->SetPosition({300, 100});
  Map().UpdateLayout();
  TNodeGroup* G = Map().NewNodeGroup({Root, A});
  G->GetStyle().SetBorderStyle(ngbRectangle);
  G->GetStyle().SetFillColor(0x80FF80);
  G->GetStyle().SetPadding(30);
  G->UpdateBounds();
  TParentRelation& Line = A->GetParentRelation();
  // Selecting the parent line is what shows its source handle, and the stem belongs to that
  // handle.
  Map().Selection().SelectElement(&Line);
  E.CenterOnMapPoint({150, 50}, TScrollMotion::smJump);
  E.UpdateToolsVisibility();
  ASSERT_TRUE(E.Tools().GetTool(nctRelationSource).Visible);
  const TFloatPoint From = A->Position(), To = E.Tools().GetToolPosition(nctRelationSource);
  // P lies on the stem, 30 percent of the way from the handle to A's centre, so it is clear of the
  // knob itself.
  const TFloatPoint P{To.X + (From.X - To.X) * 0.3, To.Y + (From.Y - To.Y) * 0.3};
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  Map().Selection().SelectElement(nullptr);
  E.UpdateToolsVisibility();
  // Without a selection P must show nothing but the fill. Otherwise a dark pixel later on could be
  // the curved line instead of the stem.
  ASSERT_EQ(EditorPixelAt(E, Surface, P), 0x80FF80u) << "the border's fill, away from the curved line";
  Map().Selection().SelectElement(&Line);
  E.UpdateToolsVisibility();
  // Green decides the check below: the fill 0x80FF80 has a red of 0x80, which would pass as below
  // 0x90, but its green of 0xFF does not.
  const uint32_t Pixel = EditorPixelAt(E, Surface, P);
  // The stem's dark grey (under the selected line's light halo), not covered by the fill.
  EXPECT_TRUE((Pixel >> 16 & 0xFF) < 0x90 && (Pixel >> 8 & 0xFF) < 0x90) << std::hex << Pixel;
}

TEST_F(Editor, TheRubberBandLiesOverTheHandles) {
  E.CenterOnMapPoint({300, 0}, TScrollMotion::smJump);
  E.UpdateToolsVisibility();
  const TFloatPoint K = E.Tools().GetToolPosition(nctAddChild);
  // A band whose top edge runs through the add-child handle, pulled with Ctrl from empty space.
  const TPoint From = Client({K.X - 30, K.Y + 60}), To = Client({K.X + 30, K.Y});
  // The press is 60 units below the handle and 30 to its left, and the pointer moves to 30 right
  // at the handle's own height. The band's top edge then crosses the knob's centre.
  E.MouseDown(TMouseButton::mbLeft, {ssLeft, ssCtrl}, From.X, From.Y);
  E.MouseMove({ssLeft, ssCtrl}, To.X, To.Y);
  ASSERT_TRUE(E.Tools().GetTool(nctAddChild).Visible);
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  int Band = 0;
  // Samples 11 points across the knob. The band's edge is dashed, so more than 3 blue ones are
  // enough.
  for (double X = K.X - 5; X <= K.X + 5; X += 1) {
    const uint32_t P = EditorPixelAt(E, Surface, {X, K.Y});
    if (P < 0x1000000u && (P & 0xFF) > (P >> 16 & 0xFF) + 40) ++Band;
  }
  EXPECT_GT(Band, 3) << "the band's blue dashes over the knob";
  // The picture had to be taken with the button down, as the band exists only while it is pulled;
  // the release ends it.
  E.MouseUp(TMouseButton::mbLeft, {ssCtrl}, To.X, To.Y);
}

TEST_F(Editor, RotateHandleHasItsArrowHeadAndResizeKnobsShortLegs) {
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  // The glyph is nearly white and the knob a middle grey, so red, with blue for the glyph, tells
  // them apart.
  auto IsGlyph = [](uint32_t P) { return (P >> 16 & 0xFF) > 0xE0 && (P & 0xFF) > 0xE0; };
  auto IsKnob = [](uint32_t P) { return (P >> 16 & 0xFF) >= 0x70 && (P >> 16 & 0xFF) <= 0x90; };
  // Topics far apart, so that the view can centre any point.
  for (const TFloatPoint& Far : {TFloatPoint{-5000, -4000}, TFloatPoint{5000, 4000}})
    Map().NewNode(Root, Far)->SetPosition(Far);
  Map().UpdateLayout();
  // Zoom and scroll position are set before the handles are placed, so the positions read
  // afterwards fit the view that is painted. At zoom 4 a map unit covers 4 pixels, so an offset of
  // 0.6 units is still more than 2 pixels.
  auto ShowToolsOf = [&](TMindMapNode* N) {
    Map().Selection().SelectElement(N);
    E.SetZoom(4);
    E.CenterOnMapPoint(N->Position(), TScrollMotion::smJump);
    E.UpdateToolsVisibility();
  };
  ShowToolsOf(Root);  // a branch of the free layout with a child: it rotates
  const TFloatPoint R = E.Tools().GetToolPosition(nctRotate);
  ASSERT_TRUE(E.Tools().GetTool(nctRotate).Visible);
  // The head's top stroke runs 3 units inside the knob's box, from its left towards the centre.
  const double H = E.Tools().HalfToolSize();
  EXPECT_TRUE(IsGlyph(EditorPixelAt(E, Surface, {R.X - H + 4.5, R.Y - H + 3})))
      << std::hex << EditorPixelAt(E, Surface, {R.X - H + 4.5, R.Y - H + 3});

  // The resize handle is off by default here, so the shared option is set before the tools are
  // updated and reset at the end of the test.
  EditorOptions().SetTopicsHaveResizeTool(true);
  ShowToolsOf(A);
  const TFloatPoint K = E.Tools().GetToolPosition(nctResizeTopic);
  ASSERT_TRUE(E.Tools().GetTool(nctResizeTopic).Visible);
  // Legs of 1.8: a point 2.7 along the top edge of the corner triangle is knob, not glyph.
  EXPECT_TRUE(IsGlyph(EditorPixelAt(E, Surface, {K.X - 4 + 0.6, K.Y - 4 + 0.3})));
  // Both points lie on the same edge of the triangle, 0.6 and 2.7 units along it. A leg of 1.8
  // covers the first and ends before the second.
  EXPECT_TRUE(IsKnob(EditorPixelAt(E, Surface, {K.X - 4 + 2.7, K.Y - 4 + 0.3})));
  EditorOptions().SetTopicsHaveResizeTool(false);
}

TEST_F(Editor, LeaderLinesLeaveOutFreeTextsWithACallOut) {
  TMindMapText* Text = A->AddText();
  Text->SetText("free", tfPlain);
  Text->SetPosition({300, 150});
  Map().UpdateLayout();
  auto LineDots = [&](TTextCalloutStyle Callout) {
    Text->GetStyle().SetCallout(Callout);
    Text->GetStyle().SetAssigned(TTextStyleAttr::tsaCallout, true);
    // Leader lines are drawn for the selected text, so each call selects it before painting.
    Map().Selection().SelectElement(Text);
    TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 400, 400);
    const TFloatPoint From = Text->Position(), To = A->Position();
    // The middle of the two at the middle of the picture.
    const double DX = 200 - (From.X + To.X) / 2, DY = 200 - (From.Y + To.Y) / 2;
    TCairoContext C(Surface);
    // An opaque white ground, so that a darker pixel on the way can come only from what
    // PaintLeaderLines draws.
    C.SetSourceColor(0xFFFFFFFF);
    C.Paint();
    // With the text at (300, 150) and A at (300, 0) the middle is (300, 75), so the shift is
    // (-100, 125). The text then lies at (200, 275) and A at (200, 125), both well inside the
    // picture.
    C.Translate(DX, DY);
    PaintLeaderLines(Map(), C);
    Surface.Flush();
    // Along the line from the text to its topic, between the two.
    int Dots = 0;
    // Only the middle part of the line is sampled, from 30 to 70 percent, in steps of one percent.
    for (double T = 0.3; T <= 0.7; T += 0.01) {
      const int X = int(std::lround(From.X + (To.X - From.X) * T + DX));
      const int Y = int(std::lround(From.Y + (To.Y - From.Y) * T + DY));
      if (X < 0 || Y < 0 || X >= 400 || Y >= 400) continue;
      const auto* Row = reinterpret_cast<const uint32_t*>(Surface.GetData() + Y * Surface.GetStride());
      // The line is dashed, so some samples fall into its gaps; those stay white and are not
      // counted.
      if ((Row[X] & 0xFF) < 0xC0) ++Dots;
    }
    return Dots;
  };
  EXPECT_GT(LineDots(tcsNone), 5) << "a dashed line to its topic";
  EXPECT_EQ(LineDots(tcsLine), 0) << "the call-out's tail points at the topic already";
}

TEST_F(Editor, TheLayoutMarkerShowsBranchesWithALayoutOfTheirOwnOnly) {
  // Differs from the free layout of the central theme, which gives A a layout of its own and so
  // the marker.
  A->SetLayoutMode(TLayoutMode::lmList);
  // Topics far apart, so that the view can centre any point.
  for (const TFloatPoint& Far : {TFloatPoint{-5000, -4000}, TFloatPoint{5000, 4000}})
    Map().NewNode(Root, Far)->SetPosition(Far);
  Map().Selection().SelectElement(nullptr);
  Map().UpdateLayout();
  E.UpdateToolsVisibility();
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  // The marker's stem, two units into the glyph below the topic's lower right corner.
  auto StemPixel = [&](TMindMapNode* N) {
    const TFloatRect B = N->Bounds();
    // The glyph starts 16 units left of the topic's right edge and 3 above its lower edge, rounded
    // to whole units; 2 and 3.5 more lead to the stem.
    const TFloatPoint P{Round(B.Right() - 16) + 2.0, Round(B.Bottom() - 3) + 3.5};
    E.SetZoom(4);
    E.CenterOnMapPoint(P, TScrollMotion::smJump);
    return EditorPixelAt(E, Surface, P);
  };
  // The first condition rules out the value for points off the view: 0x1000000 has blue and green
  // of 0 and would otherwise pass as dark.
  auto Dark = [](uint32_t P) { return P < 0x1000000u && (P & 0xFF) < 0x80 && (P >> 8 & 0xFF) < 0x80; };
  EXPECT_TRUE(Dark(StemPixel(A))) << "A lays out its branch as a list";
  EXPECT_FALSE(Dark(StemPixel(Root))) << "a central theme's layout is the map's, nothing to mark";
}

TEST_F(Editor, UntouchedMarkdownStaysAndFormatsBecomeMarkup) {
  A->SetText("x *y*", tfMarkdown);
  // Setting the Markdown text is part of the preparation, so it is taken out of the history before
  // the edits are counted.
  Map().ResetHistory("");
  E.KeyDown(vkF2, {});
  // The editor shows the text without its markup. Ending the edit unchanged must keep the Markdown
  // source, and not store the shown "x y" in its place.
  EXPECT_EQ(Ed().Text(), "x y");
  E.KeyDown(vkTab, {});
  EXPECT_EQ(A->GetText(), "x *y*");
  EXPECT_EQ(A->GetTextFormat(), tfMarkdown);
  EXPECT_EQ(Map().GetUndoCount(), 0);

  E.KeyDown(vkF2, {});
  // Makes the "x" bold. That is a change of format only, yet it must count as an edit and be
  // stored.
  Ed().ToggleStyle(0, 1, TFontStyle::fsBold);
  E.KeyDown(vkReturn, {});
  A = Map().Selection().GetSelectedNode();
  // The whole text is written anew as rich text: the new bold of "x" and the emphasis that "y"
  // already had both become \*...\* marks.
  EXPECT_EQ(A->GetText(), "\\*x\\* \\*y\\*");
  EXPECT_EQ(A->GetTextFormat(), tfRichText);
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(Editor, NewLabelGoesWithEscapeAndStaysWithItsText) {
  E.EditNewText(Map().StructureCommands().AddLabel());
  ASSERT_TRUE(Ed().Editing());
  EXPECT_EQ(Ed().Data().FrameKind, TInplaceFrameKind::fkRect);
  E.KeyDown(vkEscape, {});
  A = iwtest::FindTopic(Map(), "A");
  // A label is an element held by its topic and not a child topic, so the element count is the one
  // to check.
  EXPECT_EQ(A->GetElementCount(), 0);
  EXPECT_EQ(Map().GetUndoCount(), 0);

  Map().Selection().SelectElement(A);
  E.EditNewText(Map().StructureCommands().AddLabel());
  Type("note");
  E.KeyDown(vkReturn, {});
  A = iwtest::FindTopic(Map(), "A");
  ASSERT_EQ(A->GetElementCount(), 1);
  auto* Label = dynamic_cast<TMindMapText*>(A->GetElement(0));
  ASSERT_NE(Label, nullptr);
  EXPECT_EQ(Label->GetText(), "note");
  // Enter clears the mark of a new text, so cancelling a later edit will not take the label for a
  // fresh one.
  EXPECT_EQ(Label->EditState, TEditState::esNotEdited);
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(Editor, LineBreakTipFollowsTheOption) {
  EditorOptions().SetShowLinefeedHint(false);
  // A changed option reaches the open editor only through EditorOptionsChanged, so each change is
  // followed by that call.
  E.EditorOptionsChanged();
  EXPECT_FALSE(Ed().LineBreakHint());
  EditorOptions().SetShowLinefeedHint(true);
  E.EditorOptionsChanged();
  EXPECT_TRUE(Ed().LineBreakHint());
  // The line break in the tip is written as a backslash and an N, two ordinary characters, and has
  // to stay like that in the constant.
  EXPECT_EQ(TInplaceEditorCore::LineBreakHintText(), "@Tip|Press Ctrl+Enter\\Nto add multiple lines of text");
}

TEST_F(Editor, CheckBoxClicksToggleOrAskForTheMenu) {
  std::vector<std::string> Popups;
  // Records each request as text@x,y, so one string shows both the topic and the place the menu
  // was asked for.
  E.OnCheckboxPopup = [&](TMindMapEditor&, TMindMapNode& T, int X, int Y) {
    Popups.push_back(T.GetText() + "@" + std::to_string(X) + "," + std::to_string(Y));
  };
  Map().Selection().SelectElement(Root);
  EXPECT_FALSE(E.ClickCheckbox(*A, 1, 2)) << "no check box";
  Map().Selection().SelectElement(A);
  // The command works on the selection, so A is selected for it. Root is selected again afterwards
  // to show that a click on the box selects its topic.
  Map().ContentCommands().SetCheckboxMode(cbmCheckbox, 0);
  Map().ResetHistory("");
  Map().Selection().SelectElement(Root);
  EXPECT_TRUE(E.ClickCheckbox(*A, 1, 2));
  A = iwtest::FindTopic(Map(), "A");
  EXPECT_EQ(Map().Selection().GetSelectedNode(), A);
  EXPECT_TRUE(A->IsChecked());
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_TRUE(Popups.empty());

  // A progress box has more than two states, so a click does not toggle it but asks for the menu
  // at the place of the click.
  Map().ContentCommands().SetCheckboxMode(cbmProgress, 50);
  A = iwtest::FindTopic(Map(), "A");
  EXPECT_TRUE(E.ClickCheckbox(*A, 30, 40));
  EXPECT_EQ(Popups, std::vector<std::string>{"A@30,40"});

  E.SetReadOnly(true);
  EXPECT_FALSE(E.ClickCheckbox(*A, 30, 40)) << "left to the viewer";
  // The count stays at 1: in read-only mode the click returns false and asks for no menu.
  EXPECT_EQ(Popups.size(), 1u);
}

TEST_F(Editor, PickModesShowTheirBarsWhileTheyLast) {
  std::vector<std::string> Bars;
  // Notes each bar as shown (+) or hidden (-). The list compared below therefore checks the order
  // as well as the number of calls.
  E.OnModeBar = [&](TMindMapEditor&, TModeBarKind Kind, bool Visible) {
    Bars.push_back(std::string(Kind == TModeBarKind::mbkCrossLink ? "link" : "group") + (Visible ? "+" : "-"));
  };
  E.BeginCrossLinkMode();
  EXPECT_EQ(E.Modes().CrossLinkSource, A);
  EXPECT_TRUE(E.ModeBarShown(TModeBarKind::mbkCrossLink));
  E.CancelInteraction();  // ends the mode with its bar
  EXPECT_EQ(E.Modes().CrossLinkSource, nullptr);
  EXPECT_FALSE(E.ModeBarShown(TModeBarKind::mbkCrossLink));

  // A topic is selected here and not a border, so the call must leave both the mode and the bars
  // as they are.
  E.BeginGroupBorderMode();  // no group border selected: no mode
  EXPECT_EQ(E.Modes().EditedGroupBorder, nullptr);
  TNodeGroup* Group = Map().NewNodeGroup({A});
  ASSERT_NE(Group, nullptr);
  Map().Selection().SelectElement(Group);
  E.BeginGroupBorderMode();
  EXPECT_EQ(E.Modes().EditedGroupBorder, Group);
  E.EndGroupBorderMode();
  EXPECT_EQ(Bars, (std::vector<std::string>{"link+", "link-", "group+", "group-"}));

  Map().Selection().SelectElement(nullptr);
  E.BeginCrossLinkMode();  // nothing selected: no mode
  // Still the four calls from before: a mode that does not start must not flash its bar either.
  EXPECT_EQ(Bars.size(), 4u);
}

// A click in group-border mode adds a topic to the border or takes it out, one undo step each; the
// border's last topic stays, so the border cannot be emptied and lost on the next save.
TEST_F(Editor, ClicksInGroupBorderModeChangeItsTopicsAndNeverEmptyIt) {
  TMindMapNode* B = Map().NewNode(Root, {300, 150});
  B->SetText("B", tfPlain);
  B->SetPosition({300, 150});
  Map().UpdateLayout();
  TNodeGroup* Group = Map().NewNodeGroup({A});
  ASSERT_NE(Group, nullptr);
  // Making B and the border is preparation, so the counts below are those of the clicks alone.
  Map().ResetHistory("");
  Map().Selection().SelectElement(Group);
  E.BeginGroupBorderMode();
  ASSERT_EQ(E.Modes().EditedGroupBorder, Group);
  const auto ClickOn = [&](TMindMapNode* Topic) {
    const TPoint P = Client(Topic->Position());
    E.MouseDown(TMouseButton::mbLeft, {ssLeft}, P.X, P.Y);
    E.MouseUp(TMouseButton::mbLeft, {}, P.X, P.Y);
  };
  ClickOn(B);
  EXPECT_TRUE(Group->Contains(B));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Group Border");
  // A may leave because B joined just before. With the order of these clicks changed, A would be
  // the last topic and stay.
  ClickOn(A);
  EXPECT_FALSE(Group->Contains(A));
  EXPECT_EQ(Map().GetUndoCount(), 2);
  ClickOn(B);
  EXPECT_TRUE(Group->Contains(B)) << "the last topic stays";
  EXPECT_EQ(Group->GetNodeCount(), 1);
  // The refused click records nothing, so the count stays at 2 and no empty step turns up in the
  // history.
  EXPECT_EQ(Map().GetUndoCount(), 2);
}

// Drags ended before the release: by a command (a key pressed with the button still down), which
// ends the drag first, or by the mouse taken away. Either puts back what the drag changed.
class InterruptedDrag : public Editor {
 protected:
  // The label lies 100 below A, the picture 120 above it and A1 200 to its right, so a press at
  // one of them does not hit another.
  InterruptedDrag() {
    Map().SetImageCache(&Store);
    TMindMapNode* A1 = Map().NewNode(A, {500, 0});
    A1->SetText("A1", tfPlain);
    A1->SetPosition({500, 0});
    TMindMapText* Label = A->AddText();
    Label->SetText("Label", tfPlain);
    Label->SetPosition({300, 100});
    TPicture Picture;
    Picture.Assign(TRasterImage(80, 80, 0xFF336699));
    A->AddImage(Store.AddImage(&Picture, 640), "")->SetRelativePosition({0, -120});
    Map().UpdateLayout();
  }
  // Store is destroyed with this class, before the editor in the base class, so the map has to let
  // go of it first.
  ~InterruptedDrag() override { Map().SetImageCache(&NullImageStore()); }
  // The topics, and the place and size of every label and picture.
  std::string Dump() {
    std::string Text = iwtest::DumpTopics(Map());
    for (int I = 0; I < Map().GetNodeCount(); ++I)
      for (int J = 0; J < Map().GetNode(I)->GetElementCount(); ++J) {
        // The sizes are written out as well, since scaling a picture leaves the topics themselves
        // unchanged.
        const TFloatRect B = Map().GetNode(I)->GetElement(J)->Bounds();
        Text += std::to_string(B.Left) + "," + std::to_string(B.Top) + " " + std::to_string(B.Width) + "x" +
                std::to_string(B.Height) + "\n";
      }
    return Text;
  }
  // Returns the first element of that type in A, or null. It is looked up at each use, as an undo
  // can replace the elements.
  TMindMapElement* Contained(TMindMapElementType Type) {
    TMindMapNode* Topic = iwtest::FindTopic(Map(), "A");
    for (int J = 0; J < Topic->GetElementCount(); ++J)
      if (Topic->GetElement(J)->GetElementType() == Type) return Topic->GetElement(J);
    return nullptr;
  }
  // Presses at map point From and moves the mouse, button down, in steps to From + By.
  void PressAndMove(const TFloatPoint& From, const TFloatPoint& By) {
    const TPoint P = Client(From);
    E.MouseDown(TMouseButton::mbLeft, {ssLeft}, P.X, P.Y);
    // Goes in six equal steps: By = (120, 80) gives moves of 20 and about 13.3 units. The button
    // stays down at the end, and the caller decides how the drag is ended.
    for (int I = 1; I <= 6; ++I) {
      const TPoint Q = Client({From.X + By.X * I / 6, From.Y + By.Y * I / 6});
      E.MouseMove({ssLeft}, Q.X, Q.Y);
    }
  }
  // A failed ASSERT in here leaves only this helper and not the test, so callers check the result
  // of the drag themselves.
  void DragHandle(TMindMapElement* Element, TToolId Tool, const TFloatPoint& By) {
    Map().Selection().SelectElement(Element);
    E.UpdateToolsVisibility();
    ASSERT_TRUE(E.Tools().GetTool(Tool).Visible);
    PressAndMove(E.Tools().GetToolPosition(Tool), By);
    ASSERT_TRUE(E.Tools().IsDragging());
  }
  iwtest::TTempDir Dir;
  // Declared after Dir, so that the store is gone before its folder is deleted.
  TFileBasedImageStore Store{Dir.Path() + "/images"};
};

TEST_F(InterruptedDrag, TheCommandsStepStartsFromTheMapBeforeTheDrag) {
  // The topic is looked up when the drag starts and not when the table is built, because the undo
  // of an earlier case may have replaced it.
  const auto MoveTopic = [this] { PressAndMove(iwtest::FindTopic(Map(), "A")->Position(), {120, 80}); };
  const struct {
    const char* Name;
    std::function<void()> Drag;
    std::function<void()> Command;
    const char* Caption;
  } Cases[] = {
      {"topic moved, collapse", MoveTopic, [this] { Map().StructureCommands().Collapse(); }, "Collapse"},
      {"topic moved, order up", MoveTopic, [this] { Map().StructureCommands().OrderUp(); }, "Reorder"},
      {"branch rotated, title changed",
       [this] {
         DragHandle(iwtest::FindTopic(Map(), "A"), nctRotate, {40, 60});
       },
       [this] { Map().SetTitle("Other"); }, "Change Title"},
      {"label moved, reorder",
       [this] {
         PressAndMove(Contained(etText)->Position(), {-90, 60});
       },
       [this] { Map().StructureCommands().Reorder(TDirection::dForward); }, "Reorder"},
      {"picture scaled, embedded",
       [this] {
         DragHandle(Contained(etImage), nctPictureResize, {40, -40});
       },
       [this] { Map().ContentCommands().EmbedImage(); }, "Change Image"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map().ResetHistory("");
    const std::string Before = Dump();
    Case.Drag();
    // Without this check a drag that never started would let the case pass without testing
    // anything.
    ASSERT_NE(Dump(), Before) << "the drag runs";
    // The command runs with the button still down; no release comes before or after it.
    Case.Command();
    EXPECT_EQ(Map().GetPendingUndo(), nullptr);
    ASSERT_EQ(Map().GetUndoCount(), 1);
    EXPECT_EQ(Map().GetUndoCaption(), Case.Caption);
    Map().Undo();
    // The undo must lead back to the state before the drag, not to the dragged positions. That
    // holds only if the drag is put back before the command saves its step.
    EXPECT_EQ(Dump(), Before);
  }
}

TEST_F(InterruptedDrag, ArrowKeysLeaveADragWithTheTopicItStartedWith) {
  const struct {
    const char* Name;
    std::function<void()> Drag;
  } Cases[] = {
      {"topic moved",
       [this] {
         PressAndMove(iwtest::FindTopic(Map(), "A")->Position(), {120, 80});
       }},
      {"branch rotated",
       [this] {
         DragHandle(iwtest::FindTopic(Map(), "A"), nctRotate, {40, 60});
       }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map().ResetHistory("");
    Case.Drag();
    TMindMapElement* Dragged = Map().Selection().GetSelectedElement();
    ASSERT_EQ(Dragged, iwtest::FindTopic(Map(), "A"));
    for (const uint8_t Key : {vkDown, vkUp, vkRight, vkLeft}) {
      // The key counts as handled but must not move the selection, or the release would finish the
      // drag with a different topic.
      EXPECT_TRUE(E.KeyDown(Key, {ssLeft}));
      EXPECT_EQ(Map().Selection().GetSelectedElement(), Dragged);
    }
    EXPECT_FALSE(E.Input().IsIdle());
    const TPoint P = Client(Dragged->Position());
    // The drag is still running after the keys, and this release ends it as usual: one step, which
    // the undo below takes back for the next case.
    E.MouseUp(TMouseButton::mbLeft, {}, P.X, P.Y);
    EXPECT_EQ(Map().GetUndoCount(), 1);
    Map().Undo();
  }
}

TEST_F(InterruptedDrag, LosingTheMouseCancelsTheDragAsEscapeDoes) {
  const struct {
    const char* Name;
    std::function<void()> Drag;
  } Cases[] = {
      {"topic at the window's edge",
       [this] {
         PressAndMove(iwtest::FindTopic(Map(), "A")->Position(), {60, 40});
         // Column 799 is the last one of the 800 pixel wide view, close enough to the edge to
         // start the automatic scrolling.
         E.MouseMove({ssLeft}, 799, 300);
         ASSERT_TRUE(E.Input().AutoScrollTimer().Enabled());
       }},
      {"branch rotated",
       [this] {
         DragHandle(iwtest::FindTopic(Map(), "A"), nctRotate, {40, 60});
       }},
      {"picture scaled",
       [this] {
         DragHandle(Contained(etImage), nctPictureResize, {40, -40});
       }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Before = Dump();
    Case.Drag();
    ASSERT_NE(Dump(), Before) << "the drag runs";
    ASSERT_TRUE(Host.Captured);
    // Stands for the system taking the mouse away; no release follows. Positions, timer, capture
    // and the pending step all have to be cleaned up by this one call.
    E.Input().CaptureLost();
    EXPECT_EQ(Dump(), Before);
    EXPECT_FALSE(E.Input().AutoScrollTimer().Enabled());
    EXPECT_TRUE(E.Input().IsIdle());
    EXPECT_FALSE(Host.Captured);
    EXPECT_EQ(Map().GetPendingUndo(), nullptr);
    EXPECT_EQ(Map().GetUndoCount(), 0);
  }
  // A text edit holds no button: the focus going to its own box leaves it open.
  Map().Selection().SelectElement(iwtest::FindTopic(Map(), "A"));
  ASSERT_TRUE(E.KeyDown(vkF2, {}));
  E.Input().CaptureLost();
  EXPECT_TRUE(Ed().Editing());
}

TEST(ImageDropMenu, EntriesByWhatLiesUnderTheDrop) {
  // Commands as their tags, a separator as "-".
  const auto Tags = [](const TImageDropSituation& S) {
    std::string T;
    for (const TImageDropMenuItem& I : ImageDropMenuItems(S)) T += I.Separator ? "-" : std::to_string(int(I.Command));
    return T;
  };
  EXPECT_EQ(Tags({true, true, true, true}), "1204-56");
  // Only the third flag differs from the case above. The separator goes together with 5 and 6, so
  // the menu does not end in a bare line.
  EXPECT_EQ(Tags({true, true, false, true}), "1204");
  EXPECT_EQ(Tags({true, true, true, false}), "104-56") << "no picture handler: no linked image";
  // Without the first flag just 0 and 3 remain, and without the second one 0 goes as well.
  EXPECT_EQ(Tags({false, true, true, true}), "03");
  EXPECT_EQ(Tags({false, false, true, true}), "3") << "nothing under the point or selected";
}

class ImageDrops : public Editor {
 protected:
  ImageDrops() {
    SetImageSourceCache(std::make_unique<TImageSourceCache>(Dir.Path() + "/sources"));
    Map().SetImageCache(&Store);
    Picture->Assign(TRasterImage(60, 40, 0xFF336699));
    Drop.Kind = TDropKind::dkPicture;
    Drop.Picture = Picture;
  }
  // The map lets go of Store before it is destroyed, and the source cache, which is global, is
  // removed so that later tests do not use a deleted folder.
  ~ImageDrops() override {
    Map().SetImageCache(&NullImageStore());
    SetImageSourceCache(nullptr);
  }
  iwtest::TTempDir Dir;
  TFileBasedImageStore Store{Dir.Path() + "/images"};
  std::shared_ptr<TPicture> Picture = std::make_shared<TPicture>();
  TDropInformation Drop;
};

TEST_F(ImageDrops, PictureDroppedOnATopicOffersItsCommands) {
  std::vector<TImageDropMenuItem> Shown;
  // Only records the entries, so dropping changes no picture yet. The test then runs the commands
  // itself in place of the user's choice.
  E.OnImageDropMenu = [&](TMindMapEditor&, std::shared_ptr<const TDropInformation>,
                          const std::vector<TImageDropMenuItem>& Items, TPoint) { Shown = Items; };
  Map().Selection().SelectElement(Root);
  const TPoint OnA = Client(A->Position());
  E.Drops().Drop(Drop, OnA.X, OnA.Y);
  ProcessPendingCalls();
  ASSERT_EQ(Shown.size(), 3u);
  EXPECT_EQ(Map().Selection().GetSelectedNode(), A) << "the topic under the drop becomes the target";
  // The commands below are called directly with this drop, so it needs its place on the map filled
  // in by hand.
  Drop.DropPoint = A->Position();

  E.Drops().RunImageDropCommand(TImageDropCommand::idcAddImageInTopic, Drop);
  A = iwtest::FindTopic(Map(), "A");
  const std::string Key = A->GetEmbeddedImageKey();
  EXPECT_TRUE(IsValidImageKey(Key));
  EXPECT_TRUE(FileExistsQuiet(Store.GetFileName(Key)));

  E.Drops().RunImageDropCommand(TImageDropCommand::idcAddIcon, Drop);
  A = iwtest::FindTopic(Map(), "A");
  // The icon's name is "#" and the key of the embedded picture: the same picture gets the same key
  // in the store.
  EXPECT_EQ(A->GetIconName(), "#" + Key);
}

TEST_F(ImageDrops, PictureDroppedOnEmptySpaceBecomesATopicThere) {
  Map().Selection().SelectElement(nullptr);
  Drop.DropPoint = {-250, 200};
  const int Before = Map().GetNodeCount();
  E.Drops().RunImageDropCommand(TImageDropCommand::idcAddTopicWithImage, Drop);
  ASSERT_EQ(Map().GetNodeCount(), Before + 1);
  TMindMapNode* N = Map().Selection().GetSelectedNode();
  ASSERT_NE(N, nullptr);
  EXPECT_FALSE(N->GetEmbeddedImageKey().empty());
  // DropPoint is given in map units and becomes the centre of the new topic, to within one unit.
  EXPECT_NEAR(N->Position().X, -250, 1);
  EXPECT_NEAR(N->Position().Y, 200, 1);
}

TEST(ActionBars, PlacedAboveTheElementInsideTheControl) {
  struct TCase {
    const char* Name;
    TFloatPoint Anchor, AnchorTop;
    int ScrollY;
    TPoint Position;
  };
  // The bar is centred on Anchor and kept 4 pixels from the sides: 400 - 100 = 300 in the middle,
  // 50 - 100 is raised to 4, and 790 - 100 = 690 is lowered to 800 - 200 - 4 = 596.
  const TPoint Bar{200, 40}, Client{800, 600};
  // The height comes from AnchorTop: 280 - 40 - 4 = 236. Near the top, 50 - 40 - 32 = -22 is
  // scrolled, which moves the element's top to 72 and the bar to 72 - 40 - 4 = 28.
  const TCase Cases[] = {
      {"room above", {400, 300}, {350, 280}, 0, {300, 236}},
      // 100 - 40 - 32 is negative: the view scrolls the element down by that much.
      {"near the top", {400, 110}, {350, 50}, -22, {300, 28}},
      {"near the left edge", {50, 300}, {0, 280}, 0, {4, 236}},
      {"near the right edge", {790, 300}, {700, 280}, 0, {596, 236}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TActionBarPlacement P = PlaceActionBar(C.Anchor, C.AnchorTop, Bar, Client);
    EXPECT_EQ(P.ScrollY, C.ScrollY);
    EXPECT_EQ(P.Position, C.Position);
  }
}

TEST_F(Editor, ActionBarOfTheSelectedElementsKind) {
  std::vector<std::pair<TActionBarKind, bool>> Shown;
  E.OnShowActionBar = [&](TMindMapEditor&, TActionBarKind Kind, TMindMapElement&, bool Multi) {
    Shown.emplace_back(Kind, Multi);
  };
  Host.Hint = "@Action bar|Shows the commands";
  E.ShowActionBar();
  EXPECT_EQ(Host.Hint, "") << "the hint hides when a bar opens";
  Map().Selection().SelectElement(&A->GetParentRelation());
  E.ShowActionBar();
  Map().Selection().SelectElement(A);
  // Root joins A in the selection, so the bar is again the one for topics but is told that several
  // elements are selected.
  Map().Selection().ToggleSelected(Root, TSelectionRole::srAdded);
  E.ShowActionBar();
  Map().Selection().SelectElement(nullptr);
  E.ShowActionBar();
  using K = TActionBarKind;
  // Three entries for four calls: with nothing selected no bar is asked for.
  EXPECT_EQ(Shown,
            (std::vector<std::pair<K, bool>>{{K::abkTopic, false}, {K::abkRelation, false}, {K::abkTopic, true}}));
}

}  // namespace
}  // namespace iw
