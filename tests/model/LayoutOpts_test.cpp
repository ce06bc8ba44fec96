// Layout options: defaults per mode, presets and the conversion of legacy directions.
#include "model/basics/LayoutOpts.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

using enum TLayoutMode;
using enum TLayoutDirection;
using enum TLayoutFlow;
using enum TLegacyLayoutDirection;

// Checks layout options against tables: the defaults each mode brings, the translation of a legacy
// direction into direction and flow, and the shared presets. Each loop runs one row through the
// code and names it in a trace, so a failure tells which row broke. The last test covers
// comparison, including null pointers, and copying.
TEST(LayoutOptions, DefaultsPerMode) {
  struct TCase {
    TLayoutMode Mode;
    TLayoutDirection Direction;
    TLayoutFlow Flow;
    TLegacyLayoutDirection Legacy;
  };
  // The last row casts a raw 9 instead of naming a mode, to fix the fallback: automatic direction
  // and flow, and an automatic legacy direction.
  const TCase Cases[] = {
      {lmParent, ldAuto, lfDefault, lldAuto},
      {lmFree, ldManual, lfDefault, lldAuto},
      {lmStrictHorizontal, ldAuto, lfDefault, lldAuto},
      {lmStrictVertical, ldAuto, lfDefault, lldAuto},
      {lmList, ldAuto, lfAuto, lldAuto},
      {lmTopDown, ldAuto, lfAuto, lldBottom},
      {lmHLinear, ldAlternatingCompact, lfAuto, lldAuto},
      {lmRadial, ldAuto, lfDefault, lldAuto},
      {lmMatrix, ldBottom, lfAuto, lldBottom},
      {static_cast<TLayoutMode>(9), ldAuto, lfAuto, lldAuto},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(int(C.Mode));
    EXPECT_EQ(DefaultLayoutDirection(C.Mode), C.Direction);
    EXPECT_EQ(DefaultLayoutFlow(C.Mode), C.Flow);
    EXPECT_EQ(DefaultLegacyLayoutDirection(C.Mode), C.Legacy);
    // Options built from the mode alone must agree with what the free default functions return.
    const TLayoutOptions O(C.Mode);
    EXPECT_EQ(O.Direction, C.Direction);
    EXPECT_EQ(O.Flow, C.Flow);
    // Rests on the order of the enumerators: modes declared after lmFree are automatic, lmFree
    // itself and those before it are not.
    EXPECT_EQ(O.IsAutomatic(), C.Mode > lmFree);
  }
}

TEST(LayoutOptions, LegacyDirectionRows) {
  struct TCase {
    TLayoutMode Mode;
    TLegacyLayoutDirection Legacy;
    TLayoutDirection Direction;
    TLayoutFlow Flow;
  };
  // The same legacy value can end up in different fields. With lmStrictHorizontal, lldLeft becomes
  // the direction ldLeft and the flow stays default; with lmList it leaves the direction automatic
  // and turns the flow to lfRtl.
  const TCase Cases[] = {
      // Every row of the conversion table.
      {lmStrictHorizontal, lldAuto, ldAuto, lfDefault},
      {lmStrictHorizontal, lldRight, ldRight, lfDefault},
      {lmStrictHorizontal, lldLeft, ldLeft, lfDefault},
      {lmStrictHorizontal, lldManual, ldManual, lfDefault},
      {lmStrictVertical, lldAuto, ldAuto, lfDefault},
      {lmStrictVertical, lldTop, ldTop, lfDefault},
      {lmStrictVertical, lldBottom, ldBottom, lfDefault},
      {lmStrictVertical, lldManual, ldManual, lfDefault},
      {lmList, lldAuto, ldAuto, lfAuto},
      {lmList, lldLeft, ldAuto, lfRtl},
      {lmList, lldTopLtr, ldTop, lfAuto},
      {lmList, lldTopRtl, ldTop, lfRtl},
      {lmTopDown, lldTop, ldTop, lfAuto},
      {lmTopDown, lldTopRtl, ldTop, lfRtl},
      {lmTopDown, lldBottomRtl, ldAuto, lfRtl},
      {lmHLinear, lldAuto, ldAlternatingCompact, lfAuto},
      {lmHLinear, lldRight, ldAlternating, lfAuto},
      {lmHLinear, lldTop, ldTop, lfAuto},
      {lmHLinear, lldBottom, ldBottom, lfRtl},
      // Pairs not in the table keep the mode's defaults.
      {lmStrictHorizontal, lldTop, ldAuto, lfDefault},
      {lmHLinear, lldLeft, ldAlternatingCompact, lfAuto},
      {lmTopDown, lldBottom, ldAuto, lfAuto},
      {lmFree, lldRight, ldManual, lfDefault},
      {lmRadial, lldTopRtl, ldAuto, lfDefault},
      {lmMatrix, lldTop, ldBottom, lfAuto},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(C.Mode) << " legacy " << int(C.Legacy));
    const TLayoutOptions O = TLayoutOptions::CreateLegacy(C.Mode, C.Legacy);
    EXPECT_EQ(O.Mode, C.Mode);
    EXPECT_EQ(O.Direction, C.Direction);
    EXPECT_EQ(O.Flow, C.Flow);
  }
}

TEST(LayoutOptions, PresetsAndComparison) {
  // Two null pointers count as equal, a null and an object as different.
  EXPECT_FALSE(SameLayoutOptions(nullptr, &TLayoutOptions::GetPreset(lmList)));
  EXPECT_TRUE(SameLayoutOptions(nullptr, nullptr));
  EXPECT_TRUE(SameLayoutOptions(&TLayoutOptions::GetPreset(lmList), &TLayoutOptions::GetPreset(lmList)));
  // Shares the mode with the preset but differs in direction and flow, so a comparison by mode
  // alone would fail.
  const TLayoutOptions Custom(lmList, ldTop, lfRtl);
  EXPECT_FALSE(SameLayoutOptions(&Custom, &TLayoutOptions::GetPreset(lmList)));
  TLayoutOptions Copy;
  Copy.Assign(Custom);
  EXPECT_TRUE(Copy.Equals(&Custom));
  // Compares addresses, not values: an unknown mode must yield the very object that serves as the
  // lmParent preset. GetPreset therefore has to return a reference to a lasting object, not a
  // copy.
  EXPECT_EQ(&TLayoutOptions::GetPreset(static_cast<TLayoutMode>(200)), &TLayoutOptions::GetPreset(lmParent));
}

}  // namespace
}  // namespace iw
