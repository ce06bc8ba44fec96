// The map search bar's decisions without a display: the criteria its controls stand for, its
// width and list height, the text of a result row, the search history, and the collapsed and
// hidden topics it puts back when a search ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "editor/StorageHistory.h"
#include "foundation/ClassEx.h"
#include "foundation/ToolImages.h"
#include "model/document/IWMindMapsSearch.h"

namespace iw {

class TMapSlide;
class TMindMap;
class TMindMapStorage;

// The icon filter's fixed entries; the map's icon names follow them.
inline constexpr int IconFilterNone = 0;
inline constexpr int IconFilterAny = 1;
// The date filter's entries.
enum class TSearchDateFilter : uint8_t { sdfNone, sdfAnyDate, sdfBefore, sdfAfter };

// What the bar's controls show.
struct TMapSearchControls {
  std::string Text;
  bool AdvancedSearch = true;
  int IconIndex = IconFilterNone;
  std::string IconText;
  bool UncheckedDown = false;
  bool CheckedDown = false;
  TSearchDateFilter DateFilter = TSearchDateFilter::sdfNone;
  // The picker's date; only its day counts.
  double PickerDate = 0;
};

// The criteria handed to the map; the advanced filters count only with AdvancedSearch.
TMindMapSearchData MapSearchDataOf(const TMapSearchControls& Controls);
// Whether the date picker shows for that date filter.
bool DatePickerShown(TSearchDateFilter Filter) noexcept;

// The bar's width kept between 81 and 501 pixels at 96 dpi.
int ClampSearchBarWidth(int Width, int PixelsPerInch) noexcept;
// The height of the result list: up to six rows, or one empty row of at least 24 pixels at 96 dpi.
int SearchListHeight(int Count, int RowHeight, int PixelsPerInch) noexcept;

// The icon filter's drop-down is a grid: each icon's picture is IconFilterPictureWidth x
// IconFilterPictureHeight pixels at 96 dpi, in a cell IconFilterItemHeight high. The columns for
// IconCount icons make the grid about as wide as it is high, so that a map with many icons still
// shows them all at once; the fixed entries span a whole row.
inline constexpr int IconFilterPictureWidth = 64;
inline constexpr int IconFilterPictureHeight = 24;
inline constexpr int IconFilterItemHeight = 28;
int IconFilterColumns(int IconCount) noexcept;

// Tool images of the result rows.
inline constexpr int SearchNoteImage = ToolImageIndex(TToolImage::Note);
inline constexpr int SearchTopicImage = ToolImageIndex(TToolImage::Topic);
struct TSearchResultRow {
  std::string Caption;
  // -1: none.
  int ImageIndex = -1;
};
// Row Index of the map's results; a row the map no longer has reads "Matches out of sync".
TSearchResultRow SearchResultRow(const TMindMap& Map, int Index);

// The search texts offered for completion: the most recent first, at most 30.
class TSearchHistory {
 public:
  static constexpr int MaxCount = 30;
  // An empty text is ignored; a known one moves to the front.
  void Add(std::string_view Text);
  const TIStringList& Items() const noexcept { return FItems; }

 private:
  TIStringList FItems;
};

// The collapsed and hidden topics of the document a search started in, put back when the search
// ends in the same document; at most once per search.
class TMapSearchStart {
 public:
  TMapSearchStart();
  ~TMapSearchStart();
  TMapSearchStart(const TMapSearchStart&) = delete;
  TMapSearchStart& operator=(const TMapSearchStart&) = delete;

  // Records the state of Map when Storage (the open document) is given; forgets it otherwise.
  void Capture(TMindMap& Map, const TMindMapStorage* Storage);
  bool Captured() const noexcept { return FState != nullptr; }
  // With Restore and the same document still open, the recorded topics are collapsed and hidden
  // again and the way to the selected element is opened. The record is dropped in every case.
  void End(TMindMap& Map, const TMindMapStorage* Storage, bool Restore);

 private:
  TStorageHistoryPointRef FStartPoint;
  std::unique_ptr<TMapSlide> FState;
};

}  // namespace iw
