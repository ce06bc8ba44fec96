// The search bar's decisions: the criteria its controls stand for, its size limits, the result
// rows, the search history, and the collapsed topics it puts back when a search ends.
#include "editor/MapSearchBars.h"

#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "StorageTestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "storage/ExternalProviders.h"

namespace iw {
namespace {

// Checks the search bar's plain functions against literal values, then TMapSearchStart against a
// real editor. The first tests need no document. The MapSearchStart fixture opens a map with a
// collapsed root. Its tests call Capture before the search, since going to a match opens the root
// and the earlier state would be lost. End then restores that state or leaves it, depending on the
// option, the document and the selected topic, and drops the record in each case tested.
TEST(MapSearchBar, ControlsMakeTheCriteria) {
  struct TCase {
    const char* Name;
    TMapSearchControls Controls;
    TSearchCriteria Criteria;
  };
  TMapSearchControls Icon{.IconIndex = 3, .IconText = "flag"};
  TMapSearchControls Both{.UncheckedDown = true, .CheckedDown = true};
  TMapSearchControls Before{.Text = "Abc", .DateFilter = TSearchDateFilter::sdfBefore, .PickerDate = 45000.7};
  TMapSearchControls Basic = Before;
  Basic.AdvancedSearch = false;
  const std::vector<TCase> Cases = {
      {"nothing: no filter", {}, 0},
      {"a specific icon", Icon, scIcon},
      {"both check-box states", Both, scCheckbox},
      {"text and date", Before, scText | scDate},
      {"without advanced search only the text counts", Basic, scText},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(MapSearchDataOf(Case.Controls).Criteria, Case.Criteria);
  }
  const TMindMapSearchData I = MapSearchDataOf(Icon);
  EXPECT_TRUE(I.SpecificIcon);
  EXPECT_EQ(I.IconName, "flag");
  Icon.IconIndex = IconFilterAny;
  EXPECT_FALSE(MapSearchDataOf(Icon).SpecificIcon);
  EXPECT_EQ(MapSearchDataOf(Both).CheckboxStates, cbsChecked | cbsUnchecked);
  const TMindMapSearchData B = MapSearchDataOf(Before);
  EXPECT_EQ(B.GetText(), "abc");
  EXPECT_EQ(B.DateMode, TSearchDateMode::sdmOnOrBefore);
  EXPECT_EQ(B.Date, 45000) << "the picker's day, without its time";
  EXPECT_FALSE(DatePickerShown(TSearchDateFilter::sdfAnyDate));
  EXPECT_TRUE(DatePickerShown(TSearchDateFilter::sdfAfter));
}

// The limits grow with the resolution: the upper one is 501 at 96 dpi and 1002 at 192, so 1200 is
// still cut there.
TEST(MapSearchBar, WidthAndListHeightLimits) {
  EXPECT_EQ(ClampSearchBarWidth(20, 96), 81);
  EXPECT_EQ(ClampSearchBarWidth(300, 96), 300);
  EXPECT_EQ(ClampSearchBarWidth(900, 96), 501);
  EXPECT_EQ(ClampSearchBarWidth(1200, 192), 1002);
  EXPECT_EQ(SearchListHeight(0, 18, 96), 24) << "one empty row of at least 24 pixels";
  EXPECT_EQ(SearchListHeight(0, 30, 96), 30);
  EXPECT_EQ(SearchListHeight(2, 18, 96), 36);
  // The list grows up to six rows, so forty results give 108 pixels, not 720.
  EXPECT_EQ(SearchListHeight(40, 18, 96), 6 * 18);
}

TEST(MapSearchBar, IconFilterGridIsAboutAsWideAsHigh) {
  const struct { int Icons, Columns; } Cases[] = {{0, 1}, {1, 1}, {3, 2}, {10, 2}, {50, 5}, {200, 9}};
  for (const auto& C : Cases) {
    const int Columns = IconFilterColumns(C.Icons);
    EXPECT_EQ(Columns, C.Columns) << C.Icons << " icons";
    // With so few icons, one column more or less changes the shape too much for the ratio to mean
    // anything.
    if (C.Icons < 10) continue;
    // Width and height of the grid in pixels stay within a factor of two of each other.
    const int Rows = (C.Icons + Columns - 1) / Columns;
    // Each column is counted with 8 pixels beside its picture. The rows are rounded up: 200 icons
    // in 9 columns need 23.
    const double Width = Columns * (IconFilterPictureWidth + 8.0), Height = Rows * double(IconFilterItemHeight);
    EXPECT_LT(std::max(Width, Height) / std::min(Width, Height), 2.0) << C.Icons << " icons";
  }
}

// Of t0 to t34 the last thirty stay, t5 to t34. The empty text is ignored, and adding t20 again
// moves it to the front instead of storing it twice, so the count holds and t34 becomes second.
TEST(MapSearchBar, HistoryKeepsThirtyTextsMostRecentFirst) {
  TSearchHistory H;
  for (int I = 0; I < 35; ++I) H.Add("t" + std::to_string(I));
  H.Add("");
  H.Add("t20");
  ASSERT_EQ(H.Items().GetCount(), TSearchHistory::MaxCount);
  EXPECT_EQ(H.Items().GetString(0), "t20");
  EXPECT_EQ(H.Items().GetString(1), "t34");
  EXPECT_EQ(H.Items().IndexOf("t4"), -1) << "the oldest went";
}

// Opens a map of three topics with its root collapsed, so that reaching a match has to open
// something. Root belongs to the open document and must not be used once another one is loaded.
class MapSearchStart : public iwtest::TStorageTest {
 protected:
  void SetUp() override {
    TStorageTest::SetUp();
    iwtest::EnsureTestStyles();
    Path = Doc("Plan.iwdx");
    Other = Doc("Other.iwdx");
    WriteDocument(Path, {.Topics = 3});
    WriteDocument(Other, {.Topics = 2});
    E.ScrollWindow().SetHost(&Host);
    E.ScrollWindow().Resize(400, 300);
    E.OpenDocument(&Provider, Path, "");
    // A fatal failure in SetUp skips the test body, which could not run without a document.
    ASSERT_NE(E.GetStorage(), nullptr);
    Root = E.MindMap().GetCentralTheme(0);
    Root->SetCollapsed(true);
  }
  void TearDown() override {
    FlushWorkFolderDeletions();
    TStorageTest::TearDown();
  }
  // Searches "T2" and goes to the match, which opens the collapsed root.
  TMindMapNode* Visit() {
    TMindMap& M = E.MindMap();
    TMindMapSearchData D;
    D.SetText("T2");
    D.Criteria = scText;
    // Text and criteria are set first, because the results are read straight after this call.
    M.Search().SetSearchData(D);
    EXPECT_EQ(M.Search().GetSearchResultCount(), 1);
    // The result comes back as a more general type; the cast holds because the single match for
    // "T2" is a topic.
    auto* Found = static_cast<TMindMapNode*>(M.Search().GetSearchResult(0));
    M.RevealElement(Found);
    M.Selection().SelectElement(Found);
    EXPECT_FALSE(Root->IsCollapsed());
    return Found;
  }

