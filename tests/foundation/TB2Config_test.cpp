// The toolbar layout store: layouts applied to a toolbar, stored and read back, versions, and the
// customise dialog's list rules.
#include "foundation/TB2Config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "platform/Registry.h"

namespace {

using namespace iw;

// A toolbar as the store sees it: applying a list shows those items in order and hides the rest
// after them.
class TFakeToolbar : public IToolbarView {
 public:
  explicit TFakeToolbar(std::vector<TToolbarSlot> Slots, std::string Path = "Form.Toolbar")
      : FSlots(std::move(Slots)), FPath(std::move(Path)) {}
  std::string ComponentPath() const override { return FPath; }
  std::vector<TToolbarSlot> Slots() const override { return FSlots; }
  void ApplyItems(const TToolbarItemList& Items) override {
    std::vector<TToolbarSlot> Next;
    for (const std::string& Name : Items) Next.push_back({Name, true});
    for (const TToolbarSlot& S : FSlots)
      if (!S.IsSeparator() && std::find(Items.begin(), Items.end(), S.Name) == Items.end())
        Next.push_back({S.Name, false});
    FSlots = std::move(Next);
  }
  // "A B | C -D": shown items, separators, hidden items with "-".
  std::string Shape() const {
    std::string S;
    for (const TToolbarSlot& Slot : FSlots) {
      if (!S.empty()) S += ' ';
      S += Slot.IsSeparator() ? "|" : (Slot.Visible ? "" : "-") + Slot.Name;
    }
    return S;
  }

 private:
  std::vector<TToolbarSlot> FSlots;
  std::string FPath;
};

std::shared_ptr<TFakeToolbar> FourItems() {
  return std::make_shared<TFakeToolbar>(
      std::vector<TToolbarSlot>{{"A", true}, {"", true}, {"B", true}, {"C", true}, {"D", false}});
}

TEST(TB2Config, StoredLayoutsAreAppliedByTheirRules) {
  const struct {
    const char* Name;
    std::vector<std::string> Layout;
    std::string Shape;
  } Cases[] = {
      {"runs of separators collapse; hidden and unnamed items",
       {"A=1", "#separator=1", "#separator=1", "B=0", "C=1"},
       "A | C D -B"},
      {"separators at either end are dropped", {"#separator=1", "C=1", "A=1", "#separator=1"}, "C A | B D"},
      {"unknown names are skipped, a value that is no number shows", {"Gone=1", "D=x", "A=0"}, "D B C -A"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TToolbarConfigStore Store;
    Store.InitializeToolbar(FourItems(), 0, "Sig");  // records the state
    Store.FindState("sig")->SetCustomBtns(C.Layout);
    auto TB = FourItems();
    Store.InitializeToolbar(TB, 0, "Sig");
    EXPECT_EQ(TB->Shape(), C.Shape);
  }
}

TEST(TB2Config, CustomLayoutSurvivesTheRegistryAndDefaultsStayRecorded) {
  TRegistryHive Hive;
  {
    TToolbarConfigStore Store;
    auto TB = FourItems();
    Store.InitializeToolbar(TB, 1, "Sig");
    auto Plain = FourItems();
    Store.InitializeToolbar(Plain, 0);  // not customised: writes nothing
    ASSERT_TRUE(Store.ApplyCustomItems(*TB, {"C", "", "A"}));
    Store.SaveToRegPath(Hive, "Root\\Toolbars");
  }
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKeyReadOnly("Root\\Toolbars"));
  EXPECT_EQ(Reg.ReadString("Sig"), "C=1,#separator=1,A=1,B=0,D=0");
  EXPECT_EQ(Reg.ReadString("Sig#version"), "1");
  EXPECT_EQ(Reg.GetValueNames().size(), 2u);

  TToolbarConfigStore Store;
  Store.LoadFromRegPath(Hive, "Root\\Toolbars");
  auto TB = FourItems();
  Store.InitializeToolbar(TB, 1, "Sig");
  EXPECT_EQ(TB->Shape(), "C | A -B -D");
  // The designed layout is the toolbar as built, not as customised.
  EXPECT_EQ(Store.GetDefaultButtons(*TB), (TToolbarItemList{"A", "", "B", "C"}));
  EXPECT_FALSE(Store.GetDefaultButtons(TFakeToolbar({}, "Never.Seen")).has_value());
}

TEST(TB2Config, VersionsDecideWhetherALayoutStillHolds) {
  for (const auto& [Stored, Current, Shape] : {std::tuple{"0", 1, "A | B C -D"}, std::tuple{"1", 1, "B A C D"}}) {
    SCOPED_TRACE(Stored);
    TRegistryHive Hive;
    TRegistry Reg(Hive);
    ASSERT_TRUE(Reg.OpenKey("T", true));
    // The version suffix in capitals, listed before the layout, belongs to the same state.
    Reg.WriteString("Sig#VERSION", Stored);
    Reg.WriteString("sig", "B=1,A=1");
    TToolbarConfigStore Store;
    Store.LoadFromRegPath(Hive, "T");
    EXPECT_EQ(Store.GetStateCount(), 1);
    auto TB = FourItems();
    Store.InitializeToolbar(TB, Current, "Sig");
    EXPECT_EQ(TB->Shape(), Shape);
  }
}

TEST(TB2Config, DamagedStoredLayoutFallsBackToTheDesignedOne) {
  TRegistryHive Hive;
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey("Root\\Toolbars", true));
  Reg.WriteBinaryData("Sig", "\x01\x02");
  Reg.WriteInteger("Sig#version", 7);
  Reg.WriteString("Other", "D=1,A=0");
  ASSERT_TRUE(Reg.OpenKey("\\Root\\Editor", true));
  Reg.WriteString("Zoom", "150");

