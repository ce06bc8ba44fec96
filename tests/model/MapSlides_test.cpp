// Slides: capturing and applying the collapsed and hidden state, topic lookups by GUID, the focus
// marking for the painter, and the list's change and deletion events.
#include "model/document/MapSlides.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"

namespace iw {
namespace {

// Exercises slides, which remember topics by GUID: which ones are shown, collapsed and hidden. The
// Slides fixture builds a map of two themes with known states and GUIDs; its tests capture the
// state, change the map, then apply the slide, look topics up or mark the focus. The SlideList
// fixture builds on it and records the list's events in a log, so tests can check their number and
// order as well as the resulting list. Strings copies a slide's list into a vector that can be
// compared directly.
std::vector<std::string> Strings(const TIStringList& List) {
  return List.GetList();
}

// Root ─┬─ A (collapsed) ── A1 (collapsed) ── A11
//       ├─ B (hidden) ── B1 (hidden)
//       └─ C
// Theme2 (collapsed) ── T1
class Slides : public testing::Test {
 protected:
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    A = Add(Root, "A");
    A1 = Add(A, "A1");
    A11 = Add(A1, "A11");
    B = Add(Root, "B");
    B1 = Add(B, "B1");
    C = Add(Root, "C");
    Theme2 = Map.CreateCentralTheme("Theme2");
    T1 = Add(Theme2, "T1");
    A1->SetCollapsed(true);
    A->SetCollapsed(true);
    B1->SetHidden(true);
    B->SetHidden(true);
    Theme2->SetCollapsed(true);
    // The GUID is "g" plus the text, so the tests can write the expected lists by hand: A1 has
    // "gA1", Theme2 has "gTheme2".
    for (TMindMapNode* N : {Root, A, A1, A11, B, B1, C, Theme2, T1}) N->SetGuid("g" + N->GetText());
  }
  // The topic has no GUID yet. Tests that add one later rely on this to see whether a slide
  // operation creates it.
  TMindMapNode* Add(TMindMapNode* Parent, const char* Text) {
    TMindMapNode* N = Map.NewNode(Parent, {});
    N->SetText(Text, tfPlain);
    return N;
  }

