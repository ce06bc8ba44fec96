// The favourites and search-in-folders windows of the running application: a favourite added from
// the editor's menu is listed after a restart, with its thumbnail, and can be removed or opened
// there; the folder search runs after typing, asks for folders first, and a result opens its map
// with the topic selected.
#include "shell/gui/IW2SearchForms.h"

#include <gdkmm/pixbuf.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "platform/Registry.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalStorages.h"
#include "storage/Favorites.h"
#include "storage/ThumbnailManagers.h"

namespace {

namespace fs = std::filesystem;
using namespace iwtest;

class SearchWindows : public testing::Test {
 protected:
  SearchWindows() {
    iw::InstallGtkPlatform();
    iwtest::EnsureTestStyles();
    iw::InstallNativeFormat();
    ClearFormStates();
    ForgetFavorites();
  }
  ~SearchWindows() override {
    App.reset();
    ClearFormStates();
    ForgetFavorites();
    iw::FlushWorkFolderDeletions();
  }
  static void ClearFormStates() {
    iw::TRegistryHive Empty;
    iw::TRegistry Registry(Empty);
    Registry.OpenKey("FormStore", true);
    iw::FormStateStore().LoadFromRegistry(Registry);
  }
  // What a new process starts with: no favourites in memory.
  static void ForgetFavorites() {
    while (!iw::FavoritesStore().Items().empty()) iw::FavoritesStore().Remove(iw::FavoritesStore().Items().front());
  }
  iw::TMultiWindowApp& MakeApp() {
    iw::TAppEnvironment E;
    E.Hive = &Hive;
    E.SettingsRoot = "Software\\Test\\2.0";
    E.DataFolder = Home.File("data/HalvornTools/Ideaweave/2.0") + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    App.reset();
    App = std::make_unique<iw::TMultiWindowApp>(E);
    return *App;
  }
  // A native document whose central theme has one child topic per text.
  std::string WriteMap(const std::string& Name, const std::vector<std::string>& Texts) {
    iw::TMindMap Map;
    {
      iw::TMapUpdate Update(Map);
      Map.InitNew(fs::path(Name).stem().string(), "", iw::TNewMapContent::nmCentralTheme);
      double X = 100;
      for (const std::string& T : Texts) Map.NewNode(Map.GetCentralTheme(0), {X += 150, 0})->SetText(T, iw::tfPlain);
    }
    for (int I = 0; I < Map.GetNodeCount(); ++I) Map.GetNode(I)->EnsureGuid();
    const std::string Path = Home.File(Name);
    fs::create_directories(fs::path(Path).parent_path());
    iwtest::WriteFile(Path, Map.SaveToText(iw::TMindMapFormatKind::mfkNative));
    return Path;
  }
  iw::TIW2EditorWindow& Open(const std::string& Path) {
    iw::TIW2EditorWindow& W = App->OpenPath(Path);
    EXPECT_TRUE(ShowAndFocus(W));
    PumpFor(100);
    return W;
  }
  static bool ChooseFromMainMenu(iw::TIW2EditorWindow& Window, const std::string& Caption,
                                 const std::vector<std::string>& Path) {
    for (const iw::TEditorMenus::TMainMenu& M : Window.EditorForm().Menus().MainMenus())
      if (M.Caption == Caption) {
        auto* Bar = dynamic_cast<Gtk::MenuItem*>(M.Menu->get_attach_widget());
        return Bar && PointAt(*Bar, TPointerAction::paClick) && ChooseFromMenu(*M.Menu, Path);
      }
    return false;
  }
  static std::vector<std::string> Rows(iw::TIW2SearchForm& Form) {
    std::vector<std::string> Out;
    for (const Gtk::TreeRow& R : Form.Treeview.get_model()->children())
      Out.push_back(Glib::ustring(R[Form.Columns.Name]) + "|" + Glib::ustring(R[Form.Columns.Detail]));
    return Out;
  }
  // Clicks row Row of the list in the given column.
  static bool ClickRow(iw::TIW2SearchForm& Form, int Row, Gtk::TreeViewColumn* Column) {
    Gdk::Rectangle Cell;
    Form.Treeview.get_cell_area(Gtk::TreeModel::Path(std::to_string(Row)), *Column, Cell);
    int X = 0, Y = 0;
    Form.Treeview.convert_bin_window_to_widget_coords(Cell.get_x(), Cell.get_y(), X, Y);
    return ClickIn(Form.Treeview, Gdk::Rectangle(X, Y, Cell.get_width(), Cell.get_height()));
  }
  // The popup menu on screen.
  static Gtk::Menu* ShownPopup() {
    for (Gtk::Window* W : Gtk::Window::list_toplevels())
      if (auto* M = dynamic_cast<Gtk::Menu*>(W->get_child()); M && M->get_mapped()) return M;
    return nullptr;
  }
  // Chooses Caption from the list's context menu, opened with a right click on the list.
  static bool ChooseFromListMenu(iw::TIW2SearchForm& Form, const std::string& Caption) {
    int X = 0, Y = 0;
    auto* Top = dynamic_cast<Gtk::Window*>(Form.Treeview.get_toplevel());
    if (!Top ||
        !Form.Treeview.translate_coordinates(*Top, Form.Treeview.get_allocated_width() / 2,
                                             Form.Treeview.get_allocated_height() - 10, X, Y) ||
        !Xdotool({"mousemove", "--window", XWindowId(*Top), std::to_string(X), std::to_string(Y)}) ||
        !Xdotool({"click", "3"}) || !PumpUntil([] { return ShownPopup() != nullptr; }))
      return false;
    return ChooseFromMenu(*ShownPopup(), {Caption});
  }
  // The number of different colours of a picture: a blank thumbnail has two (frame and fill).
  static size_t ColourCount(const Cairo::RefPtr<Cairo::ImageSurface>& Picture) {
    std::set<uint32_t> Colours;
    Picture->flush();
    for (int Y = 0; Y < Picture->get_height(); ++Y) {
      const auto* Line = reinterpret_cast<const uint32_t*>(Picture->get_data() + Y * Picture->get_stride());
      Colours.insert(Line, Line + Picture->get_width());
    }
    return Colours.size();
  }
  void SaveShot(iw::TIW2SearchForm& Form, const std::string& Name) {
    if (Glib::RefPtr<Gdk::Pixbuf> Shot = GrabWindow(*Form.HostWindow()))
      Shot->save(std::string(IW_BINARY_DIR) + "/" + Name, "png");
  }

