// The editor window's actions with real key presses and clicks: a branch built with Tab, typing and
// Enter, Delete, undo and redo, Ctrl+S writing the edits; the editor popup opened once by a right
// click and running the clicked action, the collapse popup of a held handle; the layout dialog
// changing a branch's layout in one undo step; an export through the real export dialog; text of
// another program pasted as a list; the zoom overview at the map's corner; and the toolbar's
// separators sharing the free width.
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/separatortoolitem.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/NodeCreatorTools.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/ZoomOverviewWindow.h"
#include "exchange/gui/ExportDlgs.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/gui/SmallControlWidgets.h"
#include "gui/GuiDriver.h"
#include "gui/LayoutDialogDriver.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "platform/Actions.h"
#include "platform/Pictures.h"
#include "platform/Screen.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/EditorFormRules.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "shell/gui/SpellCheckDlg.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

// The topics of a dumped document: text to the parent's text ("-" for a central theme).
std::map<std::string, std::string> DumpedParents(const std::string& Json) {
  const std::regex Topic(R"re("id":(\d+),"guid":"[^"]*","parent":(-?\d+),"text":"([^"]*)")re");
  std::map<std::string, std::string> ById, Parents;
  std::vector<std::pair<std::string, std::string>> Links;
  for (std::sregex_iterator M(Json.begin(), Json.end(), Topic), End; M != End; ++M) {
    ById[(*M)[1]] = (*M)[3];
    Links.emplace_back((*M)[3], (*M)[2]);
  }
  for (const auto& [Text, Parent] : Links) Parents[Text] = Parent == "-1" ? "-" : ById[Parent];
  return Parents;
}

class EditorActionsGui : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    MapFile = Home.File("Trip.iwdx");
    fs::copy_file(FixturePath("maps/with-images.iwdx"), MapFile);
    Window = std::make_unique<TIW2EditorWindow>();
    Form().OpenDocument(Provider, MapFile);
    ASSERT_TRUE(ShowAndFocus(*Window));
    ASSERT_TRUE(PumpUntil([&] { return Form().EditorControl().Canvas().get_allocated_width() > 100; }));
    PumpFor(100);
  }
  void TearDown() override {
    if (Window) Form().FormCloseQuery();
    Window.reset();
    FlushWorkFolderDeletions();
  }
  TMindMapEditorForm& Form() { return Window->EditorForm(); }
  // Opens the main menu of that caption from the window's menu bar and follows Path in it.
  bool ChooseFromMainMenu(const std::string& Caption, const std::vector<std::string>& Path) {
    for (const TEditorMenus::TMainMenu& M : Form().Menus().MainMenus())
      if (M.Caption == Caption) {
        auto* Bar = dynamic_cast<Gtk::MenuItem*>(M.Menu->get_attach_widget());
        return Bar && PointAt(*Bar, TPointerAction::paClick) && ChooseFromMenu(*M.Menu, Path);
      }
    return false;
  }
  TMindMap& Map() { return Form().Editor().MindMap(); }
  TMindMapNode* Topic(const std::string& Text) { return FindTopic(Map(), Text); }
  // Clicks a topic with a mouse button.
  bool ClickTopic(const std::string& Text, int Button) {
    TMindMapNode* T = Topic(Text);
    if (!T) return false;
    const TFloatPoint At = Form().Editor().Transform().MapToClient(T->Position());
    int X = 0, Y = 0;
    Form().EditorControl().Canvas().translate_coordinates(*Window, static_cast<int>(std::lround(At.X)),
                                                          static_cast<int>(std::lround(At.Y)), X, Y);
    return Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)}) &&
           Xdotool({"click", std::to_string(Button)});
  }
  bool TypeTopic(const std::string& Text) {
    return PumpUntil([&] { return Form().InlineEditing(); }) && Xdotool({"type", "--delay", "30", Text}) &&
           PressKeys({"Return"}) && PumpUntil([&] { return !Form().InlineEditing(); });
  }

  TTempDir Home;
  TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  TIWImagesDM Images;
  TDocumentsProvider Provider;
  std::string MapFile;
  std::unique_ptr<TIW2EditorWindow> Window;
};

