// Colour schemes and their palette assignment, style sheets, and the style manager: registry,
// observers, options, text style data, default fonts, settings and the sheet order file.
#include "model/styles/IWStyleManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ModelTestKit.h"
#include "TestKit.h"
#include "foundation/CfgStore.h"
#include "foundation/ClassEx.h"
#include "foundation/IWPaths.h"
#include "foundation/PangoFonts.h"
#include "model/basics/BitArrays.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/styles/MindNodeStyleData.h"

namespace iw {
namespace {

// ---- TBitArray

TEST(BitArray, CountAndIndexesAreCheckedAndBitsSpanWords) {
  // The chosen bits lie on both sides of the 32-bit boundaries and at the last valid index, where
  // a wrong word or mask would show.
  TBitArray Bits(70);
  for (int I : {0, 31, 32, 63, 69}) Bits.SetBit(I, true);
  for (int I = 0; I < 70; ++I) EXPECT_EQ(Bits.GetBit(I), I == 0 || I == 31 || I == 32 || I == 63 || I == 69) << I;
  Bits.SetBit(32, false);
  EXPECT_FALSE(Bits.GetBit(32));
  EXPECT_TRUE(Bits.GetBit(31));

  // A shrink drops bits for good: growing again gives clear bits.
  Bits.SetCount(40);
  Bits.SetCount(70);
  EXPECT_FALSE(Bits.GetBit(63));
  EXPECT_TRUE(Bits.GetBit(31));

  try {
    Bits.GetBit(70);
    // Reached only if nothing was thrown. The try block is there because the message is checked
    // too, which EXPECT_THROW cannot do.
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "BitArray Index Out of bounds (70)");
  }
  EXPECT_THROW(Bits.SetBit(-1, true), Exception);
  try {
    Bits.SetCount(-1);
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Illegal value for Count");
  }
  // The refused count has left the array as it was.
  EXPECT_EQ(Bits.GetCount(), 70);
  // With a count of 0 even index 0 is out of bounds.
  EXPECT_THROW(TBitArray(0).GetBit(0), Exception);
}

// ---- Palette assignment

// Entry I has fill $100000 + I and stroke $200000 + I.
class TTestPalette : public TPalettizedColorScheme {
 public:
  TTestPalette(std::string Key, int Count, bool ByLevel) : FKey(std::move(Key)), FCount(Count) {
    LevelBased = ByLevel;
    TextColor = 0x0A0B0C;
    BackgroundColor = 0x123456;
    // Init has to run here, after the fields are set. In the base constructor the override of
    // InitPalette could not be reached yet, and FCount would have no value.
    Init();
  }
  std::string GetKey() const override { return FKey; }
  // Fill and stroke start from different bases, so a test can read the entry number from a colour
  // and tell the two kinds apart.
  static TColor Fill(int I) { return 0x100000u + static_cast<TColor>(I); }
  static TColor Stroke(int I) { return 0x200000u + static_cast<TColor>(I); }

 protected:
  void InitPalette() override {
    for (int I = 0; I < FCount; ++I) AddColors(Fill(I), Stroke(I));
  }

 private:
  std::string FKey;
  int FCount;
};

class PaletteAssignment : public testing::Test {
 protected:
  // A map (made with the test sheet) switched to a sheet whose scheme has Count entries.
  TStyleSheet& UsePalette(int Count, bool ByLevel = false) {
    // The scheme is registered before the sheet is made because the sheet looks it up by key, and
    // an unknown key would give it another scheme.
    Manager.AddColorScheme(std::make_unique<TTestPalette>("palette", Count, ByLevel));
    Sheet = std::make_unique<TStyleSheet>("palette.sheet", "palette", sbsRoundRect, penCable, &Manager);
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    return *Sheet;
  }
  // Separate from UsePalette so that a test can add topics and store indices first; the assignment
  // runs over what the map holds at this moment.
  void Apply() { Map.ApplyStyleSheet(Sheet.get()); }
  // Works back from the fill colour to the palette entry. The result means something only for a
  // node whose fill came from the test palette.
  static int EntryOf(const TMindMapNode* N) {
    return static_cast<int>(N->GetPaletteFillColor() - TTestPalette::Fill(0));
  }

