// The built-in colour schemes and style sheets: the catalogue, the registration order, and how the
// sheets follow the dark and classic options.
#include "model/styles/IWStyles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/styles/IWStyleManager.h"

namespace iw {
namespace {

// The tables below write colours as #RRGGBB.
constexpr TColor Web(uint32_t Rgb) {
  // Swaps the red and blue bytes and keeps green in the middle, since TColor holds red in its
  // lowest byte. Web(0x0033FF) gives 0xFF0000 | 0x003300 | 0x00 = 0xFF3300.
  return ((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF);
}
// The swap comes first because DarkenColor works on a TColor, not on the #RRGGBB form used in the
// tables.
TColor DarkWeb(uint32_t Rgb) {
  return DarkenColor(Web(Rgb));
}

// GoogleTest builds a new fixture for each test, so every test starts with its own manager holding
// just the built-in entries, and options set in one test don't reach the next. M is declared last
// but is still built before the constructor body runs, so registration has a live manager to fill.
class BuiltInStyles : public testing::Test {
 protected:
  BuiltInStyles() { RegisterBuiltInStyles(M); }
  // Looks a sheet up by key and records a failure if it is missing. An ASSERT can't be used here
  // because it returns without a value, so a miss falls back to sheet 0: the index -1 is never
  // used and the test runs on, with the missing key in the message.
  TStyleSheet& Sheet(const char* Key) {
    const int Index = M.IndexOfStyleSheet(Key);
    EXPECT_GE(Index, 0) << Key;
    return *M.GetStyleSheet(Index < 0 ? 0 : Index);
  }
  // Sets both options through the manager, colour mode first and then the classic look. Between
  // the two calls the manager holds the new mode with the old look, so sheets should be read only
  // after this returns.
  void SetOptions(bool Dark, bool Classic) {
    M.GetOptions().SetStyleColorMode(Dark ? scmDarkMode : scmLightMode);
    M.GetOptions().SetUseClassicStyles(Classic);
  }

  TStyleManager M;
};

// Registration order is part of what is fixed here: both tables are compared by index, so moving
// an entry fails the test even if the set of keys stays the same.
TEST_F(BuiltInStyles, RegisteredInOrderWithTheDefaultSheet) {
  const std::vector<std::string> Schemes = {
      "bright-palette",    "bright-palette.dark",   "soft-palette",      "soft-palette.dark",
      "pastel-palette",    "pastel-palette.dark",   "gold-palette",      "gold-palette.dark",
      "black-and-white",   "black-and-white.dark",  "gray-scale",        "gray-scale.dark",
      "material-strokes",  "material-strokes-dark", "material-filled",   "material-filled.dark",
      "chart-colors",      "chart-colors.dark",     "blue-steel-colors", "blue-steel-colors.dark",
      "colors-on-black",   "aqua-levels",           "aqua-levels.dark",  "spring-levels",
      "spring-levels.dark"};
  // Stops the test on a wrong count, because the loop indexes the table by the manager's count.
  // The constant and the table must grow together: Schemes[I] has no bounds check, and a new
  // scheme needs its key at the matching position.
  ASSERT_EQ(M.GetColorSchemeCount(), BuiltInColorSchemeCount);
  for (int I = 0; I < M.GetColorSchemeCount(); ++I) EXPECT_EQ(M.GetColorScheme(I)->GetKey(), Schemes[I]);

  // Pairs of key and display name, in registration order. The two can differ more than in case:
  // "system.basic-chart" is shown as "Chart", and "system.natural-material-colors.dark" as
  // "Natural + Colors on Black".
  const std::vector<std::pair<std::string, std::string>> Sheets = {
      {"system.bright-palette", "Bright Colors"},
      {"system.soft-palette", "Soft Colors"},
      {"system.natural-material-colors", "Natural + Colors"},
      {"system.blue-steel", "Blue Steel"},
      {"system.aqua-levels", "Aqua Levels"},
      {"system.spring-levels", "Spring Levels"},
      {"system.compact-gray-scale", "Compact Gray Scale"},
      {"system.gray-scale", "Gray Scale"},
      {"system.natural-gray-scale", "Natural + Gray Scale"},
      {"system.pastel-palette", "Pastel Colors"},
      {"system.gold-palette", "Golden Colors"},
      {"system.colored-circles", "Colored Circles"},
      {"system.basic-chart", "Chart"},
      {"system.natural-material-colors.dark", "Natural + Colors on Black"},
      {"system.colors-on-black-palette", "Colors on Black"},
      {"system.black-and-white", "Black and White"},
      {"system.soft-palette-left-right", "Soft Colors Left-Right"}};
  ASSERT_EQ(M.GetStyleSheetCount(), BuiltInStyleSheetCount);
  for (int I = 0; I < M.GetStyleSheetCount(); ++I) {
    // The checks through S come before the attempt to delete the same sheet, so they read it while
    // it is certainly still registered.
    const TStyleSheet& S = *M.GetStyleSheet(I);
    EXPECT_EQ(S.GetKey(), Sheets[I].first);
    EXPECT_EQ(S.GetName(), Sheets[I].second);
    // The ordered list must start out equal to the registration order, and by address, so it has
    // to refer to the same sheet objects rather than to copies.
    EXPECT_EQ(M.GetOrderedStyleSheet(I), &S);
    EXPECT_FALSE(S.IsCustom());
    // Built-in sheets must refuse deletion. The loop also depends on that, since a removal would
    // shift the later sheets against the table.
    EXPECT_FALSE(M.DeleteStyleSheet(M.GetStyleSheet(I)));
  }
  EXPECT_EQ(M.GetDefaultStyleSheet()->GetKey(), DefaultStyleSheetKey);
  // A key with the "system." prefix doubled must still find its sheet: "system.system.basic-chart"
  // resolves to the one registered as "system.basic-chart".
  EXPECT_EQ(M.FindStyleSheet("system.system.basic-chart")->GetName(), "Chart");
}

// Checks each scheme's base colours, its palette size and the two ends of its palette. Entries
// between the ends are covered by the count alone, apart from the derived ones checked after the
// loop.
TEST_F(BuiltInStyles, SchemeCatalogue) {
  constexpr TColor None = clNone;
  // Background and Text are plain #RRGGBB numbers that the loop converts with Web. The four
  // palette colours are finished TColor values, because some are clNone or the result of
  // darkening, which a plain number could not express.
  struct TCase {
    const char* Key;
    uint32_t Background, Text;
    bool LevelBased;
    int Count;
    // The first and last palette entries. With a Count of 1 both are the same entry, so such rows
    // repeat their pair, as "black-and-white" does with white fill and black stroke.
    TColor Fill0, Stroke0, FillLast, StrokeLast;
  };
  // Darkened entries are written as calls so that the derivation stays visible. For
  // "pastel-palette" the stroke is the fill darkened once; in "pastel-palette.dark" that darkened
  // colour is the stroke again, and the fill is the same colour darkened a second time.
  const TCase Cases[] = {
      {"bright-palette", 0xFFFFFF, 0x181818, false, 8, Web(0xC1CCFF), Web(0x0033FF), Web(0xFFC1E0), Web(0xFF80C0)},
      {"bright-palette.dark", 0x181818, 0xDFDFDF, false, 8, Web(0x177AE9), Web(0x0033FF), DarkWeb(0xFF80C0),
       Web(0xFF80C0)},
      {"soft-palette", 0xFFFFFF, 0x181818, false, 8, Web(0xDFE4FF), Web(0x556FFF), Web(0xFFE6F2), Web(0xFF95CA)},
      {"soft-palette.dark", 0x181818, 0xDFDFDF, false, 8, None, Web(0x556FFF), None, Web(0xFF95CA)},
      {"pastel-palette", 0xFFF7E4, 0x181818, false, 9, Web(0xE3C8AE), DarkWeb(0xE3C8AE), Web(0xD8B8C2),
       DarkWeb(0xD8B8C2)},
      {"pastel-palette.dark", 0x181818, 0xDFDFDF, false, 9, DarkenColor(DarkWeb(0xE3C8AE)), DarkWeb(0xE3C8AE),
       DarkenColor(DarkWeb(0xD8B8C2)), DarkWeb(0xD8B8C2)},
      {"gold-palette", 0xFEF9CB, 0x181818, false, 8, Web(0xFDF4AC), DarkWeb(0xFDF4AC), Web(0xB59128),
       DarkWeb(0xB59128)},
      {"gold-palette.dark", 0x181818, 0xDFDFDF, false, 8, None, DarkWeb(0xFDF4AC), None, DarkWeb(0xB59128)},
      {"black-and-white", 0xFFFFFF, 0x000000, false, 1, Web(0xFFFFFF), Web(0x000000), Web(0xFFFFFF), Web(0x000000)},
      {"black-and-white.dark", 0x181818, 0xDFDFDF, false, 1, Web(0x181818), Web(0xDFDFDF), Web(0x181818),
       Web(0xDFDFDF)},
      {"gray-scale", 0xFFFFFF, 0x181818, true, 3, None, Web(0x404040), None, Web(0xA0A0A4)},
      {"gray-scale.dark", 0x181818, 0xDFDFDF, true, 3, None, Web(0xDFDFDF), None, Web(0xA0A0A4)},
      {"material-strokes", 0xFFFFFF, 0x181818, false, 11, None, Web(0x3F51B5), None, Web(0xAB47BC)},
      {"material-strokes-dark", 0x181818, 0xDFDFDF, false, 11, None, Web(0x3F51B5), None, Web(0xAB47BC)},
      {"material-filled", 0xFFFFFF, 0x181818, false, 14, Web(0x90CAF9), Web(0x42A5F5), Web(0xF8BBD0), Web(0xF48FB1)},
      {"material-filled.dark", 0x181818, 0x181818, false, 14, Web(0x90CAF9), Web(0x42A5F5), Web(0xF8BBD0),
       Web(0xF48FB1)},
      {"chart-colors", 0xFFFFFF, 0x37474F, false, 1, Web(0xE8EAF6), Web(0x3F51B5), Web(0xE8EAF6), Web(0x3F51B5)},
      {"chart-colors.dark", 0x181818, 0xE8EAF6, false, 1, Web(0x2D336C), Web(0x5C6BC0), Web(0x2D336C), Web(0x5C6BC0)},
      {"blue-steel-colors", 0xFFFFFF, 0x2D3773, false, 1, Web(0xE9EBF8), Web(0xC8CFE9), Web(0xE9EBF8), Web(0xC8CFE9)},
      {"blue-steel-colors.dark", 0x181818, 0xE9EBF8, false, 1, Web(0x1D2349), Web(0x3C4997), Web(0x1D2349),
       Web(0x3C4997)},
      {"colors-on-black", 0x181818, 0xDFDFDF, false, 8, Web(0x181818), Web(0x0033FF), Web(0x181818), Web(0xFF80C0)},
      {"aqua-levels", 0xFFFFFF, 0x181818, true, 5, Web(0x307CA5), Web(0x1B5072), Web(0xEDF7FC), Web(0x249AD2)},
      {"aqua-levels.dark", 0x181818, 0xDFDFDF, true, 5, DarkWeb(0x1F82B1), Web(0x2599D1), DarkWeb(0x10445C),
       Web(0x10445C)},
      {"spring-levels", 0xFFFFFF, 0x181818, true, 5, Web(0x8CD0FF), Web(0x3F8594), Web(0xFFFBD1), Web(0xFBC02D)},
      {"spring-levels.dark", 0x181818, 0xDFDFDF, true, 5, None, Web(0x54A5B6), None, Web(0xFDD835)},
  };
  // Ties the table to the number of registered schemes, so a scheme added without a row here fails
  // the test instead of going unchecked.
  ASSERT_EQ(std::size(Cases), static_cast<size_t>(BuiltInColorSchemeCount));
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Key);
    const int Index = M.IndexOfColorScheme(C.Key);
    // Must stop the test, as the index is used on the next line and a missing key gives a negative
    // one.
    ASSERT_GE(Index, 0);
    const TColorScheme& S = *M.GetColorScheme(Index);
    EXPECT_EQ(S.BackgroundColor, Web(C.Background));
    EXPECT_EQ(S.TextColor, Web(C.Text));
    EXPECT_EQ(S.LevelBased, C.LevelBased);
    // Fatal because Count - 1 is used as an index below; a shorter palette would be read past its
    // end.
    ASSERT_EQ(S.GetPaletteCount(), C.Count);
    EXPECT_EQ(S.GetFillColor(0), C.Fill0);
    EXPECT_EQ(S.GetStrokeColor(0), C.Stroke0);
    EXPECT_EQ(S.GetFillColor(C.Count - 1), C.FillLast);
    EXPECT_EQ(S.GetStrokeColor(C.Count - 1), C.StrokeLast);
    // Only palettized schemes expose a stroke palette of their own. For those its length must
    // match the palette count too, so that each fill has a stroke at the same index; other kinds
    // of scheme skip this check.
    if (const auto* P = dynamic_cast<const TPalettizedColorScheme*>(&S)) {
      EXPECT_EQ(P->GetStrokePalette().Count(), C.Count);
    }
  }
  // Derived palettes: the dark bright scheme darkens every stroke into its fill except the central
  // theme's; the dark aqua scheme repeats the main branches' fill for the central theme.
  const TColorScheme& DarkBright = *M.GetColorSchemeByKey("bright-palette.dark");
  EXPECT_EQ(DarkBright.GetFillColor(1), DarkWeb(0xFF0000));
  const TColorScheme& DarkAqua = *M.GetColorSchemeByKey("aqua-levels.dark");
  EXPECT_EQ(DarkAqua.GetFillColor(0), DarkAqua.GetFillColor(1));
}

// Runs through all sheets in light and then dark mode with the classic look off, and checks that
// the scheme, the background and the free text colour switch together.
TEST_F(BuiltInStyles, EachSheetTakesTheLightOrDarkSchemeOfItsPair) {
  struct TCase {
    const char* Sheet;
    const char* Light;
    const char* Dark;
  };
  // Sheets can share a pair, as the three gray-scale ones do. Two sheets name one scheme for both
  // modes, "system.natural-material-colors.dark" and "system.colors-on-black-palette", so they
  // stay dark even in light mode.
  const TCase Cases[] = {
      {"system.bright-palette", "bright-palette", "bright-palette.dark"},
      {"system.soft-palette", "soft-palette", "soft-palette.dark"},
      {"system.natural-material-colors", "material-strokes", "material-strokes-dark"},
      {"system.blue-steel", "blue-steel-colors", "blue-steel-colors.dark"},
      {"system.aqua-levels", "aqua-levels", "aqua-levels.dark"},
      {"system.spring-levels", "spring-levels", "spring-levels.dark"},
      {"system.compact-gray-scale", "gray-scale", "gray-scale.dark"},
      {"system.gray-scale", "gray-scale", "gray-scale.dark"},
      {"system.natural-gray-scale", "gray-scale", "gray-scale.dark"},
      {"system.pastel-palette", "pastel-palette", "pastel-palette.dark"},
      {"system.gold-palette", "gold-palette", "gold-palette.dark"},
      {"system.colored-circles", "material-filled", "material-filled.dark"},
      {"system.basic-chart", "chart-colors", "chart-colors.dark"},
      {"system.natural-material-colors.dark", "material-strokes-dark", "material-strokes-dark"},
      {"system.colors-on-black-palette", "colors-on-black", "colors-on-black"},
      {"system.black-and-white", "black-and-white", "black-and-white.dark"},
      {"system.soft-palette-left-right", "soft-palette", "soft-palette.dark"},
  };
  for (bool Dark : {false, true}) {
    SetOptions(Dark, false);
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.Sheet) + (Dark ? " dark" : " light"));
      const TStyleSheet& S = Sheet(C.Sheet);
      // Fatal because the scheme is dereferenced in each check that follows.
      ASSERT_NE(S.GetColorScheme(), nullptr);
      EXPECT_EQ(S.GetColorScheme()->GetKey(), Dark ? C.Dark : C.Light);
      EXPECT_EQ(S.GetBackgroundColor(), S.GetColorScheme()->BackgroundColor);
      // Free texts on the dark background stay light although the circles' scheme has dark text.
      const TColor FreeText =
          Dark && std::string(C.Sheet) == "system.colored-circles" ? Web(0xDFDFDF) : S.GetColorScheme()->TextColor;
      // The exception matters because "material-filled.dark" has 0x181818 for both text and
      // background: free text taking the scheme's colour would vanish. The sheet has to use
      // 0xDFDFDF there instead.
      EXPECT_EQ(S.GetTextStyle().GetTextColor(), FreeText);
    }
  }
  // The loop ends in dark mode already; setting it again keeps the checks below independent of the
  // loop's order. They compare with literal colours, so they don't rely on the scheme table.
  SetOptions(true, false);
  EXPECT_EQ(Sheet("system.bright-palette").GetColorScheme()->GetFillColor(0), Web(0x177AE9));
  EXPECT_EQ(Sheet("system.bright-palette").GetTextStyle().GetTextColor(), Web(0xDFDFDF));
  // The scheme itself keeps its dark text. The light free text checked above therefore comes from
  // the sheet, and topics with the pale material fills still have a dark colour to use.
  EXPECT_EQ(Sheet("system.colored-circles").GetColorScheme()->TextColor, Web(0x181818));
}