  TToolbarConfigStore Store;
  Store.LoadFromRegPath(Hive, "Root\\Toolbars");
  auto TB = FourItems();
  Store.InitializeToolbar(TB, 1, "Sig");
  EXPECT_EQ(TB->Shape(), "A | B C -D");
  auto Other = FourItems();
  Store.InitializeToolbar(Other, 0, "Other");
  EXPECT_EQ(Other->Shape(), "D B C -A");
  // Saving writes only what is ours; the rest of the settings stay.
  Store.SaveToRegPath(Hive, "Root\\Toolbars");
  ASSERT_TRUE(Reg.OpenKeyReadOnly("\\Root\\Editor"));
  EXPECT_EQ(Reg.ReadString("Zoom"), "150");
  // A missing key leaves the states alone.
  Store.LoadFromRegPath(Hive, "Nowhere");
  EXPECT_EQ(Store.GetStateCount(), 2);
}

TEST(TB2Config, SignaturePairingEndsWithItsToolbar) {
  TToolbarConfigStore Store;
  auto First = FourItems();
  Store.InitializeToolbar(First, 0, "Sig");
  EXPECT_EQ(Store.KeyOf(*First), "Sig");
  First.reset();
  auto Later = FourItems();
  // Whatever address it gets, a later toolbar without signature goes by its path.
  EXPECT_EQ(Store.KeyOf(*Later), "Form.Toolbar");
  EXPECT_FALSE(Store.StoreCustomOrder(*Later));
  EXPECT_EQ(ToolbarKey(nullptr), "#unassigned");
}

TEST(TB2Config, EditListsMoveEntriesAndAlwaysOfferASeparator) {
  TToolbarEditLists L;
  L.Fill({{"A", true}, {"", true}, {"B", true}, {"C", false}});
  auto Names = [](const std::vector<TToolbarEditEntry>& V) {
    std::string S;
    for (const auto& E : V) S += E.IsSeparator() ? "|" : E.Name;
    return S;
  };
  EXPECT_EQ(Names(L.Current()), "A|B");
  EXPECT_EQ(Names(L.Available()), "C|");
  EXPECT_FALSE(L.CanMoveUp(0));
  EXPECT_FALSE(L.CanMoveDown(2));
  EXPECT_FALSE(L.CanAdd(-1));
  EXPECT_EQ(L.Add(1), 3);  // the separator is copied
  EXPECT_EQ(Names(L.Available()), "C|");
  EXPECT_EQ(L.DropOnCurrent(0, 0), 0);
  EXPECT_EQ(Names(L.Current()), "CA|B|");
  EXPECT_EQ(L.Remove(2), -1);  // a separator dropped on the left goes away
  EXPECT_EQ(Names(L.Available()), "|");
  EXPECT_EQ(L.DropOnAvailable(0, 0), 0);
  EXPECT_EQ(Names(L.Available()), "C|");
  EXPECT_EQ(Names(L.Current()), "AB|");
  EXPECT_EQ(L.MoveWithin(0, 1), 1);  // down: after the target
  EXPECT_EQ(Names(L.Current()), "BA|");
  EXPECT_EQ(L.MoveWithin(2, 0), 0);  // up: before it
  EXPECT_EQ(Names(L.Current()), "|BA");
  EXPECT_EQ(L.MoveDown(0), 1);
  EXPECT_EQ(L.Result(), (TToolbarItemList{"B", "", "A"}));
  L.FillFrom({"C", "", "A"}, {{"A", true}, {"B", true}, {"C", false}});
  EXPECT_EQ(Names(L.Available()), "B|");
}

}  // namespace