  // Members are destroyed in reverse order: the map goes first, then the sheet it uses, and last
  // the manager that owns the scheme.
  TStyleManager Manager;
  std::unique_ptr<TStyleSheet> Sheet;
  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode* Root = nullptr;
};

TEST_F(PaletteAssignment, MainBranchesTakeEntriesInChildOrderAndStoreThem) {
  UsePalette(8);
  std::vector<TMindMapNode*> Branches;
  for (int I = 0; I < 4; ++I) Branches.push_back(Map.NewNode(Root, {}));
  Apply();
  EXPECT_EQ(Root->GetPaletteFillColor(), TTestPalette::Fill(0));
  EXPECT_EQ(Root->GetPaletteStrokeColor(), TTestPalette::Stroke(0));
  EXPECT_EQ(Root->GetPaletteTextColor(), 0x0A0B0Cu);
  // The stored index is the entry plus one, because 0 stands for a topic without an index. The
  // central theme on entry 0 therefore stores 1.
  EXPECT_EQ(Root->GetPaletteIndex(), 1);
  for (int I = 0; I < 4; ++I) {
    SCOPED_TRACE(I);
    // Entry 0 belongs to the central theme, so main branches start at entry 1: the first has entry
    // 1 and index 2.
    EXPECT_EQ(EntryOf(Branches[I]), I + 1);
    EXPECT_EQ(Branches[I]->GetPaletteStrokeColor(), TTestPalette::Stroke(I + 1));
    EXPECT_EQ(Branches[I]->GetPaletteIndex(), I + 2);
  }
}

TEST_F(PaletteAssignment, NewMainBranchTakesTheFirstFreeEntryThenRotates) {
  UsePalette(4);  // entries 1 to 3 are for main branches
  TMindMapNode* A = Map.NewNode(Root, {});
  TMindMapNode* B = Map.NewNode(Root, {});
  A->StorePaletteIndex(2);  // entry 1
  B->StorePaletteIndex(4);  // entry 3
  Apply();
  // Entries 1 and 3 are stored on the siblings, which leaves 2 as the only free one.
  EXPECT_EQ(EntryOf(Map.NewNode(Root, {})), 2);
  // Every entry is taken now: the rotation starts at entry 1 after the sheet was applied.
  EXPECT_EQ(EntryOf(Map.NewNode(Root, {})), 1);
  EXPECT_EQ(EntryOf(Map.NewNode(Root, {})), 2);
  EXPECT_EQ(EntryOf(Map.NewNode(Root, {})), 3);
  EXPECT_EQ(EntryOf(Map.NewNode(Root, {})), 1);
  Apply();  // resets the rotation; the stored indices stay
  // The last branch took entry 1, so without the reset the rotation would go on with 2.
  EXPECT_EQ(EntryOf(Map.NewNode(Root, {})), 1);
}

TEST_F(PaletteAssignment, OnePassSeesEverySiblingsStoredEntry) {
  UsePalette(4);
  std::vector<TMindMapNode*> Branches;
  for (int I = 0; I < 7; ++I) Branches.push_back(Map.NewNode(Root, {}));
  Branches[2]->StorePaletteIndex(3);  // entry 2
  Branches[5]->StorePaletteIndex(2);  // entry 1, stored on a later sibling
  Apply();
  // Entries 1 and 2 are stored on siblings, so the first branch gets the free entry 3. From then
  // on each entry is in use, and branches without an index rotate: the second gets 1, the fourth
  // 2, the fifth 3 and the seventh 1. The third and the sixth keep their stored entries.
  const int Expected[] = {3, 1, 2, 2, 3, 1, 1};
  for (int I = 0; I < 7; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(EntryOf(Branches[I]), Expected[I]);
    EXPECT_EQ(Branches[I]->GetPaletteIndex(), Expected[I] + 1);
  }
  // Outside a pass a new branch still sees what its siblings use.
  Branches[0]->StorePaletteIndex(0);
  Branches[4]->StorePaletteIndex(0);
  // The two branches that held entry 3 have just lost their index, so 3 is free again and is
  // preferred to the rotation.
  TMindMapNode* Last = Map.NewNode(Root, {});
  EXPECT_EQ(EntryOf(Last), 3);
}

TEST_F(PaletteAssignment, DeeperTopicsRepeatTheirParentsEffectiveColours) {
  UsePalette(8);
  TMindMapNode* A = Map.NewNode(Root, {});
  TMindMapNode* Deep = Map.NewNode(Map.NewNode(A, {}), {});
  Apply();
  EXPECT_EQ(EntryOf(Deep), 1);
  // Inherited colours store no index. The topic keeps 0 and goes on following its parent each time
  // the sheet is applied.
  EXPECT_EQ(Deep->GetPaletteIndex(), 0);
  // The parent's own style wins over its palette colour, and the branch below follows it.
  A->SetColors(0x00FF00, 0x008800, 0x111111);
  // Colours are handed down when the sheet is applied, so the change on the parent reaches the
  // deep topic here.
  Apply();
  EXPECT_EQ(Deep->GetPaletteFillColor(), 0x00FF00u);
  EXPECT_EQ(Deep->GetPaletteStrokeColor(), 0x008800u);
  EXPECT_EQ(Deep->GetPaletteTextColor(), 0x111111u);
  // An index set on a deep topic gives it an entry of its own.
  Deep->StorePaletteIndex(6);
  Apply();
  // Index 6 means entry 5. The topic no longer follows the green branch above it.
  EXPECT_EQ(EntryOf(Deep), 5);
}

TEST_F(PaletteAssignment, IndexesBeyondThePaletteUseTheLastEntryAndStayStored) {
  UsePalette(3);
  TMindMapNode* A = Map.NewNode(Root, {});
  TMindMapNode* Deep = Map.NewNode(A, {});
  // Index 9 means entry 8, and the last entry here is 2. The central theme, a main branch and a
  // deeper topic are each covered.
  for (TMindMapNode* N : {Root, A, Deep}) N->StorePaletteIndex(9);
  Apply();
  for (TMindMapNode* N : {Root, A, Deep}) {
    EXPECT_EQ(EntryOf(N), 2);
    // The limit applies to the colour lookup alone; the stored number is not cut down to the
    // palette.
    EXPECT_EQ(N->GetPaletteIndex(), 9);
  }
}

TEST_F(PaletteAssignment, NegativeIndexOnAMainBranchCountsAsUnassigned) {
  UsePalette(8);
  TMindMapNode* A = Map.NewNode(Root, {});
  TMindMapNode* B = Map.NewNode(Root, {});
  // Main branches with an index of 0 or below are treated alike: they get a free entry, and the
  // new index replaces the old one.
  B->StorePaletteIndex(-5);
  Apply();
  EXPECT_EQ(EntryOf(A), 1);
  // The first branch has taken entry 1 in the same pass, so this one gets 2 and stores 3.
  EXPECT_EQ(EntryOf(B), 2);
  EXPECT_EQ(B->GetPaletteIndex(), 3);
}

TEST_F(PaletteAssignment, OneEntryPaletteGivesMainBranchesTheCentralThemesEntry) {
  UsePalette(1);
  TMindMapNode* A = Map.NewNode(Root, {});
  TMindMapNode* B = Map.NewNode(Root, {});
  // There is no entry from 1 upwards to search or rotate through. The choice has to fall back to
  // entry 0 and must not fail on the empty range.
  ASSERT_NO_THROW(Apply());
  EXPECT_EQ(EntryOf(Root), 0);
  EXPECT_EQ(EntryOf(A), 0);
  EXPECT_EQ(EntryOf(B), 0);
  // The fallback holds for a branch added later as well, outside the pass.
  EXPECT_EQ(EntryOf(Map.NewNode(Root, {})), 0);
}

TEST_F(PaletteAssignment, LevelBasedSchemesColourByLevelAndLeaveIndexesAlone) {
  UsePalette(3, true);
  std::vector<TMindMapNode*> Chain{Root};
  for (int L = 1; L <= 5; ++L) Chain.push_back(Map.NewNode(Chain.back(), {}));
  // A level-based scheme neither reads nor changes a stored index: level 2 still gets entry 2.
  Chain[2]->StorePaletteIndex(7);
  Apply();
  // The entry is the level, held at the last one: with three entries, levels 2 to 5 share entry 2.
  const int Expected[] = {0, 1, 2, 2, 2, 2};
  for (int L = 0; L <= 5; ++L) {
    SCOPED_TRACE(L);
    EXPECT_EQ(EntryOf(Chain[L]), Expected[L]);
    EXPECT_EQ(Chain[L]->GetPaletteIndex(), L == 2 ? 7 : 0);
  }
}

TEST_F(PaletteAssignment, AnEmptyPaletteOnlySetsTheTextColour) {
  UsePalette(0);
  TMindMapNode* A = Map.NewNode(Root, {});
  // Taken before the sheet is applied, so the comparison shows that the fill is left alone when
  // there is no entry to use.
  const TColor Before = A->GetPaletteFillColor();
  Apply();
  EXPECT_EQ(A->GetPaletteFillColor(), Before);
  EXPECT_EQ(A->GetPaletteTextColor(), 0x0A0B0Cu);
  EXPECT_EQ(A->GetPaletteIndex(), 0);
  EXPECT_EQ(Root->GetPaletteIndex(), 0);
}

TEST_F(PaletteAssignment, SheetTakesBackgroundAndFreeTextColourFromItsScheme) {
  TStyleSheet& S = UsePalette(2);
  S.SetBackgroundColor(0xABCDEF);
  S.SetAssigned(TMapStyleAttr::msaBackgroundColor, true);
  // The scheme's background wins although the sheet has a colour of its own marked as assigned.
  EXPECT_EQ(S.GetBackgroundColor(), 0x123456u);
  EXPECT_EQ(S.GetTextStyle().GetTextColor(), 0x0A0B0Cu);
  EXPECT_EQ(S.GetTopicStyle().GetBorderStyle(), sbsRoundRect);
  // The sheet was made with penCable for its topics; cross links get the wide form of it.
  EXPECT_EQ(S.GetCrossLinkStyle().GetLineStyle(), penWideCable);
  Apply();
  // Applying the sheet carries the scheme's background on to the map's own style.
  EXPECT_EQ(Map.GetLeveledStyle().GetBackgroundColor(), 0x123456u);
}

TEST(ColorSchemes, PaletteAccessAndSlotsWithoutAMap) {
  TTestPalette P("p", 4, false);
  EXPECT_EQ(P.GetPaletteCount(), 4);
  EXPECT_EQ(P.GetStrokeColor(3), TTestPalette::Stroke(3));
  try {
    P.GetFillColor(4);
    ADD_FAILURE() << "no error";
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message, "List index out of bounds (4)");
  }
  EXPECT_THROW(P.GetStrokeColor(-1), EListError);
  std::vector<int> Slots;
  for (int I = 0; I < 5; ++I) Slots.push_back(P.FindFreeSlot(nullptr));
  EXPECT_EQ(Slots, (std::vector<int>{1, 1, 1, 1, 1}));  // a parent without children frees every entry
  Slots.clear();
  // The rotation runs over entries 1 to 3 and goes back to 1, leaving out the central theme's
  // entry 0.
  for (int I = 0; I < 5; ++I) Slots.push_back(P.NextRotatingSlot());
  EXPECT_EQ(Slots, (std::vector<int>{1, 2, 3, 1, 2}));
  P.ResetAssignment();
  EXPECT_EQ(P.NextRotatingSlot(), 1);

