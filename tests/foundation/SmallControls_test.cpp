// The small controls' rules: stock kinds, hint picture sizes, panel gradients, status bar panels.
#include "foundation/SmallControls.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

// Tests the rules behind the small controls as plain values and functions, with no widget
// involved. The button tests change the kind of a TKindButtonState and compare its properties,
// covering when a kind overwrites them and when it must not. The others give a density, theme or
// list of panel widths and check the size, gradient or rectangle that comes back.
TEST(KindButton, KindsSetCaptionDefaultCancelAndResult) {
  struct TCase {
    TBitBtnKind Kind;
    TKindButtonProps Expected;
  } Cases[] = {
      {TBitBtnKind::bkOK, {"OK", true, false, 1}},          {TBitBtnKind::bkCancel, {"Cancel", false, true, 2}},
      {TBitBtnKind::bkHelp, {"Help", false, false, 0}},     {TBitBtnKind::bkYes, {"Yes", true, false, 6}},
      {TBitBtnKind::bkNo, {"No", false, true, 7}},          {TBitBtnKind::bkClose, {"Close", false, false, 0}},
      {TBitBtnKind::bkAbort, {"Abort", false, false, 3}},   {TBitBtnKind::bkRetry, {"Retry", false, false, 4}},
      {TBitBtnKind::bkIgnore, {"Ignore", false, false, 5}}, {TBitBtnKind::bkAll, {"All", false, false, 12}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Expected.Caption);
    TKindButtonState B;
    // Starts from values that differ from the table, so a field SetKind forgot to write shows up
    // in at least one row; bkHelp, for one, has to replace all four.
    B.Props = {"Start", true, true, 99};
    B.SetKind(C.Kind);
    EXPECT_EQ(B.Kind(), C.Kind);
    EXPECT_EQ(B.Props, C.Expected);
  }
}

TEST(KindButton, CustomKeepsAndLoadingIgnores) {
  TKindButtonState B;
  B.SetKind(TBitBtnKind::bkYes);
  B.SetKind(TBitBtnKind::bkCustom);
  EXPECT_EQ(B.Kind(), TBitBtnKind::bkCustom);
  EXPECT_EQ(B.Props, (TKindButtonProps{"Yes", true, false, mrYes}));
  // A stored kind is ignored while loading: the stored caption and result stand.
  TKindButtonState L;
  L.Props = {"Weiter", false, false, mrNone};
  // L keeps its initial kind, bkCustom, as well as its properties.
  L.SetKind(TBitBtnKind::bkOK, TComponentLoading::clLoading);
  EXPECT_EQ(L.Kind(), TBitBtnKind::bkCustom);
  EXPECT_EQ(L.Props.Caption, "Weiter");
  // Unchanged kind: a translated caption stays.
  B.SetKind(TBitBtnKind::bkNo);
  B.Props.Caption = "Nein";
  // Setting the same kind again does nothing; otherwise "No" would overwrite the translation.
  B.SetKind(TBitBtnKind::bkNo);
  EXPECT_EQ(B.Props.Caption, "Nein");
}

TEST(HintImage, PictureSizeByDensity) {
  // 141 and 189 dpi sit on a half pixel that rounds to even: 23.5 -> 24, 31.5 -> 32.
  const std::pair<int, int> Cases[] = {{72, 16},  {120, 16}, {140, 16}, {141, 24},
                                       {144, 24}, {187, 24}, {189, 32}, {192, 32}};
  // The size is 16 * Ppi / 96, rounded, then taken down to a step of 16, 24 or 32, and never below
  // 16. So 140 gives 23 and stays at 16, 187 gives 31 and stays at 24, and 72 gives 12 but is
  // raised to 16.
  for (auto [Ppi, Size] : Cases) EXPECT_EQ(HintImagePictureSize(Ppi), Size) << Ppi;
  EXPECT_EQ(HintImageLeft(10, 50), 68);
}

TEST(HintPanel, BorderScalesWithDensity) {
  EXPECT_EQ(HintPanelBorderWidth(96), 2);
  EXPECT_EQ(HintPanelBorderWidth(144), 3);
  EXPECT_EQ(HintPanelBorderWidth(192), 4);
}

TEST(ThemedPanel, GradientOnlyForGradientThemeWithAColour) {
  EXPECT_FALSE(ThemedPanelGradient(TPanelTheme::ptGradient, clNone, clBtnFace, TGradientDirection::gdVertical).Draw);
  EXPECT_FALSE(ThemedPanelGradient(TPanelTheme::ptToolbar, 0x0000FF, clBtnFace, TGradientDirection::gdVertical).Draw);
  const TPanelGradient G =
      ThemedPanelGradient(TPanelTheme::ptGradient, 0x0000FF, 0x00FF00, TGradientDirection::gdVertical);
  EXPECT_TRUE(G.Draw);
  EXPECT_EQ(G.From, 0x0000FFu);
  EXPECT_EQ(G.To, 0x00FF00u);
  EXPECT_EQ(G.Direction, TGradientDirection::gdVertical);
}

TEST(StatusPanelLayout, RectsAndHitTest) {
  const TStatusPanelLayout L{.Widths = {50, 100}, .ClientWidth = 300, .ClientHeight = 20};
  EXPECT_EQ(L.GetPanelRect(0), (TRect{0, 0, 50, 20}));
  EXPECT_EQ(L.GetPanelRect(1), (TRect{50, 0, 150, 20}));
  EXPECT_EQ(L.GetPanelRect(2), (TRect{150, 0, 300, 20})) << "the area right of the last panel";
  EXPECT_TRUE(L.GetPanelRect(3).IsEmpty());
  EXPECT_TRUE(L.GetPanelRect(-1).IsEmpty());
  // The rest of the bar is offered only after at least one panel: here index 0 equals the panel
  // count and is still empty.
  EXPECT_TRUE((TStatusPanelLayout{.ClientWidth = 300, .ClientHeight = 20}).GetPanelRect(0).IsEmpty());
  const std::pair<TPoint, int> Hits[] = {{{0, 0}, 0},   {{49, 19}, 0},  {{50, 5}, 1},
                                         {{149, 5}, 1}, {{150, 5}, -1}, {{299, 5}, -1}};
  // A panel's right edge belongs to its neighbour, so 49 hits panel 0 and 50 hits panel 1. The
  // rest from 150 on has a rectangle but counts as no panel, hence -1.
  for (auto [Point, Panel] : Hits) EXPECT_EQ(L.PanelAt(Point), Panel) << Point.X;
  // A zero-width panel never wins over the next.
  const TStatusPanelLayout Z{.Widths = {0, 40}, .ClientWidth = 100, .ClientHeight = 20};
  EXPECT_EQ(Z.PanelAt({0, 5}), 1);
}

}  // namespace
}  // namespace iw
