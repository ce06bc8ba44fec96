// The save dialog of new documents under a real display, driven by real keys and clicks: a name
// typed without ".iwdx" that names an existing map once the extension is added asks before that
// map is replaced, and "No" lets the user choose again. The open dialog shows its title and file
// types and opens a map named without its extension.
#include "shell/gui/NewDocumentDialogs.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/treeview.h>

#include <filesystem>

#include "TestKit.h"
#include "foundation/gui/CondMsgDlg.h"
#include "gui/GuiDriver.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWApps.h"

namespace {

namespace fs = std::filesystem;

template <class TDialog>
TDialog* ShownDialog() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (auto* D = dynamic_cast<TDialog*>(W); D && D->get_mapped()) return D;
  return nullptr;
}

// The rows of the file list inside a file chooser (0 while it has none or none is found).
int FileListRows(Gtk::Widget& Widget) {
  if (auto* View = dynamic_cast<Gtk::TreeView*>(&Widget))
    if (Glib::RefPtr<Gtk::TreeModel> Model = View->get_model(); Model && !Model->children().empty())
      return static_cast<int>(Model->children().size());
  if (auto* Container = dynamic_cast<Gtk::Container*>(&Widget))
    for (Gtk::Widget* Child : Container->get_children())
      if (const int Rows = FileListRows(*Child)) return Rows;
  return 0;
}

// A real click in the middle of Button.
void Click(Gtk::Window& Window, Gtk::Widget& Button) {
  int X = 0, Y = 0, WX = 0, WY = 0;
  Button.translate_coordinates(Window, Button.get_allocated_width() / 2, Button.get_allocated_height() / 2, X, Y);
  Window.get_window()->get_origin(WX, WY);
  iwtest::Xdotool({"mousemove", "--sync", std::to_string(WX + X), std::to_string(WY + Y)});
  iwtest::Xdotool({"click", "1"});
}

// Gives the save dialog the keyboard and types Name as the file's name, then Return.
void TypeName(Gtk::FileChooserDialog& Chooser, const std::string& Name) {
  if (!Chooser.has_toplevel_focus()) {
    iwtest::Xdotool({"windowfocus", "--sync", iwtest::XWindowId(Chooser)});
    iwtest::PumpUntil([&] { return Chooser.has_toplevel_focus(); });
  }
  iwtest::Xdotool({"key", "--delay", "40", "ctrl+a"});
  iwtest::Xdotool({"type", "--delay", "20", Name});
  // The name entry's completion reads the folders of what is typed in the background; answered
  // while it still reads, GTK drops the reading's strings unfreed.
  iwtest::PumpFor(1000);
  iwtest::Xdotool({"key", "Return"});
}

class NewDocumentDialog : public testing::Test {
 protected:
  NewDocumentDialog() {
    iw::InstallGtkPlatform();
    fs::create_directories(Folder);
    iwtest::WriteFile(Existing, Before);
  }

