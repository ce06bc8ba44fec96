// The recent-files list in a window of its own beside an editor, driven with real keys and clicks:
// the history listed by name, opening with the mouse and the keyboard, a file deleted outside the
// program leaving the list, the rename that would replace another file, deleting to the trash, and a
// document out of reach listed as unavailable.
#include "shell/gui/DocumentsExplorerFrm.h"

#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "TrashKit.h"
#include "editor/StorageMindMapEditors.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/IWImages.h"
#include "gui/DialogDrivers.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/filers/IWFilers.h"
#include "platform/Actions.h"
#include "platform/Notices.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/DocumentServices.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"

namespace {

namespace fs = std::filesystem;

class DocumentsExplorer : public testing::Test {
 protected:
  void SetUp() override {
    iw::InstallGtkPlatform();
    iwtest::EnsureTestStyles();
    iw::InstallNativeFormat();
    fs::create_directories(Docs);
    for (const char* Name : {"Beta 10", "Alpha", "Beta 9"}) {
      fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Doc(Name));
      iw::GetDocumentServices().AddDocument(Doc(Name));
    }
    EditorWindow.set_default_size(600, 400);
    EditorWindow.add(Form);
    // The editor of the window is the program's current editor, as the main window makes it.
    iw::SetCurrentEditor(iw::IMindMapEditorInterfacePtr(std::shared_ptr<void>(), &Form.Editor()));
    EditorWindow.show_all();
  }
  void TearDown() override {
    if (Explorer) Explorer->Close();
    Explorer.reset();
    iw::ReleaseCurrentEditor(&Form.Editor());
    // The editor's document goes before its provider.
    Form.Editor().CloseDocument();
    EditorWindow.remove();
    iw::TMindMapProvider* Files = iw::GetDocumentServices().GetProvider();
    iw::FreeDocumentServices();
    if (Files) iw::MindMapProviders().Remove(Files);
    iw::FlushWorkFolderDeletions();
  }
  std::string Doc(const std::string& Name) const { return Docs + "/" + Name + ".iwdx"; }

