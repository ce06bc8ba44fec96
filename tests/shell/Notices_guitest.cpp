// Notices of the program in the multi-window form, with the real application object and its editor
// windows: a restricted move dragged with the mouse shows its notice over the map's lower left
// corner in the notice's colours while the map keeps the keyboard; the notice goes after its display
// time (a manual clock) or on its close button, and goes to the active editor window. A PDF with
// characters no font shows is told by a message until the user turns it into a notice.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/messagedialog.h>

#include <cmath>
#include <filesystem>

#include "ModelTestKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Timers.h"
#include "foundation/gui/NotificationFrm.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/gui/GtkPlatform.h"
#include "render/IwMindMapPainter.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

class Notices : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    TRegistryHive Empty;
    TRegistry Registry(Empty);
    Registry.OpenKey("FormStore", true);
    FormStateStore().LoadFromRegistry(Registry);
    TAppEnvironment E;
    E.Hive = &Hive;
    E.SettingsRoot = "Software\\Test\\2.0";
    E.DataFolder = Home.File("data/HalvornTools/Ideaweave/2.0") + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    App = std::make_unique<TMultiWindowApp>(E);
  }
  void TearDown() override {
    App.reset();
    FlushWorkFolderDeletions();
  }
  // A window on a copy of the test map, focused, its map painted.
  TIW2EditorWindow& Open(const std::string& Name) {
    const std::string Path = Home.File(Name);
    fs::copy_file(FixturePath("maps/with-images.iwdx"), Path);
    TIW2EditorWindow& W = App->OpenPath(Path);
    EXPECT_TRUE(ShowAndFocus(W));
    EXPECT_TRUE(PumpUntil([&] { return W.EditorForm().EditorControl().Canvas().get_allocated_width() > 100; }));
    PumpFor(100);
    return W;
  }
  static TPoint ScreenPointOf(TIW2EditorWindow& W, const TFloatPoint& MapPoint) {
    const TFloatPoint C = W.EditorForm().Editor().Transform().MapToClient(MapPoint);
    const TRect Canvas = ScreenBoundsOf(W.EditorForm().EditorControl().Canvas());
    return {Canvas.Left + static_cast<int>(std::lround(C.X)), Canvas.Top + static_cast<int>(std::lround(C.Y))};
  }
  static bool MoveTo(TPoint P) { return Xdotool({"mousemove", std::to_string(P.X), std::to_string(P.Y)}); }
  static bool Drag(TPoint From, TPoint To) {
    bool Ok = MoveTo(From) && Xdotool({"mousedown", "1"});
    for (int I = 1; I <= 8; ++I) {
      Ok = Ok && MoveTo({From.X + (To.X - From.X) * I / 8, From.Y + (To.Y - From.Y) * I / 8});
      PumpFor(30);
    }
    Ok = Ok && Xdotool({"mouseup", "1"});
    PumpFor(100);
    return Ok;
  }
  static std::string FocusedWindow() {
    const TRunResult R = RunProgram({"/usr/bin/xdotool", "getwindowfocus"});
    return R.ExitCode == 0 ? R.Out.substr(0, R.Out.find_last_not_of("\n") + 1) : "";
  }

  TTempDir Home;
  TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  TRegistryHive Hive;
  TIWImagesDM Images;
  std::unique_ptr<TMultiWindowApp> App;
};

