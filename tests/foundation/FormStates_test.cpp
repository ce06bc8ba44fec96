// The form-state store: keys, bounds with the 32-pixel rule, named values, and the registry layout
// through a save and a load (the stand-in for a restart).
#include "foundation/FormStates.h"

#include <gtest/gtest.h>

#include "foundation/Dictionaries.h"
#include "foundation/PropInfo.h"
#include "platform/Forms.h"
#include "platform/Registry.h"

using namespace iw;

namespace {

// A form as the store sees it; the screen is the built-in 1280 x 1024 work area.
class TFakeForm : public TCustomForm, public TPersistent {
 public:
  explicit TFakeForm(std::string_view ClassName = "TNodeGroupForm") : TCustomForm(ClassName, nullptr) {}
  TRect Bounds = TRect::FromBounds(100, 100, 400, 300);
  TFormBorderStyle Border = TFormBorderStyle::bsSizeable;
  TPosition Pos = TPosition::poDesigned;
  TWindowState State = TWindowState::wsNormal;
  int MadeVisible = 0;

  TRect BoundsRect() const override { return Bounds; }
  void SetBounds(int L, int T, int W, int H) override { Bounds = TRect::FromBounds(L, T, W, H); }
  TFormBorderStyle BorderStyle() const override { return Border; }
  TPosition Position() const override { return Pos; }
  TWindowState WindowState() const override { return State; }
  void MakeFullyVisible() override { ++MadeVisible; }
};

// A form with named values of its own and a published CustomFormState property.
class TPanelForm : public TFakeForm, public ICustomFormState {
 public:
  TPanelForm() : TFakeForm("TOutlinePanel") {}
  std::string Mode = "Hierarchy";
  std::string Filter;
  std::string CustomFormState;
  void GetCustomFormStateAsDictionary(TDictionary& D) override {
    D.Add("OutlinerMode", Mode);
    D.AddIfNotEmpty("Filter", Filter);
  }
  void SetCustomFormStateAsDictionary(const TDictionary& D) override {
    Mode = D.GetValue("OutlinerMode");
    Filter = D.GetValue("Filter");
  }
  const TPropTable& PublishedProps() const override {
    static const TPropTable Table = {Prop("CustomFormState", &TPanelForm::CustomFormState)};
    return Table;
  }
};

constexpr const char* StoreKey = "\\Software\\Halvorn Tools\\Ideaweave\\2.0\\FormStore";

void SaveStore(const TFormStateStore& Store, TRegistryHive& Hive) {
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey(StoreKey, true));
  Store.SaveToRegistry(Reg);
  EXPECT_EQ(Reg.CurrentPath(), std::string(StoreKey).substr(1));
}

void LoadStore(TFormStateStore& Store, TRegistryHive& Hive) {
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey(StoreKey, false));
  Store.LoadFromRegistry(Reg);
}

}  // namespace

TEST(FormStates, KeysAreNamesOrClassNamesIgnoringCase) {
  TFormStateStore Store;
  TFakeForm A, B;
  B.Bounds = TRect::FromBounds(300, 200, 500, 400);
  Store.SaveFormBounds(B);
  // Two forms of one class without a name share the state.
  EXPECT_TRUE(Store.RestoreFormBounds(A));
  EXPECT_EQ(A.Bounds, B.Bounds);
  EXPECT_EQ(A.DefaultMonitor(), TDefaultMonitor::dmDesktop);
  EXPECT_EQ(A.MadeVisible, 1);
  // Names differing only in case name one state.
  Store.FindOrAddState(nullptr, "DefaultFolder");
  EXPECT_EQ(&Store.FindOrAddState(nullptr, "DEFAULTFOLDER"), Store.FindState(nullptr, "defaultfolder"));
  EXPECT_EQ(Store.Count(), 2);
  EXPECT_EQ(Store.FindState(&A, "Other"), nullptr);
  EXPECT_FALSE(Store.RestoreFormBounds(A, "Other"));
}