  // Host and Provider are declared before the editor that is given pointers to them, so they are
  // destroyed after it.
  iwtest::TRecordingHost Host;
  TExternalProvider Provider{TProviderKind::pkLocal, Docs};
  TStorageMindMapEditor E;
  std::string Path, Other;
  TMindMapNode* Root = nullptr;
  TMapSearchStart Start;
};

TEST_F(MapSearchStart, EndingTheSearchCollapsesWhatItOpenedOnce) {
  Start.Capture(E.MindMap(), E.GetStorage());
  ASSERT_TRUE(Start.Captured());
  Visit();
  // Back at the root when the search ends.
  E.MindMap().Selection().SelectElement(Root);
  // Collapsing the root hides nothing selected here, as the selection has moved from the match to
  // the root itself.
  Start.End(E.MindMap(), E.GetStorage(), true);
  EXPECT_TRUE(Root->IsCollapsed());
  EXPECT_FALSE(Start.Captured());
  // Only once: a second end leaves the map as it is.
  Root->SetCollapsed(false);
  Start.End(E.MindMap(), E.GetStorage(), true);
  EXPECT_FALSE(Root->IsCollapsed());
}

TEST_F(MapSearchStart, TheSelectedMatchStaysInSight) {
  // The match is a child of the collapsed root: putting the state back must not hide it again.
  Start.Capture(E.MindMap(), E.GetStorage());
  TMindMapNode* Found = Visit();
  // The match is still selected, unlike in the test before, and that has to win over the recorded
  // state.
  Start.End(E.MindMap(), E.GetStorage(), true);
  EXPECT_TRUE(Found->IsVisible());
  EXPECT_EQ(E.MindMap().Selection().GetSelectedNode(), Found);
}

TEST_F(MapSearchStart, NothingIsPutBackWithoutTheOptionOrInAnotherDocument) {
  Start.Capture(E.MindMap(), E.GetStorage());
  Visit();
  // With the option off nothing is collapsed, yet the record is dropped, so a later end cannot act
  // on it.
  Start.End(E.MindMap(), E.GetStorage(), false);
  EXPECT_FALSE(Root->IsCollapsed());
  EXPECT_FALSE(Start.Captured());

  Root->SetCollapsed(true);
  Start.Capture(E.MindMap(), E.GetStorage());
  Visit();
  E.OpenDocument(&Provider, Other, "");
  ASSERT_EQ(E.GetStorage()->GetPath(), Other);
  // The other map's own state is taken as the reference, since the record from the first map must
  // not touch it.
  const bool Collapsed = E.MindMap().GetCentralTheme(0)->IsCollapsed();
  Start.End(E.MindMap(), E.GetStorage(), true);
  EXPECT_EQ(E.MindMap().GetCentralTheme(0)->IsCollapsed(), Collapsed);
  EXPECT_FALSE(Start.Captured());
}

TEST_F(MapSearchStart, NoDocumentNoRecord) {
  // Without a storage there is no document to tie the record to, so none is made.
  Start.Capture(E.MindMap(), nullptr);
  EXPECT_FALSE(Start.Captured());
}

TEST_F(MapSearchStart, RowsOfResultsThatAreGone) {
  TMindMapNode* Found = Visit();
  Found->SetNote("a note", tfPlain);
  const TSearchResultRow Row = SearchResultRow(E.MindMap(), 0);
  EXPECT_EQ(Row.Caption, "T2");
  EXPECT_EQ(Row.ImageIndex, SearchTopicImage);
  // The search has one result, so row 1 is past the end, as when the list lags behind the map; it
  // gets a text instead of an error.
  EXPECT_EQ(SearchResultRow(E.MindMap(), 1).Caption, "Matches out of sync");
  // A negative row is handled the same way and has no picture.
  EXPECT_EQ(SearchResultRow(E.MindMap(), -1).ImageIndex, -1);
}

}  // namespace
}  // namespace iw
