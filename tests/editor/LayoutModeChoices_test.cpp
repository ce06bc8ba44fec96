// The layout mode dialog's decisions: which modes are offered to a topic, a selection and new maps,
// the choices of each mode with their preselection, presetting from options and the result.
#include "editor/LayoutModeChoices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace iw {
namespace {

using enum TLayoutMode;
using enum TLayoutDialogKind;

// Checks TLayoutModeChoice without a window. A choice is built from a 16-bit argument that carries
// the dialog kind and the inherited mode, then driven by Preset, SelectItem, SelectDirection and
// SelectFlow. ModesOf and GroupOf flatten its items and groups into short strings, so one literal
// per table row covers content, order and preselection together. Selecting an item refills both
// groups, so a direction or flow has to be chosen after the mode it belongs to. Result turns the
// chosen positions back into options.
std::string ModesOf(const TLayoutModeChoice& C) {
  std::string S;
  for (const TLayoutModeItem& I : C.Items()) S += std::to_string(static_cast<int>(I.Mode));
  return S;
}

// "Caption: value value [selected]" of a group, "" when hidden.
std::string GroupOf(const TLayoutChoiceGroup& G) {
  // A hidden group yields "" even if it still has a caption or values, so a test that cares about
  // those reads the fields directly.
  if (!G.Visible()) return "";
  std::string S = G.Caption + ":";
  // An ItemIndex of -1 matches no position and leaves every value without brackets. Values 8 7 4 5
  // with ItemIndex 3 give " 8 7 4 [5]".
  for (size_t I = 0; I < G.Values.size(); ++I)
    S += static_cast<int>(I) == G.ItemIndex ? " [" + std::to_string(G.Values[I]) + "]"
                                            : " " + std::to_string(G.Values[I]);
  return S;
}

// The digits are mode numbers in list order. Mode 0, From Parent, is missing for new maps, which
// have nothing to inherit from, and mode 7 is missing for a selection. The last row has 7 in the
// high byte and 0x63 in the low one and still gets a usable list.
TEST(LayoutModeDialog, OffersModesByKindAndInheritedMode) {
  struct TCase {
    const char* Name;
    uint16_t Argument;
    const char* Modes;
  } const Cases[] = {
      {"central theme", MakeLayoutDialogArgument(ldkTopic, lmFree), "012345678"},
      {"below horizontal", MakeLayoutDialogArgument(ldkTopic, lmStrictHorizontal), "01234568"},
      {"below radial", MakeLayoutDialogArgument(ldkTopic, lmRadial), "0"},
      {"below matrix", MakeLayoutDialogArgument(ldkTopic, lmMatrix), "0"},
      {"selection", MakeLayoutDialogArgument(ldkSelection, lmRadial), "01234568"},
      {"new maps", NewMapsLayoutDialogArgument, "12345678"},
      {"out of range", 0x0763, "01234568"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TLayoutModeChoice D(C.Argument);
    EXPECT_EQ(ModesOf(D), C.Modes);
    EXPECT_EQ(D.ItemIndex(), 0);
  }
  // 513 is 0x201: kind 2 in the high byte, mode 1 in the low byte.
  EXPECT_EQ(NewMapsLayoutDialogArgument, 513);
  // One selected topic leaves the high byte 0, so only the mode 4 remains; two topics add 0x100
  // for the selection kind.
  EXPECT_EQ(LayoutDialogArgumentForSelection(lmList, 1), 4);
  EXPECT_EQ(LayoutDialogArgumentForSelection(lmList, 2), 0x104);
}

TEST(LayoutModeDialog, FromParentShowsTheInheritedLayoutForOneTopic) {
  const TLayoutModeChoice Below(MakeLayoutDialogArgument(ldkTopic, lmRadial));
  EXPECT_EQ(Below.Items()[0].Caption, "From Parent\r(Radial Layout)");
  EXPECT_EQ(Below.Caption(), "Layout mode");
  // From Parent is the item selected at the start, and it has neither a direction nor a flow to
  // offer.
  EXPECT_EQ(GroupOf(Below.DirectionGroup()), "");
  EXPECT_EQ(GroupOf(Below.FlowGroup()), "");
  EXPECT_EQ(Below.Result().Mode, lmParent);

  const TLayoutModeChoice Several(MakeLayoutDialogArgument(ldkSelection, lmFree));
  EXPECT_EQ(Several.Items()[0].Caption, "From Parent");
  // A selection is not offered mode 7, so position 7 holds mode 8. This is where position and mode
  // differ, which tells the two apart.
  EXPECT_EQ(Several.Items()[8 - 1].ImageIndex, 8) << "the picture index is the mode";
  EXPECT_EQ(TLayoutModeChoice(NewMapsLayoutDialogArgument).Caption(), "Layout for new Mind Maps");
}

TEST(LayoutModeDialog, EachModeFillsItsGroupsWithTheDefaultsSelected) {
  TLayoutModeChoice D(MakeLayoutDialogArgument(ldkTopic, lmFree));
  struct TCase {
    TLayoutMode Mode;
    const char* Directions;
    const char* Flows;
  } const Cases[] = {
      {lmFree, "Layout direction: [6]", ""},
      {lmStrictHorizontal, "Layout direction: [0] 1 2 3 6", ""},
      {lmStrictVertical, "Layout direction: [0] 5 4 6", ""},
      {lmList, "Vertical direction: [0] 5 4", "Horizontal direction: [3] 1 2"},
      {lmTopDown, "Vertical direction: [0] 5 4", "Horizontal direction: [3] 1 2"},
      {lmHLinear, "Vertical direction: [8] 7 4 5", "Horizontal direction: [3] 1 2"},
      {lmRadial, "Division: [0] 9", "Spacing: [0] 4"},
      {lmMatrix, "Vertical direction: [4]", "Horizontal direction: [3] 1 2"},
      {lmParent, "", ""},
  };
  // One instance goes through all the modes, so a value or selection left over from the previous
  // mode would show up in the next row.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Mode));
    D.SelectItem(D.IndexOfMode(C.Mode));
    EXPECT_EQ(GroupOf(D.DirectionGroup()), C.Directions);
    EXPECT_EQ(GroupOf(D.FlowGroup()), C.Flows);
  }
  D.SelectItem(D.IndexOfMode(lmStrictHorizontal));
  EXPECT_EQ(D.FlowGroup().Caption, "Horizontal direction") << "a hidden group keeps its caption";
  // Position -1 means no item is selected, which also clears the caption.
  D.SelectItem(-1);
  EXPECT_EQ(D.DirectionGroup().Caption, "");
}

// What a preset cannot match falls back: an unlisted mode to the first item, an unlisted direction
// or flow to the mode's preselection. New maps do not list From Parent, so that row lands on Free
// Form Layout, whose only direction replaces ldLeft.
TEST(LayoutModeDialog, PresetsFromOptionsAndMakesTheResult) {
  struct TCase {
    const char* Name;
    uint16_t Argument;
    TLayoutOptions Options;
    const char* Mode;
    const char* Directions;
    const char* Flows;
  } const Cases[] = {
      {"linear, top, automatic", MakeLayoutDialogArgument(ldkTopic, lmFree),
       TLayoutOptions(lmHLinear, TLayoutDirection::ldTop, TLayoutFlow::lfAuto), "Linear Layout",
       "Vertical direction: 8 7 4 [5]", "Horizontal direction: [3] 1 2"},
      {"new maps from parent", NewMapsLayoutDialogArgument,
       TLayoutOptions(lmParent, TLayoutDirection::ldLeft, TLayoutFlow::lfRtl), "Free Form Layout",
       "Layout direction: [6]", ""},
      {"values not offered", MakeLayoutDialogArgument(ldkTopic, lmFree),
       TLayoutOptions(lmList, TLayoutDirection::ldEqualAngles, TLayoutFlow::lfCompact), "List Layout",
       "Vertical direction: [0] 5 4", "Horizontal direction: [3] 1 2"},
      {"mode not listed", MakeLayoutDialogArgument(ldkTopic, lmMatrix), TLayoutOptions(lmList),
       "From Parent\r(Matrix Layout)", "", ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLayoutModeChoice D(C.Argument);
    D.Preset(C.Options);
    EXPECT_EQ(D.Items()[static_cast<size_t>(D.ItemIndex())].Caption, C.Mode);
    EXPECT_EQ(GroupOf(D.DirectionGroup()), C.Directions);
    EXPECT_EQ(GroupOf(D.FlowGroup()), C.Flows);
  }

  TLayoutModeChoice D(MakeLayoutDialogArgument(ldkSelection, lmFree));
  D.Preset(TLayoutOptions(lmHLinear, TLayoutDirection::ldTop, TLayoutFlow::lfAuto));
  // The argument is a position, not a value: position 2 of "3 1 2" is the value 2, which Result
  // returns as lfRtl.
  D.SelectFlow(2);
  const TLayoutOptions R = D.Result();
  EXPECT_EQ(R.Mode, lmHLinear);
  EXPECT_EQ(R.Direction, TLayoutDirection::ldTop);
  EXPECT_EQ(R.Flow, TLayoutFlow::lfRtl);
  D.SelectDirection(-1);
  D.SelectFlow(-1);
  EXPECT_EQ(D.Result().Direction, TLayoutDirection::ldAlternatingCompact) << "no choice gives the default";
  EXPECT_EQ(D.Result().Flow, TLayoutFlow::lfAuto);
  // Changing the mode also replaces the -1 selections made above; matrix has a single direction,
  // so that one is the result.
  D.SelectItem(D.IndexOfMode(lmMatrix));
  EXPECT_EQ(D.Result().Direction, TLayoutDirection::ldBottom);
}

TEST(LayoutModeDialog, CaptionsOfDirectionsAndFlows) {
  EXPECT_EQ(GetLayoutDirectionCaption(TLayoutDirection::ldAlternatingCompact), "Alternating - Compact");
  EXPECT_EQ(GetLayoutFlowCaption(TLayoutFlow::lfDefault), "Default");
  // Comparing the two captions with each other keeps the wording for automatic the same in both
  // groups.
  EXPECT_EQ(GetLayoutFlowCaption(TLayoutFlow::lfAuto), GetLayoutDirectionCaption(TLayoutDirection::ldAuto));
  EXPECT_EQ(GetLayoutKindCaption(lmHLinear), "Linear Layout");
}

}  // namespace
}  // namespace iw