  // Declared before the map, so it is set up first and destroyed after it.
  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode *Root = nullptr, *A = nullptr, *A1 = nullptr, *A11 = nullptr, *B = nullptr, *B1 = nullptr, *C = nullptr,
               *Theme2 = nullptr, *T1 = nullptr;
};

TEST_F(Slides, CaptureRecordsOnlyTheTopmostCollapsedAndHiddenTopicsOfEachBranch) {
  TMapSlide Slide(Map);
  TMindMapNode* Fresh = Add(C, "Fresh");
  // Deliberately not in tree order: the slide must keep the order it was given.
  const std::vector<TMindMapNode*> Shown{C, Fresh, A};
  Slide.Capture(&Shown);
  ASSERT_TRUE(Fresh->HasGuid()) << "a shown topic gets a GUID";
  EXPECT_EQ(Strings(Slide.GetElementGuids()), (std::vector<std::string>{"gC", Fresh->GetGuid(), "gA"}));
  // A1 lies below the collapsed A and B1 below the hidden B: neither is visited.
  EXPECT_EQ(Strings(Slide.GetCollapsedGuids()), (std::vector<std::string>{"gA", "gTheme2"}));
  EXPECT_EQ(Strings(Slide.GetHiddenGuids()), (std::vector<std::string>{"gB"}));

  // A second capture starts from empty lists.
  A->SetCollapsed(false);
  // Null leaves the list of shown topics empty, yet the collapsed and hidden ones are still
  // recorded. With A expanded, the walk now reaches A1, so "gA1" takes the place of "gA".
  Slide.Capture(nullptr);
  EXPECT_EQ(Slide.GetElementGuids().GetCount(), 0);
  EXPECT_EQ(Strings(Slide.GetCollapsedGuids()), (std::vector<std::string>{"gA1", "gTheme2"}));
}

TEST_F(Slides, ApplyRestoresTheStateWithoutMakingGuidsOrMarkingTheMap) {
  TMapSlide Slide(Map);
  Slide.Capture(nullptr);

  // Each change below contradicts the captured state, so Apply has something to undo in both
  // directions.
  A->SetCollapsed(false);
  B->SetHidden(false);
  C->SetHidden(true);
  Theme2->SetCollapsed(false);
  TMindMapNode* NoGuid = Add(C, "no guid");
  TMindMapNode* Leaf = Add(NoGuid, "leaf");
  NoGuid->SetCollapsed(true);
  // Building the scene has marked the map as modified. Clearing the mark here makes the final
  // check speak about Apply alone.
  Map.SetModified(false);

  Slide.Apply();
  EXPECT_TRUE(A->IsCollapsed());
  EXPECT_TRUE(A1->IsCollapsed()) << "not visited below a collapsed topic";
  EXPECT_TRUE(B->IsHidden());
  EXPECT_FALSE(C->IsHidden());
  EXPECT_TRUE(Theme2->IsCollapsed());
  // A topic the slide does not know is shown expanded, and keeps having no GUID.
  EXPECT_FALSE(NoGuid->IsCollapsed());
  EXPECT_TRUE(Leaf->IsVisible());
  EXPECT_FALSE(NoGuid->HasGuid());
  EXPECT_FALSE(Leaf->HasGuid());
  EXPECT_FALSE(Map.IsModified());
}

TEST_F(Slides, ApplyingAHiddenCentralThemeLeavesItsBranchAlone) {
  TMapSlide Slide(Map);
  TIStringList *Shown, *Collapsed, *Hidden;
  // Hands out pointers to the slide's own lists, so what is added through them is what Apply works
  // from.
  Slide.GetLists(Shown, Collapsed, Hidden);
  // The only entry in any list. Apply must therefore show B again, as its GUID is not listed.
  Hidden->Add("gTheme2");
  Theme2->SetCollapsed(false);
  // Not in the slide's hidden list, so a visit to this branch would show T1 again; that it stays
  // hidden proves the walk stopped at Theme2.
  T1->SetHidden(true);
  A->SetCollapsed(false);

  Slide.Apply();
  EXPECT_TRUE(Theme2->IsHidden());
  EXPECT_FALSE(Theme2->IsCollapsed());
  EXPECT_TRUE(T1->IsHidden()) << "the branch of a hidden theme is not visited";
  EXPECT_FALSE(A->IsCollapsed()) << "the other theme is expanded as the slide says";
  EXPECT_FALSE(B->IsHidden());
}

TEST_F(Slides, LookupsAndCleanupFollowTheTopicsThatStillExist) {
  TMapSlide Slide(Map);
  TIStringList *Shown, *Collapsed, *Hidden;
  Slide.GetLists(Shown, Collapsed, Hidden);
  // Mixes topics that exist with a GUID no topic has and with B1, which disappears together with B
  // below.
  for (const char* G : {"gC", "gone", "gA", "gB1"}) Shown->Add(G);
  Collapsed->Add("gA");
  Collapsed->Add("gone");
  Hidden->Add("GB");  // the sets ignore letter case
  Hidden->Add("gB");
  // The second spelling is taken as a duplicate and not added.
  EXPECT_EQ(Hidden->GetCount(), 1);
  Map.DeleteNode(B);

  // Starts with an entry to show that GetElements appends and does not clear. The unknown GUID and
  // the one of the deleted B1 are skipped, and C and A keep the slide's order.
  std::vector<TMindMapNode*> Found{Root};
  Slide.GetElements(Found);
  EXPECT_EQ(Found, (std::vector<TMindMapNode*>{Root, C, A}));

  Slide.RemoveMissingElements();
  EXPECT_EQ(Strings(*Shown), (std::vector<std::string>{"gC", "gA"}));
  EXPECT_EQ(Strings(*Collapsed), (std::vector<std::string>{"gA"}));
  // Its single entry "GB" stood for B, which has been deleted.
  EXPECT_EQ(Hidden->GetCount(), 0);
}

TEST_F(Slides, FocusMarksTheSlidesTopicsAndWhatConnectsThem) {
  A->SetCollapsed(false);
  TMindMapText* Label = A->AddText();
  TCrossLink* AtoC = Map.NewCrossLink(A, C);
  TCrossLink* RootToC = Map.NewCrossLink(Root, C);
  // A mark left over from before, which FocusElements has to clear, as Root is not on the slide.
  Root->Focused = true;

  TMapSlide Slide(Map);
  // Root is left out on purpose. A relation or cross link is focused only if both its ends are
  // listed: that holds for A1 to A and for A to C, but not for A to Root or Root to C.
  const std::vector<TMindMapNode*> Shown{A, A1, C};
  Slide.Capture(&Shown);
  EXPECT_TRUE(Slide.FocusElements());

  EXPECT_TRUE(A->Focused);
  EXPECT_TRUE(Label->Focused) << "contained elements follow their topic";
  EXPECT_TRUE(A1->Focused);
  EXPECT_FALSE(Root->Focused);
  EXPECT_FALSE(B->Focused);
  EXPECT_TRUE(A1->GetParentRelation().Focused) << "both ends listed";
  EXPECT_FALSE(A->GetParentRelation().Focused) << "its parent is not listed";
  EXPECT_TRUE(AtoC->Focused);
  EXPECT_FALSE(RootToC->Focused);

  // Once every topic of the slide is gone nothing is focused.
  Map.DeleteNode(C);
  // Takes A1 along. The slide still holds all three GUIDs, but none finds a topic, so the result
  // is false and the earlier marks are gone.
  Map.DeleteNode(A);
  EXPECT_FALSE(Slide.FocusElements());
  for (int I = 0; I < Map.GetNodeCount(); ++I) EXPECT_FALSE(Map.GetNode(I)->Focused);
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) EXPECT_FALSE(Map.GetCrossLink(I)->Focused);
}