TEST(FormStates, RestoringNeedsMoreThan32PixelsOnTheWorkArea) {
  struct TCase {
    const char* Name;
    TRect Stored;
    bool Restored;
  } Cases[] = {
      {"inside", TRect::FromBounds(10, 10, 300, 200), true},
      {"32 pixels wide on screen", TRect::FromBounds(1280 - 32, 10, 300, 200), false},
      {"33 pixels wide on screen", TRect::FromBounds(1280 - 33, 10, 300, 200), true},
      {"32 pixels high above the top", TRect::FromBounds(10, -168, 300, 200), false},
      {"33 pixels in both directions", TRect::FromBounds(-267, -167, 300, 200), true},
      {"off screen", TRect::FromBounds(5000, 5000, 300, 200), false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFormStateStore Store;
    TFakeForm Saved;
    Saved.Bounds = C.Stored;
    Store.SaveFormBounds(Saved);
    TFakeForm Form;
    const TRect Designed = Form.Bounds;
    EXPECT_EQ(Store.RestoreFormBounds(Form), C.Restored);
    EXPECT_EQ(Form.Bounds, C.Restored ? C.Stored : Designed);
  }

  // The default place keeps its place and takes only the size; a fixed border keeps its size.
  TFormStateStore Store;
  TFakeForm Saved;
  Saved.Bounds = TRect::FromBounds(200, 150, 640, 480);
  Store.SaveFormBounds(Saved);
  TFakeForm Default;
  Default.Pos = TPosition::poDefaultPosOnly;
  ASSERT_TRUE(Store.RestoreFormBounds(Default));
  EXPECT_EQ(Default.Bounds, TRect::FromBounds(100, 100, 640, 480));
  TFakeForm Dialog;
  Dialog.Border = TFormBorderStyle::bsDialog;
  ASSERT_TRUE(Store.RestoreFormBounds(Dialog));
  EXPECT_EQ(Dialog.Bounds, TRect::FromBounds(200, 150, 400, 300));
  EXPECT_FALSE(Store.FindState(&Dialog)->Sizeable);
}

TEST(FormStates, SaveAndLoadKeepTheRegistryLayout) {
  TRegistryHive Hive;
  TFormStateStore Store;

  TFakeForm Main("TIdeaweave2MainForm");
  Main.Bounds = TRect::FromBounds(40, 30, 1000, 700);
  Store.SaveFormBounds(Main);
  // Saved while maximized: the bounds of the last normal save stay.
  Main.State = TWindowState::wsMaximized;
  Main.Bounds = TRect::FromBounds(0, 0, 1280, 1024);
  Store.SaveFormBounds(Main);

  TFakeForm Dialog("TLinkDialog");
  Dialog.Border = TFormBorderStyle::bsDialog;
  Dialog.Bounds = TRect::FromBounds(220, 180, 380, 260);
  Store.SaveFormBounds(Dialog);

  TPanelForm Panel;
  Panel.Mode = "Dates";
  Panel.Filter = "a=b";  // everything after the first "=" is the value
  Store.SaveCustomState(Panel);

  // Named values without a form; one line without "=" is not written.
  Store.FindOrAddState(nullptr, "Application").CustomState = "DefaultFolder=/home/user/Maps\r\nno equals sign\r\n";
  // Named values called like the bounds stay apart from them.
  Store.FindOrAddState(nullptr, "TIdeaweave2MainForm").CustomState = "Left=docked\r\nSplitter=120\r\n";

  SaveStore(Store, Hive);
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKeyReadOnly(std::string(StoreKey) + "\\TIdeaweave2MainForm"));
  EXPECT_EQ(Reg.ReadInteger("Left"), 40);
  EXPECT_EQ(Reg.ReadInteger("Width"), 1000);
  EXPECT_EQ(Reg.ReadString("Splitter"), "120");
  ASSERT_TRUE(Reg.OpenKeyReadOnly(std::string(StoreKey) + "\\TLinkDialog"));
  EXPECT_EQ(Reg.ReadInteger("Top"), 180);
  EXPECT_FALSE(Reg.ValueExists("Width"));  // a fixed border stores no size
  ASSERT_TRUE(Reg.OpenKeyReadOnly(std::string(StoreKey) + "\\TOutlinePanel"));
  EXPECT_EQ(Reg.ReadInteger("Left"), 0);  // only named values: Left and Top 0, no size
  EXPECT_FALSE(Reg.ValueExists("Height"));
  EXPECT_EQ(Reg.ReadString("Filter"), "a=b");
  ASSERT_TRUE(Reg.OpenKeyReadOnly(std::string(StoreKey) + "\\Application"));
  EXPECT_EQ(Reg.GetValueNames(), (std::vector<std::string>{"Left", "Top", "DefaultFolder"}));

  // A value that is no string is not a named value; a string called like a bound is ignored in
  // the state's own key.
  ASSERT_TRUE(Reg.OpenKey(std::string(StoreKey) + "\\TOutlinePanel", false));
  Reg.WriteInteger("Counter", 5);
  Reg.WriteString("height", "stray");
  ASSERT_TRUE(Reg.OpenKey(std::string(StoreKey) + "\\Bad", true));
  Reg.WriteString("Left", "not a number");

  // A restart: a fresh store, a state made before the load disappears.
  TFormStateStore Loaded;
  Loaded.FindOrAddState(nullptr, "MadeBeforeLoad");
  LoadStore(Loaded, Hive);
  EXPECT_EQ(Loaded.FindState(nullptr, "MadeBeforeLoad"), nullptr);
  ASSERT_EQ(Loaded.Count(), 5);

  TFakeForm Main2("TIdeaweave2MainForm");
  ASSERT_TRUE(Loaded.RestoreFormBounds(Main2));
  EXPECT_EQ(Main2.Bounds, TRect::FromBounds(40, 30, 1000, 700));
  EXPECT_EQ(Loaded.FindState(&Main2)->CustomState, "Splitter=120\r\nLeft=docked\r\n");

  TPanelForm Panel2;
  EXPECT_TRUE(Loaded.RestoreCustomState(Panel2));
  EXPECT_EQ(Panel2.Mode, "Dates");
  EXPECT_EQ(Panel2.Filter, "a=b");
  EXPECT_EQ(Loaded.FindState(&Panel2)->CustomState, "OutlinerMode=Dates\r\nFilter=a=b\r\n");
  EXPECT_TRUE(Loaded.RestoreCustomFormStateProperty(Panel2));
  EXPECT_EQ(Panel2.CustomFormState, "OutlinerMode=Dates\r\nFilter=a=b\r\n");

  TDictionary D;
  D.Add("Keep", "me");
  EXPECT_FALSE(Loaded.GetStateDictionary("Nothing", D));
  EXPECT_EQ(D.GetValue("Keep"), "me");
  EXPECT_TRUE(Loaded.GetStateDictionary("application", D));
  EXPECT_EQ(D.GetText(), "DefaultFolder=/home/user/Maps\r\n");
  EXPECT_EQ(Loaded.FindState(nullptr, "Bad")->Left, 0);
  EXPECT_EQ(Loaded.FindState(nullptr, "Bad")->CustomState, "");

  // A form without named values still gets a state; one without the property is left alone.
  TFakeForm Plain("TPlainForm");
  Loaded.SaveCustomState(Plain);
  EXPECT_NE(Loaded.FindState(&Plain), nullptr);
  Loaded.SetStateDictionary("TPlainForm", D);
  EXPECT_FALSE(Loaded.RestoreCustomFormStateProperty(Plain));
  EXPECT_FALSE(Loaded.RestoreCustomState(Main2, "NoSuchState"));

  // Saving never deletes: a value the form no longer reports comes back at the next load.
  Panel2.Filter = "";
  Loaded.SaveCustomState(Panel2);
  EXPECT_EQ(Loaded.FindState(&Panel2)->CustomState, "OutlinerMode=Dates\r\n");
  SaveStore(Loaded, Hive);
  TFormStateStore Again;
  LoadStore(Again, Hive);
  TPanelForm Panel3;
  Again.RestoreCustomState(Panel3);
  EXPECT_EQ(Panel3.Filter, "a=b");
}