TEST_F(EditorActionsGui, KeysBuildABranchDeleteUndoRedoAndSave) {
  // The idle program writes the next step's snapshot ahead; a click changes only the selection,
  // so the first step takes it (debug builds check it against a fresh one).
  ASSERT_TRUE(PumpUntil([&] { return Map().HasIdleSnapshot(); }));
  ASSERT_TRUE(ClickTopic("Trip", 1));
  ASSERT_TRUE(PumpUntil([&] { return Map().Selection().GetSelectedNode() == Topic("Trip"); }));
  EXPECT_TRUE(Map().HasIdleSnapshot());
  // Ctrl+A and Delete in the text edit select and delete the text, not the topics.
  ASSERT_TRUE(PressKeys({"Tab"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().InlineEditing(); }));
  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "xyz"}));
  ASSERT_TRUE(PressKeys({"ctrl+a", "Delete"}));
  ASSERT_TRUE(TypeTopic("Alpha"));
  ASSERT_TRUE(PressKeys({"Tab"}));
  ASSERT_TRUE(TypeTopic("Beta"));
  ASSERT_TRUE(PressKeys({"Tab"}));
  ASSERT_TRUE(TypeTopic("Gamma"));
  ASSERT_NE(Topic("Gamma"), nullptr);
  EXPECT_EQ(Topic("Gamma")->GetParent(), Topic("Beta"));
  EXPECT_EQ(Topic("Beta")->GetParent(), Topic("Alpha"));
  EXPECT_EQ(Topic("Alpha")->GetParent(), Topic("Trip"));
  ASSERT_EQ(Map().Selection().GetSelectedNode(), Topic("Gamma"));

  ASSERT_TRUE(PressKeys({"Delete"}));
  EXPECT_TRUE(PumpUntil([&] { return !Topic("Gamma"); }));
  ASSERT_TRUE(PressKeys({"ctrl+z"}));
  EXPECT_TRUE(PumpUntil([&] { return Topic("Gamma"); }));
  ASSERT_TRUE(PressKeys({"ctrl+shift+z"}));
  EXPECT_TRUE(PumpUntil([&] { return !Topic("Gamma"); }));
  // Enter adds a sibling of the selected topic.
  Map().Selection().SelectElement(Topic("Beta"));
  ASSERT_TRUE(PressKeys({"Return"}));
  ASSERT_TRUE(TypeTopic("Delta"));
  EXPECT_EQ(Topic("Delta")->GetParent(), Topic("Alpha"));

  ASSERT_TRUE(PressKeys({"ctrl+s"}));
  EXPECT_TRUE(PumpUntil([&] { return !Map().IsModified(); }));
  GrabWindow(*Window)->save(ArtefactPath("editor-actions-branch.png"), "png");
  const TRunResult Dump = RunProgram({IW_IWDEV_PATH, "map-dump", MapFile});
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Err;
  const auto Parents = DumpedParents(Dump.Out);
  EXPECT_EQ(Parents.at("Alpha"), "Trip");
  EXPECT_EQ(Parents.at("Beta"), "Alpha");
  EXPECT_EQ(Parents.at("Delta"), "Alpha");
  EXPECT_FALSE(Parents.count("Gamma")) << "the deletion was saved";
  EXPECT_FALSE(Parents.count("xyz"));
}

// The arrow keys follow the list the layout draws, and what is typed after a move reaches the topic
// the move selected: it opens for editing with the typed text in place of its own.
TEST_F(EditorActionsGui, AfterAnArrowKeyTypedTextReplacesTheSelectedTopicsText) {
  ASSERT_TRUE(ClickTopic("Trip", 1));
  ASSERT_TRUE(PumpUntil([&] { return Map().Selection().GetSelectedNode() == Topic("Trip"); }));
  ASSERT_TRUE(PressKeys({"Tab"}));
  ASSERT_TRUE(TypeTopic("List"));
  Topic("List")->SetLayoutMode(TLayoutMode::lmList);
  ASSERT_TRUE(PressKeys({"Tab"}));
  ASSERT_TRUE(TypeTopic("One"));
  ASSERT_TRUE(PressKeys({"Return"}));
  ASSERT_TRUE(TypeTopic("Two"));
  ASSERT_EQ(Map().Selection().GetSelectedNode(), Topic("Two"));
  ASSERT_TRUE(PressKeys({"Left"}));
  ASSERT_TRUE(PumpUntil([&] { return Map().Selection().GetSelectedNode() == Topic("List"); }))
      << "Left from the list's last item goes to its parent";
  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Plan"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().InlineEditing(); }));
  ASSERT_TRUE(PressKeys({"Return"}));
  ASSERT_TRUE(PumpUntil([&] { return !Form().InlineEditing(); }));
  EXPECT_NE(Topic("Plan"), nullptr) << "the typed text became the topic's text";
  EXPECT_EQ(Topic("List"), nullptr);
  ASSERT_NE(Topic("One"), nullptr);
  EXPECT_EQ(Topic("One")->GetParent(), Topic("Plan"));
}