// Checks the classic look in light mode. The sheets must drop to one topic level and one connector
// level where the modern look may use two, and give up the widths that the modern look assigns.
TEST_F(BuiltInStyles, ClassicLooks) {
  SetOptions(false, true);
  for (const char* Key : {"system.bright-palette", "system.soft-palette", "system.soft-palette-left-right",
                          "system.colors-on-black-palette", "system.spring-levels", "system.aqua-levels",
                          "system.pastel-palette", "system.gold-palette"}) {
    SCOPED_TRACE(Key);
    const TStyleSheet& S = Sheet(Key);
    EXPECT_EQ(S.GetNodeStyle().GetLevelCount(), 1);
    // Tests the assigned bit, not the number, because a cleared attribute can still hold its old
    // value, as the raw width of 0.25 checked after this loop shows.
    EXPECT_FALSE(S.GetTopicStyle().IsAssigned(TNodeStyleAttr::nsaBorderWidth));
    ASSERT_EQ(S.GetRelationStyle().GetLevelCount(), 1);
    EXPECT_FALSE(S.GetHierarchicalRelationStyle().IsAssigned(TRelationStyleAttr::rsaLineWidth));
    const TRelationLineStyle Expected = std::string(Key) == "system.pastel-palette" ? penDouble : penCable;
    EXPECT_EQ(S.GetLineStyle(), Expected);
  }
  // The value of a bit the classic look clears stays for the next switch.
  EXPECT_EQ(Sheet("system.bright-palette").GetTopicStyle().RawBorderWidth(), 0.25);
  EXPECT_EQ(Sheet("system.spring-levels").GetTopicStyle().GetBorderStyle(), sbsDropRoundRect);
  EXPECT_EQ(Sheet("system.pastel-palette").GetCrossLinkStyle().GetLineStyle(), penDashedDouble);
  const TNodeStyle& Aqua = Sheet("system.aqua-levels").GetTopicStyle();
  // All four bits of 0xA3 (0x80, 0x20, 0x02 and 0x01) must be clear. The modern look has to set
  // three of them again, which the next test checks with 0x83.
  EXPECT_EQ(Aqua.GetAssignedFlags().Bits() & 0xA3, 0u);
  // With its bit clear the getter must give clDefault, not the fixed colour that the modern light
  // look uses for this topic.
  EXPECT_EQ(Aqua.GetFillColor(), clDefault);
  EXPECT_EQ(Aqua.GetTextColor(), clDefault);

  for (const char* Key : {"system.gray-scale", "system.natural-gray-scale", "system.blue-steel"}) {
    SCOPED_TRACE(Key);
    const TStyleSheet& S = Sheet(Key);
    EXPECT_EQ(S.GetNodeStyle().GetLevelCount(), 1);
    EXPECT_EQ(S.GetRelationStyle().GetLevelCount(), 1);
    EXPECT_EQ(S.GetLineStyle(), penSolidThin);
    EXPECT_FALSE(S.GetHierarchicalRelationStyle().IsAssigned(TRelationStyleAttr::rsaLineWidth));
  }
  EXPECT_EQ(Sheet("system.natural-material-colors").GetNodeStyle().GetLevelCount(), 1);
  EXPECT_FALSE(Sheet("system.natural-material-colors").GetTopicStyle().IsAssigned(TNodeStyleAttr::nsaBorderWidth));
  const TStyleSheet& Chart = Sheet("system.basic-chart");
  // Both bits of 0x88 must be off here, while the modern look in light mode needs both on.
  EXPECT_EQ(Chart.GetTopicStyle().GetAssignedFlags().Bits() & 0x88, 0u);
  EXPECT_EQ(Chart.GetCrossLinkStyle().GetLineStyle(), penDashedThin);
  EXPECT_EQ(Sheet("system.black-and-white").GetLineStyle(), penCable);
}

