// The map search: its criteria, which topics and free texts a run marks, and results that never
// keep an element after it is deleted.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MapInvariants.h"
#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "RecordingMindMapEditor.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {
namespace {

// Builds a small map with known texts, runs searches over it and compares the ordered list of hits
// with the expected one. TextSearch prepares criteria that hold at least the text; cases about
// other criteria fill the data themselves. The MapSearch fixture owns the map and hands out raw
// pointers to its elements, which go stale once the map is rebuilt or the element is deleted. The
// tests go from comparing criteria, through single runs and reruns after edits, to deletions,
// where the results have to shrink along with the map.
TMindMapSearchData TextSearch(std::string_view Text, TSearchCriteria Extra = 0) {
  TMindMapSearchData D;
  D.SetText(Text);
  D.Criteria = scText | Extra;
  return D;
}

TEST(SearchData, EqualityComparesOnlyTheCriteriaThatAreSet) {
  TMindMapSearchData A, B;
  A.SetText("one");
  B.SetText("two");
  A.Criteria = B.Criteria = scIcon;
  EXPECT_TRUE(A.Equals(B)) << "texts differ without the text criterion";
  A.Criteria = B.Criteria = scText;
  EXPECT_FALSE(A.Equals(B));
  // SetText stores the text in lower case, so "ONE" reads back as "one" and now equals A's text.
  B.SetText("ONE");
  EXPECT_EQ(B.GetText(), "one");
  EXPECT_TRUE(A.Equals(B));
  A.Criteria = B.Criteria = scDate;
  A.Date = 1;
  B.Date = 2;
  EXPECT_TRUE(A.Equals(B)) << "mode 0 ignores the date";
  A.DateMode = B.DateMode = TSearchDateMode::sdmOnOrBefore;
  EXPECT_FALSE(A.Equals(B));
  // The dates still differ here but no longer count; the inequality below comes from "Star"
  // against "star" alone.
  A.Criteria = B.Criteria = scIcon;
  A.SpecificIcon = B.SpecificIcon = true;
  A.IconName = "Star";
  B.IconName = "star";
  EXPECT_FALSE(A.Equals(B)) << "icon names compare exactly";
  EXPECT_TRUE(TMindMapSearchData().IsEmpty());
  // Lower-casing reaches beyond ASCII: Ä and Ö change, while ß is lower case already and stays.
  B.SetText("ÄÖ Straße");
  EXPECT_EQ(B.GetText(), "äö straße");
}

class MapSearch : public testing::Test {
 public:
  // Runs before the test body and again for each case of the criteria test. InitNew starts the map
  // over, so the pointers have to be fetched anew here.
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Alpha = Add("Alphabet soup");
    Beta = Add("Beta");
    Gamma = Add("gamma ray");
    Label = Beta->AddText();
    Label->SetText("alphabet label", tfPlain);
  }
  TMindMapNode* Add(const std::string& Text) {
    TMindMapNode* N = Map.NewNode(Root, {0, 0});
    N->SetText(Text, tfPlain);
    return N;
  }
  std::vector<TMindMapElement*> Results() const { return Map.Search().SearchResults(); }

  // Members are destroyed in reverse order, so Map goes before the styles and the native format
  // set up ahead of it. Keep it declared after them.
  iwtest::TTestStyles Styles;
  iwtest::TScopedNativeFormat Native;
  TMindMap Map;
  TMindMapNode *Root = nullptr, *Alpha = nullptr, *Beta = nullptr, *Gamma = nullptr;
  TMindMapText* Label = nullptr;
};

