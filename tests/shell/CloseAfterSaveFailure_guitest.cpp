// Closing an editor whose document cannot be saved keeps the edits until the user decides: retry,
// save them to another file, or give them up. The save fails because the document's folder went
// away while the document was open (which stops a save even for a user who may write anywhere).
// Closing while the map is shown read-only by a mode or the user's choice saves it all the same.
// A close asked while the document is still being saved waits for that save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>
#include <sys/file.h>
#include <unistd.h>

#include <glibmm/main.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "ProgramHooksKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/filers/IWFilers.h"
#include "platform/Registry.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWStartup.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/IW2Startup.h"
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

// The same failure in the program's own editor window, with the message boxes the start-up
// installs: closing the window shows the question once, then the save dialog with no second error
// box over it (the window losing the focus to the question must not try the save again).
class CloseProgramWindowAfterSaveFailure : public testing::Test {
 protected:
  CloseProgramWindowAfterSaveFailure() {
    iw::InstallGtkPlatform();
    iwtest::EnsureTestStyles();
    iw::InstallNativeFormat();
    iw::ProgramStartupHooks().InitializeApplication();
    fs::create_directories(Folder);
    fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
  }
  ~CloseProgramWindowAfterSaveFailure() override {
    App.reset();
    iw::FlushWorkFolderDeletions();
    iwtest::RemoveProgramGuiHooks();
  }
  iw::TMultiWindowApp& MakeApp() {
    iw::TAppEnvironment E;
    E.Hive = &Hive;
    E.SettingsRoot = "Software\\Test\\2.0";
    E.DataFolder = Home.File("data/HalvornTools/Ideaweave/2.0") + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    App = std::make_unique<iw::TMultiWindowApp>(E);
    return *App;
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv Config{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv Settings{"GSETTINGS_BACKEND", "memory"};
  std::string Folder = Home.File("maps"), Away = Home.File("gone"), Map = Home.File("maps/Trip.iwdx");
  iw::TRegistryHive Hive;
  std::unique_ptr<iw::TMultiWindowApp> App;
};

// Clicks the button of a dialog that gives Response, as the user does.
bool ClickResponse(Gtk::Dialog& Box, int Response) {
  auto* Button = dynamic_cast<Gtk::Button*>(Box.get_widget_for_response(Response));
  if (!Button || !Button->get_mapped()) return false;
  int X = 0, Y = 0, WX = 0, WY = 0;
  Button->translate_coordinates(Box, Button->get_allocated_width() / 2, Button->get_allocated_height() / 2, X, Y);
  Box.get_window()->get_origin(WX, WY);
  return iwtest::Xdotool({"mousemove", "--sync", std::to_string(WX + X), std::to_string(WY + Y)}) &&
         iwtest::Xdotool({"click", "1"});
}

TEST_F(CloseProgramWindowAfterSaveFailure, TheUserSeesTheErrorOnceThenTheSaveDialogUncovered) {
  iw::TMultiWindowApp& A = MakeApp();
  iw::TIW2EditorWindow& Window = A.OpenPath(Map);
  ASSERT_TRUE(iwtest::ShowAndFocus(Window));
  iw::TMindMap& M = Window.EditorForm().Editor().MindMap();
  M.ContentCommands().SetNodeText(M.GetCentralTheme(0), "Edited", iw::tfPlain);
  fs::rename(Folder, Away);

  // Every message box that comes up, in order, until the save dialog shows; the boxes on screen
  // together with it.
  std::vector<Gtk::Dialog*> Boxes;
  std::vector<std::string> Texts;
  int QuestionsAnswered = 0;
  bool SawSaveDialog = false;
  size_t BoxesBeforeSaveDialog = 0;
  int BoxesOverSaveDialog = 0;
  int ChooserTurns = 0;
  sigc::connection Driver = Glib::signal_timeout().connect(
      [&] {
        std::vector<Gtk::Dialog*> Shown;
        Gtk::FileChooserDialog* Chooser = nullptr;
        for (Gtk::Window* W : Gtk::Window::list_toplevels()) {
          if (!W->get_mapped()) continue;
          if (auto* C = dynamic_cast<Gtk::FileChooserDialog*>(W))
            Chooser = C;
          else if (auto* D = dynamic_cast<Gtk::Dialog*>(W))
            Shown.push_back(D);
        }
        for (Gtk::Dialog* D : Shown)
          if (std::find(Boxes.begin(), Boxes.end(), D) == Boxes.end()) {
            Boxes.push_back(D);
            auto* Box = dynamic_cast<Gtk::MessageDialog*>(D);
            Texts.push_back(Box ? Box->property_text().get_value().raw() : std::string("(a dialog)"));
          }
        if (Chooser) {
          if (!SawSaveDialog) {
            SawSaveDialog = true;
            BoxesBeforeSaveDialog = Boxes.size();
          }
          BoxesOverSaveDialog = std::max(BoxesOverSaveDialog, static_cast<int>(Shown.size()));
          // A box over the save dialog is closed; the save dialog is cancelled once it has had the
          // focus for a few turns (the window lost the focus to it: what that starts has run).
          for (Gtk::Dialog* D : Shown) D->response(Gtk::RESPONSE_OK);
          if (Chooser->is_active() && ++ChooserTurns == 4) {
            Glib::RefPtr<Gdk::Window> Root = Gdk::Window::get_default_root_window();
            Gdk::Pixbuf::create(Root, 0, 0, Root->get_width(), Root->get_height())
                ->save(iwtest::ArtefactPath("save-as-after-failed-save.png"), "png");
            Chooser->response(Gtk::RESPONSE_CANCEL);
          }
          return true;
        }
        for (Gtk::Dialog* D : Shown) {
          // The question offers "Save As…" the first time and is answered with "Discard Changes"
          // the second; any other box is closed with its own button.
          if (D->get_widget_for_response(2)) {
            if (ClickResponse(*D, QuestionsAnswered == 0 ? 2 : 3)) ++QuestionsAnswered;
          } else {
            D->response(Gtk::RESPONSE_OK);
          }
          break;
        }
        return true;
      },
      150);
  sigc::connection Rescue = Glib::signal_timeout().connect(
      [&] {
        ADD_FAILURE() << "the dialogs were not answered in time";
        Window.EditorForm().OnSaveFailure = [](const std::string&) { return iw::TCloseSaveChoice::csDiscard; };
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* D = dynamic_cast<Gtk::Dialog*>(W); D && D->get_mapped()) D->response(Gtk::RESPONSE_CANCEL);
        return false;
      },
      90000);
  // The user closes the window.
  Window.close();
  EXPECT_TRUE(iwtest::PumpUntil([&] { return !Window.get_visible(); }, 95000));
  Driver.disconnect();
  Rescue.disconnect();
  ASSERT_TRUE(SawSaveDialog);
  EXPECT_EQ(BoxesBeforeSaveDialog, 1u) << "boxes before the save dialog: " << ::testing::PrintToString(Texts);
  EXPECT_EQ(BoxesOverSaveDialog, 0) << "a box covers the save dialog";
  ASSERT_FALSE(Texts.empty());
  EXPECT_NE(Texts[0].find("Unable to save " + Map), std::string::npos) << Texts[0];
  fs::rename(Away, Folder);
}

// A close asked while the window's document is still being saved (an auto-save waiting in the
// "Saving Mind Map" window for a file another program holds) is refused without a question: the
// window stays under the save, which then writes the edits, and the next close goes through.
TEST_F(CloseProgramWindowAfterSaveFailure, ACloseAskedWhileTheDocumentIsBeingSavedWaitsForTheSave) {
  iw::TMultiWindowApp& A = MakeApp();
  iw::TIW2EditorWindow& Window = A.OpenPath(Map);
  ASSERT_TRUE(iwtest::ShowAndFocus(Window));
  iw::TMindMapEditorForm& Form = Window.EditorForm();
  iw::TMindMap& M = Form.Editor().MindMap();
  M.ContentCommands().SetNodeText(M.GetCentralTheme(0), "Edited", iw::tfPlain);
  int Asked = 0;
  Form.OnSaveFailure = [&Asked](const std::string&) {
    ++Asked;
    return iw::TCloseSaveChoice::csDiscard;
  };
  // Another program holds the document.
  int Held = ::open(Map.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Held, 0);
  ASSERT_EQ(::flock(Held, LOCK_EX), 0);
  const auto Release = [&Held] {
    if (Held < 0) return;
    ::flock(Held, LOCK_UN);
    ::close(Held);
    Held = -1;
  };
  std::optional<bool> Answer;
  // Runs inside the waiting window's loop: the close is asked, then the document let go.
  sigc::connection Driver = Glib::signal_timeout().connect(
      [&] {
        if (!iw::IsDocumentBeingSaved(Map)) return true;
        Answer = Form.FormCloseQuery();
        Release();
        return false;
      },
      50);
  sigc::connection Rescue = Glib::signal_timeout().connect(
      [&] {
        ADD_FAILURE() << "the save did not wait for the document";
        Release();
        return false;
      },
      30000);
  A.AutoSaveDocuments();
  Driver.disconnect();
  Rescue.disconnect();
  Release();
  ASSERT_TRUE(Answer.has_value());
  EXPECT_FALSE(*Answer) << "the close went through under the save";
  EXPECT_EQ(Asked, 0);
  EXPECT_EQ(A.FindEditorWindow(Map), &Window);
  EXPECT_FALSE(M.IsModified());
  EXPECT_TRUE(HoldsEdit(Map));
  EXPECT_TRUE(Form.FormCloseQuery());
}

// Quitting while the window shows its map read-only (a presentation mode or the "Read only" box)
// still saves the edits made before: the modes only stop further editing.
using CloseProgramWindowWhileReadOnly = CloseProgramWindowAfterSaveFailure;

TEST_F(CloseProgramWindowWhileReadOnly, QuittingSavesTheEditsMadeBeforeTheViewTurnedReadOnly) {
  struct TCase {
    const char* Name;
    std::function<void(iw::TMindMapEditorForm&)> MakeReadOnly;
  };
  const TCase Cases[] = {
      {"presentation mode", [](iw::TMindMapEditorForm& F) { F.SetUIMode(iw::TEditorUIMode::umPresentation); }},
      {"slide show", [](iw::TMindMapEditorForm& F) { F.SetUIMode(iw::TEditorUIMode::umSlideShow); }},
      {"read-only box", [](iw::TMindMapEditorForm& F) { F.SetUserReadOnly(true); }},
  };
  iw::TMultiWindowApp& A = MakeApp();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Text = std::string("Edited before the ") + Case.Name;
    iw::TIW2EditorWindow& Window = A.OpenPath(Map);
    ASSERT_TRUE(iwtest::ShowAndFocus(Window));
    iw::TMindMapEditorForm& Form = Window.EditorForm();
    iw::TMindMap& M = Form.Editor().MindMap();
    M.ContentCommands().SetNodeText(M.GetCentralTheme(0), Text, iw::tfPlain);
    Case.MakeReadOnly(Form);
    ASSERT_TRUE(Form.Editor().GetReadOnly());
    int Asked = 0;
    Form.OnSaveFailure = [&Asked](const std::string&) {
      ++Asked;
      return iw::TCloseSaveChoice::csDiscard;
    };
    // Quit (the menu, a logout, a signal): every window's close query runs.
    A.CloseAllDocuments();
    EXPECT_FALSE(Window.get_visible());
    EXPECT_FALSE(M.IsModified());
    EXPECT_EQ(Asked, 0);
    EXPECT_NE(iw::ReadDocumentFileXml(Map).find("text=\"" + Text + "\""), std::string::npos)
        << "the window closed without saving";
  }
}

}  // namespace