TEST_F(BuiltInStyles, ModernLooksInLightAndDark) {
  // A marker for "no width assigned". It can't be 0, because 0 is a real expected width:
  // "system.blue-steel" assigns a border width of 0 on purpose.
  constexpr double NotAssigned = -1;
  // One sheet in one colour mode. Level 0 and level 1 are read even when the sheet has a single
  // level; such rows repeat their values, because a level beyond the last one must yield the last
  // style.
  struct TCase {
    const char* Key;
    bool Dark;
    int TopicLevels;
    TNodeBorderStyle Shape0;
    double Width0, Width1;  // NotAssigned: the border-width bit is clear
    int ConnectorLevels;
    TRelationLineStyle Line0, Line1;
  };
  // Widths may depend on the mode. "system.soft-palette" goes from 0.25 in light to 1.5 in dark,
  // where the first and last fills of its scheme become clNone and the outline has to carry the
  // topic. "system.gold-palette" in light mode needs two levels, 1.5 for the first and 0.25 below
  // it.
  const TCase Cases[] = {
      {"system.bright-palette", false, 1, sbsHalfRound, 0.25, 0.25, 2, penTapered, penSolidThick},
      {"system.bright-palette", true, 1, sbsHalfRound, 0.25, 0.25, 2, penTapered, penSolidThick},
      {"system.soft-palette", false, 1, sbsHalfRound, 0.25, 0.25, 2, penTapered, penSolidThick},
      {"system.soft-palette", true, 1, sbsHalfRound, 1.5, 1.5, 2, penTapered, penSolidThick},
      {"system.colors-on-black-palette", false, 1, sbsHalfRound, 1.5, 1.5, 2, penTapered, penSolidThick},
      {"system.spring-levels", false, 1, sbsHalfRound, 0.25, 0.25, 2, penTapered, penSolidThick},
      {"system.spring-levels", true, 1, sbsHalfRound, 1.5, 1.5, 2, penTapered, penSolidThick},
      {"system.pastel-palette", true, 1, sbsHalfRound, 0.25, 0.25, 2, penTapered, penSolidThick},
      {"system.gold-palette", false, 2, sbsHalfRound, 1.5, 0.25, 2, penTapered, penSolidThick},
      {"system.gold-palette", true, 2, sbsHalfRound, 1.5, 1.5, 2, penTapered, penSolidThick},
      {"system.aqua-levels", false, 2, sbsHalfRound, 0.25, 0.25, 2, penTapered, penSolidThick},
      {"system.natural-material-colors", false, 2, sbsHalfRound, 3.0, NotAssigned, 1, penAutoTapered, penAutoTapered},
      {"system.natural-material-colors.dark", true, 2, sbsHalfRound, 3.0, NotAssigned, 1, penAutoTapered,
       penAutoTapered},
      {"system.gray-scale", false, 2, sbsHalfRound, 1.5, NotAssigned, 2, penTapered, penSolidThin},
      {"system.compact-gray-scale", false, 1, sbsNone, NotAssigned, NotAssigned, 1, penSolidThin, penSolidThin},
      {"system.blue-steel", false, 1, sbsHalfRound, 0, 0, 2, penTapered, penSolidThin},
      {"system.basic-chart", false, 1, sbsRoundRect, 2.0, 2.0, 1, penSolidThin, penSolidThin},
      {"system.basic-chart", true, 1, sbsRoundRect, 0.25, 0.25, 1, penSolidThin, penSolidThin},
      {"system.colored-circles", true, 1, sbsCircle, 0.5, 0.5, 1, penAutoTapered, penAutoTapered},
      {"system.black-and-white", false, 1, sbsDropRoundRect, NotAssigned, NotAssigned, 1, penSolidThin, penSolidThin},
  };
  // Classic first, so that every case also shows the way back to the modern look.
  SetOptions(false, true);
  // The first pass switches every sheet from classic to modern. Later passes change the colour
  // mode at most, so rows also depend on widths and levels being reset when the mode moves back
  // and forth.
  for (const TCase& C : Cases) {
    SetOptions(C.Dark, false);
    SCOPED_TRACE(std::string(C.Key) + (C.Dark ? " dark" : " light"));
    const TStyleSheet& S = Sheet(C.Key);
    // Fatal, so that a wrong number of levels is reported once and not again through every width
    // below.
    ASSERT_EQ(S.GetNodeStyle().GetLevelCount(), C.TopicLevels);
    EXPECT_EQ(S.GetTopicStyle().GetBorderStyle(), C.Shape0);
    for (int L = 0; L < 2; ++L) {
      const TNodeStyle& T = S.GetNodeStyle().GetStyleForLevel(L);
      const double Expected = L == 0 ? C.Width0 : C.Width1;
      // The bit must agree with the marker in both directions. For "system.gray-scale", level 0
      // needs an assigned 1.5 while level 1 must have no width of its own.
      EXPECT_EQ(T.IsAssigned(TNodeStyleAttr::nsaBorderWidth), Expected != NotAssigned) << "level " << L;
      // The width is compared only when assigned; otherwise the row holds just the marker -1,
      // which is not a width to expect.
      if (Expected != NotAssigned) {
        EXPECT_EQ(T.GetBorderWidth(), Expected) << "level " << L;
      }
    }
    ASSERT_EQ(S.GetRelationStyle().GetLevelCount(), C.ConnectorLevels);
    EXPECT_EQ(S.GetRelationStyle().GetStyleForLevel(0).GetLineStyle(), C.Line0);
    EXPECT_EQ(S.GetRelationStyle().GetStyleForLevel(1).GetLineStyle(), C.Line1);
    // Sheets with tapered main connectors also fix the widths: 2.0 at the first level, and at
    // level 1 an assigned width only for thick lines. "system.bright-palette" therefore needs the
    // bit set there, while "system.gray-scale" with penSolidThin needs it clear.
    if (C.Line0 == penTapered) {
      EXPECT_EQ(S.GetHierarchicalRelationStyle().GetLineWidth(), 2.0f);
      EXPECT_EQ(S.GetRelationStyle().GetStyleForLevel(1).IsAssigned(TRelationStyleAttr::rsaLineWidth),
                C.Line1 == penSolidThick);
    }
  }

  SetOptions(false, false);
  const TNodeStyle& Aqua0 = Sheet("system.aqua-levels").GetTopicStyle();
  // Compares with the whole mask, so all three bits have to be set; a test for nonzero would pass
  // with just one of them.
  EXPECT_EQ(Aqua0.GetAssignedFlags().Bits() & 0x83, 0x83u);
  // The sheet's own fill must win over the palette here: the first fill of the "aqua-levels"
  // scheme is 0x307CA5, not 0x186792. The second level has no fixed fill and reads clDefault.
  EXPECT_EQ(Aqua0.GetFillColor(), Web(0x186792));
  EXPECT_EQ(Aqua0.GetTextColor(), Web(0xFFFFFF));
  EXPECT_EQ(Sheet("system.aqua-levels").GetNodeStyle().GetLevelStyle(1).GetFillColor(), clDefault);
  EXPECT_EQ(Sheet("system.pastel-palette").GetCrossLinkStyle().GetLineStyle(), penCable);
  const TStyleSheet& Chart = Sheet("system.basic-chart");
  EXPECT_EQ(Chart.GetTopicStyle().GetAssignedFlags().Bits() & 0x88, 0x88u);
  EXPECT_EQ(Chart.GetTopicStyle().GetFontScale(), 1.0f);
  EXPECT_EQ(Chart.GetCrossLinkStyle().GetLineStyle(), penSolidThin);
  // The fixed white text belongs to the light mode only. After the switch to dark it has to be
  // withdrawn, not left over from the checks above.
  SetOptions(true, false);
  EXPECT_EQ(Sheet("system.aqua-levels").GetTopicStyle().GetTextColor(), clDefault);
}