  TSimpleColorScheme S("s", 0x111111, 0x222222);
  EXPECT_EQ(S.GetPaletteCount(), 1);
  // A scheme with one pair of colours ignores the index, so 99 is no error here, unlike in a
  // palette.
  EXPECT_EQ(S.GetFillColor(99), 0x111111u);
  EXPECT_EQ(S.GetStrokeColor(99), 0x222222u);
  EXPECT_FALSE(S.IsCustom());
}

// ---- The style manager's registry and observers

// A user's sheet: it can be deleted, and it tells when it is freed.
class TDeletableSheet : public TStyleSheet {
 public:
  TDeletableSheet(std::string Key, TStyleManager& M, bool* Freed)
      : TStyleSheet(std::move(Key), "", sbsRoundRect, penCable, &M), FFreed(Freed) {}
  ~TDeletableSheet() override {
    // The flag belongs to the test and may be null. It has to outlive the sheet, which writes to
    // it while being destroyed.
    if (FFreed) *FFreed = true;
  }
  // There is no file behind this sheet. Returning true reports the deletion as done, so the
  // manager goes on to remove the sheet.
  bool DeleteFile() override { return true; }
  bool IsCustom() const override { return true; }

 private:
  bool* FFreed;
};

// Leaves DeleteFile and IsCustom as the base class has them, so the manager treats the sheet as
// built in and refuses to delete it.
std::unique_ptr<TStyleSheet> PlainSheet(std::string Key, TStyleManager& M) {
  return std::make_unique<TStyleSheet>(std::move(Key), "", sbsRoundRect, penCable, &M);
}