TEST_F(EditorActionsGui, OnceTheMapIsPaintedEveryMainMenuHasItsItemsWithoutBeingOpened) {
  const std::vector<TEditorMenus::TMainMenu> Menus = Form().Menus().MainMenus();
  ASSERT_FALSE(Menus.empty());
  for (const TEditorMenus::TMainMenu& M : Menus) {
    SCOPED_TRACE(M.Caption);
    EXPECT_FALSE(M.Menu->get_children().empty());
  }
  Gtk::MenuItem* Paste = nullptr;
  for (const TEditorMenus::TMainMenu& M : Menus)
    if (M.Caption == "Edit") Paste = ItemLabeled(*M.Menu, "Paste");
  ASSERT_NE(Paste, nullptr);
  EXPECT_NE(Paste->get_submenu(), nullptr) << "submenus are filled with their menu";
}

// A form that was never shown or painted: a popup asked for by name comes with its items, and the
// host's call before a main menu opens fills those.
TEST(EditorMenus, AMenuAskedForBeforeAnyPaintComesWithItsItems) {
  InstallGtkPlatform();
  EnsureTestStyles();
  TMindMapEditorForm Form;
  for (const char* Name : {"DiagramPopup", "CollapseExpandPopup"}) {
    SCOPED_TRACE(Name);
    Gtk::Menu* Popup = Form.Menus().FindPopup(Name);
    ASSERT_NE(Popup, nullptr);
    EXPECT_FALSE(Popup->get_children().empty());
  }
  Form.Menus().CompleteMenus();
  for (const TEditorMenus::TMainMenu& M : Form.Menus().MainMenus()) {
    SCOPED_TRACE(M.Caption);
    EXPECT_FALSE(M.Menu->get_children().empty());
  }
}

// The handlers watching the program's clipboard for a new owner.
guint ClipboardOwnerWatchers() {
  GtkClipboard* Board = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  const guint Signal = g_signal_lookup("owner-change", GTK_TYPE_CLIPBOARD);
  // Each one found is blocked so that the next search finds another.
  std::vector<gulong> Found;
  while (const gulong Id = g_signal_handler_find(Board, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED),
                                                 Signal, 0, nullptr, nullptr, nullptr)) {
    g_signal_handler_block(Board, Id);
    Found.push_back(Id);
  }
  for (gulong Id : Found) g_signal_handler_unblock(Board, Id);
  return static_cast<guint>(Found.size());
}

// The clipboard outlives every form: a closed form leaves nothing there that asks the clipboard's
// owner again at each copy.
TEST(EditorMenus, AFormWatchesTheClipboardOnlyWhileItLives) {
  InstallGtkPlatform();
  EnsureTestStyles();
  const guint Before = ClipboardOwnerWatchers();
  for (int I = 0; I < 3; ++I) {
    TMindMapEditorForm Form;
    EXPECT_EQ(ClipboardOwnerWatchers(), Before + 1);
  }
  EXPECT_EQ(ClipboardOwnerWatchers(), Before);
}

Gtk::Menu* MainMenu(TMindMapEditorForm& Form, const std::string& Caption) {
  for (const TEditorMenus::TMainMenu& M : Form.Menus().MainMenus())
    if (M.Caption == Caption) return M.Menu;
  return nullptr;
}