// Reads the sheets just as registration leaves them, with no option set first, so these values
// must not depend on a later option change to be put in place.
TEST_F(BuiltInStyles, ConstructionExtras) {
  EXPECT_EQ(Sheet("system.natural-material-colors").GetConnectionStyle(), mcsBaseline);
  EXPECT_TRUE(Sheet("system.natural-material-colors")
                  .GetHierarchicalRelationStyle()
                  .IsAssigned(TRelationStyleAttr::rsaLineWidth));
  EXPECT_EQ(Sheet("system.natural-gray-scale").GetConnectionStyle(), mcsBaseline);
  EXPECT_EQ(Sheet("system.gray-scale").GetConnectionStyle(), mcsCentered);
  EXPECT_EQ(Sheet("system.soft-palette-left-right").GetConnectionStyle(), mcsLeftRight);
  const TStyleSheet& Steel = Sheet("system.blue-steel");
  // The assigned bit is checked along with the colour, so a value that merely sits in the field
  // would not be enough.
  EXPECT_TRUE(Steel.IsAssigned(TMapStyleAttr::msaCheckboxColor));
  EXPECT_EQ(Steel.GetCheckboxColor(), Web(0x7882B4));
  const TStyleSheet& Circles = Sheet("system.colored-circles");
  EXPECT_EQ(Circles.GetCheckboxColor(), Web(0x6E6E6E));
  EXPECT_EQ(Circles.GetConnectionStyle(), mcsCentered);
  EXPECT_EQ(Circles.GetHierarchicalRelationStyle().GetLineWidth(), 2.0f);
  const TStyleSheet& Chart = Sheet("system.basic-chart");
  // Hierarchical and cross-link connectors are separate styles, so the chart has to set the
  // right-angled path and the arrow on both.
  for (const TRelationStyle* R : {&Chart.GetHierarchicalRelationStyle(), &Chart.GetCrossLinkStyle()}) {
    EXPECT_EQ(R->GetPathStyle(), rpsOrtho);
    EXPECT_EQ(R->GetTargetArrow(), rasSingleArrow);
  }
}