TEST_F(Notices, ARestrictedMoveIsToldOverTheMapWhichKeepsTheKeyboardUntilTheNoticesTimeIsUp) {
  TIW2EditorWindow& Window = Open("Trip.iwdx");
  TMindMapEditorForm& Form = Window.EditorForm();
  TMindMapViewerWidget& Canvas = Form.EditorControl().Canvas();
  // A branch laid out as a list: its topics cannot be dragged to a free place.
  TMindMap& Map = Form.Editor().MindMap();
  Map.InitNew("Packing", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  Root->SetLayoutMode(TLayoutMode::lmList);
  TMindMapNode* Boots = Map.NewNode(Root, {0, 60});
  Boots->SetText("Boots", tfPlain);
  Map.UpdateLayout();
  Map.Selection().SelectElement(nullptr);
  Form.Editor().CenterOnMapPoint(Root->Position(), TScrollMotion::smJump);
  PumpFor(200);
  ASSERT_EQ(Form.NotificationForm(), nullptr) << "made at the first notice";

  const TPoint From = ScreenPointOf(Window, Boots->Position());
  ASSERT_TRUE(Drag(From, {From.X + 260, From.Y + 160}));
  TNotificationForm* Notice = Form.NotificationForm();
  ASSERT_NE(Notice, nullptr) << "no notice for the restricted move";
  ASSERT_TRUE(PumpUntil([&] { return Notice->get_mapped(); }));
  EXPECT_EQ(Boots->GetParent(), Root);
  EXPECT_EQ(Notice->TitleLbl().get_text(), "Auto layout restricted move");
  EXPECT_EQ(Notice->MessageLbl().get_text(), "To freely move topics change parent to free form layout\n\nPacking");
  EXPECT_EQ(Notice->get_transient_for(), &Window);

  // On the map's lower left corner, over the editor window.
  const TRect Anchor = ScreenBoundsOf(Canvas);
  int X = 0, Y = 0;
  Notice->get_window()->get_origin(X, Y);
  EXPECT_EQ(X, Anchor.Left);
  EXPECT_EQ(Y + Notice->get_window()->get_height(), Anchor.Bottom);
  EXPECT_EQ(Notice->get_window()->get_width(), ScaleToScreen(278));

  // The map keeps the keyboard.
  EXPECT_EQ(FocusedWindow(), XWindowId(Window));
  EXPECT_TRUE(Window.is_active());
  EXPECT_TRUE(Canvas.has_focus());

  // In the colours of an information: the window's and the strip's.
  const auto Shot = GrabWindow(*Notice);
  Shot->save(std::string(IW_BINARY_DIR) + "/shell-restricted-move-notice.png", "png");
  EXPECT_EQ(PixelAt(Shot, Shot->get_width() - 4, 4), 0x5F9EA0u) << "the strip";
  EXPECT_EQ(PixelAt(Shot, 3, Shot->get_height() - 3), 0x4189FFu) << "the window";

  // Gone after its display time of 3 s, counted on a clock the test moves on.
  TManualClock Clock(GetTickCount());
  const TPoolTimer* Timer = TimerPool()->FindTimer(Notice->State().Timer().PoolHandle());
  ASSERT_NE(Timer, nullptr);
  const uint32_t Shown = Timer->StartTick;
  Clock.Set(Shown + 2900);
  PumpFor(250);
  EXPECT_TRUE(Notice->get_mapped());
  Clock.Set(Shown + 3100);
  EXPECT_TRUE(PumpUntil([&] { return !Notice->get_mapped(); }, 30000));
}

TEST_F(Notices, TheCloseButtonHidesTheNoticeAndANewNoticeTakesTheSameWindow) {
  TIW2EditorWindow& Window = Open("Trip.iwdx");
  FeedbackCenter().ShowFeedback("Error", "No Topic selected", TFeedbackKind::fkWarning);
  TNotificationForm* Notice = Window.EditorForm().NotificationForm();
  ASSERT_NE(Notice, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Notice->get_mapped(); }));
  EXPECT_EQ(Notice->CloseBtn().get_tooltip_text(), "Close");

  FeedbackCenter().ShowFeedback("Cannot play back", "File not found", TFeedbackKind::fkError);
  EXPECT_EQ(Window.EditorForm().NotificationForm(), Notice) << "replaced in place";
  EXPECT_EQ(Notice->TitleLbl().get_text(), "Cannot play back");
  EXPECT_EQ(Notice->MessageLbl().get_text(), "File not found");

  ASSERT_TRUE(ClickWidget(Notice->CloseBtn()));
  EXPECT_TRUE(PumpUntil([&] { return !Notice->get_mapped(); }));
  EXPECT_FALSE(Notice->State().Timer().Enabled());
  EXPECT_EQ(FocusedWindow(), XWindowId(Window));
}

TEST_F(Notices, ANoticeGoesToTheActiveEditorWindowAndAHideReachesAll) {
  TIW2EditorWindow& First = Open("A.iwdx");
  TIW2EditorWindow& Second = Open("B.iwdx");
  ASSERT_TRUE(Second.is_active());
  FeedbackCenter().ShowFeedback("Error", "No Topic selected", TFeedbackKind::fkWarning);
  EXPECT_EQ(First.EditorForm().NotificationForm(), nullptr);
  ASSERT_NE(Second.EditorForm().NotificationForm(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Second.EditorForm().NotificationForm()->get_mapped(); }));

  ASSERT_TRUE(ShowAndFocus(First));
  FeedbackCenter().ShowFeedback("Error", "No Topic selected", TFeedbackKind::fkWarning);
  ASSERT_NE(First.EditorForm().NotificationForm(), nullptr);
  FeedbackCenter().HideFeedback();
  EXPECT_TRUE(PumpUntil([&] {
    return !First.EditorForm().NotificationForm()->get_mapped() &&
           !Second.EditorForm().NotificationForm()->get_mapped();
  }));

  // Gone with the application: notices of a later start have nowhere to go and are dropped.
  App.reset();
  EXPECT_EQ(FeedbackCenter().Delegate, nullptr);
  FeedbackCenter().ShowFeedback("Error", "No Topic selected", TFeedbackKind::fkWarning);
}

}  // namespace