  TTempDir Home;
  TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iw::TRegistryHive Hive;
  // The program's icons, as start-up makes them.
  iw::TIWImagesDM Images;
  std::unique_ptr<iw::TMultiWindowApp> App;
};

TEST_F(SearchWindows, AFavouriteAddedFromTheMenuIsListedAfterARestartAndCanBeOpenedOrRemoved) {
  const std::string Plan = WriteMap("Documents/Plan.iwdx", {"goal"});
  const std::string Notes = WriteMap("Documents/Notes.iwdx", {"todo"});
  MakeApp();
  iw::TIW2EditorWindow& First = Open(Plan);
  ASSERT_TRUE(ChooseFromMainMenu(First, "File", {"Share", "Add to Favorites"}));
  ASSERT_TRUE(PumpUntil([&] { return iw::FavoritesStore().Items() == std::vector<std::string>{Plan}; }));
  App->SaveState();
  App.reset();
  EXPECT_TRUE(fs::exists(Home.File("data/HalvornTools/Ideaweave/2.0/Settings/favorites.txt")));
  ForgetFavorites();

  MakeApp();
  iw::TIW2EditorWindow& Second = Open(Notes);
  ASSERT_TRUE(ChooseFromMainMenu(Second, "File", {"Favorites\xE2\x80\xA6"}));
  ASSERT_TRUE(PumpUntil([&] { return App->FavoritesWindow() && App->FavoritesWindow()->get_mapped(); }));
  iw::TIW2SearchForm& Favorites = *App->FavoritesWindow();
  ASSERT_EQ(Rows(Favorites).size(), 1u);
  EXPECT_EQ(Rows(Favorites)[0].substr(0, 10), "Plan.iwdx|");
  EXPECT_FALSE(Favorites.EmptyLabel.get_visible());
  SaveShot(Favorites, "favorites-window.png");
  Favorites.SetShowDateModified(false);
  EXPECT_EQ(Rows(Favorites)[0], "Plan.iwdx|");
  Favorites.SetShowDateModified(true);

  // A click on the name opens the document and leaves no row selected.
  ASSERT_TRUE(ClickRow(Favorites, 0, Favorites.Treeview.get_column(1)));
  ASSERT_TRUE(PumpUntil([&] { return App->FindEditorWindow(Plan) != nullptr; }));
  PumpFor(100);
  EXPECT_EQ(Favorites.Treeview.get_selection()->count_selected_rows(), 0);

  // A click on the remove mark takes it out of the favourites, without opening anything.
  // Xvfb has no window manager to keep the tool window above the new editor window.
  Favorites.HostWindow()->get_window()->raise();
  ASSERT_TRUE(ShowAndFocus(*Favorites.HostWindow()));
  ASSERT_TRUE(ClickRow(Favorites, 0, Favorites.RemoveColumn()));
  ASSERT_TRUE(PumpUntil([&] { return Rows(Favorites).empty(); }));
  EXPECT_TRUE(iw::FavoritesStore().Items().empty());
  EXPECT_TRUE(Favorites.EmptyLabel.get_visible());
  EXPECT_EQ(Favorites.EmptyLabel.get_text(), "No Favorites defined");

  // Escape closes the window; the next show makes a new one.
  ASSERT_TRUE(PressKeys({"Escape"}));
  ASSERT_TRUE(PumpUntil([&] { return App->FavoritesWindow() == nullptr; }));
}

TEST_F(SearchWindows, TheFolderSearchAsksForFoldersFirstAndOpensAResultWithItsTopicSelected) {
  WriteMap("Maps/Alpha.iwdx", {"quarterly budget", "people"});
  WriteMap("Maps/deeper/Beta.iwdx", {"holiday"});
  WriteMap("Maps/.hidden/Gamma.iwdx", {"budget hidden"});
  // Refused by the reader: the search passes over it and says so under the list.
  iwtest::WriteFile(Home.File("Maps/Broken.iwdx"), "no archive and no map");
  const std::string Start = WriteMap("Documents/Start.iwdx", {"start"});
  const std::string Alpha = Home.File("Maps/Alpha.iwdx");
  MakeApp();
  iw::TIW2EditorWindow& Window = Open(Start);
  ASSERT_TRUE(ChooseFromMainMenu(Window, "File", {"Search in Directories\xE2\x80\xA6"}));
  ASSERT_TRUE(PumpUntil([&] { return App->DirectorySearchWindow() && App->DirectorySearchWindow()->get_mapped(); }));
  iw::TIW2SearchForm& Search = *App->DirectorySearchWindow();
  int Asked = 0;
  std::optional<std::vector<std::string>> Answer;  // Cancel first
  // Timed from the last key the edit took, not from when xdotool returned: on a busy machine that
  // can be most of the delay later.
  std::chrono::steady_clock::time_point LastKey, AskedAt;
  Search.SearchEdit.signal_changed().connect([&] { LastKey = std::chrono::steady_clock::now(); });
  Search.OnEditDirectories = [&](const std::vector<std::string>& Current) {
    ++Asked;
    AskedAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(Current.empty() || Current == std::vector<std::string>{Home.File("Maps")});
    return Answer;
  };

  // Typing without folders asks for them a second after the last key; Cancel leaves the list empty.
  ASSERT_TRUE(ShowAndFocus(*Search.HostWindow()));
  Search.SearchEdit.grab_focus();
  ASSERT_TRUE(Xdotool({"type", "--delay", "40", "BUDGET"}));
  ASSERT_TRUE(PumpUntil([&] { return Asked == 1; }));
  EXPECT_EQ(Search.SearchEdit.get_text(), "BUDGET");
  EXPECT_GE(AskedAt - LastKey, std::chrono::milliseconds(900)) << "not before the delay";
  EXPECT_TRUE(Rows(Search).empty());
  EXPECT_FALSE(Search.SkippedLabel.get_visible());

  // With the folder given through the options button the search runs at once.
  Answer = std::vector<std::string>{Home.File("Maps")};
  ASSERT_TRUE(ClickWidget(Search.OptionsBtn));
  ASSERT_TRUE(PumpUntil([&] { return !Rows(Search).empty() && !Search.Searching(); }, 30000));
  EXPECT_EQ(Rows(Search), std::vector<std::string>{"Alpha.iwdx|quarterly budget"}) << "hidden folders are skipped";
  EXPECT_FALSE(Search.Progress.get_visible());
  EXPECT_TRUE(Search.SkippedLabel.get_mapped());
  EXPECT_EQ(Search.SkippedLabel.get_text(), "1 document could not be searched");
  SaveShot(Search, "search-window.png");

  ASSERT_TRUE(ClickRow(Search, 0, Search.Treeview.get_column(0)));
  ASSERT_TRUE(PumpUntil([&] { return App->FindEditorWindow(Alpha) != nullptr; }));
  iw::TMindMap& Map = App->FindEditorWindow(Alpha)->EditorForm().Editor().MindMap();
  ASSERT_NE(Map.Selection().GetSelectedNode(), nullptr);
  EXPECT_EQ(Map.Selection().GetSelectedNode()->GetPlainText(), "quarterly budget");

  // The folders stay with the window's state for the next run.
  ASSERT_TRUE(Search.Close());
  iw::TDictionary State;
  ASSERT_TRUE(iw::FormStateStore().GetStateDictionary(iw::DirectorySearchStateName, State));
  EXPECT_EQ(iw::SearchPathDirectories(State.GetValue("SearchPath")), std::vector<std::string>{Home.File("Maps")});
}

// Each window opened from the editor's menu takes the keyboard, with no window manager to hand it
// over, and Escape closes it: in the favourites the keyboard is in the list, in the folder search
// in the search box.
TEST_F(SearchWindows, EachWindowOpenedFromTheMenuClosesOnEscape) {
  const std::string Start = WriteMap("Documents/Start.iwdx", {"start"});
  MakeApp();
  iw::TIW2EditorWindow& Window = Open(Start);
  struct TCase {
    const char* Item;
    std::function<iw::TIW2SearchForm*()> Shown;
  };
  const TCase Cases[] = {
      {"Favorites\xE2\x80\xA6", [&] { return App->FavoritesWindow(); }},
      {"Search in Directories\xE2\x80\xA6", [&] { return App->DirectorySearchWindow(); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Item);
    ASSERT_TRUE(ChooseFromMainMenu(Window, "File", {C.Item}));
    ASSERT_TRUE(PumpUntil([&] {
      iw::TIW2SearchForm* Form = C.Shown();
      return Form && Form->get_mapped() && Form->HostWindow()->has_toplevel_focus();
    })) << "the window has the keyboard";
    iw::TIW2SearchForm& Form = *C.Shown();
    Gtk::Widget& Typed =
        Form.Kind() == iw::TSearchFormKind::sfkFavorites ? static_cast<Gtk::Widget&>(Form.Treeview) : Form.SearchEdit;
    ASSERT_TRUE(PumpUntil([&] { return Typed.has_focus(); }));
    ASSERT_TRUE(PressKeys({"Escape"}));
    ASSERT_TRUE(PumpUntil([&] { return C.Shown() == nullptr; }));
  }
}

// With thumbnails on, a listed document shows a picture of its map as tall as its row, made after
// the window showed; the choice made in the context menu is kept for the next window.
TEST_F(SearchWindows, AFavouriteShowsItsThumbnailAndTheChoiceOutlivesTheWindow) {
  iw::SetDocumentThumbnailRenderer(iw::PaintDocumentThumbnail);
  struct TRendererGuard {
    ~TRendererGuard() { iw::SetDocumentThumbnailRenderer(nullptr); }
  } RendererGuard;
  const std::string Plan = WriteMap("Documents/Plan.iwdx", {"goal", "budget", "people", "timeline"});
  const std::string Start = WriteMap("Documents/Start.iwdx", {"start"});
  MakeApp();
  iw::FavoritesStore().Add(Plan);
  Open(Start);
  const iw::TThumbnailManager* Thumbnails = iw::TThumbnailManagerAccess::FindManager(App->GetFilesProvider());
  ASSERT_NE(Thumbnails, nullptr);
  const iw::TPixelSize Size = Thumbnails->GetSize();
  auto Show = [&]() -> iw::TIW2SearchForm& {
    App->ShowFavoritesWindow();
    EXPECT_TRUE(PumpUntil([&] { return App->FavoritesWindow() && App->FavoritesWindow()->get_mapped(); }));
    EXPECT_TRUE(ShowAndFocus(*App->FavoritesWindow()->HostWindow()));
    return *App->FavoritesWindow();
  };
  auto RowHeight = [](iw::TIW2SearchForm& Form) {
    Gdk::Rectangle Cell;
    Form.Treeview.get_background_area(Gtk::TreeModel::Path("0"), *Form.Treeview.get_column(1), Cell);
    return Cell.get_height();
  };

  iw::TIW2SearchForm* Favorites = &Show();
  ASSERT_TRUE(Favorites->ShowThumbnails()) << "on by default";
  ASSERT_TRUE(PumpUntil([&] { return !Favorites->ThumbnailsPending(); }, 30000));
  PumpFor(100);
  Cairo::RefPtr<Cairo::ImageSurface> Picture = Favorites->RowPicture(0);
  ASSERT_TRUE(Picture);
  EXPECT_EQ(Picture->get_width(), Size.Width);
  EXPECT_EQ(Picture->get_height(), Size.Height);
  EXPECT_GT(ColourCount(Picture), 8u) << "the map is painted, not a blank frame";
  EXPECT_GE(RowHeight(*Favorites), Size.Height + 2);
  SaveShot(*Favorites, "favorites-thumbnails.png");

  // Off: the document's icon in a low row; the choice survives closing the window.
  ASSERT_TRUE(ChooseFromListMenu(*Favorites, "Show thumbnails"));
  ASSERT_TRUE(PumpUntil([&] { return !Favorites->ShowThumbnails(); }));
  PumpFor(100);
  EXPECT_LT(Favorites->RowPicture(0)->get_height(), Size.Height);
  EXPECT_LT(RowHeight(*Favorites), Size.Height);
  ASSERT_TRUE(PressKeys({"Escape"}));
  ASSERT_TRUE(PumpUntil([&] { return App->FavoritesWindow() == nullptr; }));
  Favorites = &Show();
  EXPECT_FALSE(Favorites->ShowThumbnails());

  // And on again from the menu: the stored picture comes back without painting anew.
  ASSERT_TRUE(ChooseFromListMenu(*Favorites, "Show thumbnails"));
  ASSERT_TRUE(PumpUntil([&] { return Favorites->ShowThumbnails(); }));
  Picture = Favorites->RowPicture(0);
  ASSERT_TRUE(Picture);
  EXPECT_EQ(Picture->get_width(), Size.Width);
  EXPECT_GT(ColourCount(Picture), 8u);
}

// The folder list dialog: Delete takes the selected folder out and selects the one now at its
// place (the last one when it was last); OK answers the list, Cancel nothing.
TEST_F(SearchWindows, TheFolderDialogDeletesTheSelectedFolderAndAnswersTheListOnOK) {
  auto FindDialog = []() -> Gtk::Dialog* {
    for (Gtk::Window* W : Gtk::Window::list_toplevels())
      if (auto* D = dynamic_cast<Gtk::Dialog*>(W); D && D->get_mapped()) return D;
    return nullptr;
  };
  auto Find = [](Gtk::Widget& Root, auto Match) -> Gtk::Widget* {
    std::vector<Gtk::Widget*> Todo{&Root};
    while (!Todo.empty()) {
      Gtk::Widget* W = Todo.back();
      Todo.pop_back();
      if (Match(*W)) return W;
      if (auto* C = dynamic_cast<Gtk::Container*>(W))
        for (Gtk::Widget* Child : C->get_children()) Todo.push_back(Child);
    }
    return nullptr;
  };
  std::vector<std::string> Seen;
  auto Drive = [&](int Response) {
    return Glib::signal_timeout().connect(
        [&, Response] {
          Gtk::Dialog* D = FindDialog();
          if (!D) return true;
          auto* List = static_cast<Gtk::TreeView*>(
              Find(*D, [](Gtk::Widget& W) { return dynamic_cast<Gtk::TreeView*>(&W) != nullptr; }));
          auto* Delete = static_cast<Gtk::Button*>(Find(*D, [](Gtk::Widget& W) {
            auto* B = dynamic_cast<Gtk::Button*>(&W);
            return B && B->get_label() == "Delete";
          }));
          EXPECT_TRUE(List && Delete);
          if (List && Delete) {
            List->get_selection()->select(Gtk::TreeModel::Path("2"));
            Delete->clicked();
            List->get_selection()->selected_foreach_path(
                [&](const Gtk::TreeModel::Path& P) { Seen.push_back(P.to_string()); });
            Delete->clicked();
            List->get_selection()->selected_foreach_path(
                [&](const Gtk::TreeModel::Path& P) { Seen.push_back(P.to_string()); });
          }
          D->response(Response);
          return false;
        },
        50);
  };
  sigc::connection Driver = Drive(Gtk::RESPONSE_OK);
  const auto Answer = iw::TSearchDirectoriesForm::Execute({"/a", "/b c", "/d", "/e"});
  Driver.disconnect();
  ASSERT_TRUE(Answer.has_value());
  EXPECT_EQ(*Answer, (std::vector<std::string>{"/a", "/b c"}));
  EXPECT_EQ(Seen, (std::vector<std::string>{"2", "1"})) << "the same place, then the last";

  Driver = Drive(Gtk::RESPONSE_CANCEL);
  EXPECT_FALSE(iw::TSearchDirectoriesForm::Execute({"/a", "/b", "/c"}).has_value());
  Driver.disconnect();
}

}  // namespace
