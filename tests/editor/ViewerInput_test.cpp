// The viewer's input rules: presses routed by what lies under the mouse, pans, the rubber band,
// the deselect delay, Escape, the wheel, hover hints, the touch taps, and the companions' timing.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/NodeCreatorTools.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/NodeDecorations.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/MainLoop.h"
#include "platform/Pictures.h"
#include "platform/ShortCuts.h"

namespace iw {
namespace {

using enum TShiftStateItem;

// Feeds mouse, wheel, key, touch and hover input straight into the viewer and checks the scroll
// origin, the selection, the document and what the host was asked to do. The fixture puts A and B
// to the right of Root and C to its left, then centres the view on the map's origin. Helpers turn
// map points into client pixels with the scroll and zoom of the moment, so a point has to be
// computed again after the view moves. Deferred work runs when a test calls Elapse or
// ProcessPendingCalls. Further tests cover hint text, touch recognition, scroll animation, panning
// and focus.
class Input : public testing::Test, public iwtest::TViewerFixture {
 protected:
  void SetUp() override {
    A = Add(Root, 300, 0, "A");
    B = Add(Root, 300, 150, "B");
    C = Add(Root, -300, 0, "C");
    Map().UpdateLayout();
    Map().ResetHistory("");
    Viewer->CenterOnMapPoint({0, 0}, TScrollMotion::smJump);
  }
  // Leaves the button down; a test that needs the press to end calls MouseUp itself.
  void Press(TPoint P, TShiftState Shift = {}, TMouseButton Button = TMouseButton::mbLeft) {
    Viewer->MouseDown(Button, Shift, P.X, P.Y);
  }
  // Each position is computed from From, so rounding does not add up and the last move lands on
  // To. A drag by 37 in 8 steps passes 4, 9, 13, 18, 23, 27, 32 and 37.
  void Drag(TPoint From, TPoint To, TShiftState Shift = {}, int Steps = 8) {
    Press(From, Shift);
    for (int I = 1; I <= Steps; ++I)
      Viewer->MouseMove(TShiftState(Shift).Include(ssLeft), From.X + (To.X - From.X) * I / Steps,
                        From.Y + (To.Y - From.Y) * I / Steps);
    Viewer->MouseUp(TMouseButton::mbLeft, Shift, To.X, To.Y);
  }
  // Computed afresh at each call, so after a pan it names a different pixel over the same map
  // point.
  TPoint Empty() { return ClientOf({0, 300}); }
  TMindMapNode *A, *B, *C;
};

TEST_F(Input, PanFollowsTheMouseExactly) {
  const TPoint Start = Viewer->ScrollWindow().ScrollOrigin();
  Drag(Empty(), {Empty().X + 37, Empty().Y - 23});
  // The map follows the mouse, so the origin moves the opposite way: 37 to the right takes 37 from
  // X, and 23 upwards adds 23 to Y.
  EXPECT_EQ(Viewer->ScrollWindow().ScrollOrigin(), (TPoint{Start.X - 37, Start.Y + 23}));
  EXPECT_FALSE(Viewer->Input().DeselectTimer().Enabled()) << "a pan that moved owns its release";
  EXPECT_FALSE(Host.Captured);

  // With Alt the pan starts on a topic as well and takes the release even without moving.
  const TPoint OnA = ClientOf(A->Position());
  // Three pixels are too few to scroll, so the origin stays where the first pan left it, and A
  // must not be dragged either.
  Drag(OnA, {OnA.X + 3, OnA.Y}, {ssAlt});
  EXPECT_EQ(Viewer->ScrollWindow().ScrollOrigin(), (TPoint{Start.X - 37, Start.Y + 23}));
  EXPECT_EQ(A->Position(), (TFloatPoint{300, 0}));
}

TEST_F(Input, PlainClickOnEmptyAreaDeselectsAfterTheDoubleClickDelay) {
  Map().Selection().SelectElement(A);
  Press(Empty());
  Viewer->MouseUp(TMouseButton::mbLeft, {}, Empty().X, Empty().Y);
  EXPECT_TRUE(Viewer->Input().DeselectTimer().Enabled());
  // The selection outlives the release because a double click on the empty area adds its topic
  // below the selected one; deselecting at once would lose that parent.
  EXPECT_EQ(Map().Selection().GetSelectedElement(), A);
  Elapse(600);
  EXPECT_EQ(Map().Selection().GetSelectedElement(), nullptr);
}

TEST_F(Input, CtrlDragSelectsExactlyTheOverlappedTopics) {
  Map().Selection().SelectElement(C);
  const TFloatRect BA = A->Bounds(), BB = B->Bounds();
  // From above-left of A to inside B: both overlap; C and the root do not.
  const TPoint From = ClientOf({BA.Left - 10, BA.Top - 10});
  // Five units inside B are enough, since a topic has to overlap the band and need not lie within
  // it.
  const TPoint To = ClientOf({BB.Left + 5, BB.Top + 5});
  Drag(From, To, {ssCtrl});
  EXPECT_TRUE(A->Selected && B->Selected);
  EXPECT_FALSE(C->Selected || Root->Selected);
  // C was selected before the band and must be gone: without Shift the band replaces the
  // selection.
  EXPECT_EQ(Map().Selection().GetSelection(etsAll).size(), 2u);
  EXPECT_EQ(Map().Selection().GetSelectedElement(), A);

  // A band that touches nothing replaces the selection with nothing; with Shift it adds nothing.
  Drag(Empty(), {Empty().X + 20, Empty().Y + 20}, {ssCtrl, ssShift});
  EXPECT_EQ(Map().Selection().GetSelection(etsAll).size(), 2u);
  // Even a band of two pixels counts as one: the selection is empty right after the release,
  // without waiting for the deselect timer.
  Drag(Empty(), {Empty().X + 2, Empty().Y + 2}, {ssCtrl});
  EXPECT_EQ(Map().Selection().GetSelection(etsAll).size(), 0u);
}

TEST_F(Input, DragOfATopicOntoAnotherIsOneStepAndEscapeRestores) {
  const std::string Before = Dump();
  Press(ClientOf(B->Position()));
  for (int I = 1; I <= 5; ++I) {
    // The fifth step reaches (0, 0), so B hovers over Root when Escape comes, and the cancel has
    // to undo a drag that is well under way.
    const TPoint P = ClientOf({300.0 - 60 * I, 150.0 - 30 * I});
    Viewer->MouseMove({ssLeft}, P.X, P.Y);
  }
  ASSERT_TRUE(Viewer->Mover().Dragging());
  EXPECT_TRUE(Viewer->KeyDown(vkEscape, {}));
  EXPECT_EQ(Dump(), Before);
  // The topics are looked up by text again, so the second half does not depend on pointers from
  // before the cancelled drag.
  B = Find("B");
  A = Find("A");
  EXPECT_EQ(Map().Selection().GetSelectedElement(), B) << "Escape with a drag running only cancels it";

  Drag(ClientOf(B->Position()), ClientOf(A->Position()));
  EXPECT_EQ(B->GetParent(), A);
  // A count of 1 also shows that the cancelled drag left no step of its own behind.
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(Input, EscapeNarrowsTheSelectionStepByStep) {
  TNodeGroup* G = Map().NewNodeGroup({A});
  int ExitRequests = 0;
  Viewer->OnExitModeRequest = [&](TMindMapViewer&) { ++ExitRequests; };
  Map().Selection().SelectElement(A);
  Map().Selection().ToggleSelected(B, TSelectionRole::srAdded);
  // Four presses go from two topics to one, then to the group around A, then to no selection. With
  // nothing left to give up, the fourth asks the host to leave the mode.
  Viewer->KeyDown(vkEscape, {});
  EXPECT_EQ(Map().Selection().GetSelection(etsAll).size(), 1u);
  Viewer->KeyDown(vkEscape, {});
  EXPECT_EQ(Map().Selection().GetSelectedElement(), G);
  Viewer->KeyDown(vkEscape, {});
  EXPECT_EQ(Map().Selection().GetSelectedElement(), nullptr);
  Viewer->KeyDown(vkEscape, {});
  EXPECT_EQ(ExitRequests, 1);
}

TEST_F(Input, SlideModeKeysStepTheShow) {
  std::string Asked;
  // The handlers append instead of assigning, so a key that asked twice would show up as "next
  // next ".
  Viewer->OnFirstSlide = [&](TMindMapViewer&) { Asked += "first "; };
  Viewer->OnNextSlide = [&](TMindMapViewer&) { Asked += "next "; };
  Viewer->OnPreviousSlide = [&](TMindMapViewer&) { Asked += "previous "; };
  Viewer->OnExitModeRequest = [&](TMindMapViewer&) { Asked += "exit "; };
  Viewer->SetSlideMode(true);
  // Used is what KeyDown returns, and false leaves the key to the caller. End has no action here,
  // and a modifier takes Right and Escape out of the show's keys.
  const struct {
    uint8_t Key;
    TShiftState Shift;
    bool Used;
    std::string Asked;
  } Cases[] = {{vkSpace, {}, true, "next "},  {vkNext, {}, true, "next "},      {vkRight, {}, true, "next "},
               {vkDown, {}, true, "next "},   {vkPrior, {}, true, "previous "}, {vkLeft, {}, true, "previous "},
               {vkUp, {}, true, "previous "}, {vkHome, {}, true, "first "},     {vkEscape, {}, true, "exit "},
               {vkEnd, {}, false, ""},        {vkRight, {ssCtrl}, false, ""},   {vkEscape, {ssShift}, false, ""}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "key " << int(C.Key));
    Asked.clear();
    EXPECT_EQ(Viewer->KeyDown(C.Key, C.Shift), C.Used);
    EXPECT_EQ(Asked, C.Asked);
  }
}

TEST_F(Input, WheelScrollsOrZoomsAsTheOptionsSay) {
  // With CtrlOption off the plain wheel zooms and Ctrl scrolls; with it on they change places. Alt
  // zooms under either setting, and Shift turns the scroll sideways. Revert swaps the direction of
  // the zoom.
  struct TCase {
    bool CtrlOption, Revert;
    TShiftState Shift;
    TWheelDirection Dir;
    double Zoom;
    // Compared just for the cases that leave the zoom at 1, because zooming moves the origin as
    // well.
    TPoint Scroll;
  } Cases[] = {
      {false, false, {}, TWheelDirection::wdDown, 0.9, {0, 0}},
      {false, false, {}, TWheelDirection::wdUp, 1.1, {0, 0}},
      {false, false, {ssCtrl}, TWheelDirection::wdDown, 1, {0, 50}},
      {false, false, {ssCtrl}, TWheelDirection::wdUp, 1, {0, -50}},
      {false, false, {ssAlt}, TWheelDirection::wdUp, 1.1, {0, 0}},
      {false, true, {ssAlt}, TWheelDirection::wdUp, 0.9, {0, 0}},
      {false, false, {ssShift}, TWheelDirection::wdDown, 1, {50, 0}},
      {false, false, {ssShift, ssCtrl}, TWheelDirection::wdUp, 1, {-50, 0}},
      {true, false, {}, TWheelDirection::wdDown, 1, {0, 50}},
      {true, false, {ssCtrl}, TWheelDirection::wdDown, 0.9, {0, 0}},
      {true, true, {ssCtrl}, TWheelDirection::wdDown, 1.1, {0, 0}},
      {true, false, {ssAlt}, TWheelDirection::wdDown, 0.9, {0, 0}},
  };
  SpreadMap();
  for (const TCase& K : Cases) {
    SCOPED_TRACE(testing::Message() << K.CtrlOption << K.Revert << int(K.Dir));
    EditorOptions().SetCtrlScrollWheelZoom(K.CtrlOption);
    EditorOptions().SetRevertScrollWheelZoom(K.Revert);
    Viewer->SetZoom(1);
    // Each case starts from the same view, as the one before it has scrolled or zoomed. A client
    // point is the map point times the scale minus the origin, so this origin puts map point (0,
    // 0) under the pointer at (400, 300).
    Viewer->ScrollWindow().SetScrollOrigin({-400, -300});
    const TFloatPoint Under = Viewer->Transform().ClientToMap({400, 300});
    Viewer->Input().MouseWheel(K.Dir, K.Shift, 400, 300);
    EXPECT_NEAR(Viewer->Transform().Zoom(), K.Zoom, 1e-9);
    if (K.Zoom == 1) {
      EXPECT_EQ(Viewer->ScrollWindow().ScrollOrigin(), (TPoint{-400 + K.Scroll.X, -300 + K.Scroll.Y}));
    } else {
      const TFloatPoint P = Viewer->Transform().MapToClient(Under);
      // The point under the pointer has to stay there while zooming. The scroll origin is in whole
      // pixels, so it may be off by up to one.
      EXPECT_LE(std::abs(P.X - 400), 1);
      EXPECT_LE(std::abs(P.Y - 300), 1);
    }
  }
  // The options are shared by the whole program and must not reach the tests that follow.
  EditorOptions().SetCtrlScrollWheelZoom(false);
  EditorOptions().SetRevertScrollWheelZoom(false);
}

TEST_F(Input, RightClickKeepsAMultipleSelection) {
  Map().Selection().SelectElement(A);
  Map().Selection().ToggleSelected(B, TSelectionRole::srAdded);
  // A right press on a topic that is already selected keeps both, so a context menu can apply to
  // the whole selection; one on C, outside it, selects C alone.
  Press(ClientOf(B->Position()), {}, TMouseButton::mbRight);
  EXPECT_EQ(Map().Selection().GetSelection(etsAll).size(), 2u);
  Press(ClientOf(C->Position()), {}, TMouseButton::mbRight);
  EXPECT_EQ(Map().Selection().GetSelectedElement(), C);
  EXPECT_EQ(Map().Selection().GetSelection(etsAll).size(), 1u);
}

TEST_F(Input, ReadOnlyPressesSelectAndPan) {
  Viewer->SetReadOnly(true);
  const TPoint Start = Viewer->ScrollWindow().ScrollOrigin();
  const TPoint OnA = ClientOf(A->Position());
  // The same gesture that would move A in an editable map selects it here and then pans: 40 pixels
  // to the right take 40 from the origin's X.
  Drag(OnA, {OnA.X + 40, OnA.Y});
  EXPECT_EQ(Map().Selection().GetSelectedElement(), A);
  EXPECT_EQ(A->Position(), (TFloatPoint{300, 0}));
  EXPECT_EQ(Viewer->ScrollWindow().ScrollOrigin().X, Start.X - 40);
  EXPECT_TRUE(Viewer->Buffer().PaintFlags() & mpfReadOnly);
}

TEST_F(Input, AutoScrollStepsAtTheEdges) {
  // The zone at each edge is 20 pixels deep and gives steps of 20, or 40 once the mouse is on or
  // past the border. In a view 800 wide, 781 lies 19 from the right and gives 20, while 800 gives
  // 40. Exactly 20 from an edge, as at (20, 580), nothing scrolls.
  struct TCase {
    int X, Y;
    TPoint Delta;
  } Cases[] = {{400, 300, {0, 0}},   {19, 300, {-20, 0}},  {0, 300, {-40, 0}}, {-5, 620, {-40, 40}},
               {781, 10, {20, -20}}, {800, 581, {40, 20}}, {20, 580, {0, 0}}};
  const TInfiniteScrollWindow& W = Viewer->ScrollWindow();
  for (const TCase& C : Cases)
    EXPECT_EQ(AutoScrollDelta(C.X, C.Y, W.ClientWidth(), W.ClientHeight()), C.Delta) << C.X << "," << C.Y;
}

TEST_F(Input, HoverShowsCursorAndHint) {
  EditorOptions().SetShowEditorHint(true);
  // UpdateHover takes a map point, unlike MouseMove, which takes client pixels.
  Viewer->Input().UpdateHover(A->Position(), {});
  EXPECT_EQ(Host.Cursor, TViewCursor::vcDefault);
  EXPECT_EQ(Host.Hint, "@Topic|A");
  Viewer->Input().UpdateHover({0, 300}, {});
  EXPECT_EQ(Host.Cursor, TViewCursor::vcBlackArrow);
  EXPECT_EQ(Host.Hint, "");
}

TEST_F(Input, TheHintAtAPointDescribesTheDocumentAsItIsWhenAsked) {
  EditorOptions().SetShowEditorHint(true);
  const TFloatPoint At = Viewer->Transform().MapToClient(Root->Position());
  const int X = Round(At.X), Y = Round(At.Y);
  Viewer->Input().UpdateHover(Root->Position(), {});
  // A copy, since the test later checks that the host still shows this text.
  const std::string Hovered = Host.Hint;
  EXPECT_NE(Hovered.find("Layout mode: Free Form Layout"), std::string::npos) << Hovered;
  // The layout changes while the pointer rests on the topic.
  TLayoutOptions List(TLayoutMode::lmList);
  Root->SetLayout(TLayoutMode::lmList, &List);
  Map().UpdateLayout();
  // The text is worked out from the document during the call, so it names the list layout, while
  // the host keeps the hint from the last hover until the pointer moves again.
  const std::string Asked = Viewer->Input().HintAtClientPoint(X, Y, {});
  EXPECT_NE(Asked.find("Layout mode: List Layout"), std::string::npos) << Asked;
  EXPECT_EQ(Host.Hint, Hovered) << "asking changes nothing on the host";
  EditorOptions().SetShowEditorHint(false);
  EXPECT_EQ(Viewer->Input().HintAtClientPoint(X, Y, {}), "") << "no hints, none asked either";
  EditorOptions().SetShowEditorHint(true);
}

TEST_F(Input, HoverHintsDescribeLayoutsPicturesAndPaths) {
  EditorOptions().SetShowEditorHint(true);
  // Goes through the hover path and returns what reached the host, so the cursor is updated along
  // with the hint.
  auto HintAt = [&](const TFloatPoint& P) {
    Viewer->Input().UpdateHover(P, {});
    return Host.Hint;
  };
  EXPECT_EQ(HintAt(Root->Position()),
            MakeTitledHint("Topic", "Layout mode: Free Form Layout - Manually position branches\rRoot"));
  TLayoutOptions List(TLayoutMode::lmList);
  List.Flow = TLayoutFlow::lfLtr;
  A->SetLayout(TLayoutMode::lmList, &List);
  Map().UpdateLayout();
  EXPECT_EQ(HintAt(A->Position()), MakeTitledHint("Topic", "Layout mode: List Layout - Automatic - Left to Right\rA"))
      << "a flow other than the kind's own is named";

  const TFloatPoint Middle = A->GetParentRelation().Position();
  EXPECT_EQ(HintAt(Middle), MakeTitledHint("Hierarchical Relation", "") + "\rDrag to change relation path");

  iwtest::TTempDir Dir;
  TFileBasedImageStore Store(Dir.File("images"));
  Map().SetImageCache(&Store);
  TPicture Picture;
  Picture.Assign(TPngImage(120, 60, TPngColorType::RGB));
  // The picture is smaller than the limit of 640 and keeps its size, which is why the hints below
  // give 120 x 60.
  const std::string Key = Store.AddImage(&Picture, 640);
  TMindMapImage* Image = C->AddImage(Key, "");
  Image->SetRelativePosition({0, -100});
  Image->SetScale(2);
  B->SetEmbeddedImage(Key);
  Map().UpdateLayout();
  EXPECT_EQ(
      HintAt(Image->Position()),
      MakeTitledHint("Image", "Double click to open image\r\rImage size: 120 x 60\rScale: 2.00\rResolution 150 dpi"));
  const TFloatRect R = TNodeDecorations(*B).GetEmbeddedImageRect();
  EXPECT_EQ(HintAt({R.Left + R.Width / 2, R.Top + R.Height / 2}),
            MakeTitledHint("Embedded Image", PictureSizeHintLines(120, 60, B->GetEmbeddedImage()->GetPictureScale())));
  EXPECT_EQ(Host.Cursor, TViewCursor::vcHandPoint);

  // A read-only map drops the picture's size, scale and resolution along with the call to drag the
  // path, but keeps the double click, which changes nothing.
  Viewer->SetReadOnly(true);
  EXPECT_EQ(HintAt(Image->Position()), MakeTitledHint("Image", "Double click to open image"));
  EXPECT_EQ(HintAt(Middle), MakeTitledHint("Hierarchical Relation", "")) << "no path to drag";
  EXPECT_EQ(Host.Cursor, TViewCursor::vcDefault);
  // Store is local to this test, while the map belongs to the fixture and lives longer, so the map
  // has to let go of it here.
  Map().SetImageCache(nullptr);
}

// An @ opens a title that runs to the bar, or to the end when there is no bar. In the text, a
// carriage return and the two characters \N each become a line feed, and a break directly after
// the bar is dropped, as "@Relation|\rDrag" shows.
TEST(HintText, DisplayedWithTheTitleApart) {
  struct TCase {
    const char* Hint;
    const char* Title;
    const char* Text;
  } Cases[] = {{"plain\rtext", "", "plain\ntext"},
               {"@Title|first\\Nsecond", "Title", "first\nsecond"},
               {"@Relation|\rDrag", "Relation", "Drag"},
               {"@Only|", "Only", ""},
               {"@No bar", "No bar", ""}};
  for (const TCase& C : Cases) {
    const TDisplayHint H = DisplayHint(C.Hint);
    EXPECT_EQ(H.Title, C.Title) << C.Hint;
    EXPECT_EQ(H.Text, C.Text) << C.Hint;
  }
}

TEST(HintText, TrimsLinesAndLength) {
  std::string Eleven;
  for (int I = 0; I < 11; ++I) Eleven += "line" + std::to_string(I) + "\r";
  // Ten lines are kept, and the eleventh gives way to a line holding just the mark.
  EXPECT_EQ(TrimHintText(Eleven), "line0\rline1\rline2\rline3\rline4\rline5\rline6\rline7\rline8\rline9\r[\u2026]");
  EXPECT_EQ(TrimHintText(std::string(130, 'x')), std::string(128, 'x') + " [\u2026]");
  // Each long line is cut to 128 characters plus the mark. Those two lines use up the length
  // allowed for the whole text, so even the single letter c is replaced by the mark.
  const std::string Long = std::string(300, 'a') + "\r" + std::string(300, 'b') + "\rc";
  EXPECT_EQ(TrimHintText(Long), std::string(128, 'a') + " [\u2026]\r" + std::string(128, 'b') + " [\u2026]\r[\u2026]");
  // Blanks and breaks at the end go without leaving a mark.
  EXPECT_EQ(TrimHintText("short  \r"), "short");
}

// A client point over the part of a topic, found by scanning its bounds.
TPoint PartOf(iwtest::TViewerFixture& F, TMindMapNode& T, TNodeHitPart Part) {
  const TFloatRect B = T.Bounds();
  for (double Y = B.Top; Y < B.Bottom(); Y += 1)
    for (double X = B.Left; X < B.Right(); X += 1) {
      // The point is rounded to a pixel and mapped back before the hit test, so the pixel returned
      // is known to hit the part. Testing {X, Y} itself could pass at the rim of a small icon and
      // still return a pixel beside it.
      const TPoint P = F.ClientOf({X, Y});
      if (T.HitTestPart(F.Viewer->Transform().ClientToMap({double(P.X), double(P.Y)})) == Part) return P;
    }
  // The failure is recorded but the caller runs on with (0, 0), so later failures in the same test
  // may merely follow from this one.
  ADD_FAILURE() << "no such part";
  return {};
}

TEST_F(Input, ClicksOnTopicPartsGoToTheirOwners) {
  A->SetUrlLink("https://example.org/x");
  B->SetHasDate(true);
  Map().UpdateLayout();
  std::string Url;
  int DateRequests = 0;
  Viewer->OnOpenUrl = [&](TMindMapViewer&, const std::string& U) {
    Url = U;
    return std::string();
  };
  Viewer->OnSetDate = [&](TMindMapViewer&, TDateClick) { ++DateRequests; };

  const TPoint Link = PartOf(*this, *A, nhpLinkIcon);
  Press(Link);
  // The link opens on the press itself, before the release.
  EXPECT_EQ(Url, "https://example.org/x");
  EXPECT_EQ(Map().Selection().GetSelectedElement(), A);
  EXPECT_FALSE(Viewer->Mover().Pressed()) << "the click is the link's, not a move";
  Viewer->MouseUp(TMouseButton::mbLeft, {}, Link.X, Link.Y);

  const TPoint Date = PartOf(*this, *B, nhpDate);
  Press(Date);
  Viewer->MouseUp(TMouseButton::mbLeft, {}, Date.X, Date.Y);
  // The request for a date is checked after the main loop's pending calls have run.
  ProcessPendingCalls();
  EXPECT_EQ(DateRequests, 1);
  EXPECT_EQ(Map().Selection().GetSelectedElement(), B);

  // Read-only, the date is not for changing: the press pans.
  Viewer->SetReadOnly(true);
  Press(Date);
  // The press falls through to the pan, and after the release the count of requests is still 1.
  EXPECT_TRUE(Viewer->Scroller().IsActive());
  Viewer->MouseUp(TMouseButton::mbLeft, {}, Date.X, Date.Y);
  ProcessPendingCalls();
  EXPECT_EQ(DateRequests, 1);
}

TEST_F(Input, ALinkThatCannotBeOpenedIsOfferedForRemovalOnceThePressIsOver) {
  A->SetUrlLink("https://example.org/x");
  B->SetUrlLink("https://example.org/y");
  Map().UpdateLayout();
  Map().ResetHistory("");
  // The returned text is the reason for the failure, and OnLinkError receives it as Message.
  Viewer->OnOpenUrl = [](TMindMapViewer&, const std::string&) { return std::string("no handler"); };
  std::vector<std::string> Asked;
  bool Remove = false;
  Viewer->OnLinkError = [&](TMindMapViewer& V, TMindMapNode& T, const std::string& Message, TLinkFault Fault) {
    EXPECT_EQ(Fault, TLinkFault::lfCannotShow) << "a web page is never taken for gone";
    Asked.push_back(T.GetText() + ": " + Message);
    // The handler may remove the link while it is being asked. Remove is false in the first round
    // and true in the second, so both answers are covered.
    if (Remove) V.RemoveTopicLink(T);
  };

  const TPoint LinkOfA = PartOf(*this, *A, nhpLinkIcon);
  Press(LinkOfA);
  Viewer->MouseUp(TMouseButton::mbLeft, {}, LinkOfA.X, LinkOfA.Y);
  EXPECT_TRUE(Asked.empty()) << "not inside the press";
  ProcessPendingCalls();
  EXPECT_EQ(Asked, std::vector<std::string>{"A: no handler"});
  EXPECT_TRUE(A->HasLink()) << "kept";

  Remove = true;
  Press(LinkOfA);
  Viewer->MouseUp(TMouseButton::mbLeft, {}, LinkOfA.X, LinkOfA.Y);
  ProcessPendingCalls();
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_FALSE(A->HasLink());
  Map().Undo();
  // Found by text after the Undo instead of through A, which dates from before the step was taken
  // back.
  TMindMapNode* Restored = Find("A");
  ASSERT_NE(Restored, nullptr);
  ASSERT_TRUE(Restored->HasLink()) << "one undo step brings the link back";
  EXPECT_EQ(Restored->GetLink()->GetTarget(), "https://example.org/x");
  Viewer->SetReadOnly(true);
  Viewer->RemoveTopicLink(*Restored);
  EXPECT_TRUE(Restored->HasLink()) << "a read-only map keeps its links";
  Viewer->SetReadOnly(false);

  // A topic that went before the question was due is not asked about.
  TMindMapNode* OtherB = Find("B");
  const TPoint LinkOfB = PartOf(*this, *OtherB, nhpLinkIcon);
  Press(LinkOfB);
  Viewer->MouseUp(TMouseButton::mbLeft, {}, LinkOfB.X, LinkOfB.Y);
  // Deleted between the press and the deferred question, so the pending call must notice that its
  // topic is gone instead of using the old pointer.
  Map().DeleteNode(OtherB);
  ProcessPendingCalls();
  EXPECT_EQ(Asked.size(), 2u);
}

TEST_F(Input, DoubleClickOnEmptyAreaAddsATopicThere) {
  // Follows the order in which GTK reports a double click: the second press arrives as a plain one
  // first and then again marked as double. The plain second press must not disturb the selection
  // that picks the parent.
  auto DoubleClick = [&](TPoint P) {
    Press(P);
    Viewer->MouseUp(TMouseButton::mbLeft, {}, P.X, P.Y);
    Press(P);
    Press(P, {ssDouble});
    Viewer->MouseUp(TMouseButton::mbLeft, {ssDouble}, P.X, P.Y);
  };
  Map().Selection().SelectElement(A->AddText());
  DoubleClick(Empty());
  TMindMapNode* New = AsMindMapNode(Map().Selection().GetSelectedElement());
  ASSERT_NE(New, nullptr);
  EXPECT_EQ(New->GetParent(), A) << "a free text stands for its topic";
  EXPECT_EQ(New->Position(), (TFloatPoint{0, 300}));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Add Topic");

  Map().Selection().SelectElement(nullptr);
  // With nothing selected there is no parent to take, so the new topic becomes a second central
  // theme.
  DoubleClick(ClientOf({0, -300}));
  New = AsMindMapNode(Map().Selection().GetSelectedElement());
  ASSERT_NE(New, nullptr);
  EXPECT_EQ(New->GetParent(), nullptr);
  EXPECT_EQ(Map().GetCentralThemeCount(), 2);

  Viewer->SetReadOnly(true);
  const int Count = Map().GetNodeCount();
  DoubleClick(ClientOf({0, 600}));
  EXPECT_EQ(Map().GetNodeCount(), Count);
}

// Root, A, B and C make 4 topics. The 2 texts hang on a topic and on a relation, so both owners
// are searched. The 4 relations are the three lines to the parents plus the cross link, which
// comes last and is therefore primary.
TEST_F(Input, SelectAllOfKind) {
  A->AddText();
  B->GetParentRelation().AddText();
  A->AddImage("key", "");
  Map().StructureCommands().AddCrossLink(A, C);
  struct TCase {
    TSelectAllKind Kind;
    size_t Count;
    TMindMapElementType Type;
  } Cases[] = {{TSelectAllKind::sakTopics, 4, etNode},
               {TSelectAllKind::sakImages, 1, etImage},
               {TSelectAllKind::sakTexts, 2, etText},
               {TSelectAllKind::sakCrossLinks, 1, etCrossLink},
               {TSelectAllKind::sakRelations, 4, etCrossLink}};
  for (const TCase& K : Cases) {
    SCOPED_TRACE(static_cast<int>(K.Kind));
    Viewer->SelectAllOfKind(K.Kind);
    EXPECT_EQ(Map().Selection().GetSelection(etsAll).size(), K.Count);
    EXPECT_EQ(Map().Selection().GetSelectedElement()->GetElementType(), K.Type) << "the last one added is primary";
  }
  // Marks two topics as a search would; selecting the matches replaces the relations left selected
  // by the last case.
  B->SearchHit = C->SearchHit = true;
  Viewer->SelectSearchMatches();
  EXPECT_TRUE(B->Selected && C->Selected);
  EXPECT_EQ(Map().Selection().GetSelection(etsAll).size(), 2u);
}

TEST_F(Input, TwoFingerTapTakesTheBranchAndPressAndTapAsksForTheMenu) {
  TMindMapNode* A1 = Add(A, 500, 0, "A1");
  Map().UpdateLayout();
  Viewer->Input().GestureTwoFingerTap(Viewer->Transform().MapToClient(A->Position()));
  EXPECT_EQ(Map().Selection().GetSelectedElement(), A);
  EXPECT_TRUE(A1->Selected) << "the whole branch";
  EXPECT_FALSE(Viewer->Mover().Pressed()) << "the fingers have lifted";
  EXPECT_TRUE(Viewer->Input().IsIdle());

  std::vector<std::pair<TViewPopup, TPoint>> Popups;
  Viewer->OnPopupMenu = [&](TMindMapViewer&, TViewPopup Popup, TPoint At) { Popups.emplace_back(Popup, At); };
  const TPoint OnB = ClientOf(B->Position());
  // Stands for the resting finger, which the viewer has already taken as the start of a move on C.
  // The gesture has to drop that press, or the next movement would drag C.
  Press(ClientOf(C->Position()));
  ASSERT_TRUE(Viewer->Mover().Pressed());
  Viewer->Input().GesturePressAndTap({double(OnB.X), double(OnB.Y)});
  EXPECT_FALSE(Viewer->Mover().Pressed()) << "the gesture ends the press";
  EXPECT_EQ(Map().Selection().GetSelectedElement(), B);
  EXPECT_TRUE(Popups.empty()) << "the menu comes later, from the main loop";
  // Runs the deferred menu request, which carries the client point given to the gesture.
  ProcessPendingCalls();
  ASSERT_EQ(Popups.size(), 1u);
  EXPECT_EQ(Popups[0].first, TViewPopup::vpContext);
  EXPECT_EQ(Popups[0].second, OnB);

  Viewer->SetSlideMode(true);
  Viewer->Input().GesturePressAndTap(Viewer->Transform().MapToClient(C->Position()));
  Viewer->Input().GestureTwoFingerTap(Viewer->Transform().MapToClient(C->Position()));
  ProcessPendingCalls();
  EXPECT_EQ(Map().Selection().GetSelectedElement(), B) << "slide mode ignores the gestures";
  EXPECT_EQ(Popups.size(), 1u);
  // The handler refers to the local Popups, and the viewer outlives this test body.
  Viewer->OnPopupMenu = nullptr;
}

// ---- Companions

TEST(TouchTaps, RecognisedFromTheFingers) {
  // Each step: finger, kind (b begin, u update, e end), x, y, time.
  struct TStep {
    int Finger;
    char Kind;
    double X, Y;
    uint32_t Time;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    // Without a value the steps must yield no gesture, and Location is not looked at.
    std::optional<TTouchGesture> Gesture;
    // A two-finger tap lies midway between the points where the fingers came down: 100 and 140
    // give 120, even though one lifts at 141. A press and tap lies where the resting finger is
    // now, (103, 102), not at the tapping finger.
    TFloatPoint Location;
  } Cases[] = {
      {"two fingers together",
       {{1, 'b', 100, 100, 0}, {2, 'b', 140, 100, 50}, {1, 'e', 100, 100, 200}, {2, 'e', 141, 101, 220}},
       TTouchGesture::tgTwoFingerTap,
       {120, 100}},
      {"second finger too late for a two-finger tap, first lifts first",
       {{1, 'b', 100, 100, 0}, {2, 'b', 140, 100, 300}, {1, 'e', 100, 100, 350}, {2, 'e', 140, 100, 400}},
       std::nullopt,
       {}},
      {"pinch",
       {{1, 'b', 100, 100, 0},
        {2, 'b', 140, 100, 20},
        {2, 'u', 180, 100, 100},
        {1, 'e', 100, 100, 200},
        {2, 'e', 180, 100, 220}},
       std::nullopt,
       {}},
      {"fingers held too long",
       {{1, 'b', 100, 100, 0}, {2, 'b', 140, 100, 20}, {1, 'e', 100, 100, 900}, {2, 'e', 140, 100, 910}},
       std::nullopt,
       {}},
      {"press and tap",
       {{1, 'b', 100, 100, 0},
        {1, 'u', 103, 102, 300},
        {2, 'b', 200, 150, 600},
        {2, 'e', 200, 150, 700},
        {1, 'e', 103, 102, 900}},
       TTouchGesture::tgPressAndTap,
       {103, 102}},
      {"resting finger moved",
       {{1, 'b', 100, 100, 0}, {1, 'u', 130, 100, 300}, {2, 'b', 200, 150, 600}, {2, 'e', 200, 150, 700}},
       std::nullopt,
       {}},
      {"third finger",
       {{1, 'b', 100, 100, 0},
        {2, 'b', 140, 100, 10},
        {3, 'b', 180, 100, 20},
        {1, 'e', 100, 100, 100},
        {2, 'e', 140, 100, 110},
        {3, 'e', 180, 100, 120}},
       std::nullopt,
       {}},
      {"one finger", {{1, 'b', 100, 100, 0}, {1, 'e', 100, 100, 100}}, std::nullopt, {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A recogniser of its own for each case, so fingers left down by one cannot spoil the next.
    TTouchGestureRecognizer R;
    std::vector<TRecognizedGesture> Found;
    for (const TStep& S : C.Steps) {
      const TFloatPoint P{S.X, S.Y};
      if (S.Kind == 'b') R.TouchBegin(uintptr_t(S.Finger), P, S.Time);
      if (S.Kind == 'u') R.TouchUpdate(uintptr_t(S.Finger), P);
      if (S.Kind == 'e')
        if (auto G = R.TouchEnd(uintptr_t(S.Finger), P, S.Time)) Found.push_back(*G);
    }
    // Stops the test on a wrong count, since Found[0] is read below.
    ASSERT_EQ(Found.size(), C.Gesture ? 1u : 0u);
    if (!C.Gesture) continue;
    EXPECT_EQ(Found[0].Gesture, *C.Gesture);
    EXPECT_EQ(Found[0].Location, C.Location);
  }
  // A cancelled finger spoils the gesture; the next touches start afresh.
  TTouchGestureRecognizer R;
  R.TouchBegin(1, {0, 0}, 0);
  R.TouchBegin(2, {40, 0}, 10);
  R.TouchCancel(1);
  // Without the cancel these touches would make a two-finger tap, as the same distances and times
  // do further down.
  EXPECT_FALSE(R.TouchEnd(2, {40, 0}, 100));
  R.TouchBegin(3, {0, 0}, 1000);
  R.TouchBegin(4, {40, 0}, 1010);
  R.TouchEnd(3, {0, 0}, 1100);
  // The tap is reported when the last finger lifts.
  EXPECT_TRUE(R.TouchEnd(4, {40, 0}, 1110));
}

TEST(Animation, EasingsAndAnExactEnd) {
  // The values follow from the formulas: at 0.25 the quadratic gives 2 × 0.0625 = 0.125, the cubic
  // 4 × 0.015625 = 0.0625 and the smooth step 3 × 0.0625 − 2 × 0.015625 = 0.15625. The curves are
  // symmetric, so the value at 0.75 is 1 minus that.
  struct TCase {
    TEasing E;
    double At25, At75;
  } Cases[] = {{TEasing::eLinear, 0.25, 0.75},
               {TEasing::eCosine, (1 - std::cos(M_PI / 4)) / 2, (1 - std::cos(3 * M_PI / 4)) / 2},
               {TEasing::eQuadInOut, 0.125, 0.875},
               {TEasing::eCubicInOut, 0.0625, 0.9375},
               {TEasing::eSmoothStep, 0.15625, 0.84375}};
  for (const TCase& C : Cases) {
    EXPECT_NEAR(Ease(C.E, 0.25), C.At25, 1e-12);
    EXPECT_NEAR(Ease(C.E, 0.75), C.At75, 1e-12);
    EXPECT_NEAR(Ease(C.E, 1), 1, 1e-12);
  }

  // Time moves only through Advance, which makes the position at each Tick exact.
  TManualClock Clock(5000);
  TInfiniteScrollWindow W;
  TScrollAnimator S(W);
  // Start takes a distance, not a target. After 175 half of it is covered, which with symmetric
  // easing fits a run of 350.
  S.Start({100, -40});
  S.Tick();
  EXPECT_EQ(W.ScrollOrigin(), (TPoint{0, 0})) << "no step at time 0";
  Clock.Advance(175);
  S.Tick();
  EXPECT_EQ(W.ScrollOrigin(), (TPoint{50, -20}));
  // A second scroll restarts from where the first one stands.
  S.Start({10, 0});
  // Longer than the run, so the scroll must stop exactly at its end. The rest of the first scroll
  // is dropped: (50, −20) plus (10, 0) gives (60, −20), not (110, −40).
  Clock.Advance(400);
  S.Tick();
  EXPECT_EQ(W.ScrollOrigin(), (TPoint{60, -20}));
  EXPECT_FALSE(S.Running());
}

TEST(Panning, DeferredPanNeedsFivePixels) {
  TInfiniteScrollWindow W;
  TMindMapScroller S(W);
  S.Start({10, 10}, TPanStart::psDeferred);
  // Three pixels each way are about 4.2 in a straight line, short of five. Track still answers
  // true because the pan is under way, though it has not scrolled.
  EXPECT_TRUE(S.Track({13, 13}));
  EXPECT_EQ(W.ScrollOrigin(), (TPoint{0, 0}));
  // A pan that did not get going leaves the release to others, which is how a plain click on the
  // empty area can still deselect.
  EXPECT_FALSE(S.Finish());
  S.Start({10, 10}, TPanStart::psImmediate);
  EXPECT_TRUE(S.Finish()) << "an immediate pan owns its release";
  // Finish ends the pan, so later movements are not tracked.
  EXPECT_FALSE(S.Track({50, 50}));
}

class Focus : public testing::Test, public iwtest::TViewerFixture {};

TEST_F(Focus, LockedTopicsFocusTheirBranchesUntilDeleted) {
  TMindMapNode* A = Add(Root, 300, 0);
  TMindMapNode* A1 = Add(A, 500, 0);
  TMindMapNode* B = Add(Root, 300, 200);
  TAutoFocuser& F = Viewer->AutoFocuser();
  Map().Selection().SelectElement(nullptr);
  // With nothing selected there is nothing to lock, and the focus stays off.
  EXPECT_FALSE(F.LockSelection(Map()));
  EXPECT_FALSE(F.Active());
  Map().Selection().SelectElement(A);
  EXPECT_TRUE(F.LockSelection(Map()));
  EXPECT_TRUE(Viewer->Buffer().PaintFlags() & mpfFocusDimming);
  // The focus covers A, its child and the line between them. The line from Root to A lies outside
  // the branch and is dimmed with Root and B.
  EXPECT_TRUE(A->Focused && A1->Focused && A1->GetParentRelation().Focused);
  EXPECT_FALSE(B->Focused || Root->Focused || A->GetParentRelation().Focused);
  Map().DeleteNode(A);
  // A was the one locked topic, so deleting it turns the mode off; otherwise the rest of the map
  // would stay dimmed with nothing in focus.
  EXPECT_FALSE(Viewer->Buffer().PaintFlags() & mpfFocusDimming);
  EXPECT_EQ(F.Mode(), TAutoFocusMode::afmDisabled);

  F.SetMode(TAutoFocusMode::afmSelectedAndChildren);
  Map().Selection().SelectElement(Root);
  // The result is not used: the call is here because reading the flags brings the topics' Focused
  // marks up to date, and those are checked next.
  Viewer->Buffer().PaintFlags();
  EXPECT_TRUE(Root->Focused && B->Focused);
}

}  // namespace
}  // namespace iw
