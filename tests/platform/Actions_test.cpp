// Actions, their lists, shortcuts and the idle pass of the update handlers; the owner tree of
// components.
#include "platform/Actions.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "platform/MainLoop.h"

using namespace iw;

namespace {

// A component that records the components that told it they go.
class TWatcher : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<TComponent*> Removed;

 protected:
  void Notification(TComponent* C, TOperation Op) override {
    if (Op == TOperation::opRemove) Removed.push_back(C);
  }
};

// An owner whose actions are updated only while it says so (a form that is hidden or shown).
class TShownOwner : public TComponent {
 public:
  bool Shown = false;
  bool ReceivesActionUpdates() const override { return Shown; }
};

}  // namespace

TEST(Components, OwnerListAndFreeNotifications) {
  TWatcher Owner;
  auto A = std::make_unique<TComponent>(&Owner);
  A->SetName("First");
  auto B = std::make_unique<TComponent>(&Owner);
  B->SetName("Second");
  ASSERT_EQ(Owner.ComponentCount(), 2);
  EXPECT_EQ(Owner.Component(0), A.get());
  EXPECT_EQ(Owner.FindComponent("second"), B.get());
  EXPECT_EQ(Owner.FindComponent(""), nullptr);

  TWatcher Other;
  B->FreeNotification(&Other);
  TComponent* BPtr = B.get();
  B.reset();
  EXPECT_EQ(Other.Removed, std::vector<TComponent*>{BPtr});
  EXPECT_EQ(Owner.ComponentCount(), 1);

  // Mutual: a watcher that goes first is not told later.
  auto W = std::make_unique<TWatcher>();
  A->FreeNotification(W.get());
  W.reset();
  A.reset();  // must not touch the freed watcher
  EXPECT_EQ(Owner.ComponentCount(), 0);

  // A component that outlives its owner loses it.
  auto Orphan = std::make_unique<TComponent>();
  {
    TComponent Short;
    Orphan = std::make_unique<TComponent>(&Short);
  }
  EXPECT_EQ(Orphan->Owner(), nullptr);
}

TEST(Actions, ShortCutsExecuteOnlyEnabledActionsWithAHandler) {
  TActionList List;
  int Saved = 0, Opened = 0;
  TAction& Save = List.AddAction("SaveAction");
  Save.SetShortCut(TextToShortCut("Ctrl+S"));
  Save.OnExecute = [&](TAction&) { ++Saved; };
  TAction& Open = List.AddAction("OpenAction");
  Open.SetShortCut(TextToShortCut("Ctrl+O"));
  Open.OnExecute = [&](TAction&) { ++Opened; };
  Open.OnUpdate = [](TAction& A) { A.SetEnabled(false); };
  TAction& NoHandler = List.AddAction("NoHandler");
  NoHandler.SetShortCut(TextToShortCut("Ctrl+N"));

  EXPECT_TRUE(List.IsShortCut(TextToShortCut("Ctrl+S")));
  EXPECT_EQ(Saved, 1);
  // The update handler runs before the shortcut and disables the action: the key goes on.
  EXPECT_FALSE(List.IsShortCut(TextToShortCut("Ctrl+O")));
  EXPECT_EQ(Opened, 0);
  EXPECT_FALSE(List.IsShortCut(TextToShortCut("Ctrl+N")));
  EXPECT_FALSE(List.IsShortCut(TextToShortCut("Ctrl+Q")));
  EXPECT_FALSE(List.IsShortCut(scNone));
  // A failing command is reported like any user action, and its key is used up.
  std::vector<std::string> Reported;
  SetExceptionHandler([&](std::exception_ptr E) { Reported.push_back(ExceptionMessage(E)); });
  Save.OnExecute = [](TAction&) { throw Exception("Unable to save"); };
  EXPECT_TRUE(List.IsShortCut(TextToShortCut("Ctrl+S")));
  SetExceptionHandler(nullptr);
  EXPECT_EQ(Reported, std::vector<std::string>{"Unable to save"});
  EXPECT_EQ(List.FindAction("saveaction"), &Save);
  EXPECT_EQ(Open.Index(), 1);

  // The list's update handler comes first and may stop the action's own.
  std::vector<std::string> Order;
  List.OnUpdate = [&](TAction& A) {
    Order.push_back("list " + A.Name());
    return A.Name() == "OpenAction";
  };
  Open.OnUpdate = [&](TAction&) { Order.push_back("own"); };
  Save.OnUpdate = [&](TAction&) { Order.push_back("own save"); };
  List.UpdateActions();
  EXPECT_EQ(Order, (std::vector<std::string>{"list SaveAction", "own save", "list OpenAction", "list NoHandler"}));
}