TEST(StyleManager, LookupsDefaultsAndFallbacks) {
  TStyleManager M;
  // With nothing registered there is no first entry to fall back to, so the lookups give null.
  EXPECT_EQ(M.FindStyleSheet("x"), nullptr);
  EXPECT_EQ(M.GetDefaultStyleSheet(), nullptr);
  EXPECT_EQ(M.GetColorSchemeByKey("x"), nullptr);

  M.AddColorScheme(std::make_unique<TSimpleColorScheme>("first", 1, 2));
  M.AddColorScheme(std::make_unique<TSimpleColorScheme>("second", 3, 4));
  // Keys are compared without regard to case.
  EXPECT_EQ(M.GetColorSchemeByKey("SECOND"), M.GetColorScheme(1));
  EXPECT_EQ(M.GetColorSchemeByKey("unknown"), M.GetColorScheme(0));
  // The lookup by index has no fallback, so callers can use it to ask whether a key exists. The
  // lookup by key answers with the first scheme instead.
  EXPECT_EQ(M.IndexOfColorScheme("unknown"), -1);
  // A sheet naming an unknown scheme takes the first one.
  EXPECT_EQ(TStyleSheet("s", "unknown", sbsNone, penCable, &M).GetColorScheme(), M.GetColorScheme(0));

  M.AddStyleSheet(PlainSheet("system.bright-palette", M));
  M.AddStyleSheet(PlainSheet("system.basic-chart", M));
  EXPECT_EQ(M.IndexOfStyleSheet("SYSTEM.BRIGHT-PALETTE"), 0);
  // A doubled "system." prefix finds the sheet that has it once.
  EXPECT_EQ(M.IndexOfStyleSheet("system.system.basic-chart"), 1);
  int Index = -1;
  EXPECT_FALSE(M.FindStyleSheetIndex("nope", Index));
  EXPECT_EQ(Index, -1);
  // Unlike the index search above it, this lookup falls back to the first sheet.
  EXPECT_EQ(M.FindStyleSheet("nope"), M.GetStyleSheet(0));
  EXPECT_THROW(M.GetStyleSheet(2), EListError);

  EXPECT_EQ(M.GetDefaultStyleSheet(), M.GetStyleSheet(0));  // the first becomes and stays the default
  M.SetDefaultStyleSheetKey("system.basic-chart");
  EXPECT_EQ(M.GetDefaultStyleSheet(), M.GetStyleSheet(1));
  TStyleSheet Stranger("stranger", "", sbsNone, penCable, &M);
  M.SetDefaultStyleSheet(&Stranger);
  // A sheet that is not registered and a null pointer are both ignored, so the default remains one
  // of the manager's own sheets.
  M.SetDefaultStyleSheet(nullptr);
  EXPECT_EQ(M.GetDefaultStyleSheet(), M.GetStyleSheet(1));
}

TEST(StyleManager, ObserversHearOfSheetsAndOutliveTheManagerSafely) {
  // Both are held by pointer so that the test can destroy the manager before its observer.
  auto M = std::make_unique<TStyleManager>();
  std::vector<std::string> Log;
  auto O = std::make_unique<TStyleManagerObserver>(*M);
  O->OnStyleSheetAdded = [&](TStyleSheet& S) { Log.push_back("added " + S.GetKey()); };
  O->OnStyleSheetChanged = [&](TStyleSheet& S) { Log.push_back("changed " + S.GetKey()); };
  O->OnStyleSheetDeleted = [&](TStyleSheet& S) { Log.push_back("deleted " + S.GetKey()); };
  M->AddStyleSheet(PlainSheet("a", *M));
  M->NotifyStyleSheetChanged(*M->GetStyleSheet(0));
  EXPECT_FALSE(M->DeleteStyleSheet(M->GetStyleSheet(0)));  // built-in sheets are never deleted
  EXPECT_EQ(M->GetStyleSheetCount(), 1);
  // The refused deletion has not been announced: no "deleted" entry follows.
  EXPECT_EQ(Log, (std::vector<std::string>{"added a", "changed a"}));

  // An observer that removes another during a broadcast: the removed one is not called.
  TStyleManagerObserver Second(*M);
  Second.OnStyleSheetChanged = [&](TStyleSheet&) { Log.push_back("second"); };
  // This observer registered first and is called first, so Second is removed while the broadcast
  // is still on its way to it.
  O->OnStyleSheetChanged = [&](TStyleSheet&) { M->RemoveObserver(&Second); };
  Log.clear();
  M->NotifyStyleSheetChanged(*M->GetStyleSheet(0));
  // The new handler of the first observer logs nothing, so an entry could only come from Second.
  EXPECT_TRUE(Log.empty());

  M.reset();
  O.reset();  // must not touch the freed manager
}

TEST(StyleManager, DeletingASheetTellsEveryObserverBeforeItIsFreed) {
  TStyleManager M;
  M.AddStyleSheet(PlainSheet("built-in", M));
  bool Freed = false;
  M.AddStyleSheet(std::make_unique<TDeletableSheet>("mine", M, &Freed));
  TStyleSheet* Mine = M.GetStyleSheet(1);
  // Deleting the default sheet makes the manager find a new default too, which the last check
  // looks at.
  M.SetDefaultStyleSheet(Mine);

  std::vector<std::string> Heard;
  TStyleManagerObserver First(M), Second(M);
  First.OnStyleSheetDeleted = [&](TStyleSheet& S) {
    Heard.push_back("first " + S.GetKey());
    // An error in one observer must not keep the others from letting go of the sheet, since it is
    // freed in any case.
    throw std::runtime_error("observer failed");
  };
  Second.OnStyleSheetDeleted = [&](TStyleSheet& S) {
    EXPECT_FALSE(Freed);
    Heard.push_back("second " + S.GetKey());
  };
  // The error comes out only after the second observer has heard and the sheet has been freed.
  EXPECT_THROW(M.DeleteStyleSheet(Mine), std::runtime_error);
  EXPECT_EQ(Heard, (std::vector<std::string>{"first mine", "second mine"}));
  EXPECT_TRUE(Freed);
  EXPECT_EQ(M.GetStyleSheetCount(), 1);
  EXPECT_EQ(M.GetOrderedStyleSheetCount(), 1);
  // The sheet is gone by now. The pointer serves as a search key only and must not be followed.
  EXPECT_EQ(M.IndexOfOrderedStyleSheet(Mine), -1);
  EXPECT_EQ(M.GetDefaultStyleSheet(), M.GetStyleSheet(0));
}