  void OpenExplorer() {
    Explorer = std::make_unique<iw::TDocumentsExplorerForm>();
    Explorer->SetBounds(40, 40, 420, 420);
    Explorer->ShowForm();
    ASSERT_NE(Explorer->HostWindow(), nullptr);
    ASSERT_TRUE(iwtest::ShowAndFocus(*Explorer->HostWindow()));
    ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->Treeview.get_allocated_height() > 50; }));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> N;
    for (const iw::TFileListItem& Item : Explorer->Items()) N.push_back(Item.Name);
    return N;
  }
  int RowOf(const std::string& Name) const {
    for (size_t I = 0; I < Explorer->Items().size(); ++I)
      if (Explorer->Items()[I].Name == Name) return static_cast<int>(I);
    return -1;
  }
  bool ClickRow(const std::string& Name, int Repeat = 1) {
    const int Row = RowOf(Name);
    if (Row < 0) return false;
    Gdk::Rectangle R;
    Gtk::TreeModel::Path Path;
    Path.push_back(Row);
    Explorer->Treeview.get_cell_area(Path, *Explorer->Treeview.get_column(0), R);
    int X = 0, Y = 0, WX = 0, WY = 0;
    Explorer->Treeview.convert_bin_window_to_widget_coords(R.get_x() + 40, R.get_y() + R.get_height() / 2, X, Y);
    Explorer->Treeview.translate_coordinates(*Explorer->HostWindow(), X, Y, WX, WY);
    const bool Ok = iwtest::Xdotool({"mousemove", "--window", iwtest::XWindowId(*Explorer->HostWindow()),
                                     std::to_string(WX), std::to_string(WY)}) &&
                    iwtest::Xdotool({"click", "--repeat", std::to_string(Repeat), "--delay", "80", "1"});
    iwtest::PumpFor(150);
    return Ok;
  }
  static bool Keys(const std::vector<std::string>& K) {
    const bool Ok = iwtest::PressKeys(K);
    iwtest::PumpFor(150);
    return Ok;
  }
  // F2 reaches the list only while its window has the keyboard and a row of a document is focused
  // (which enables Rename): each is waited for, as is the edit it opens.
  bool StartRenaming(const std::string& Name) {
    if (!iwtest::ShowAndFocus(*Explorer->HostWindow())) return false;
    const bool Ready = iwtest::PumpUntil([&] {
      Explorer->UpdateActions();
      return RowOf(Name) >= 0 && Explorer->FocusedIndex() == RowOf(Name) && !Explorer->NameEditing() &&
             Explorer->Action(iw::TRecentFilesAction::rfaRename).Enabled();
    });
    return Ready && Keys({"F2"}) && iwtest::PumpUntil([&] { return Explorer->NameEditing(); });
  }
  std::string EditorPath() {
    iw::TMindMapStorage* S = Form.Editor().GetStorage();
    return S ? S->GetPath() : std::string();
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv Config{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv Cache{"XDG_CACHE_HOME", Home.File("cache").c_str()};
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  std::string Docs = Home.File("docs");
  iw::TIWImagesDM Images;
  Gtk::Window EditorWindow;
  iw::TMindMapEditorForm Form;
  std::unique_ptr<iw::TDocumentsExplorerForm> Explorer;
};

TEST_F(DocumentsExplorer, ListsTheHistoryByNameOpensTheChosenDocumentAndDropsDeletedFiles) {
  OpenExplorer();
  // The history is newest first; the list is by name, digit runs as numbers.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta 9", "Beta 10"}));
  EXPECT_EQ(Explorer->FocusedIndex(), -1);

  ASSERT_TRUE(ClickRow("Beta 9", 2));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return EditorPath() == Doc("Beta 9"); }));
  // The editor's document moved to the top of the history and stays selected in the list.
  EXPECT_EQ(Explorer->Services().GetPaths().front(), Doc("Beta 9"));
  EXPECT_EQ(Explorer->FocusedIndex(), RowOf("Beta 9"));

  ASSERT_TRUE(Keys({"Down", "Return"}));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return EditorPath() == Doc("Beta 10"); }));
  EXPECT_EQ(Explorer->FocusedIndex(), RowOf("Beta 10"));

  // A file deleted outside the program leaves the list on the next check of the history.
  fs::remove(Doc("Alpha"));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return RowOf("Alpha") < 0; }, 5000));
  EXPECT_EQ(Explorer->Services().IndexOf(Doc("Alpha")), -1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Beta 9", "Beta 10"}));
  EXPECT_EQ(Explorer->FocusedIndex(), RowOf("Beta 10"));
}