// The observer is attached after the fixture has registered the sheets, so the log holds only what
// the option change causes. Log is declared before the observer and outlives it, which the
// callbacks need since they capture it by reference.
TEST_F(BuiltInStyles, OptionChangesReportEverySheetThenTheOptions) {
  std::vector<std::string> Log;
  TStyleManagerObserver O(M);
  O.OnStyleSheetChanged = [&](TStyleSheet& S) { Log.push_back(S.GetKey()); };
  O.OnOptionsChanged = [&] { Log.push_back("options"); };
  M.GetOptions().SetUseClassicStyles(true);
  // One entry for each sheet plus one for the options, 17 + 1 = 18, so a sheet reported twice or
  // left out fails. It is fatal because the loop below indexes the log.
  ASSERT_EQ(Log.size(), static_cast<size_t>(BuiltInStyleSheetCount + 1));
  for (int I = 0; I < BuiltInStyleSheetCount; ++I) EXPECT_EQ(Log[I], M.GetStyleSheet(I)->GetKey());
  // The options notice must come last, so that a listener acting on it finds every sheet already
  // updated.
  EXPECT_EQ(Log.back(), "options");
}

// Builds a chain four topics deep to show that a level-based scheme colours by depth, and that
// depths beyond its palette reuse the last entry.
TEST_F(BuiltInStyles, GrayScaleColoursTopicsByLevelAsOutlines) {
  iwtest::TTestStyles Styles;
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* Main = Map.NewNode(Root, {});
  TMindMapNode* Sub = Map.NewNode(Main, {});
  TMindMapNode* Deeper = Map.NewNode(Sub, {});
  // The sheet belongs to the fixture's manager, which outlives the map because the map is local to
  // the test body.
  Map.ApplyStyleSheet(&Sheet("system.gray-scale"));
  // The scheme has three strokes for four depths: the root takes 0x404040, the next level
  // 0x808080, and depths 2 and 3 both take 0xA0A0A4.
  const std::pair<TMindMapNode*, uint32_t> Cases[] = {
      {Root, 0x404040}, {Main, 0x808080}, {Sub, 0xA0A0A4}, {Deeper, 0xA0A0A4}};
  for (const auto& [Node, Stroke] : Cases) {
    EXPECT_EQ(Node->GetPaletteStrokeColor(), Web(Stroke));
    EXPECT_EQ(Node->GetPaletteFillColor(), clNone);
    // The palette index stays 0 at every depth, so the differing strokes can only come from the
    // level.
    EXPECT_EQ(Node->GetPaletteIndex(), 0);
  }
}

// Uses the program-wide manager instead of a fixture, so its effects outlast the test: nothing
// here removes the registered sheets again.
TEST(BuiltInStylesGlobal, RegisteredOnTheProgramWideManager) {
  TStyleManager& M = StyleManager();
  // Other tests may have put sheets on the shared manager, so the check is on the growth and not
  // on an absolute count.
  const int Before = M.GetStyleSheetCount();
  // Has to be read before registration, which makes a built-in sheet the default. It may be null,
  // and in that case the new default stays in place.
  TStyleSheet* OldDefault = M.GetDefaultStyleSheet();
  RegisterBuiltInStyles();
  EXPECT_EQ(M.GetStyleSheetCount(), Before + BuiltInStyleSheetCount);
  EXPECT_EQ(M.GetDefaultStyleSheet()->GetKey(), DefaultStyleSheetKey);
  // Other tests of this program make their maps with the test sheet.
  if (OldDefault) M.SetDefaultStyleSheet(OldDefault);
}

}  // namespace
}  // namespace iw
