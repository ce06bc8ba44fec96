// The slides panel without a window: which commands are enabled, the slides that the commands
// make and where they go, showing a slide in the view, stepping through a show, the thumbnails
// (drawn without marking the map, a failed one not tried again) and the stored options.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EditorTestKit.h"
#include "editor/SlidesPanelCore.h"
#include "editor/ViewTransform.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapSlides.h"

using namespace iw;
using namespace iwtest;

namespace {

// Drives the slides panel's logic against a real viewer and map, with no window around it. The
// enabling table is tested alone; the other tests share a fixture that builds a small topic tree,
// binds Core to the viewer and to Slides, and unbinds it at the end. A typical test selects
// topics, runs a command on Core, and then reads back the texts held by each slide, the focused
// index, the view, and the map's undo and modified state. Most commands act on the focused slide,
// on the map's selection or on both, so a test sets these up first.
TEST(SlideActions, EnablingFollowsTheFocusTheCountAndTheReadOnlyState) {
  using A = TSlideAction;
  // The values of State read in order: an editor is present, it is read only, the focused index
  // (-1 for none), the number of slides, and whether there is a topic to take. So {true, false, 1,
  // 3, true} is the middle one of three slides with a topic at hand, the case where both moves and
  // the retake are enabled.
  struct TCase {
    const char* Name;
    TSlidesActionState State;
    std::vector<A> Enabled;
  };
  // These stay enabled for an empty list and even with no topic at hand. The commands themselves
  // deal with having nothing to take: AddSlide and AddChildrenSequence then return false, as a
  // later test checks.
  const std::vector<A> Always = {A::saAddSlide, A::saDefaultSlides, A::saChildrenSequence};
  auto With = [&Always](std::vector<A> More) {
    More.insert(More.begin(), Always.begin(), Always.end());
    return More;
  };
  const TCase Cases[] = {
      {"no editor", {false, false, 0, 3, true}, {}},
      {"empty list", {true, false, -1, 0, true}, Always},
      {"none focused", {true, false, -1, 3, true}, With({A::saDeleteAll, A::saRefresh})},
      {"first focused", {true, false, 0, 3, false}, With({A::saDelete, A::saDeleteAll, A::saMoveDown, A::saRefresh})},
      {"middle with a topic",
       {true, false, 1, 3, true},
       With({A::saRetake, A::saDelete, A::saDeleteAll, A::saMoveUp, A::saMoveDown, A::saRefresh})},
      {"last focused", {true, false, 2, 3, false}, With({A::saDelete, A::saDeleteAll, A::saMoveUp, A::saRefresh})},
      {"read only", {true, true, 1, 3, true}, {A::saRefresh}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Walks the actions by number, so an action that a row leaves out is asserted to be disabled.
    // A new action must therefore be added to the rows where it is enabled. This needs the
    // enumerators to run from 0 without gaps.
    for (int I = 0; I < SlideActionCount; ++I) {
      const auto Action = static_cast<A>(I);
      const bool Expected = std::find(C.Enabled.begin(), C.Enabled.end(), Action) != C.Enabled.end();
      EXPECT_EQ(SlideActionEnabled(Action, C.State), Expected) << "action " << I;
    }
  }
}

// A map with the central theme Root (children A: A1, A2; B: B1; C a leaf); slides bound to the
// viewer; thumbnails by the real painter unless a test says otherwise.
class SlidesCore : public testing::Test, public TViewerFixture {
 protected:
  // The order matters: the tree is built and laid out before the history and the modified mark are
  // cleared, and the stored options are emptied before Core is bound, so settings stored by an
  // earlier test do not carry over.
  void SetUp() override {
    A = Add(Root, 200, -100, "A");
    Add(A, 400, -150, "A1");
    Add(A, 400, -50, "A2");
    B = Add(Root, 200, 100, "B");
    Add(B, 400, 100, "B1");
    C = Add(Root, -200, 0, "C");
    // Gives the map some folding of the user's own, which the commands have to put back after they
    // open branches for a slide or a thumbnail.
    B->SetCollapsed(true);
    Map().UpdateLayout();
    // Building the tree must not count as a change: tests compare undo counts and IsModified, and
    // these should reflect their own commands.
    Map().ResetHistory("");
    Map().SetModified(false);
    FormStateStore().SetStateDictionary(SlidesFormStateName, TDictionary());
    Core.SetEditor(Viewer.get(), &Slides);
    // Tests read the zoom and the position straight after SelectSlide, so the view has to arrive
    // at once instead of over several animation steps.
    Core.SetAnimatedScroll(false);
  }
  // Unbinds Core while the viewer and the slides it points to still exist.
  void TearDown() override { Core.SetEditor(nullptr, nullptr); }
  // Gives the texts of a slide's topics in the slide's own order. Index must be valid, since the
  // slide is used without a check. Texts can be compared across an undo, where pointers to topics
  // could not.
  std::vector<std::string> Texts(int Index) {
    std::vector<TMindMapNode*> Topics;
    Slides.GetSlide(Index)->GetElements(Topics);
    std::vector<std::string> Result;
    for (const TMindMapNode* N : Topics) Result.push_back(N->GetText());
    return Result;
  }
  std::vector<std::vector<std::string>> AllTexts() {
    std::vector<std::vector<std::string>> Result;
    for (int I = 0; I < Slides.GetCount(); ++I) Result.push_back(Texts(I));
    return Result;
  }
  // Replaces the selection: it is cleared first, then the topics are added one at a time in the
  // given order. An empty list leaves nothing selected.
  void Select(std::vector<TMindMapNode*> Topics) {
    Map().Selection().SelectElement(nullptr);
    for (TMindMapNode* T : Topics) Map().Selection().ToggleSelected(T, TSelectionRole::srAdded);
  }
  std::vector<std::string> SelectedTexts() {
    std::vector<std::string> Result;
    // Asking for nodes alone is what makes the downcast below valid.
    for (TMindMapElement* E : Map().Selection().GetSelection(etsNodes))
      Result.push_back(static_cast<TMindMapNode*>(E)->GetText());
    return Result;
  }

  TMapSlides Slides{Map()};
  TSlidesPanelCore Core;
  // Set in SetUp and not renewed. After an undo has rebuilt the topics these pointers are stale,
  // so a test that undoes must look topics up with Find.
  TMindMapNode *A = nullptr, *B = nullptr, *C = nullptr;
};

TEST_F(SlidesCore, DefaultSlidesListEachBranchWithItsChildrenAndKeepTheUsersState) {
  Core.AddDefaultSlides();
  using L = std::vector<std::string>;
  // One slide for each topic that has children, the root's first, holding the topic and its direct
  // children. C is a leaf and gets none, and A1 appears in the slide of A but not in that of Root.
  // B is listed with B1 although it was collapsed.
  EXPECT_EQ(AllTexts(), (std::vector<L>{{"Root", "A", "B", "C"}, {"A", "A1", "A2"}, {"B", "B1"}}));
  EXPECT_TRUE(B->IsCollapsed()) << "the user's collapsed branch is collapsed again";
  EXPECT_FALSE(A->IsCollapsed());
  EXPECT_EQ(Core.FocusedIndex(), 0);
  // The thumbnails are there as soon as the command returns; RenderNextThumbnail has not been
  // called.
  for (int I = 0; I < Slides.GetCount(); ++I) {
    const TImageSurface* Thumb = Slides.GetSlide(I)->GetThumbnail();
    ASSERT_NE(Thumb, nullptr);
    EXPECT_EQ(Thumb->GetWidth(), SlideThumbnailWidth);
    EXPECT_EQ(Thumb->GetHeight(), SlideThumbnailHeight);
  }
  EXPECT_TRUE(Map().IsModified()) << "new slides are part of the document";

  // The first slide took the children collapsed; showing it collapses them.
  Core.SelectSlide(0, TSlideShowing::ssShow);
  EXPECT_TRUE(A->IsCollapsed());
  EXPECT_EQ(SelectedTexts(), (L{"Root", "A", "B", "C"}));
}

TEST_F(SlidesCore, NewSlidesGoAfterTheFocusedOne) {
  Select({C});
  ASSERT_TRUE(Core.AddSlide());
  Select({A});
  ASSERT_TRUE(Core.AddSlide());
  // Moves the focus back to {C}, so the sequence has to go in at index 1, ahead of the {A} added
  // before it.
  Core.SelectSlide(0, TSlideShowing::ssSelectOnly);
  Select({A});
  ASSERT_TRUE(Core.AddChildrenSequence());
  using L = std::vector<std::string>;
  // A has two children, so the sequence makes three slides, each with one child more than the
  // last: {A}, {A, A1}, {A, A1, A2}. They take indexes 1 to 3 and push the older {A} to 4. The
  // focus lands on the first new slide, index 1.
  EXPECT_EQ(AllTexts(), (std::vector<L>{{"C"}, {"A"}, {"A", "A1"}, {"A", "A1", "A2"}, {"A"}}));
  EXPECT_EQ(Core.FocusedIndex(), 1);

  Map().Selection().SelectElement(nullptr);
  const int Before = Slides.GetCount();
  EXPECT_FALSE(Core.AddSlide()) << "nothing to take";
  EXPECT_FALSE(Core.AddChildrenSequence());
  EXPECT_EQ(Slides.GetCount(), Before);
}

// Follows the slide of C through the list. It starts at index 2, goes to 1 and then 0, and stays
// there on the third move up. The focused index has to change along with it, or the next command
// would act on a neighbour.
TEST_F(SlidesCore, ReorderingAndDeletingMoveTheFocusWithTheSlide) {
  for (TMindMapNode* T : {A, B, C}) {
    Select({T});
    Core.AddSlide();
  }
  Core.SelectSlide(2, TSlideShowing::ssSelectOnly);
  Core.Execute(TSlideAction::saMoveUp);
  EXPECT_EQ(Texts(1), std::vector<std::string>{"C"});
  EXPECT_EQ(Core.FocusedIndex(), 1);
  Core.Execute(TSlideAction::saMoveUp);
  Core.Execute(TSlideAction::saMoveUp);
  EXPECT_EQ(Texts(0), std::vector<std::string>{"C"});
  EXPECT_EQ(Core.FocusedIndex(), 0) << "the first slide goes no higher";
  EXPECT_FALSE(Core.ActionEnabled(TSlideAction::saMoveUp));

  // The argument is the index the slide has afterwards. The order is C, A, B here, and moving C to
  // 2 gives A, B, C.
  Core.MoveFocusedTo(2);
  EXPECT_EQ(Texts(2), std::vector<std::string>{"C"});
  Core.Execute(TSlideAction::saDelete);
  EXPECT_EQ(Slides.GetCount(), 2);
  EXPECT_EQ(Core.FocusedIndex(), -1) << "no slide is focused after a delete";
  // Runs with no slide focused, which deleting all does not need.
  Core.Execute(TSlideAction::saDeleteAll);
  EXPECT_EQ(Slides.GetCount(), 0);
}

// Every command that changes the slides is one step of the map, so nothing asks before slides go:
// undo brings back the slides as they were before the command, redo as it left them.
TEST_F(SlidesCore, EachSlideCommandIsOneUndoStepOfTheMap) {
  for (TMindMapNode* T : {A, B, C}) {
    Select({T});
    ASSERT_TRUE(Core.AddSlide());
  }
  // Undo makes the topics anew: they are found by their texts.
  auto Focus = [this](int Index) { Core.SelectSlide(Index, TSlideShowing::ssSelectOnly); };
  auto Pick = [this](const char* Text) { Select({Find(Text)}); };
  struct TCase {
    const char* Name;
    std::function<void()> Command;
  };
  // The cases run one after another on the same map. Each starts from the slides {A}, {B}, {C}
  // because the loop ends with an undo. The focus and the selection are not reset between cases,
  // so a command that depends on them sets them itself.
  const TCase Cases[] = {
      {"delete",
       [&] {
         Focus(1);
         Core.Execute(TSlideAction::saDelete);
       }},
      {"delete all", [&] { Core.Execute(TSlideAction::saDeleteAll); }},
      {"move up",
       [&] {
         Focus(2);
         Core.Execute(TSlideAction::saMoveUp);
       }},
      {"move down",
       [&] {
         Focus(0);
         Core.Execute(TSlideAction::saMoveDown);
       }},
      {"drag",
       [&] {
         Focus(0);
         Core.MoveFocusedTo(2);
       }},
      {"add",
       [&] {
         Pick("A1");
         Core.Execute(TSlideAction::saAddSlide);
       }},
      {"retake",
       [&] {
         // The focused slide held A; retaking it with B selected makes it {B}, so the slides
         // differ although their number does not.
         Focus(0);
         Pick("B");
         Core.Execute(TSlideAction::saRetake);
       }},
      {"default slides", [&] { Core.Execute(TSlideAction::saDefaultSlides); }},
      {"children one by one",
       [&] {
         // Adds three slides, for A and its two children, and still has to count as a single undo
         // step.
         Pick("A");
         Core.Execute(TSlideAction::saChildrenSequence);
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto Before = AllTexts();
    const int Steps = Map().GetUndoCount();
    // Cleared for each case, so that the mark checked below comes from this command and not from
    // an earlier one.
    Map().SetModified(false);
    Case.Command();
    const auto After = AllTexts();
    // Stops a case whose command did nothing, since the undo and redo comparisons would then pass
    // without proving anything.
    ASSERT_NE(After, Before);
    EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
    EXPECT_TRUE(Map().IsModified());
    Map().Undo();
    EXPECT_EQ(AllTexts(), Before);
    Map().Redo();
    EXPECT_EQ(AllTexts(), After);
    // Leaves the starting slides and the undo count Steps for the next case.
    Map().Undo();
  }
}

TEST_F(SlidesCore, ShowingASlideZoomsNoFurtherThanTheChosenZoom) {
  SpreadMap();
  Select({C});
  Core.AddSlide();
  Select({Find("NW"), Find("SE")});
  Core.AddSlide();
  // The chosen zoom is a ceiling. The slide of C alone would fit at a larger zoom and is held at
  // 1.0, while the slide with the distant NW and SE needs far less and gets it.
  Core.SetZoom(100);
  Core.SelectSlide(0, TSlideShowing::ssShow);
  EXPECT_DOUBLE_EQ(Viewer->Transform().Zoom(), 1.0) << "a small slide stops at the chosen 100 %";
  // Maps the middle of the client area back to the map. It has to fall within 2 units of the
  // centre of C, in both directions.
  const TFloatPoint Centre = Viewer->Transform().ClientToMap({400, 300});
  const TFloatRect CB = C->Bounds();
  EXPECT_NEAR(Centre.X, CB.Left + CB.Width / 2, 2);
  EXPECT_NEAR(Centre.Y, CB.Top + CB.Height / 2, 2);

  Core.SelectSlide(1, TSlideShowing::ssShow);
  EXPECT_LT(Viewer->Transform().Zoom(), 0.2) << "a large slide zooms out to fit";
  EXPECT_EQ(SelectedTexts(), (std::vector<std::string>{"NW", "SE"}));
}

TEST_F(SlidesCore, ASlideShowFitsEachSlideToTheScreen) {
  SpreadMap();
  Select({C});
  Core.AddSlide();
  Core.SetZoom(100);
  // Has to come before SelectSlide: slide mode is what lifts the ceiling of the chosen zoom.
  Viewer->SetSlideMode(true);
  Core.SelectSlide(0, TSlideShowing::ssShow);
  const TFloatRect Slide = TMindMap::AddMargin30(C->Bounds());
  // The fit is the smaller of the two ratios, so the slide and its margin are visible both ways.
  // An area of 800 by 600 and a slide of 160 by 100 would give 5 and 6, hence a zoom of 5. MaxZoom
  // still limits the result, and the check allows a tenth of the fit either way.
  const double Fit = std::min(Viewer->ScrollWindow().ClientWidth() / Slide.Width,
                              Viewer->ScrollWindow().ClientHeight() / Slide.Height);
  EXPECT_GT(Viewer->Transform().Zoom(), 1.0) << "not held at the panel's 100 %";
  EXPECT_NEAR(Viewer->Transform().Zoom(), std::min(Fit, MaxZoom), 0.1 * Fit) << "the slide fills the screen";
}

TEST_F(SlidesCore, TheShowStepsWithinTheListAndFocusesTheSlideInSlideMode) {
  for (TMindMapNode* T : {A, B, C}) {
    Select({T});
    Core.AddSlide();
  }
  Viewer->SetSlideMode(true);
  Core.StartShow();
  EXPECT_EQ(Core.FocusedIndex(), 0);
  EXPECT_EQ(Viewer->FocusedSlide(), Slides.GetSlide(0));
  // The indexes expected after each step from slide 0 of three: the last step stays at 2 instead
  // of wrapping round. Going back three times likewise ends at 0.
  const int Step[] = {1, 2, 2};
  for (int Expected : Step) {
    Core.NextSlide();
    EXPECT_EQ(Core.FocusedIndex(), Expected);
  }
  EXPECT_EQ(Viewer->FocusedSlide(), Slides.GetSlide(2));
  EXPECT_EQ(SelectedTexts(), std::vector<std::string>{"C"});
  Core.PreviousSlide();
  Core.PreviousSlide();
  Core.PreviousSlide();
  EXPECT_EQ(Core.FocusedIndex(), 0);
}

TEST_F(SlidesCore, AShowGivesBackTheFoldingThePlacesTheModifiedStateAndTheView) {
  Core.AddDefaultSlides();
  // The default slides have just marked the map. Clearing that shows further down that a whole
  // show leaves no mark of its own.
  Map().SetModified(false);
  // Puts each topic's folding, hiding and position into one text, so a single comparison covers
  // everything a show may move, and a failure prints the topics that differ.
  auto State = [this] {
    std::string Text;
    for (int I = 0; I < Map().GetNodeCount(); ++I) {
      const TMindMapNode* N = Map().GetNode(I);
      Text += N->GetText() + (N->IsCollapsed() ? " collapsed" : "") + (N->IsHidden() ? " hidden" : "") + " at " +
              std::to_string(N->Position().X) + "," + std::to_string(N->Position().Y) + "\n";
    }
    return Text;
  };
  const std::string Before = State();
  // A view the user can reach: its origin within the limits of the map's extent.
  Viewer->SetViewState(Viewer->GetViewState());
  const TViewState View = Viewer->GetViewState();

  Core.StartShow();
  Core.NextSlide();
  Core.NextSlide();
  // Makes sure the show did change the map; otherwise giving the state back would be proved by
  // nothing.
  ASSERT_NE(State(), Before);
  // A second start keeps the first record.
  Core.StartShow();
  // One EndShow is enough after two starts. Had the second start recorded again, this would bring
  // back the state in the middle of the show.
  Core.EndShow();
  EXPECT_EQ(State(), Before);
  EXPECT_FALSE(Map().IsModified());
  EXPECT_EQ(Viewer->GetViewState(), View);
  EXPECT_FALSE(Core.ShowRecorded());

  // A record that was forgotten puts nothing back.
  Core.StartShow();
  Core.NextSlide();
  const std::string Shown = State();
  // Drops the record without applying it, so the EndShow that follows finds nothing to restore and
  // the map stays as shown.
  Core.ForgetShow();
  Core.EndShow();
  EXPECT_EQ(State(), Shown);
}

TEST_F(SlidesCore, ThumbnailsLeaveTheMapAsItWasAndAFailedOneIsNotTriedAgain) {
  // Collapsed topics without GUIDs: taking the user's state must not give them one.
  Select({A});
  Core.AddSlide();
  Select({B});
  Core.AddSlide();
  Core.Refresh();
  // Cleared after the setup, and the dump is taken next, so both checks below speak for the
  // drawing of thumbnails alone.
  Map().SetModified(false);
  const std::string Dump = DumpTopics(Map());
  int Drawn = 0;
  // Takes the painter's place and always throws. The slide is then given a placeholder, which
  // counts as a thumbnail, so three calls draw twice and the third returns -1.
  Core.DrawThumbnail = [&Drawn](TMindMap&, const std::vector<TMindMapNode*>&) -> TImageSurface {
    ++Drawn;
    throw std::runtime_error("no picture");
  };
  EXPECT_EQ(Core.RenderNextThumbnail(), 0);
  EXPECT_EQ(Core.RenderNextThumbnail(), 1);
  EXPECT_EQ(Core.RenderNextThumbnail(), -1) << "every slide has its placeholder now";
  EXPECT_EQ(Drawn, 2);
  ASSERT_NE(Slides.GetSlide(0)->GetThumbnail(), nullptr);
  EXPECT_FALSE(Core.ThumbnailsMissing());
  EXPECT_EQ(DumpTopics(Map()), Dump);
  EXPECT_FALSE(Map().IsModified());

  // Without a function of the test's own, the built-in painter is used again. Refresh discards the
  // placeholders, which is what gives a failed slide another try, starting at index 0.
  Core.DrawThumbnail = nullptr;
  Core.Refresh();
  EXPECT_TRUE(Core.ThumbnailsMissing());
  EXPECT_EQ(Core.RenderNextThumbnail(), 0);
  EXPECT_EQ(DumpTopics(Map()), Dump);
  EXPECT_FALSE(Map().IsModified());
}

TEST_F(SlidesCore, OptionsAreStoredWhenChangedButNotWhenRestored) {
  // Leaves out the animated scrolling on purpose. The fixture switched it off, so finding it on
  // after RestoreState shows that a missing value falls back to its default.
  TDictionary Stored;
  Stored.SetValue(SlidesZoomValue, "200");
  Stored.SetValue(SlidesSuppressDimmedValue, "False");
  FormStateStore().SetStateDictionary(SlidesFormStateName, Stored);
  Core.RestoreState();
  EXPECT_EQ(Core.Zoom(), 200);
  EXPECT_TRUE(Core.AnimatedScroll());
  EXPECT_FALSE(Core.SuppressDimmed());
  EXPECT_FALSE(Viewer->SlideFocus()) << "the view takes the dimming choice";
  TDictionary After;
  FormStateStore().GetStateDictionary(SlidesFormStateName, After);
  EXPECT_FALSE(After.Contains(SlidesAnimatedScrollValue)) << "restoring writes nothing";

  Core.SetZoom(150);
  FormStateStore().GetStateDictionary(SlidesFormStateName, After);
  EXPECT_EQ(After.GetInteger(SlidesZoomValue, 0), 150);
  // Changing the zoom alone stores the other options too. The fallback passed here is false, so a
  // true result can only have been read from the store.
  EXPECT_EQ(After.GetBool(SlidesAnimatedScrollValue, false), true);
}

// While the slides' file could not be read, a save keeps that file, so a change to the slides would
// be lost: every command asks first. "No" (or nobody to ask) leaves the slides and the mark alone;
// "yes" gives the file up and the command runs.
TEST_F(SlidesCore, ChangesToSlidesWhoseFileCouldNotBeReadAreMadeOnlyWhenTheUserGivesTheFileUp) {
  for (TMindMapNode* T : {A, B, C}) {
    Select({T});
    ASSERT_TRUE(Core.AddSlide());
  }
  const std::string Message = "Cannot read the slides file \"slides.xml\": no root element";
  Slides.SetBrokenFile(Message);
  const auto Before = AllTexts();
  std::vector<std::string> Asked;
  Core.OnConfirmBrokenFile = [&](const std::string& Shown) {
    Asked.push_back(Shown);
    return false;
  };
  // Calls the methods directly and not through Execute, which shows that the question is asked in
  // the methods themselves.
  const std::vector<std::pair<const char*, std::function<void()>>> Commands = {
      {"add", [&] { Core.AddSlide(); }},
      {"default slides", [&] { Core.AddDefaultSlides(); }},
      {"children sequence", [&] { Core.AddChildrenSequence(); }},
      {"retake", [&] { Core.Retake(); }},
      {"delete", [&] { Core.DeleteFocused(); }},
      {"delete all", [&] { Core.DeleteAll(); }},
      {"move up", [&] { Core.MoveUp(); }},
      {"move down", [&] { Core.MoveDown(); }},
      {"move to", [&] { Core.MoveFocusedTo(0); }},
  };
  for (const auto& [Name, Run] : Commands) {
    SCOPED_TRACE(Name);
    // With the middle slide focused and a topic selected, each command has something to do,
    // including both moves, so unchanged slides are due to the refusal.
    Core.SelectSlide(1, TSlideShowing::ssSelectOnly);
    Select({A});
    // Emptied just before the command, so the comparison below also proves that the question is
    // asked exactly once.
    Asked.clear();
    Run();
    EXPECT_EQ(Asked, std::vector<std::string>{Message});
    EXPECT_EQ(AllTexts(), Before);
    EXPECT_TRUE(Slides.HasBrokenFile());
  }
  Core.OnConfirmBrokenFile = nullptr;
  Select({A});
  EXPECT_FALSE(Core.AddSlide()) << "nobody to ask: nothing changes";
  EXPECT_EQ(AllTexts(), Before);

  // Goes straight to the slides and not through Core, so no question is asked, and the count of 1
  // below is the slide added after it.
  Slides.Clear();
  Core.OnConfirmBrokenFile = [&](const std::string&) { return true; };
  Select({C});
  ASSERT_TRUE(Core.AddSlide());
  EXPECT_EQ(Slides.GetCount(), 1);
  EXPECT_FALSE(Slides.HasBrokenFile()) << "the next save writes the slides";
  // The function was made with captures by reference, so it is dropped before the test body ends;
  // TearDown still uses Core.
  Core.OnConfirmBrokenFile = nullptr;
}

}  // namespace
