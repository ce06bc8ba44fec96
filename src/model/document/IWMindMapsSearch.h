// The map search: the criteria of the in-map search filter (text, icon, check-box state and date)
// and the search of a map, which marks matching topics and free texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class TCompositeElement;
class TMindMap;
class TMindMapElement;

// Criteria bits.
using TSearchCriteria = uint8_t;
inline constexpr TSearchCriteria scText = 0x01;
inline constexpr TSearchCriteria scIcon = 0x02;
inline constexpr TSearchCriteria scCheckbox = 0x04;
inline constexpr TSearchCriteria scDate = 0x08;

// Check-box states a search accepts.
using TCheckboxStates = uint32_t;
inline constexpr TCheckboxStates cbsUnchecked = 0x01;
inline constexpr TCheckboxStates cbsChecked = 0x02;

enum class TSearchDateMode : uint8_t { sdmAny, sdmOnOrBefore, sdmOnOrAfter };

class TMindMapSearchData {
 public:
  TCheckboxStates CheckboxStates = 0;
  double Date = 0;
  TSearchDateMode DateMode = TSearchDateMode::sdmAny;
  std::string IconName;
  bool SpecificIcon = false;
  TSearchCriteria Criteria = 0;

  const std::string& GetText() const noexcept { return FText; }
  // Stored in lower case.
  void SetText(std::string_view Text);
  bool IsEmpty() const noexcept { return Criteria == 0; }
  void Assign(const TMindMapSearchData& Source) { *this = Source; }
  // Compares only the fields of the criteria that are set.
  bool Equals(const TMindMapSearchData& Other) const noexcept;

 private:
  std::string FText;
};

// The search of a map. The results point into the document and travel with it (undo restores
// them), so the list stays in the map; the criteria stay with the search across undo.
class TMapSearch {
 public:
  explicit TMapSearch(TMindMap& Map) noexcept : FMap(Map) {}
  TMapSearch(const TMapSearch&) = delete;
  TMapSearch& operator=(const TMapSearch&) = delete;

  const TMindMapSearchData& GetSearchData() const noexcept { return FSearchData; }
  void SetSearchData(const TMindMapSearchData& Data);
  bool IsSearchActive() const noexcept { return FSearchActive; }
  bool GetSearchNotes() const noexcept { return FSearchNotes; }
  void SetSearchNotes(bool Value);
  void RunSearch();
  int GetSearchResultCount() const noexcept { return static_cast<int>(SearchResults().size()); }
  TMindMapElement* GetSearchResult(int Index) const;
  const std::vector<TMindMapElement*>& SearchResults() const noexcept;
  // Forgets every result without a new run (the deletion commands, before they free elements).
  void ClearResults() noexcept { Results().clear(); }
  // Fired at the end of every search run.
  std::function<void(TMindMap& Sender)> OnSearchChanged;

 private:
  // The map takes an element about to be freed out of the results; true when it was one.
  friend class TMindMap;
  bool Forget(TMindMapElement* Element);

  std::vector<TMindMapElement*>& Results() const noexcept;
  void SearchContainedElements(TCompositeElement& Composite);
  TMindMap& FMap;
  TMindMapSearchData FSearchData;
  bool FSearchActive = false;
  bool FSearchNotes = false;
};

}  // namespace iw