TEST(StyleManager, MapsUsingADeletedSheetSwitchToTheDefault) {
  iwtest::EnsureTestStyles();
  // The shared manager is the one that maps take their sheets from, so a manager local to the test
  // would not do.
  TStyleManager& M = StyleManager();
  bool Freed = false;
  M.AddStyleSheet(std::make_unique<TDeletableSheet>("doomed", M, &Freed));
  // New sheets go to the end of the registration order.
  TStyleSheet* Doomed = M.GetStyleSheet(M.GetStyleSheetCount() - 1);
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Map.ApplyStyleSheet(Doomed);
  // Has to succeed before the test ends: the sheet in the shared manager points to the local
  // Freed.
  ASSERT_TRUE(M.DeleteStyleSheet(Doomed));
  EXPECT_TRUE(Freed);
  // The map has let go of the freed sheet and taken the default, so it is left without a dangling
  // pointer.
  EXPECT_EQ(Map.GetStyleSheet(), M.GetDefaultStyleSheet());
}

TEST(StyleManager, TextDataChangesReachTheirObservers) {
  TStyleManager M;
  int Node = 0, Text = 0;
  TStyleManagerObserver O(M);
  O.OnNodeStyleDataChanged = [&] { ++Node; };
  O.OnTextStyleDataChanged = [&] { ++Text; };
  const auto ChangeFont = [](TMindNodeStyleData& D) {
    D.BeginUpdate();
    // One more than the current size is always a real change. A set to the same value might report
    // nothing and prove nothing.
    D.SetFontSize(D.GetFontSize() + 1);
    D.EndUpdate();
  };
  ChangeFont(M.GetOutlineData());
  // Changes to the outline's data reach neither of these two callbacks.
  EXPECT_EQ(std::make_pair(Node, Text), std::make_pair(0, 0));
  ChangeFont(M.GetTextData());
  EXPECT_EQ(std::make_pair(Node, Text), std::make_pair(0, 1));
  ChangeFont(M.GetCentralThemeData());
  ChangeFont(M.GetNumberingData());
  // Central theme and numbering both count as node data; the text count stays where it was.
  EXPECT_EQ(std::make_pair(Node, Text), std::make_pair(2, 1));
  ChangeFont(M.GetPassiveData());  // scratch copies report nothing
  EXPECT_EQ(std::make_pair(Node, Text), std::make_pair(2, 1));
}

TEST(StyleManager, TextDataOfEachLevelAndKind) {
  TStyleManager M;
  struct TCase {
    const char* Name;
    // A reference to the manager's own data, so M has to outlive the table.
    const TMindNodeStyleData& Data;
    double Size;
    bool Bold;
    double BorderWidth;
  };
  const TCase Cases[] = {
      {"numbering", M.GetNumberingData(), 9, false, 1.0}, {"central", M.GetCentralThemeData(), 15, true, 2.5},
      {"main", M.GetMainBranchData(), 12, true, 1.5},     {"sub", M.GetSubBranchData(), 10, false, 1.0},
      {"text", M.GetTextData(), 10, false, 1.0},          {"outline", M.GetOutlineData(), 9, true, 1.0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Data.GetFontSize(), C.Size);
    EXPECT_EQ(C.Data.IsBold(), C.Bold);
    EXPECT_FALSE(C.Data.IsItalic());
    EXPECT_EQ(C.Data.GetDefaultBorderWidth(), C.BorderWidth);
    EXPECT_EQ(C.Data.GetFontName(), M.GetDefaultFontName());
  }
  // Levels below 0 count as the central theme, and level 2 stands for each deeper one.
  EXPECT_EQ(&M.GetDataForLevel(-1), &M.GetCentralThemeData());
  EXPECT_EQ(&M.GetDataForLevel(0), &M.GetCentralThemeData());
  EXPECT_EQ(&M.GetDataForLevel(1), &M.GetMainBranchData());
  EXPECT_EQ(&M.GetDataForLevel(2), &M.GetSubBranchData());
  EXPECT_EQ(&M.GetDataForLevel(9), &M.GetSubBranchData());
}

// ---- Options

// Counts how often the sheet was asked to follow the options, and reports itself like the
// built-in sheets do.
class TCountingSheet : public TStyleSheet {
 public:
  TCountingSheet(TStyleManager& M, std::vector<std::string>& Log)
      : TStyleSheet("counting", "", sbsRoundRect, penCable, &M), FLog(Log) {}
  void OptionsChanged() override {
    // Logs the dark flag as it is at the moment of the call, which shows that the options are
    // already up to date when the sheets are asked to follow them.
    FLog.push_back(GetManager().GetOptions().GetDarkStyles() ? "sheet dark" : "sheet light");
  }

 private:
  std::vector<std::string>& FLog;
};

class TFakeAppearance : public IStyleAppearanceSource {
 public:
  class TRegistration : public IRegistration {
   public:
    explicit TRegistration(TFakeAppearance& Owner) : FOwner(Owner) {}
    // Dropping the registration ends the callbacks. It refers back to the source, so the source
    // has to live longer than the registration.
    ~TRegistration() override { FOwner.Callback = nullptr; }

   private:
    TFakeAppearance& FOwner;
  };
  bool IsDarkMode() const override { return Dark; }
  std::unique_ptr<IRegistration> AddImageSizeObserver(std::function<void()> C) override {
    ++Registrations;
    // There is room for one callback: a second registration would replace the first. The counter
    // shows whether one was asked for.
    Callback = std::move(C);
    return std::make_unique<TRegistration>(*this);
  }
  // Calls back even if the value is the same, as happens when only the image size changes.
  void Switch(bool Value) {
    Dark = Value;
    if (Callback) Callback();
  }
  bool Dark = false;
  int Registrations = 0;
  std::function<void()> Callback;
};