// The events of the slide list, recorded in order.
class SlideList : public Slides {
 protected:
  // The base has to run first, since it fills the map. The modified mark is cleared last, so each
  // test starts from an unmodified map.
  void SetUp() override {
    Slides::SetUp();
    List.OnChange = [this](TMapSlides& Sender) {
      EXPECT_EQ(&Sender, &List);
      Log.push_back("change");
    };
    List.OnSlideDeleted = [this](TMapSlides&, TMapSlide* Slide) {
      // A null slide stands for the removal of all slides at once. A single slide must have an
      // entry in Names, as at throws for an unknown one.
      Log.push_back(Slide ? "deleted " + std::to_string(Names.at(Slide)) : "deleted all");
    };
    Map.SetModified(false);
  }
  // AddSlide can report its change before the name is stored, so the change handler must not look
  // names up.
  TMapSlide* AddNamed(int Name) {
    TMapSlide* S = List.AddSlide();
    Names[S] = Name;
    return S;
  }
  std::vector<int> Order() const {
    std::vector<int> R;
    for (int I = 0; I < List.GetCount(); ++I) R.push_back(Names.at(List.GetSlide(I)));
    return R;
  }
  TMapSlides List{Map};
  std::vector<std::string> Log;
  // Keyed by address, so a slide keeps its number while its position in the list changes.
  std::map<const TMapSlide*, int> Names;
};