  // Runs the dialog; the user types "Plan", then answers the question with Answer; after "No" the
  // user types "Plan 2". Returns the dialog's answer.
  std::string Run(iw::TMsgDlgBtn Answer) {
    int Stage = 0;
    sigc::connection Driver = Glib::signal_timeout().connect(
        [&] {
          auto* Chooser = ShownDialog<Gtk::FileChooserDialog>();
          auto* Box = ShownDialog<Gtk::MessageDialog>();
          if (Stage == 0 && Chooser && Chooser->has_toplevel_focus()) {
            Stage = 1;
            TypeName(*Chooser, "Plan");
          } else if (Stage == 1 && Box) {
            Question = Box->property_text().get_value();
            iwtest::GrabWindow(*Box)->save(iwtest::ArtefactPath("new-document-replace-question.png"), "png");
            if (Gtk::Widget* B = Box->get_widget_for_response(iw::ModalResultOf(Answer))) {
              Stage = 2;
              Click(*Box, *B);
            }
          } else if (Stage == 2 && !Box && Chooser) {
            Stage = 3;
            ChoseAgain = true;
            TypeName(*Chooser, "Plan 2");
          }
          return Stage < 3;
        },
        100);
    // Should the driver fail, nothing must hang.
    sigc::connection Rescue = Glib::signal_timeout().connect(
        [&] {
          ADD_FAILURE() << "the dialogs were not answered in time";
          for (Gtk::Window* W : Gtk::Window::list_toplevels())
            if (auto* D = dynamic_cast<Gtk::Dialog*>(W); D && D->get_mapped()) D->response(Gtk::RESPONSE_CANCEL);
          return true;
        },
        90000);
    const std::string Result = iw::AskNewDocumentFile(Folder, "", "Ideas");
    Driver.disconnect();
    Rescue.disconnect();
    return Result;
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  // The save dialog keeps its settings and recent files: in memory and in the test's home.
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv Settings{"GSETTINGS_BACKEND", "memory"};
  std::string Folder = Home.File("maps"), Existing = Home.File("maps/Plan.iwdx");
  const std::string Before = "the user's map";
  std::string Question;
  bool ChoseAgain = false;
};

TEST_F(NewDocumentDialog, AMapThatTheAddedExtensionNamesIsKeptWhenTheUserSaysNoAndTheUserChoosesAgain) {
  const std::string Path = Run(iw::TMsgDlgBtn::mbNo);
  EXPECT_NE(Question.find("\"Plan.iwdx\" already exists"), std::string::npos) << Question;
  EXPECT_TRUE(ChoseAgain) << "the save dialog shows again";
  EXPECT_EQ(iwtest::ReadFile(Existing), Before) << "the existing map is not replaced";
  EXPECT_EQ(Path, Home.File("maps/Plan 2.iwdx"));
  EXPECT_TRUE(fs::exists(Path));
}

TEST_F(NewDocumentDialog, AMapThatTheAddedExtensionNamesIsReplacedWhenTheUserSaysYes) {
  const std::string Path = Run(iw::TMsgDlgBtn::mbYes);
  EXPECT_NE(Question.find("\"Plan.iwdx\" already exists"), std::string::npos) << Question;
  EXPECT_FALSE(ChoseAgain);
  EXPECT_EQ(Path, Existing);
  EXPECT_NE(iwtest::ReadFile(Existing), Before) << "a new empty map";
  EXPECT_FALSE(fs::exists(Home.File("maps/Plan 2.iwdx")));
}

TEST_F(NewDocumentDialog, TheOpenDialogOffersTheFileTypesAndAddsTheMapsExtension) {
  std::string Title;
  std::vector<std::string> Types;
  bool Multiple = false;
  sigc::connection Driver = Glib::signal_timeout().connect(
      [&] {
        auto* Chooser = ShownDialog<Gtk::FileChooserDialog>();
        if (!Chooser || !Chooser->has_toplevel_focus()) return true;
        // The chooser reads the folder in the background: answered while it still reads, GTK drops
        // the reading's strings unfreed. Its file list shows the map once the reading is done.
        if (FileListRows(*Chooser) == 0) return true;
        Title = Chooser->get_title();
        for (const auto& F : Chooser->list_filters()) Types.push_back(F->get_name());
        Multiple = Chooser->get_select_multiple();
        iwtest::PumpFor(200);
        // "Plan" names the existing map once ".iwdx" is added.
        TypeName(*Chooser, Folder + "/Plan");
        return false;
      },
      100);
  sigc::connection Rescue = Glib::signal_timeout().connect(
      [&] {
        ADD_FAILURE() << "the open dialog was not answered in time";
        if (auto* D = ShownDialog<Gtk::FileChooserDialog>()) D->response(Gtk::RESPONSE_CANCEL);
        return true;
      },
      90000);
  const std::vector<std::string> Files = iw::AskDocumentsToOpen(Folder, iw::TAppForm::afMultiWindow);
  Driver.disconnect();
  Rescue.disconnect();
  EXPECT_EQ(Title, "Open Mind Map");
  ASSERT_EQ(Types.size(), 6u);
  EXPECT_EQ(Types.front(), "Ideaweave Mind Map (.iwdx)");
  EXPECT_EQ(Types.back(), "Import pdf bookmarks (.pdf)");
  EXPECT_TRUE(Multiple);
  EXPECT_EQ(Files, std::vector<std::string>{Existing});
}

}  // namespace
