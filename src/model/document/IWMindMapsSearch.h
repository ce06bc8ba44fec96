// The criteria of the in-map search filter: text, icon, check-box state and date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace iw {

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

}  // namespace iw