TEST_F(DocumentsExplorer, RenamesInPlaceButNeverOverAnotherFileAndDeletesAfterTheQuestion) {
  OpenExplorer();
  ASSERT_TRUE(ClickRow("Alpha"));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return EditorPath() == Doc("Alpha"); }));

  // Another case is another file here: renaming onto "beta 9" is fine, onto "Beta 9" is refused.
  std::vector<std::string> Shown;
  iw::SetNoticeHandler([&](const iw::TNotice& N) { Shown.push_back(N.Text); });
  struct TRename {
    std::string Name;
    std::function<bool()> Done;
  };
  const TRename Renames[] = {
      {"Beta 9", [&] { return !Shown.empty(); }},
      {"beta 9", [&] { return fs::exists(Doc("beta 9")) && RowOf("beta 9") >= 0; }},
  };
  for (const TRename& R : Renames) {
    SCOPED_TRACE(R.Name);
    ASSERT_TRUE(StartRenaming("Alpha"));  // the refused name leaves it as it was
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(iwtest::Xdotool({"type", "--delay", "30", R.Name}));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(iwtest::PumpUntil(R.Done));
    ASSERT_TRUE(iwtest::PumpUntil([&] { return !Explorer->NameEditing(); }));
  }
  iw::SetNoticeHandler(nullptr);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], "File Beta 9 already exists");
  EXPECT_TRUE(fs::exists(Doc("Beta 9")));
  EXPECT_TRUE(fs::exists(Doc("beta 9")));
  EXPECT_FALSE(fs::exists(Doc("Alpha")));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return EditorPath() == Doc("beta 9"); })) << "the open document follows its file";
  EXPECT_EQ(Explorer->Services().IndexOf(Doc("beta 9")), 0);
  ASSERT_GE(RowOf("beta 9"), 0);
  EXPECT_EQ(Explorer->FocusedIndex(), RowOf("beta 9"));

  iwtest::TTrashHome Trash;
  // Delete asks about the full path and where the file goes; No keeps the file, Yes moves it to the
  // trash and drops its entry.
  for (const bool Confirm : {false, true}) {
    std::string Question;
    ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->FocusedIndex() == RowOf("beta 9") && RowOf("beta 9") >= 0; }));
    iwtest::TDialogDriver<Gtk::MessageDialog> Driver([&](Gtk::MessageDialog& D) {
      Question = D.property_text().get_value().raw();
      iwtest::PressKeys({Confirm ? "Return" : "Escape"});
    });
    ASSERT_TRUE(iwtest::ShowAndFocus(*Explorer->HostWindow()));
    ASSERT_TRUE(Keys({"Delete"}));
    ASSERT_TRUE(iwtest::PumpUntil([&] { return Driver.Acted(); }));
    ASSERT_TRUE(iwtest::PumpUntil([&] { return fs::exists(Doc("beta 9")) == !Confirm; }));
    iwtest::PumpFor(150);
    EXPECT_EQ(Question, "Move " + Doc("beta 9") + " to the trash?");
    EXPECT_EQ(fs::exists(Doc("beta 9")), !Confirm);
  }
  EXPECT_TRUE(iwtest::TakeBackFromTrash(Doc("beta 9")));
  EXPECT_LT(RowOf("beta 9"), 0);
  EXPECT_EQ(Explorer->Services().IndexOf(Doc("beta 9")), -1);
}

// A document whose folder went away with it (a drive not mounted) stays listed, marked unavailable;
// selecting it opens nothing, and Delete only takes its entry off the list.
TEST_F(DocumentsExplorer, ADocumentOutOfReachIsListedUnavailableAndDeleteOnlyForgetsIt) {
  fs::create_directories(Home.File("stick"));
  const std::string Away = Home.File("stick/Gamma.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Away);
  iw::GetDocumentServices().AddDocument(Away);
  fs::rename(Home.File("stick"), Home.File("stick elsewhere"));
  OpenExplorer();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta 9", "Beta 10", "Gamma (unavailable)"}));

  ASSERT_TRUE(ClickRow("Gamma (unavailable)"));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->FocusedIndex() == RowOf("Gamma (unavailable)"); }));
  std::string Question;
  iwtest::TDialogDriver<Gtk::MessageDialog> Driver([&](Gtk::MessageDialog& D) {
    Question = D.property_text().get_value().raw();
    iwtest::PressKeys({"Return"});
  });
  ASSERT_TRUE(iwtest::ShowAndFocus(*Explorer->HostWindow()));
  ASSERT_TRUE(Keys({"Delete"}));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Driver.Acted() && RowOf("Gamma (unavailable)") < 0; }));
  EXPECT_EQ(Question, Away + " cannot be reached now. Remove it from the list?");
  EXPECT_EQ(Explorer->Services().IndexOf(Away), -1);
  EXPECT_TRUE(fs::exists(Home.File("stick elsewhere/Gamma.iwdx"))) << "no file was touched";
  EXPECT_EQ(EditorPath(), "") << "selecting it opened nothing";
}

}  // namespace