TEST_F(SlideList, EditsReorderAndReportEachChange) {
  for (int I = 1; I <= 4; ++I) AddNamed(I);
  EXPECT_EQ(Log.size(), 4u);
  EXPECT_TRUE(Map.IsModified());
  Log.clear();

  // Starting from 1, 2, 3, 4, the swap of the ends gives 4, 2, 3, 1. Move then takes out the 4 and
  // puts it back at index 2, giving 2, 3, 4, 1, and the new slide 5 goes in at index 1.
  List.Exchange(0, 3);
  EXPECT_EQ(Order(), (std::vector<int>{4, 2, 3, 1}));
  List.Move(0, 2);
  EXPECT_EQ(Order(), (std::vector<int>{2, 3, 4, 1}));
  Names[List.InsertSlide(1)] = 5;
  EXPECT_EQ(Order(), (std::vector<int>{2, 5, 3, 4, 1}));
  EXPECT_EQ(Names.at(List.GetFirstSlide()), 2);
  EXPECT_EQ(Names.at(List.GetLastSlide()), 1);
  EXPECT_EQ(Log, (std::vector<std::string>{"change", "change", "change"}));
  Log.clear();

  // The count is one past the last valid index.
  List.Delete(List.GetCount());
  List.Delete(-1);
  EXPECT_TRUE(Log.empty()) << "an index out of range does nothing";
  List.Delete(1);
  EXPECT_EQ(Order(), (std::vector<int>{2, 3, 4, 1}));
  List.Clear();
  EXPECT_EQ(List.GetCount(), 0);
  EXPECT_EQ(List.GetFirstSlide(), nullptr);
  // The deletion is reported before the change. Clear sends one deletion event for the whole list,
  // not one per slide.
  EXPECT_EQ(Log, (std::vector<std::string>{"deleted 5", "change", "deleted all", "change"}));

  // The list is empty here, so even index 0 is out of range, and swapping a slide with itself is
  // no exception. Unlike Delete, these calls raise an error.
  EXPECT_THROW(List.InsertSlide(1), EListError);
  EXPECT_THROW(List.GetSlide(0), EListError);
  EXPECT_THROW(List.Exchange(0, 0), EListError);
}

TEST_F(SlideList, AnUpdateBracketReportsOnceAtItsEnd) {
  {
    TMapSlidesUpdate Outer(List);
    AddNamed(1);
    {
      // The end of this inner bracket must stay silent; only the outermost one reports. The map's
      // modified mark is held back for just as long.
      TMapSlidesUpdate Inner(List);
      AddNamed(2);
      List.Exchange(0, 1);
    }
    EXPECT_TRUE(Log.empty());
    EXPECT_FALSE(Map.IsModified());
  }
  EXPECT_EQ(Log, (std::vector<std::string>{"change"}));
  EXPECT_TRUE(Map.IsModified());

  // A bracket without change reports nothing; an unpaired end is harmless.
  Log.clear();
  List.BeginUpdate();
  List.EndUpdate();
  // The Changed call below still reports exactly once, so the surplus end has not upset the
  // nesting.
  List.EndUpdate();
  EXPECT_TRUE(Log.empty());
  List.Changed();
  EXPECT_EQ(Log.size(), 1u);
}

TEST_F(SlideList, LoadingReplacesTheSlidesWithoutMarkingTheMap) {
  AddNamed(1);
  // Set up so that BeginLoading has an old error to clear along with the old slides.
  List.SetBrokenFile("old trouble");
  Map.SetModified(false);
  Log.clear();

  List.BeginLoading();
  EXPECT_EQ(List.GetCount(), 0);
  EXPECT_FALSE(List.HasBrokenFile()) << "a new read starts clean";
  AddNamed(2);
  List.Changed();
  List.EndLoading();
  // Events keep coming while slides are loaded, so a listener can follow. Only the map's modified
  // mark is held back, because reading a document is no edit.
  EXPECT_EQ(Log, (std::vector<std::string>{"deleted all", "change", "change"}));
  EXPECT_FALSE(Map.IsModified());
  EXPECT_EQ(Order(), (std::vector<int>{2}));
}

}  // namespace
}  // namespace iw