TEST(StyleOptions, ChangesRebuildTheSheetsThenTellTheObservers) {
  TFakeAppearance Appearance;  // outlives the manager's registration
  TStyleManager M;
  std::vector<std::string> Log;
  M.AddStyleSheet(std::make_unique<TCountingSheet>(M, Log));
  TStyleManagerObserver O(M);
  O.OnOptionsChanged = [&] { Log.push_back("observer"); };
  TStyleOptions& Options = M.GetOptions();
  EXPECT_EQ(Options.GetStyleColorMode(), scmAutomatic);
  EXPECT_FALSE(Options.GetDarkStyles());

  Options.SetUseClassicStyles(true);
  Options.SetUseClassicStyles(true);
  // The second call sets the value already there, so there is one pair of entries, with the sheets
  // before the observers.
  EXPECT_EQ(Log, (std::vector<std::string>{"sheet light", "observer"}));

  // Dark mode while the appearance is light: one notification for the mode and the dark flag.
  M.ObserveUIAppearance(Appearance);
  Log.clear();
  Options.SetStyleColorMode(scmDarkMode);
  EXPECT_TRUE(Options.GetDarkStyles());
  EXPECT_EQ(Log, (std::vector<std::string>{"sheet dark", "observer"}));
  Log.clear();
  Options.SetStyleColorMode(scmLightMode);
  Options.SetStyleColorMode(scmLightMode);
  EXPECT_FALSE(Options.GetDarkStyles());
  // Going back to light reports once; repeating the mode adds nothing.
  EXPECT_EQ(Log, (std::vector<std::string>{"sheet light", "observer"}));
}

TEST(StyleOptions, AutomaticModeFollowsTheAppearance) {
  TFakeAppearance Appearance, Other;
  TStyleManager M;
  std::vector<std::string> Log;
  M.AddStyleSheet(std::make_unique<TCountingSheet>(M, Log));
  // Set before the manager starts observing, so the flag has to be read on registration and not
  // only in a callback.
  Appearance.Dark = true;
  M.ObserveUIAppearance(Appearance);  // takes the flag at once
  EXPECT_TRUE(M.GetOptions().GetDarkStyles());
  EXPECT_EQ(Log, (std::vector<std::string>{"sheet dark"}));
  M.ObserveUIAppearance(Other);  // a second call does nothing
  // The manager keeps its first source and does not even ask the second one for a registration.
  EXPECT_EQ(Other.Registrations, 0);

  Log.clear();
  Appearance.Switch(false);
  Appearance.Switch(false);  // an image-size change without a new appearance
  EXPECT_FALSE(M.GetOptions().GetDarkStyles());
  // Two callbacks came in but the flag changed only with the first, so the sheets are rebuilt
  // once.
  EXPECT_EQ(Log, (std::vector<std::string>{"sheet light"}));

  M.GetOptions().SetStyleColorMode(scmDarkMode);
  Appearance.Switch(false);  // the fixed mode wins
  EXPECT_TRUE(M.GetOptions().GetDarkStyles());

  M.StopObservingUIAppearance();
  // Stopping destroys the registration, whose destructor clears the callback.
  EXPECT_FALSE(Appearance.Callback);
  M.GetOptions().SetStyleColorMode(scmAutomatic);
  EXPECT_FALSE(M.GetOptions().GetDarkStyles());  // no appearance known: light
}

// ---- Default fonts

TEST(DefaultFonts, ChosenByLanguageAmongInstalledFamilies) {
  const auto Installed = [](std::vector<std::string> Families) {
    // The list is captured by value because the returned function is used after the argument is
    // gone.
    return [Families](std::string_view F) {
      for (const std::string& X : Families)
        if (X == F) return true;
      return false;
    };
  };
  const auto Desktop = [] { return std::string("Desktop Sans"); };
  const std::vector<std::string> All = {"Noto Sans CJK TC", "Noto Sans CJK SC",     "Noto Sans CJK JP",
                                        "Noto Sans CJK KR", "Noto Sans Devanagari", "Liberation Sans",
                                        "DejaVu Sans"};
  struct TCase {
    const char* Locale;
    std::vector<std::string> Families;
    const char* Expected;
  };
  // The encoding and any modifier after the language and country are ignored, and a hyphen works
  // like an underscore. Only zh_TW gets the TC family; other Chinese locales get SC. With DejaVu
  // Sans alone installed, en-US takes it, but hi_IN goes to the desktop font.
  const TCase Cases[] = {
      {"zh_TW.UTF-8", All, "Noto Sans CJK TC"},
      {"zh_CN.UTF-8", All, "Noto Sans CJK SC"},
      {"zh_HK", All, "Noto Sans CJK SC"},
      {"zh", All, "Noto Sans CJK SC"},
      {"ja_JP.UTF-8", All, "Noto Sans CJK JP"},
      {"ko_KR.UTF-8@euro", All, "Noto Sans CJK KR"},
      {"hi_IN", All, "Noto Sans Devanagari"},
      {"de_DE.UTF-8", All, "Liberation Sans"},
      {"C", All, "Liberation Sans"},
      {"", All, "Liberation Sans"},
      {"en-US", {"DejaVu Sans"}, "DejaVu Sans"},
      {"hi_IN", {"DejaVu Sans"}, "Desktop Sans"},
      {"ja_JP", {}, "Desktop Sans"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Locale);
    EXPECT_EQ(ChooseDefaultFontName(C.Locale, Installed(C.Families), Desktop), C.Expected);
  }
  // With no family installed and no desktop font known, the generic "Sans" is what remains.
  EXPECT_EQ(ChooseDefaultFontName("fr_FR", Installed({}), [] { return std::string(); }), "Sans");

  iwtest::TScopedEnv Language("LANGUAGE", "ja_JP:en");
  // LANGUAGE may hold a list separated by colons; the first entry counts.
  EXPECT_EQ(UserLocaleName(), "ja_JP");
}