TEST(Actions, GroupsAutoCheckAndLinks) {
  TActionList List;
  TAction& A = List.AddAction("A");
  TAction& B = List.AddAction("B");
  TAction& C = List.AddAction("C");
  for (TAction* X : {&A, &B}) {
    X->SetGroupIndex(1);
    X->SetAutoCheck(true);
    X->OnExecute = [](TAction&) {};
  }
  C.SetAutoCheck(true);
  C.OnExecute = [](TAction&) {};

  int Changes = 0;
  TAction* Seen = nullptr;
  auto Link = std::make_unique<TActionLink>(B, [&](TAction& S) {
    ++Changes;
    Seen = &S;
  });
  A.Execute();
  EXPECT_TRUE(A.Checked());
  B.Execute();
  EXPECT_TRUE(B.Checked());
  EXPECT_FALSE(A.Checked());
  B.Execute();  // a checked member of a group stays checked
  EXPECT_TRUE(B.Checked());
  C.Execute();
  C.Execute();  // outside a group it toggles
  EXPECT_FALSE(C.Checked());
  EXPECT_EQ(Seen, &B);
  const int AfterChecks = Changes;
  B.SetCaption("Bee");
  B.SetCaption("Bee");  // unchanged: no notice
  EXPECT_EQ(Changes, AfterChecks + 1);
  A.SetChecked(true);  // unchecks B, which its link hears
  EXPECT_EQ(Changes, AfterChecks + 2);

  // The link lets go of an action that goes, and an action survives its link.
  auto List2 = std::make_unique<TActionList>();
  TActionLink Orphan(List2->AddAction("X"), nullptr);
  List2.reset();
  EXPECT_EQ(Orphan.Action(), nullptr);
  Link.reset();
  B.SetHint("no link left");
}

TEST(Actions, OneIdlePassPerRequestAndNoBusyIdle) {
  if (ActionUpdatePending()) RunActionUpdates();
  TShownOwner Owner;
  TActionList Hidden(&Owner);
  TActionList Free;
  int HiddenUpdates = 0, FreeUpdates = 0;
  Hidden.AddAction("H").OnUpdate = [&](TAction&) { ++HiddenUpdates; };
  Free.AddAction("F").OnUpdate = [&](TAction&) {
    ++FreeUpdates;
    RequestActionUpdate();  // a handler's own request starts no new pass
  };

  const unsigned Passes = ActionUpdatePassCount();
  RequestActionUpdate();
  RequestActionUpdate();
  RequestActionUpdate();
  EXPECT_TRUE(ActionUpdatePending());
  EXPECT_EQ(FreeUpdates, 0);  // not before the loop is idle
  ProcessPendingCalls();
  EXPECT_EQ(ActionUpdatePassCount(), Passes + 1);
  EXPECT_EQ(FreeUpdates, 1);
  EXPECT_EQ(HiddenUpdates, 0);  // its owner is not shown
  EXPECT_FALSE(ActionUpdatePending());
  EXPECT_FALSE(g_main_context_pending(nullptr));  // nothing left waiting: no busy idle

  Owner.Shown = true;
  RequestActionUpdate();
  ProcessPendingCalls();
  EXPECT_EQ(HiddenUpdates, 1);
  EXPECT_EQ(FreeUpdates, 2);

  // A list freed while a request waits is left out.
  auto Gone = std::make_unique<TActionList>();
  Gone->AddAction("G").OnUpdate = [](TAction&) { FAIL() << "updated after it was freed"; };
  RequestActionUpdate();
  Gone.reset();
  ProcessPendingCalls();
  EXPECT_EQ(FreeUpdates, 3);
}