// The Edit menu offers the desktop's character map only where one is installed; without one it
// ends with its last shown item, not with a separator.
TEST(EditorMenus, TheEditMenuOffersTheCharacterMapWhereOneIsInstalled) {
  InstallGtkPlatform();
  EnsureTestStyles();
  TTempDir Bin;
  for (const bool Installed : {false, true}) {
    SCOPED_TRACE(Installed ? "installed" : "not installed");
    if (Installed) {
      WriteFile(Bin.File("gucharmap"), "#!/bin/sh\n");
      fs::permissions(Bin.File("gucharmap"), fs::perms::owner_all);
    }
    TScopedEnv Path{"PATH", Bin.Path().c_str()};
    TMindMapEditorForm Form;
    Form.Menus().CompleteMenus();
    Gtk::Menu* Edit = MainMenu(Form, "Edit");
    ASSERT_NE(Edit, nullptr);
    EXPECT_EQ(ItemLabeled(*Edit, "Character Map\xE2\x80\xA6") != nullptr, Installed);
    const std::vector<Gtk::Widget*> Items = Edit->get_children();
    ASSERT_FALSE(Items.empty());
    EXPECT_EQ(dynamic_cast<Gtk::SeparatorMenuItem*>(Items.back()), nullptr);
  }
}

// The Edit menu's "Make Main Central Theme" follows the document without the map's popup being
// shown.
TEST(EditorMenus, TheEditMenusMainCentralThemeItemIsEnabledWithAMap) {
  InstallGtkPlatform();
  EnsureTestStyles();
  InstallNativeFormat();
  TTempDir Home;
  TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  const std::string Map = Home.File("Trip.iwdx");
  fs::copy_file(FixturePath("maps/with-images.iwdx"), Map);
  TDocumentsProvider Provider;
  TMindMapEditorForm Form;
  Form.Menus().CompleteMenus();
  Form.ActionListUpdate();
  Gtk::Menu* Edit = MainMenu(Form, "Edit");
  ASSERT_NE(Edit, nullptr);
  Gtk::MenuItem* MainCT = ItemLabeled(*Edit, "Make Main Central Theme");
  ASSERT_NE(MainCT, nullptr);
  EXPECT_FALSE(MainCT->is_sensitive()) << "no map";
  Form.OpenDocument(Provider, Map);
  EXPECT_TRUE(MainCT->is_sensitive());
  Form.FormCloseQuery();
}

TEST_F(EditorActionsGui, ARightClickOpensTheEditorPopupOnceAndItsClickedItemRuns) {
  Gtk::Menu* Popup = Form().Menus().FindPopup("DiagramPopup");
  ASSERT_NE(Popup, nullptr);
  int Shown = 0;
  Popup->signal_show().connect([&] { ++Shown; });
  ASSERT_TRUE(ClickTopic("Trip", 3));
  ASSERT_TRUE(PumpUntil([&] { return Popup->get_mapped(); })) << "no popup on the right click";
  EXPECT_EQ(Map().Selection().GetSelectedNode(), Topic("Trip")) << "a right click selects";
  PumpFor(300);
  EXPECT_EQ(Shown, 1);
  GrabWindow(*Window)->save(ArtefactPath("editor-popup.png"), "png");
  ASSERT_TRUE(ChooseFromMenu(*Popup, {"Select", "Select all Topics"}));
  EXPECT_TRUE(PumpUntil(
      [&] { return static_cast<int>(Map().Selection().GetSelection(etsNodes).size()) == Map().GetNodeCount(); }));
  EXPECT_EQ(Shown, 1);
  EXPECT_NE(Form().EditorControl().FindOwnerPopup("CheckboxPopup"), nullptr)
      << "the menu of a progress check box is the form's";

  // The status bar offers the same menu.
  Gtk::Widget& Status = Form().Status().StatusBar();
  int X = 0, Y = 0;
  ASSERT_TRUE(Status.translate_coordinates(*Window, 4, Status.get_allocated_height() / 2, X, Y));
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)}));
  ASSERT_TRUE(Xdotool({"click", "3"}));
  EXPECT_TRUE(PumpUntil([&] { return Popup->get_mapped(); })) << "no popup on the status bar";
  ASSERT_TRUE(PressKeys({"Escape"}));
  EXPECT_TRUE(PumpUntil([&] { return !Popup->get_mapped(); }));
}

