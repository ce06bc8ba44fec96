// Closing an editor whose document cannot be saved keeps the edits until the user decides: retry,
// save them to another file, or give them up. The save fails because the document's folder went
// away while the document was open (which stops a save even for a user who may write anywhere).
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <glibmm/main.h>

#include <filesystem>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "gui/GuiDriver.h"
#include "model/filers/IWFilers.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;

class CloseAfterSaveFailure : public testing::Test {
 protected:
  CloseAfterSaveFailure() {
    iw::InstallGtkPlatform();
    iwtest::EnsureTestStyles();
    iw::InstallNativeFormat();
    fs::create_directories(Folder);
    fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
    Before = iwtest::ReadFile(Map);
    Window.set_default_size(700, 500);
    Window.add(Form);
    Form.OpenDocument(Provider, Map);
    Window.show_all();
    iwtest::PumpFor(50);
  }
  ~CloseAfterSaveFailure() override {
    Window.remove();
    iw::FlushWorkFolderDeletions();
  }

  // An edit, then the folder of the document goes away.
  void EditAndLoseTheFolder() {
    iw::TMindMap& M = Form.Editor().MindMap();
    M.ContentCommands().SetNodeText(M.GetCentralTheme(0), "Edited", iw::tfPlain);
    ASSERT_TRUE(M.IsModified());
    fs::rename(Folder, Away);
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  // The save dialog keeps its settings and recent files: in memory and in the test's home.
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv Settings{"GSETTINGS_BACKEND", "memory"};
  std::string Folder = Home.File("maps"), Away = Home.File("gone"), Map = Home.File("maps/Trip.iwdx");
  std::string Before;
  iw::TDocumentsProvider Provider;
  Gtk::Window Window;
  iw::TMindMapEditorForm Form;
};

// The dialog of that type on screen with the keyboard focus; nullptr while there is none.
template <class TDialog>
TDialog* FocusedDialog() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (auto* D = dynamic_cast<TDialog*>(W); D && D->get_mapped() && D->has_toplevel_focus()) return D;
  return nullptr;
}

bool HoldsEdit(const std::string& File) {
  return iw::ReadDocumentFileXml(File).find("text=\"Edited\"") != std::string::npos;
}

TEST_F(CloseAfterSaveFailure, RetryingAfterTheCauseIsGoneSavesTheEdits) {
  EditAndLoseTheFolder();
  std::vector<std::string> Messages;
  Form.OnSaveFailure = [&](const std::string& Message) {
    Messages.push_back(Message);
    // The first retry fails again; before the second the folder is back.
    if (Messages.size() == 2) fs::rename(Away, Folder);
    return iw::TCloseSaveChoice::csRetry;
  };
  EXPECT_TRUE(Form.FormCloseQuery());
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_NE(Messages[0].find("Unable to save " + Map), std::string::npos) << Messages[0];
  EXPECT_TRUE(HoldsEdit(Map));
}

TEST_F(CloseAfterSaveFailure, GivingTheEditsUpClosesAndLeavesTheFileAsItWas) {
  EditAndLoseTheFolder();
  int Asked = 0;
  Form.OnSaveFailure = [&](const std::string&) {
    ++Asked;
    return iw::TCloseSaveChoice::csDiscard;
  };
  EXPECT_TRUE(Form.FormCloseQuery());
  EXPECT_EQ(Asked, 1);
  fs::rename(Away, Folder);
  EXPECT_EQ(iwtest::ReadFile(Map), Before);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1) << "no file left behind";
}

// The question box and the save dialog the user sees, driven by real clicks and keys.
TEST_F(CloseAfterSaveFailure, TheUserSavesTheEditsElsewhereThroughTheQuestionAndTheSaveDialog) {
  EditAndLoseTheFolder();
  const std::string Elsewhere = Home.File("Rescued.iwdx");
  std::string Question;
  bool SawSaveDialog = false;
  // Runs inside the dialogs' own loops: answers the question with a click on "Save As…", then types
  // the new file's name into the save dialog.
  sigc::connection Driver = Glib::signal_timeout().connect(
      [&] {
        if (auto* Box = FocusedDialog<Gtk::MessageDialog>()) {
          Question = Box->property_text().get_value();
          auto* SaveAs = dynamic_cast<Gtk::Button*>(Box->get_widget_for_response(2));
          if (!SaveAs) return true;
          int X = 0, Y = 0, WX = 0, WY = 0;
          SaveAs->translate_coordinates(*Box, SaveAs->get_allocated_width() / 2, SaveAs->get_allocated_height() / 2, X,
                                        Y);
          Box->get_window()->get_origin(WX, WY);
          iwtest::Xdotool({"mousemove", "--sync", std::to_string(WX + X), std::to_string(WY + Y)});
          iwtest::Xdotool({"click", "1"});
          return true;
        }
        if (FocusedDialog<Gtk::FileChooserDialog>() && !SawSaveDialog) {
          SawSaveDialog = true;
          iwtest::Xdotool({"key", "--delay", "40", "ctrl+a"});
          iwtest::Xdotool({"type", "--delay", "20", Elsewhere});
          iwtest::Xdotool({"key", "Return"});
          return false;
        }
        return true;
      },
      100);
  // Should the driver fail, nothing must hang: the dialogs are cancelled and the edits given up.
  sigc::connection Rescue = Glib::signal_timeout().connect(
      [&] {
        ADD_FAILURE() << "the dialogs were not answered in time";
        Form.OnSaveFailure = [](const std::string&) { return iw::TCloseSaveChoice::csDiscard; };
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* D = dynamic_cast<Gtk::Dialog*>(W); D && D->get_mapped()) D->response(Gtk::RESPONSE_CANCEL);
        return false;
      },
      90000);
  ASSERT_TRUE(iwtest::ShowAndFocus(Window));
  EXPECT_TRUE(Form.FormCloseQuery());
  Driver.disconnect();
  Rescue.disconnect();
  EXPECT_NE(Question.find("Unable to save " + Map), std::string::npos) << Question;
  EXPECT_TRUE(SawSaveDialog);
  ASSERT_TRUE(fs::exists(Elsewhere));
  EXPECT_TRUE(HoldsEdit(Elsewhere));
  EXPECT_FALSE(fs::exists(Map)) << "the lost folder stays lost";
}

}  // namespace
