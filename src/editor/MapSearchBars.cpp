// The map search bar's decisions.
#include "editor/MapSearchBars.h"

#include <algorithm>
#include <cmath>

#include "foundation/ActionListStates.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapSlides.h"
#include "model/document/MindMapSearchMatchers.h"
#include "platform/SysUtils.h"
#include "storage/Providers.h"

namespace iw {

TMindMapSearchData MapSearchDataOf(const TMapSearchControls& C) {
  TMindMapSearchData D;
  D.SetText(C.Text);
  // The criterion follows the text that D holds after SetText, so text that ends up empty there
  // adds no text filter.
  if (!D.GetText().empty()) D.Criteria |= scText;
  if (!C.AdvancedSearch) return D;
  // Index 0 adds no icon criterion, 1 accepts any icon, and from 2 on the entry's text is the icon
  // name to match.
  if (C.IconIndex > IconFilterNone) {
    D.Criteria |= scIcon;
    D.IconName = C.IconText;
    D.SpecificIcon = C.IconIndex != IconFilterAny;
  }
  // Both buttons may be down together; the states then combine into one checkbox criterion.
  if (C.UncheckedDown) D.CheckboxStates |= cbsUnchecked;
  if (C.CheckedDown) D.CheckboxStates |= cbsChecked;
  if (D.CheckboxStates) D.Criteria |= scCheckbox;
  switch (C.DateFilter) {
    case TSearchDateFilter::sdfNone:
      break;
    case TSearchDateFilter::sdfAnyDate:
      D.Criteria |= scDate;
      D.DateMode = TSearchDateMode::sdmAny;
      break;
    case TSearchDateFilter::sdfBefore:
      D.Criteria |= scDate;
      D.DateMode = TSearchDateMode::sdmOnOrBefore;
      break;
    case TSearchDateFilter::sdfAfter:
      D.Criteria |= scDate;
      D.DateMode = TSearchDateMode::sdmOnOrAfter;
      break;
  }
  if (D.Criteria & scDate) D.Date = TMindMapSearchMatcher::DayOf(C.PickerDate);
  return D;
}

bool DatePickerShown(TSearchDateFilter Filter) noexcept {
  return Filter == TSearchDateFilter::sdfBefore || Filter == TSearchDateFilter::sdfAfter;
}

// The limits scale with the display: at 192 dpi they are 162 and 1002 pixels.
int ClampSearchBarWidth(int Width, int PixelsPerInch) noexcept {
  return std::clamp(Width, Round(81.0 * PixelsPerInch / 96), Round(501.0 * PixelsPerInch / 96));
}

// Nine results with 20-pixel rows give 6 * 20 = 120 pixels; without results at 192 dpi the height
// is 48 pixels, or one row if that is higher.
int SearchListHeight(int Count, int RowHeight, int PixelsPerInch) noexcept {
  if (Count > 0) return std::min(Count, 6) * RowHeight;
  return std::max(Round(24.0 * PixelsPerInch / 96), RowHeight);
}

int IconFilterColumns(int IconCount) noexcept {
  // A cell is the picture's width plus a few pixels of the menu item's padding.
  constexpr double CellWidth = IconFilterPictureWidth + 8;
  if (IconCount <= 1) return 1;
  // C columns are C * 72 wide and the rows IconCount / C * 28 high; both are equal at C =
  // sqrt(IconCount * 28 / 72). For 50 icons that is 4.41, rounded up to 5 columns: 360 wide and 10
  // rows, 280 high.
  int Columns = static_cast<int>(std::ceil(std::sqrt(IconCount * IconFilterItemHeight / CellWidth)));
  return std::clamp(Columns, 1, IconCount);
}

TSearchResultRow SearchResultRow(const TMindMap& Map, int Index) {
  const TMapSearch& Search = Map.Search();
  // The list may ask for a row after the results have shrunk, so the index is checked before it
  // reaches the search.
  if (Index < 0 || Index >= Search.GetSearchResultCount()) return {"Matches out of sync", -1};
  const TMindMapElement* E = Search.GetSearchResult(Index);
  if (E->GetElementType() == etNode) {
    const auto& Topic = static_cast<const TMindMapNode&>(*E);
    return {Topic.GetPlainText(), Topic.NoteMatches ? SearchNoteImage : SearchTopicImage};
  }
  if (E->GetElementType() == etText) return {static_cast<const TMindMapText&>(*E).GetPlainText(), SearchNoteImage};
  return {"", -1};
}

void TSearchHistory::Add(std::string_view Text) {
  AddToHistoryList(Text, FItems, MaxCount);
}

TMapSearchStart::TMapSearchStart() = default;
TMapSearchStart::~TMapSearchStart() = default;

void TMapSearchStart::Capture(TMindMap& Map, const TMindMapStorage* Storage) {
  // The old record goes first, so a capture without an open document leaves nothing that End could
  // put back.
  FState.reset();
  FStartPoint.reset();
  if (!Storage || !Storage->GetProvider()) return;
  FStartPoint = TStorageHistoryManager::CreatePoint(Storage->GetProvider()->Name, Storage->GetPath());
  FState = std::make_unique<TMapSlide>(Map);
  FState->Capture(nullptr);
}

void TMapSearchStart::End(TMindMap& Map, const TMindMapStorage* Storage, bool Restore) {
  // Both members are moved into locals before any test, so each return below drops the record and
  // a second End finds nothing to apply.
  std::unique_ptr<TMapSlide> State = std::move(FState);
  TStorageHistoryPointRef Start = std::move(FStartPoint);
  if (!Restore || !State || !Storage || !Storage->GetProvider() || &State->GetMap() != &Map) return;
  const TStorageHistoryPointRef Now =
      TStorageHistoryManager::CreatePoint(Storage->GetProvider()->Name, Storage->GetPath());
  if (!Now->IsSameDocument(Start.get())) return;
  State->Apply();
  // This must follow Apply, which can collapse or hide the branch that holds the selected element.
  Map.RevealElement(Map.Selection().GetSelectedElement());
}

}  // namespace iw