TEST_F(EditorActionsGui, TheStatusBarHoldsItsControlsInItsPanels) {
  auto* Bar = dynamic_cast<TStatusBarEx*>(static_cast<Gtk::Bin&>(Form().Status().StatusBar()).get_child());
  ASSERT_NE(Bar, nullptr) << "the status bar is the control library's";
  ASSERT_TRUE(PumpUntil([&] { return Form().Status().ZoomButton().get_allocated_width() > 1; }));
  // The read-only and Modified panels keep their designed widths; the others follow the window:
  // the counts and the progress text share what is left, the overview button's panel fits it.
  std::vector<int> Widths;
  for (const TStatusPanel& P : Bar->Panels()) Widths.push_back(P.Width);
  int MinWidth = 0, ZoomWidth = 0;
  Form().Status().ZoomButton().get_preferred_width(MinWidth, ZoomWidth);
  const TStatusPanelWidths Follow =
      EditorStatusPanelWidths(Bar->get_allocated_width(), Bar->get_allocated_height(), ScaleToScreen(80),
                              ScaleToScreen(56), ScaleToScreen(80), ZoomWidth + 4);
  EXPECT_EQ(Widths, (std::vector<int>{ScaleToScreen(80), ScaleToScreen(56), Follow.Counts, Follow.Progress,
                                      Follow.ProgressText, Follow.Zoom}));
  // Each panel's control starts in its panel (a control may need more than its panel's width): the
  // read-only box in the first, the overview button in the last.
  for (int I : {0, 1, 2, 4, 5}) {
    Gtk::Widget* C = Bar->Panels()[size_t(I)].Control;
    ASSERT_NE(C, nullptr) << I;
    if (!C->get_visible()) continue;
    const TRect R = Bar->GetPanelRect(I);
    const Gtk::Allocation A = C->get_allocation();
    EXPECT_GE(A.get_x(), R.Left) << I;
    EXPECT_LT(A.get_x(), R.Right) << I;
  }
  EXPECT_EQ(Bar->Panels()[5].Control, &Form().Status().ZoomButton());
  EXPECT_NE(dynamic_cast<Gtk::CheckButton*>(Bar->Panels()[0].Control), nullptr) << "the read-only box";
}

TEST_F(EditorActionsGui, HoldingTheCollapseHandleOpensTheCollapsePopup) {
  ASSERT_TRUE(ClickTopic("Trip", 1));
  ASSERT_TRUE(PumpUntil([&] { return Map().Selection().GetSelectedNode() == Topic("Trip"); }));
  TNodeCreatorTools& Tools = Form().Editor().Tools();
  ASSERT_TRUE(PumpUntil([&] { return Tools.GetTool(nctCollapse).Visible; })) << "the handles of the selected topic";
  const TFloatPoint At = Form().Editor().Transform().MapToClient(Tools.GetToolPosition(nctCollapse));
  int X = 0, Y = 0;
  Form().EditorControl().Canvas().translate_coordinates(*Window, static_cast<int>(std::lround(At.X)),
                                                        static_cast<int>(std::lround(At.Y)), X, Y);
  Gtk::Menu* Popup = Form().Menus().FindPopup("CollapseExpandPopup");
  ASSERT_NE(Popup, nullptr);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)}));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  EXPECT_TRUE(PumpUntil([&] { return Popup->get_mapped(); })) << "no popup while the handle is held";
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  ASSERT_TRUE(PressKeys({"Escape"}));
  EXPECT_TRUE(PumpUntil([&] { return !Popup->get_mapped(); }));
}

