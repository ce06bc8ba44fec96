// The preferences dialog's frame: one tab per page class however often it registers, titles shown
// as they stand, pages applied only on OK and in tab order, the tab of the last confirmed showing
// reopened, and a dialog with OK alone that applies nothing.
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

#include "foundation/gui/OptionsFrm.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"

namespace {

using namespace iw;
using namespace iwtest;

std::vector<std::string> Calls;

template <int N>
class TPage : public TOptionsForm {
 public:
  static constexpr const char* OptionsClassName = N == 1 ? "TPageOne" : "TPageTwo";
  static std::string GetTitle() { return N == 1 ? "Fish & Chips" : "Second"; }
  static std::string GetPageId() { return N == 1 ? "First page" : "Second"; }
  explicit TPage(TComponent* AOwner) : TOptionsForm(OptionsClassName, AOwner) {
    pack_start(*Gtk::make_managed<Gtk::Label>(GetTitle()));
    show_all_children();
  }
  void PageShown() override { Calls.push_back("shown" + std::to_string(N)); }
  void LoadOptions() override { Calls.push_back("load" + std::to_string(N)); }
  void ApplyOptions() override { Calls.push_back("apply" + std::to_string(N)); }
};

// Shows the registry's dialog on Id; Act sees it on screen and ends it.
bool Show(TOptionsRegistry& R, std::string_view Id, const std::function<void(TOptionsShellForm&)>& Act) {
  TFormDriver<TOptionsShellForm> Driver([](TOptionsShellForm& F) { return F.OkBtn.get_mapped(); }, Act);
  return R.ShowOptions(Id);
}

TEST(OptionsDialogFrame, OneTabPerClassAppliedOnlyOnOKAndTheLastConfirmedTabReopens) {
  TOptionsRegistry R;
  R.RegisterPage(OptionsPageClassOf<TPage<1>>());
  R.RegisterPage(OptionsPageClassOf<TPage<2>>());
  R.RegisterPage(OptionsPageClassOf<TPage<1>>());
  ASSERT_EQ(R.Pages().size(), 2u);
  int Applied = 0;
  R.OnApply = [&](TOptionsShellForm&) { ++Applied; };

  Calls.clear();
  std::string Caption;
  EXPECT_TRUE(Show(R, "SECOND", [&](TOptionsShellForm& F) {
    ASSERT_EQ(F.PageCount(), 2);
    EXPECT_EQ(F.ActivePageIndex(), 1);
    Caption = F.Tabs()[0]->Caption;
    ClickWidget(F.OkBtn);
  }));
  EXPECT_EQ(Caption, "Fish & Chips");
  EXPECT_EQ(Calls, (std::vector<std::string>{"shown1", "shown2", "load1", "load2", "apply1", "apply2"}));
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ(R.LastPageIndex, 1);

  // Cancel on the first tab: nothing applied, and the next showing still opens the second tab.
  Calls.clear();
  EXPECT_FALSE(Show(R, "firstpage", [&](TOptionsShellForm& F) {
    EXPECT_EQ(F.ActivePageIndex(), 0);
    ClickWidget(F.CancelBtn);
  }));
  EXPECT_EQ(Calls, (std::vector<std::string>{"shown1", "shown2", "load1", "load2"}));
  int Opened = -1;
  EXPECT_FALSE(Show(R, "no such page", [&](TOptionsShellForm& F) {
    Opened = F.ActivePageIndex();
    ClickWidget(F.CancelBtn);
  }));
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(Applied, 1);
}

TEST(OptionsDialogFrame, ARefusingPageKeepsTheDialogOpenAndOKAloneAppliesNothing) {
  TOptionsRegistry R;
  R.RegisterPage(OptionsPageClassOf<TPage<1>>());
  Calls.clear();
  int Asked = 0;
  EXPECT_FALSE(Show(R, "", [&](TOptionsShellForm& F) {
    F.Page(0)->OnCloseQuery = [&] { return ++Asked > 1; };
    ClickWidget(F.OkBtn);
    EXPECT_TRUE(F.HostWindow()->get_mapped()) << "the page refused";
    EXPECT_EQ(F.Page(0)->ModalResult(), mrOk) << "the page was asked with the dialog's result";
    ClickWidget(F.CancelBtn);
  }));
  EXPECT_EQ(Asked, 2);

  R.Data.OkOnly = true;
  Calls.clear();
  bool CancelShown = true;
  EXPECT_FALSE(Show(R, "", [&](TOptionsShellForm& F) {
    CancelShown = F.CancelBtn.get_visible();
    ClickWidget(F.OkBtn);
  }));
  EXPECT_FALSE(CancelShown);
  EXPECT_EQ(Calls, (std::vector<std::string>{"shown1", "load1"}));
  EXPECT_EQ(R.LastPageIndex, -1);
}

}  // namespace