TEST(DefaultFonts, TheSystemsChoiceIsAnInstalledFamily) {
  const std::string Name = SystemDefaultFontName();
  ASSERT_FALSE(Name.empty());
  bool Found = false;
  // The name has to be one that Pango lists itself. Case is ignored in the comparison.
  for (const TPangoFontFamily& F : TPangoFontMap::GetCairoDefault().ListFamilies())
    Found = Found || SameTextAscii(F.GetName(), Name);
  EXPECT_TRUE(Found) << Name;
  EXPECT_EQ(TStyleManager().GetDefaultFontName(), Name);
}

// ---- Settings

class TMemoryStore : public TStore {
 public:
  // Keyed by section and item exactly as written, so lookups here depend on case.
  std::map<std::pair<std::string, std::string>, std::string> Values;

  std::string GetFileName() const override { return "memory"; }
  void DeleteKey(std::string_view S, std::string_view I) override { Values.erase({std::string(S), std::string(I)}); }
  void EraseSection(std::string_view) override {}
  void UpdateFile() override {}
  void ReadSection(std::string_view, IStringList& Strings) const override { Strings.Clear(); }
  void ReadSections(IStringList& Strings) const override { Strings.Clear(); }
  std::string ReadString(std::string_view S, std::string_view I, std::string_view Default) const override {
    // A missing value gives the caller's default, as a real store would.
    auto It = Values.find({std::string(S), std::string(I)});
    return It == Values.end() ? std::string(Default) : It->second;
  }
  // Says yes for each section, so a missing setting shows up only through its default.
  bool SectionExists(std::string_view) const override { return true; }
  bool ValueExists(std::string_view S, std::string_view I) const override {
    return Values.count({std::string(S), std::string(I)}) > 0;
  }
  void WriteString(std::string_view S, std::string_view I, std::string_view V) override {
    Values[{std::string(S), std::string(I)}] = std::string(V);
  }
};

TEST(StyleSettings, FontsAreReadWithBoundsAndWrittenBack) {
  auto Owned = std::make_unique<TMemoryStore>();
  // The config store takes over the pointer and not a copy of the object, so this reference stays
  // good for as long as Store lives.
  TMemoryStore& Raw = *Owned;
  TConfigStore Store(std::move(Owned));
  Raw.WriteString("NodeStyles\\CentralTheme", "fontname", "DejaVu Serif");
  Raw.WriteString("NodeStyles\\CentralTheme", "fontsize", "18.5");
  Raw.WriteString("NodeStyles\\CentralTheme", "italicfont", "True");
  Raw.WriteString("NodeStyles\\MainBranch", "fontsize", "100000");
  Raw.WriteString("NodeStyles\\MainBranch", "boldfont", "False");
  Raw.WriteString("NodeStyles\\SubBranch", "fontsize", "-3");
  Raw.WriteString("NodeStyles\\SubBranch", "fontname", "   ");
  // Not a usable number: the size keeps its default, where one that is too large or too small is
  // moved to the limit.
  Raw.WriteString("NodeStyles\\Text", "fontsize", "NAN");
  Raw.WriteString("NodeStyles\\Outline", "fontsize", "11");

  TStyleManager M;
  int Node = 0, Text = 0;
  TStyleManagerObserver O(M);
  O.OnNodeStyleDataChanged = [&] { ++Node; };
  O.OnTextStyleDataChanged = [&] { ++Text; };
  // The observer is registered before the load, so the counters include what loading reports.
  M.LoadSettings(Store, NodeStylesSection);
  EXPECT_EQ(M.GetCentralThemeData().GetFontName(), "DejaVu Serif");
  EXPECT_EQ(M.GetCentralThemeData().GetFontSize(), 18.5);
  EXPECT_TRUE(M.GetCentralThemeData().IsItalic());
  EXPECT_TRUE(M.GetCentralThemeData().IsBold());
  // 100000 is cut to the upper limit, and the -3 of the sub branches is raised to the lower one.
  EXPECT_EQ(M.GetMainBranchData().GetFontSize(), MaxDefaultFontSize);
  EXPECT_FALSE(M.GetMainBranchData().IsBold());
  EXPECT_EQ(M.GetSubBranchData().GetFontSize(), MinDefaultFontSize);
  // A name of blanks counts as no name, so the default font is used.
  EXPECT_EQ(M.GetSubBranchData().GetFontName(), M.GetDefaultFontName());
  EXPECT_EQ(M.GetTextData().GetFontSize(), 10);
  EXPECT_EQ(M.GetOutlineData().GetFontSize(), 11);
  EXPECT_EQ(M.GetNumberingData().GetFontSize(), 9);  // not stored
  // Central theme, main branch and sub branch report once each, although the central theme got
  // three values. Outline data was changed too but does not count here.
  EXPECT_EQ(Node, 3);
  EXPECT_EQ(Text, 1);

  TConfigStore Saved(std::make_unique<TMemoryStore>());
  M.SaveSettings(Saved, NodeStylesSection);
  // Flags are written as the words "True" and "False", the same form the load accepts.
  EXPECT_EQ(Saved.ReadString("NodeStyles\\CentralTheme", "italicfont", ""), "True");
  EXPECT_EQ(Saved.ReadString("NodeStyles\\MainBranch", "boldfont", ""), "False");
  EXPECT_EQ(Saved.ReadString("NodeStyles\\CentralTheme", "fontsize", ""), "18.5");
  TStyleManager Again;
  Again.LoadSettings(Saved, NodeStylesSection);
  EXPECT_EQ(Again.GetCentralThemeData().GetFontName(), "DejaVu Serif");
  // What was written back is the limited size and not the 100000 first read, so a second load
  // gives the same value.
  EXPECT_EQ(Again.GetMainBranchData().GetFontSize(), MaxDefaultFontSize);
  EXPECT_EQ(Again.GetOutlineData().GetFontSize(), 11);
}

// ---- The sheet order file