TEST_F(EditorActionsGui, TheLayoutDialogChangesTheBranchLayoutInOneUndoStep) {
  ASSERT_TRUE(ClickTopic("Trip", 3));
  Gtk::Menu* Popup = Form().Menus().FindPopup("DiagramPopup");
  ASSERT_TRUE(PumpUntil([&] { return Popup->get_mapped(); }));
  const int Steps = Map().GetUndoCount();
  TLayoutDialogDriver Driver([&](TLayoutModeForm& F) {
    ASSERT_TRUE(ClickItem(F, TLayoutMode::lmMatrix));
    // The choices of the matrix layout grow the dialog, which moves its buttons.
    ASSERT_TRUE(PumpUntil([&] { return F.DirectionButtons().size() == 1 && F.FlowRadios.get_mapped(); }));
    PumpFor(200);
    ASSERT_TRUE(ClickWidget(F.OKBtn));
  });
  ASSERT_TRUE(ChooseFromMenu(*Popup, {"Topic", "Layout\xE2\x80\xA6"}));
  ASSERT_TRUE(PumpUntil([&] { return Topic("Trip")->GetLayoutMode() == TLayoutMode::lmMatrix; }));
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  ASSERT_TRUE(PumpUntil([&] { return Window->has_toplevel_focus(); })) << "the window takes the keys back";
  PumpFor(100);
  ASSERT_TRUE(PressKeys({"ctrl+z"}));
  EXPECT_TRUE(PumpUntil([&] { return Topic("Trip")->GetLayoutMode() == TLayoutMode::lmParent; }));
}

TEST_F(EditorActionsGui, ExportFromTheShareMenuWritesAPngThroughTheExportDialog) {
  // The file chooser keeps its own settings: in memory here, not in the user's.
  TScopedEnv SettingsEnv{"GSETTINGS_BACKEND", "memory"};
  InstallConverterDialogs();
  const std::string Out = Home.File("out");
  fs::create_directories(Out);
  TMindMapConverter& Converter = GetMindMapConverter();
  Converter.ExportDirectory = Out;
  Converter.ExportFilterIndex = 3;  // the PNG file type, as chosen the last time
  bool Named = false;
  sigc::connection Naming = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels()) {
          auto* D = dynamic_cast<TMindMapExportDialog*>(W);
          if (!D || !D->get_mapped() || !D->has_toplevel_focus()) continue;
          // The name field proposes the document's title.
          Gtk::Entry* Name = nullptr;
          auto Find = [&](Gtk::Widget& Root, auto& Self) -> void {
            if (auto* E = dynamic_cast<Gtk::Entry*>(&Root); E && E->get_visible() && E->get_text() == "Trip") Name = E;
            if (auto* C = dynamic_cast<Gtk::Container*>(&Root))
              for (Gtk::Widget* Child : C->get_children()) Self(*Child, Self);
          };
          Find(*D, Find);
          if (!Name || !ClickWidget(*Name)) return true;
          GrabWindow(*D)->save(ArtefactPath("editor-export-dialog.png"), "png");
          Named = PressKeys({"ctrl+a"}) && Xdotool({"type", "--delay", "30", "Exported"}) && PressKeys({"Return"});
          return false;
        }
        return true;
      },
      100);
  TFormDriver<TExportCompletedForm> Completed([](TExportCompletedForm& F) { return F.HostWindow()->get_mapped(); },
                                              [](TExportCompletedForm& F) {
                                                ShowAndFocus(*F.HostWindow());
                                                PressKeys({"Escape"});
                                              });
  ASSERT_TRUE(ChooseFromMainMenu("File", {"Share", "Export Mind Map\xE2\x80\xA6"}));
  const std::string File = Out + "/Exported.png";
  EXPECT_TRUE(PumpUntil([&] { return Completed.Acted() && fs::exists(File); }, 30000));
  Naming.disconnect();
  EXPECT_TRUE(Named);
  ASSERT_TRUE(fs::exists(File));
  EXPECT_GT(TPngImage::LoadFromFile(File).Width(), 100);
  SetConverterDialogs(nullptr);
  FreeMindMapConverter();
}

TEST_F(EditorActionsGui, TextOfAnotherProgramIsPastedAsAListBelowTheSelectedTopic) {
  const TRunResult Copied = RunWithEvents(
      {"/bin/sh", "-c", "printf 'Flights\\nHotel\\nMuseums\\n' | xclip -selection clipboard >/dev/null 2>&1"});
  ASSERT_EQ(Copied.ExitCode, 0) << Copied.Err;
  ASSERT_TRUE(ClickTopic("Trip", 1));
  ASSERT_TRUE(PumpUntil([&] { return Map().Selection().GetSelectedNode() == Topic("Trip"); }));
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(ChooseFromMainMenu("Edit", {"Paste", "Paste Text as List"}));
  EXPECT_TRUE(PumpUntil([&] { return Topic("Museums") != nullptr; }, 30000));
  for (const char* Line : {"Flights", "Hotel", "Museums"}) {
    ASSERT_NE(Topic(Line), nullptr) << Line;
    EXPECT_EQ(Topic(Line)->GetParent(), Topic("Trip")) << Line;
  }
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  // The clipboard goes back to this process, which ends the copying program.
  Gtk::Clipboard::get()->set_text("done");
  PumpFor(200);
}