TEST_F(MapSearch, CriteriaSelectTopicsAndFreeTexts) {
  // Prepare, Data and Expected are functions because SetUp runs again for each case: an element
  // pointer stored in the table would still point into the previous map.
  struct TCase {
    const char* Name;
    std::function<void(MapSearch&)> Prepare;
    std::function<TMindMapSearchData()> Data;
    bool Notes;
    std::function<std::vector<TMindMapElement*>(MapSearch&)> Expected;
  };
  using M = MapSearch&;
  const std::vector<TCase> Cases = {
      {"capitals match in any case, inside words", [](M) {}, [] { return TextSearch("ALPHA"); }, false,
       [](M s) {
         return std::vector<TMindMapElement*>{s.Alpha, s.Label};
       }},
      {"a note matches when notes are searched", [](M s) { s.Gamma->SetNote("about alpha", tfPlain); },
       [] { return TextSearch("alpha"); }, true,
       [](M s) {
         // Hits come in map order, not topics first: Label sits on Beta, so it stands between
         // Alpha and Gamma although Beta itself does not match.
         return std::vector<TMindMapElement*>{s.Alpha, s.Label, s.Gamma};
       }},
      {"text and check box: free texts never match",
       [](M s) {
         // Label contains "alpha" as well, but the added check box criterion rules it out, which
         // leaves Alpha.
         s.Alpha->SetCheckboxMode(cbmCheckbox);
         s.Alpha->SetChecked(true);
       },
       [] {
         auto D = TextSearch("alpha", scCheckbox);
         D.CheckboxStates = cbsChecked;
         return D;
       },
       false, [](M s) { return std::vector<TMindMapElement*>{s.Alpha}; }},
      {"checked means a progress of 100",
       [](M s) {
         s.Alpha->SetCheckboxMode(cbmProgress);
         s.Alpha->SetProgress(100);
         s.Beta->SetCheckboxMode(cbmProgress);
         s.Beta->SetProgress(99);
       },
       [] {
         TMindMapSearchData D;
         D.Criteria = scCheckbox;
         D.CheckboxStates = cbsChecked;
         return D;
       },
       false, [](M s) { return std::vector<TMindMapElement*>{s.Alpha}; }},
      {"any icon",
       [](M s) {
         s.Beta->SetIcon("Star");
         s.Gamma->SetIcon("flag");
       },
       [] {
         TMindMapSearchData D;
         D.Criteria = scIcon;
         return D;
       },
       false,
       [](M s) {
         return std::vector<TMindMapElement*>{s.Beta, s.Gamma};
       }},
      {"a specific icon ignores letter case", [](M s) { s.Beta->SetIcon("Star"); },
       [] {
         TMindMapSearchData D;
         D.Criteria = scIcon;
         D.SpecificIcon = true;
         // Matching ignores case here, while Equals compares icon names exactly: "sTAR" finds
         // "Star", yet the two count as different criteria.
         D.IconName = "sTAR";
         return D;
       },
       false, [](M s) { return std::vector<TMindMapElement*>{s.Beta}; }},
      {"on or before a date includes that date",
       [](M s) {
         s.Alpha->SetDate(45000);
         s.Alpha->SetHasDate(true);
         s.Beta->SetDate(45001);
         s.Beta->SetHasDate(true);
       },
       [] {
         TMindMapSearchData D;
         D.Criteria = scDate;
         D.DateMode = TSearchDateMode::sdmOnOrBefore;
         D.Date = 45000;
         return D;
       },
       false, [](M s) { return std::vector<TMindMapElement*>{s.Alpha}; }},
      // A topic dated on the chosen day keeps its time of day; the day counts whole both ways.
      {"on or before a date includes that whole day",
       [](M s) {
         // The fraction is the time of day. With a limit of 45000, 45000.75 still lies on that day
         // and matches, 45001.0 is the first moment of the next day and does not. SetDate is
         // enough here; SetHasDate is not called.
         s.Alpha->SetDate(45000.75);
         s.Beta->SetDate(45001.0);
         s.Gamma->SetDate(44999.99);
       },
       [] {
         TMindMapSearchData D;
         D.Criteria = scDate;
         D.DateMode = TSearchDateMode::sdmOnOrBefore;
         D.Date = 45000;
         return D;
       },
       false,
       [](M s) {
         return std::vector<TMindMapElement*>{s.Alpha, s.Gamma};
       }},
      {"on or after a date includes that whole day",
       [](M s) {
         // The limit is 45000.5, yet 45000.25 matches because its day, 45000, is the day of the
         // limit. 44999.99 belongs to the day before and stays out.
         s.Alpha->SetDate(45000.25);
         s.Beta->SetDate(45001.5);
         s.Gamma->SetDate(44999.99);
       },
       [] {
         TMindMapSearchData D;
         D.Criteria = scDate;
         D.DateMode = TSearchDateMode::sdmOnOrAfter;
         D.Date = 45000.5;
         return D;
       },
       false,
       [](M s) {
         return std::vector<TMindMapElement*>{s.Alpha, s.Beta};
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetUp();
    Case.Prepare(*this);
    // Set for each case, since the flag would otherwise carry over from the case before. It comes
    // ahead of SetSearchData, which starts the run.
    Map.Search().SetSearchNotes(Case.Notes);
    Map.Search().SetSearchData(Case.Data());
    EXPECT_TRUE(Map.Search().IsSearchActive());
    EXPECT_EQ(Results(), Case.Expected(*this));
    for (TMindMapElement* E : Case.Expected(*this)) EXPECT_TRUE(E->SearchHit);
    // Empty criteria end the search and clear the results, so the next case prepares its map with
    // no search active.
    Map.Search().SetSearchData(TMindMapSearchData());
    EXPECT_FALSE(Map.Search().IsSearchActive());
    EXPECT_TRUE(Results().empty());
  }
}

TEST_F(MapSearch, NoteMatchIsFlagged) {
  Gamma->SetNote("about alpha", tfPlain);
  Map.Search().SetSearchNotes(true);
  Map.Search().SetSearchData(TextSearch("alpha"));
  EXPECT_TRUE(Gamma->NoteMatches);
  // Alpha is a hit through its text, and the flag marks matches in the note alone.
  EXPECT_FALSE(Alpha->NoteMatches);
}

TEST_F(MapSearch, EqualCriteriaRunNothingAndContentChangesRunAgain) {
  auto View = std::make_shared<iwtest::TRecordingMindMapEditor>();
  Map.SetEditor(View);
  int Runs = 0;
  Map.Search().OnSearchChanged = [&](TMindMap&) { ++Runs; };
  Map.Search().SetSearchData(TextSearch("beta"));
  EXPECT_EQ(Runs, 1);
  // "BETA" is stored as "beta", so these criteria equal the current ones and no second run
  // follows.
  Map.Search().SetSearchData(TextSearch("BETA"));
  EXPECT_EQ(Runs, 1);
  // A text changed inside a command brings the search up to date once the bracket closes.
  {
    // Two texts change inside the bracket, but the count rises by one, from 1 to 2: the run waits
    // for the end of the scope.
    TMapUpdate Update(Map);
    Gamma->SetText("beta too", tfPlain);
    Alpha->SetText("beta as well", tfPlain);
  }
  EXPECT_EQ(Runs, 2);
  // "alphabet label" has "bet" followed by a space, so the free text is no hit for "beta".
  EXPECT_EQ(Results(), (std::vector<TMindMapElement*>{Alpha, Beta, Gamma}));
  // The callback refers to the local Runs, while Map lives on until the fixture is destroyed.
  Map.Search().OnSearchChanged = nullptr;
  Map.SetEditor(nullptr);
}

TEST_F(MapSearch, DeletedElementsLeaveTheResults) {
  TMindMapNode* Child = Map.NewNode(Alpha, {0, 0});
  Child->SetText("alpha child", tfPlain);
  TMindMapText* RelationLabel = Child->GetParentRelation().AddText();
  RelationLabel->SetText("alpha on the line", tfPlain);
  TCrossLink* Link = Map.NewCrossLink(Beta, Gamma);
  TMindMapText* LinkLabel = Link->AddText();
  LinkLabel->SetText("alpha on the link", tfPlain);
  Map.Search().SetSearchData(TextSearch("alpha"));
  // The five are Alpha, its child, the label on their relation, the label on the link and Beta's
  // free text. Without this check the final count of 0 could pass with a search that found
  // nothing.
  ASSERT_EQ(Map.Search().GetSearchResultCount(), 5);
  struct TCase {
    const char* Name;
    std::function<void()> Delete;
  };
  // The cases build on each other and can run just once: the map is not rebuilt, and the count
  // falls from 5 to 4, then 3, then 0 as Alpha takes its child and the relation's label with it.
  const std::vector<TCase> Cases = {
      {"a free text", [&] { Map.DeleteContainedElement(Label); }},
      {"a cross link with its label", [&] { Map.DeleteCrossLink(Link); }},
      {"a branch with its relation's label", [&] { Map.DeleteNode(Alpha); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Delete();
    // The invariant check reads every result: one that was freed stops the sanitizers.
    iwtest::ExpectMapInvariants(Map);
  }
  EXPECT_EQ(Map.Search().GetSearchResultCount(), 0);
}

TEST_F(MapSearch, DeletingTheSelectionKeepsNoFreedResult) {
  // Matches Alpha, Beta, Gamma and the free text; "Root" has no "a".
  Map.Search().SetSearchData(TextSearch("a"));
  Map.Selection().SelectElement(Alpha);
  Map.Selection().ToggleSelected(Gamma, TSelectionRole::srAdded);
  Map.StructureCommands().DeleteSelection();
  iwtest::ExpectMapInvariants(Map);
  Map.Undo();
  // Checked before RunSearch, so the results must already be valid right after the undo. Alpha and
  // Gamma are not used again, as their topics were deleted.
  iwtest::ExpectMapInvariants(Map);
  // A full run finds the four hits again, which shows that one undo restored both topics.
  Map.Search().RunSearch();
  EXPECT_EQ(Map.Search().GetSearchResultCount(), 4);
}

}  // namespace
}  // namespace iw