class SheetOrder : public testing::Test {
 protected:
  void SetUp() override {
    // Registered in alphabetical order, so "ABC" in the tests stands for the registration order.
    for (const char* Key : {"A", "B", "C"}) M.AddStyleSheet(PlainSheet(Key, M));
    M.SetStyleSheetOrderFileName(Dir.File("order.txt"));
  }
  std::string Order() const {
    std::string S;
    // The keys are one letter long, so joining them without a separator stays clear.
    for (int I = 0; I < M.GetOrderedStyleSheetCount(); ++I) S += M.GetOrderedStyleSheet(I)->GetKey();
    return S;
  }

  // Declared before the manager, so the folder is still there while the manager is destroyed.
  iwtest::TTempDir Dir;
  TStyleManager M;
};

TEST_F(SheetOrder, FileKeysFirstThenTheRestInRegistrationOrder) {
  struct TCase {
    const char* Name;
    const char* Content;  // nullptr: no file
    const char* Expected;
  };
  // Keys not in the file follow in registration order, a repeated key counts where it first
  // appears, and unknown keys are skipped. A byte order mark and plain LF line ends are accepted.
  // The literal after the mark is split because the "b" would otherwise be read as part of the hex
  // escape.
  const TCase Cases[] = {
      {"known and unknown keys", "C\r\nx\r\nA\r\n", "CAB"},
      {"keys ignore case",
       "\xEF\xBB\xBF"
       "b\nc\n",
       "BCA"},
      {"repeated key", "B\r\nB\r\nA\r\nB\r\n", "BAC"},
      {"only unknown keys", "x\r\ny\r\n", "ABC"},
      {"empty file", "", "ABC"},
      {"no file", nullptr, "ABC"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Clears away the file of the case before, without which the "no file" case would read old
    // content. The manager is shared by the cases, so each load also has to replace the order left
    // by the last one.
    std::remove(Dir.File("order.txt").c_str());
    if (C.Content) iwtest::WriteFile(Dir.File("order.txt"), C.Content);
    M.LoadStyleSheetOrder();
    EXPECT_EQ(Order(), C.Expected);
  }
}

TEST_F(SheetOrder, AnUnreadableFileGivesTheRegistrationOrder) {
  M.SetStyleSheetOrderFileName(Dir.Path());  // a folder
  ASSERT_NO_THROW(M.LoadStyleSheetOrder());
  EXPECT_EQ(Order(), "ABC");
  // The length is given because the text contains zero bytes, at which a plain literal would end.
  // The content names C, so reading it as a valid file would give "CAB".
  iwtest::WriteFile(Dir.File("utf32.txt"), std::string("\xFF\xFE\0\0C\0\0\0", 8));
  M.SetStyleSheetOrderFileName(Dir.File("utf32.txt"));
  ASSERT_NO_THROW(M.LoadStyleSheetOrder());
  EXPECT_EQ(Order(), "ABC");
}

TEST_F(SheetOrder, MovingASheetSavesTheOrderAtomically) {
  // There is no file yet, so this gives the registration order.
  M.LoadStyleSheetOrder();
  M.MoveStyleSheet(2, 0);
  EXPECT_EQ(Order(), "CAB");
  // Each move writes the whole order at once, as UTF-8 with a byte order mark and CR LF line ends.
  EXPECT_EQ(iwtest::ReadFile(Dir.File("order.txt")),
            "\xEF\xBB\xBF"
            "C\r\nA\r\nB\r\n");
  // Takes C from the front back to the end, which restores "ABC". The move from 1 to 1 that
  // follows changes nothing.
  M.MoveStyleSheet(0, 2);
  M.MoveStyleSheet(1, 1);
  EXPECT_EQ(Order(), "ABC");
  EXPECT_THROW(M.MoveStyleSheet(0, 3), EListError);
  // The target index is checked before the sheet is taken out, so a refused move loses nothing.
  EXPECT_EQ(Order(), "ABC");

  TStyleManager Other;
  for (const char* Key : {"A", "B", "C"}) Other.AddStyleSheet(PlainSheet(Key, Other));
  Other.SetStyleSheetOrderFileName(Dir.File("order.txt"));
  // Brings B to the front and saves "BAC". The second manager then reads it from the file, as a
  // later start of the program would.
  M.MoveStyleSheet(1, 0);
  Other.LoadStyleSheetOrder();
  EXPECT_EQ(Other.GetOrderedStyleSheet(0)->GetKey(), "B");

  // A save that cannot write is reported.
  iwtest::WriteFile(Dir.File("plain"), "x");
  // "plain" is a file, so nothing can be created beneath it.
  M.SetStyleSheetOrderFileName(Dir.File("plain/order.txt"));
  EXPECT_THROW(M.MoveStyleSheet(0, 1), Exception);
}

TEST(SheetOrderFile, LivesInTheSettingsFolder) {
  iwtest::TTempDir Dir;
  // Has to be set before the paths are made, so that the settings folder ends up inside the
  // temporary one.
  iwtest::TScopedEnv Data("XDG_DATA_HOME", Dir.Path().c_str());
  TStyleManager M;
  // Drops paths an earlier test may have left, so the next check really runs without them.
  FreeAppPaths();
  EXPECT_EQ(M.GetStyleSheetOrderFileName(), "");
  M.SaveStyleSheetOrder();  // nowhere to write: nothing happens
  const TAppPaths& Paths = MakeAppPaths();
  // The manager was made before the paths existed, so the name is worked out when asked for and
  // not fixed in the constructor.
  EXPECT_EQ(M.GetStyleSheetOrderFileName(), Paths.SettingsFolder + "stylesheet-order.txt");
  M.AddStyleSheet(PlainSheet("only", M));
  M.SaveStyleSheetOrder();
  EXPECT_EQ(iwtest::ReadFile(Paths.SettingsFolder + "stylesheet-order.txt"),
            "\xEF\xBB\xBF"
            "only\r\n");
  // The paths point into the temporary folder, and later tests must not be handed them.
  FreeAppPaths();
}

}  // namespace
}  // namespace iw