// Text that another program offers in any of the usual forms may be pasted as a central theme; a
// picture may not.
TEST_F(EditorActionsGui, PasteAsCentralThemeIsOfferedForTextInAnyFormOfAnotherProgram) {
  TAction* PasteAsCT = Form().FindAction("PasteAsCTAction");
  ASSERT_NE(PasteAsCT, nullptr);
  auto Copy = [](const std::string& Target) {
    return RunWithEvents(
        {"/bin/sh", "-c", "printf 'Plans' | xclip -selection clipboard -t '" + Target + "' >/dev/null 2>&1"});
  };
  auto Offered = [&](bool Expected) {
    return PumpUntil([&] {
      RequestActionUpdate();
      PumpFor(20);
      return PasteAsCT->Enabled() == Expected;
    });
  };
  for (const char* Target : {"text/plain", "STRING", "UTF8_STRING"}) {
    SCOPED_TRACE(Target);
    ASSERT_EQ(Copy("image/png").ExitCode, 0);
    EXPECT_TRUE(Offered(false));
    ASSERT_EQ(Copy(Target).ExitCode, 0);
    EXPECT_TRUE(Offered(true));
  }
  // The clipboard goes back to this process, which ends the copying program.
  Gtk::Clipboard::get()->set_text("done");
  PumpFor(200);
}

TEST_F(EditorActionsGui, TheOverviewButtonShowsTheOverviewAtTheMapsCornerAndTheNextWindowToo) {
  TZoomOverviewWindow& Overview = Form().Overview().Window();
  EXPECT_FALSE(Overview.get_visible());
  ASSERT_TRUE(ClickWidget(Form().Status().ZoomButton()));
  ASSERT_TRUE(PumpUntil([&] { return Overview.get_mapped(); })) << "no overview after the click";
  TMindMapViewerWidget& Canvas = Form().EditorControl().Canvas();
  auto Corners = [&] {
    int OX = 0, OY = 0, OW = 0, OH = 0, CX = 0, CY = 0;
    Overview.get_window()->get_origin(OX, OY);
    Overview.get_size(OW, OH);
    Canvas.get_window()->get_origin(CX, CY);
    return std::pair{TPoint{OX + OW, OY + OH},
                     TPoint{CX + Canvas.get_allocated_width() - 2, CY + Canvas.get_allocated_height()}};
  };
  EXPECT_TRUE(PumpUntil([&] { return Corners().first == Corners().second; }))
      << "the overview sits in the map's bottom-right corner";
  GrabWindow(*Window)->save(ArtefactPath("editor-overview.png"), "png");
  EXPECT_TRUE(Form().EditorControl().Canvas().has_focus()) << "the keys stay with the map";

  // The overview follows the corner of a smaller window.
  const int Before = Canvas.get_allocated_width();
  Window->resize(Before - 150, 450);
  EXPECT_TRUE(PumpUntil([&] { return Canvas.get_allocated_width() < Before && Corners().first == Corners().second; }));

  // The next window shows it too.
  Window->StoreState();
  auto Next = std::make_unique<TIW2EditorWindow>();
  ASSERT_TRUE(ShowAndFocus(*Next));
  EXPECT_TRUE(PumpUntil([&] { return Next->EditorForm().Overview().Window().get_mapped(); }));
  Next->EditorForm().FormCloseQuery();
  Next.reset();

  ASSERT_TRUE(ShowAndFocus(*Window));
  ASSERT_TRUE(ClickWidget(Form().Status().ZoomButton()));
  EXPECT_TRUE(PumpUntil([&] { return !Overview.get_visible(); }));
  Form().SaveState();
  TDictionary Stored;
  ASSERT_TRUE(FormStateStore().GetStateDictionary(EditorHostStateName, Stored));
  EXPECT_FALSE(Stored.GetBool(ZoomViewVisibleValue, true));
}

