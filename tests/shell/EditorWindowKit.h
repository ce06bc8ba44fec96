// The fixture of the GUI tests that drive one real editor window: the window opens a copy of a
// small map ("Trip" with "Photo icon" and "Picture & more") from a temporary home, with a form
// state that stored nothing, and the helpers click on the map and in the main menus.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm/menuitem.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iwtest {

class TEditorWindowTest : public testing::Test {
 protected:
  TEditorWindowTest(int Width = 1000, int Height = 650) : FWidth(Width), FHeight(Height) {}
  void SetUp() override {
    iw::InstallGtkPlatform();
    EnsureTestStyles();
    iw::InstallNativeFormat();
    MapFile = Home.File("Trip.iwdx");
    std::filesystem::copy_file(FixturePath("maps/with-images.iwdx"), MapFile);
    // Each test starts from a form that stored nothing: the state store lives as long as the program.
    iw::FormStateStore().SetStateDictionary(iw::EditorHostStateName, iw::TDictionary());
    OpenWindow();
  }
  void TearDown() override {
    if (Window) Window->CloseQuery();
    Window.reset();
    iw::FlushWorkFolderDeletions();
  }
  void OpenWindow() {
    Window = std::make_unique<iw::TIW2EditorWindow>();
    Form().OpenDocument(Provider, MapFile);
    Window->resize(FWidth, FHeight);
    ASSERT_TRUE(ShowAndFocus(*Window));
    ASSERT_TRUE(PumpUntil([&] { return Form().EditorControl().Canvas().get_allocated_width() > 100; }));
    PumpFor(100);
  }
  void CloseWindow() {
    ASSERT_TRUE(Window->CloseQuery());
    Window.reset();
  }
  iw::TMindMapEditorForm& Form() { return Window->EditorForm(); }
  iw::TMindMap& Map() { return Form().Editor().MindMap(); }
  // Moves the pointer to a point of the map control and clicks there.
  bool ClickMapPoint(iw::TFloatPoint MapPoint) {
    const iw::TFloatPoint At = Form().Editor().Transform().MapToClient(MapPoint);
    int X = 0, Y = 0;
    Form().EditorControl().Canvas().translate_coordinates(*Window, static_cast<int>(std::lround(At.X)),
                                                          static_cast<int>(std::lround(At.Y)), X, Y);
    return Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)}) &&
           Xdotool({"click", "1"});
  }
  // Clicks the topic of that text and waits until it is the selection.
  bool ClickTopic(const std::string& Text) {
    iw::TMindMapNode* T = FindTopic(Map(), Text);
    return T && ClickMapPoint(T->Position()) &&
           PumpUntil([&] { return Map().Selection().GetSelectedNode() == FindTopic(Map(), Text); });
  }
  // Opens the main menu of that caption from the window's menu bar and follows Path in it.
  bool ChooseFromMainMenu(const std::string& Caption, const std::vector<std::string>& Path) {
    for (const iw::TEditorMenus::TMainMenu& M : Form().Menus().MainMenus())
      if (M.Caption == Caption) {
        auto* Bar = dynamic_cast<Gtk::MenuItem*>(M.Menu->get_attach_widget());
        return Bar && PointAt(*Bar, TPointerAction::paClick) && ChooseFromMenu(*M.Menu, Path);
      }
    return false;
  }
  static bool Keys(const std::vector<std::string>& K) {
    const bool Ok = PressKeys(K);
    PumpFor(150);
    return Ok;
  }

  TTempDir Home;
  TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  iw::TIWImagesDM Images;
  iw::TDocumentsProvider Provider;
  std::string MapFile;
  std::unique_ptr<iw::TIW2EditorWindow> Window;

 private:
  int FWidth, FHeight;
};

}  // namespace iwtest