TEST_F(EditorActionsGui, AWideWindowSpreadsTheToolbarsFreeWidthOverItsSeparators) {
  auto Separators = [&] {
    std::vector<Gtk::SeparatorToolItem*> Shown;
    Gtk::Toolbar& Bar = Form().Menus().StdToolbar();
    for (int I = 0; I < Bar.get_n_items(); ++I)
      if (auto* S = dynamic_cast<Gtk::SeparatorToolItem*>(Bar.get_nth_item(I)); S && S->get_visible())
        Shown.push_back(S);
    return Shown;
  };
  ASSERT_FALSE(Separators().empty());
  auto AllAre = [&](bool Line) {
    for (Gtk::SeparatorToolItem* S : Separators())
      if (S->get_draw() != Line) return false;
    return true;
  };
  Window->resize(1200, 600);
  // The separators' new size is allocated a moment after it is asked for.
  auto Allocated = [&] {
    int W = 0, H = 0;
    Separators().front()->get_size_request(W, H);
    return Separators().front()->get_allocated_width() == W;
  };
  EXPECT_TRUE(PumpUntil([&] { return AllAre(false) && Allocated(); })) << "gaps in a wide window";
  const int Wide = Separators().front()->get_allocated_width();
  EXPECT_GT(Wide, 16);
  EXPECT_LE(Wide, 64);
  Window->resize(450, 600);
  EXPECT_TRUE(PumpUntil([&] { return AllAre(true) && Separators().front()->get_allocated_width() < Wide; }))
      << "lines in a narrow one";
}

TEST(SpellCheckDialog, TakesTheKeyboardAndChangesToTheTypedWordOrCancels) {
  InstallGtkPlatform();
  TSpellQuestion Question{"a tset here", {{2, 4}, TSpellIssue::siMisspelled}, {"test", "set"}};
  auto KeysWhenShown = [](std::vector<std::string> Keys) {
    return Glib::signal_timeout().connect(
        [Keys] {
          for (Gtk::Window* W : Gtk::Window::list_toplevels())
            if (auto* F = dynamic_cast<TSpellCheckForm*>(HostedForm(*W)); F && W->get_mapped()) {
              if (!PumpUntil([&] { return F->ChangeEdit.has_focus(); })) ADD_FAILURE() << "no keyboard focus";
              EXPECT_EQ(F->ChangeEdit.get_text(), "test") << "the first suggestion";
              PressKeys(Keys);
              return false;
            }
          return true;
        },
        50);
  };
  sigc::connection Typing = KeysWhenShown({"ctrl+a", "t", "e", "s", "t", "s", "Return"});
  TSpellReply Reply = TSpellCheckForm::Execute(Question);
  Typing.disconnect();
  EXPECT_EQ(Reply.Answer, TSpellAnswer::saChange);
  EXPECT_EQ(Reply.Replacement, "tests");
  sigc::connection Leaving = KeysWhenShown({"Escape"});
  Reply = TSpellCheckForm::Execute(Question);
  Leaving.disconnect();
  EXPECT_EQ(Reply.Answer, TSpellAnswer::saCancel);
}

TEST(SpellCheckDialog, EnterDeletesARepeatedWord) {
  InstallGtkPlatform();
  const TSpellQuestion Question{"the the end", {{4, 3}, TSpellIssue::siRepeated}, {}};
  sigc::connection Pressing = Glib::signal_timeout().connect(
      [] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* F = dynamic_cast<TSpellCheckForm*>(HostedForm(*W)); F && W->get_mapped()) {
            if (!PumpUntil([&] { return F->ChangeEdit.has_focus(); })) ADD_FAILURE() << "no keyboard focus";
            EXPECT_EQ(F->ChangeEdit.get_text(), "") << "nothing offered in place of the word";
            PressKeys({"Return"});
            return false;
          }
        return true;
      },
      50);
  const TSpellReply Reply = TSpellCheckForm::Execute(Question);
  Pressing.disconnect();
  EXPECT_EQ(Reply.Answer, TSpellAnswer::saChange);
  EXPECT_EQ(Reply.Replacement, "");
}

}  // namespace
