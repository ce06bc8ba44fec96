// The folder explorer in a window of its own over a temporary folder, driven with real keys and
// clicks: navigating with the list and the breadcrumb bar, renaming, deleting (with its
// question), renaming the folder of an open document, and a loop of links in the folder.
#include "shell/gui/ExternalExplorerFrm.h"

#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "TrashKit.h"
#include "editor/StorageMindMapEditors.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/TB2Config.h"
#include "foundation/gui/ToolbarEditForm.h"
#include "gui/DialogDrivers.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "gui/ToolbarDialogKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/GtkPlatform.h"
#include "platform/gui/ImageListViews.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/gui/BreadcrumbBars.h"
#include "storage/gui/ProviderFoldersFrm.h"

namespace {

namespace fs = std::filesystem;

class ExternalExplorer : public testing::Test {
 protected:
  void SetUp() override {
    iw::InstallGtkPlatform();
    iwtest::EnsureTestStyles();
    iw::InstallNativeFormat();
    // Every test starts with the toolbar as designed.
    iw::ToolbarConfigStore().Clear();
    fs::create_directories(Docs + "/Sub");
    fs::create_directories(Docs + "/Target");
    fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Docs + "/Plan.iwdx");
    fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Docs + "/Sub/Inner.iwdx");
    Provider.Name = "explorer-test";
    Provider.Title = "Test Folder";
  }
  void TearDown() override {
    if (Explorer) Explorer->Close();
    Explorer.reset();
    iw::FlushWorkFolderDeletions();
  }

  void OpenExplorer() {
    Explorer = std::make_unique<iw::TExternalExplorerFormEx>(&Provider);
    Explorer->SetBounds(40, 40, 520, 420);
    Explorer->ShowForm();
    ASSERT_NE(Explorer->HostWindow(), nullptr);
    ASSERT_TRUE(iwtest::ShowAndFocus(*Explorer->HostWindow()));
    ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->Treeview.get_allocated_height() > 50; }));
  }

  int RowOf(const std::string& Name) const {
    for (size_t I = 0; I < Explorer->Items().size(); ++I)
      if (Explorer->Items()[I].Name == Name) return static_cast<int>(I);
    return -1;
  }
  bool ClickAt(Gtk::Widget& Widget, int X, int Y, const char* Button = "1", int Repeat = 1) {
    int WX = 0, WY = 0;
    Widget.translate_coordinates(*Explorer->HostWindow(), X, Y, WX, WY);
    return iwtest::Xdotool({"mousemove", "--window", iwtest::XWindowId(*Explorer->HostWindow()), std::to_string(WX),
                            std::to_string(WY)}) &&
           iwtest::Xdotool({"click", "--repeat", std::to_string(Repeat), "--delay", "80", Button});
  }
  bool ClickRow(const std::string& Name, int Repeat = 1, const char* Button = "1") {
    const int Row = RowOf(Name);
    if (Row < 0) return false;
    Gdk::Rectangle R;
    Gtk::TreeModel::Path Path;
    Path.push_back(Row);
    Explorer->Treeview.get_cell_area(Path, *Explorer->Treeview.get_column(0), R);
    int X = 0, Y = 0;
    Explorer->Treeview.convert_bin_window_to_widget_coords(R.get_x() + 40, R.get_y() + R.get_height() / 2, X, Y);
    const bool Ok = ClickAt(Explorer->Treeview, X, Y, Button, Repeat);
    iwtest::PumpFor(150);
    return Ok;
  }
  static bool Keys(const std::vector<std::string>& K) {
    const bool Ok = iwtest::PressKeys(K);
    iwtest::PumpFor(150);
    return Ok;
  }
  static bool Type(const std::string& Text) {
    const bool Ok = iwtest::Xdotool({"type", "--delay", "30", Text});
    iwtest::PumpFor(150);
    return Ok;
  }
  // Waits for the watch's reload to list Name (or not).
  bool Listed(const std::string& Name, bool Wanted = true) {
    return iwtest::PumpUntil([&] { return (RowOf(Name) >= 0) == Wanted; });
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv Config{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv Cache{"XDG_CACHE_HOME", Home.File("cache").c_str()};
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  // The trash lies in the data folder GLib saw first in the process, which an earlier test may have
  // removed (made after the folders above, for a process whose first test this is).
  iwtest::TTrashHome Trash;
  std::string Docs = Home.File("docs");
  iw::TIWImagesDM Images;
  iw::TExternalProvider Provider{iw::TProviderKind::pkLocal, Home.File("docs")};
  std::unique_ptr<iw::TExternalExplorerFormEx> Explorer;
};

TEST_F(ExternalExplorer, OpensAFolderGoesIntoASubFolderAndBackUpThroughTheBreadcrumbBar) {
  OpenExplorer();
  EXPECT_EQ(Explorer->CurrentPath(), "/");
  ASSERT_EQ(Explorer->Items().size(), 3u);
  EXPECT_EQ(Explorer->Items()[0].Name, "Sub");
  EXPECT_EQ(Explorer->Items()[2].Name, "Plan");

  ASSERT_TRUE(ClickRow("Sub", 2));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->CurrentPath() == "/Sub"; }));
  ASSERT_EQ(Explorer->Items().size(), 1u);
  EXPECT_EQ(Explorer->Items()[0].Name, "Inner");
  iw::TBreadcrumbBar& Bar = Explorer->BreadcrumbBar();
  ASSERT_EQ(Bar.RelativePath(), "/Sub");
  ASSERT_EQ(Bar.Layout().Visible().size(), 2u);

  // A click on the root segment, left of its arrow, goes back to the top folder.
  const int RootMiddle = Bar.Layout().SegmentLeft(0) + 6;
  ASSERT_TRUE(ClickAt(Bar, RootMiddle, Bar.get_allocated_height() / 2));
  EXPECT_TRUE(iwtest::PumpUntil([&] { return Explorer->CurrentPath() == "/"; }));
  EXPECT_EQ(Explorer->PathStack(), std::vector<std::string>{"/"});
  EXPECT_EQ(RowOf("Plan"), 2);
}

// The pictures the items of the bar's open menu show, in menu order: the image list and index.
std::vector<std::pair<const iw::TImageList*, int>> MenuPictures(iw::TBreadcrumbBar& Bar) {
  std::vector<std::pair<const iw::TImageList*, int>> Pictures;
  for (Gtk::Widget* Item : Bar.Menu().get_children()) {
    const iw::TImageListIcon* Icon = iw::TBreadcrumbBar::MenuItemPicture(*Item);
    Pictures.emplace_back(Icon && Icon->get_visible() ? Icon->List() : nullptr, Icon ? Icon->Index() : -1);
  }
  return Pictures;
}

TEST_F(ExternalExplorer, TheBreadcrumbMenusShowTheFolderAndRootPictures) {
  constexpr int FolderPicture = 141;
  OpenExplorer();
  iw::TBreadcrumbBar& Bar = Explorer->BreadcrumbBar();
  ASSERT_EQ(Bar.RelativePath(), "/");
  // The root's arrow lists the two folders of the top folder, each with the folder picture.
  const int RootArrow = (Bar.Framed() ? 1 : 0) + Bar.Layout().SegmentLeft(1) - Bar.Layout().Metrics.ArrowWidth / 2;
  ASSERT_TRUE(ClickAt(Bar, RootArrow, Bar.get_allocated_height() / 2));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Bar.Menu().get_mapped(); }));
  const iw::TImageList* Tools = &Images.GetToolImages();
  using TPictures = std::vector<std::pair<const iw::TImageList*, int>>;
  EXPECT_EQ(MenuPictures(Bar), (TPictures{{Tools, FolderPicture}, {Tools, FolderPicture}}));
  ASSERT_TRUE(Keys({"Escape"}));

  // A bar too narrow for its path lists the hidden folders, deepest first, and the root last with
  // the provider's picture.
  fs::create_directories(Docs + "/Sub/Deeper/Deepest");
  Gtk::Window Narrow;
  iw::TBreadcrumbBar Small;
  Small.OnExpandRelativePath = [&](std::string_view Path) { return Docs + std::string(Path); };
  Small.SetImages(Tools);
  Small.SetRootImageIndex(Provider.GetImageIndex());
  Small.SetRootCaption(Provider.Title);
  Narrow.add(Small);
  Narrow.set_default_size(90, 30);
  Small.show();
  Small.SetRelativePath("/Sub/Deeper/Deepest");
  ASSERT_TRUE(iwtest::ShowAndFocus(Narrow));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Small.Layout().HiddenSegments().size() >= 2; }));
  Small.BuildHiddenSegmentsMenu();
  const TPictures Hidden = MenuPictures(Small);
  ASSERT_EQ(Hidden.size(), Small.Layout().HiddenSegments().size());
  for (size_t I = 0; I + 1 < Hidden.size(); ++I) EXPECT_EQ(Hidden[I], std::make_pair(Tools, FolderPicture)) << I;
  EXPECT_EQ(Hidden.back(), std::make_pair(Tools, Provider.GetImageIndex()));
}

TEST_F(ExternalExplorer, AFolderThatCannotBeListedSaysSoInTheUsersLanguage) {
  std::filesystem::remove_all(Docs);
  const iw::TUILanguage Before = iw::TranslationManager().Language();
  iw::TranslationManager().SetLanguage(iw::TUILanguage::lanDE);
  iw::TScopeExit Restore([&] { iw::TranslationManager().SetLanguage(Before); });
  OpenExplorer();
  EXPECT_TRUE(Explorer->Items().empty());
  EXPECT_EQ(Explorer->Treeview.get_tooltip_text(), "Ordner nicht gefunden");
}

TEST_F(ExternalExplorer, RenamesAMapInPlaceAndDeletesItAfterTheQuestion) {
  OpenExplorer();
  ASSERT_TRUE(ClickRow("Plan"));
  ASSERT_EQ(Explorer->FocusedIndex(), RowOf("Plan"));
  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->NameEditing(); }));
  ASSERT_TRUE(Keys({"ctrl+a"}));
  ASSERT_TRUE(Type("Journey"));
  ASSERT_TRUE(Keys({"Return"}));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return fs::exists(Docs + "/Journey.iwdx"); }));
  EXPECT_FALSE(fs::exists(Docs + "/Plan.iwdx"));
  ASSERT_TRUE(Listed("Journey"));

  // A blank name is refused with a message and changes nothing.
  ASSERT_TRUE(ClickRow("Journey"));
  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(Keys({"ctrl+a", "BackSpace"}));
  std::vector<std::string> Shown;
  iw::SetNoticeHandler([&](const iw::TNotice& N) { Shown.push_back(N.Text); });
  ASSERT_TRUE(Keys({"Return"}));
  iwtest::PumpFor(200);
  iw::SetNoticeHandler(nullptr);
  ASSERT_EQ(Shown.size(), 1u);
  const std::string Refusal = Shown[0];
  EXPECT_NE(Refusal.find("empty"), std::string::npos) << Refusal;
  EXPECT_TRUE(fs::exists(Docs + "/Journey.iwdx"));
  EXPECT_FALSE(fs::exists(Docs + "/.iwdx"));

  // Delete asks with the full path; Cancel keeps the file, OK deletes it.
  for (const bool Confirm : {false, true}) {
    ASSERT_TRUE(ClickRow("Journey"));
    std::string Question;
    iwtest::TDialogDriver<Gtk::MessageDialog> Driver([&](Gtk::MessageDialog& D) {
      Question = D.property_text().get_value().raw();
      iwtest::PressKeys({Confirm ? "Return" : "Escape"});
    });
    ASSERT_TRUE(Keys({"Delete"}));
    ASSERT_TRUE(iwtest::PumpUntil([&] { return Driver.Acted(); }));
    iwtest::PumpFor(150);
    EXPECT_NE(Question.find(Docs + "/Journey.iwdx"), std::string::npos) << Question;
    EXPECT_EQ(fs::exists(Docs + "/Journey.iwdx"), !Confirm);
  }
  EXPECT_TRUE(Listed("Journey", false));
}

TEST_F(ExternalExplorer, ALoopOfLinksDoesNotHangTheListAndDeletingAFolderLeavesLinkedFilesAlone) {
  fs::create_directory_symlink(Docs, Docs + "/Sub/Loop");
  fs::create_directories(Home.File("outside"));
  iwtest::WriteFile(Home.File("outside/Keep.iwdx"), "keep");
  fs::create_directory_symlink(Home.File("outside"), Docs + "/Sub/Outside");
  OpenExplorer();
  ASSERT_TRUE(ClickRow("Sub", 2));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->CurrentPath() == "/Sub"; }));
  ASSERT_EQ(Explorer->Items().size(), 1u) << "links are not listed";
  ASSERT_TRUE(Keys({"BackSpace"}));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->CurrentPath() == "/"; }));

  ASSERT_TRUE(ClickRow("Sub"));
  {
    iwtest::TDialogDriver<Gtk::MessageDialog> Driver([&](Gtk::MessageDialog&) { iwtest::PressKeys({"Return"}); });
    ASSERT_TRUE(Keys({"Delete"}));
    ASSERT_TRUE(iwtest::PumpUntil([&] { return Driver.Acted(); }));
  }
  EXPECT_TRUE(iwtest::PumpUntil([&] { return !fs::exists(Docs + "/Sub"); }));
  EXPECT_EQ(iwtest::ReadFile(Home.File("outside/Keep.iwdx")), "keep");
  EXPECT_TRUE(fs::exists(Docs + "/Plan.iwdx"));
  EXPECT_TRUE(Listed("Sub", false));
}

// An editor in a window of its own that is the program's current editor while it exists, as the
// main window makes it.
struct TCurrentEditorWindow {
  Gtk::Window Window;
  iw::TMindMapEditorForm Form;
  TCurrentEditorWindow() {
    Window.set_default_size(600, 400);
    Window.add(Form);
    iw::SetCurrentEditor(iw::IMindMapEditorInterfacePtr(std::shared_ptr<void>(), &Form.Editor()));
    Window.show_all();
  }
  ~TCurrentEditorWindow() {
    iw::ReleaseCurrentEditor(&Form.Editor());
    Window.remove();
  }
};

TEST_F(ExternalExplorer, RenamingTheFolderOfAnOpenDocumentSavesItAndKeepsItEditableAtItsNewPlace) {
  TCurrentEditorWindow Editor;
  iw::TMindMapEditorForm& Form = Editor.Form;
  OpenExplorer();
  Form.OpenDocument(Provider, Docs + "/Sub/Inner.iwdx");
  // The explorer follows the editor into the document's folder.
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->CurrentPath() == "/Sub"; }));
  iw::TMindMap& M = Form.Editor().MindMap();
  M.ContentCommands().SetNodeText(M.GetCentralTheme(0), "Edited before", iw::tfPlain);
  ASSERT_TRUE(M.IsModified());

  ASSERT_TRUE(iwtest::ShowAndFocus(*Explorer->HostWindow()));
  ASSERT_TRUE(Keys({"BackSpace"}));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->CurrentPath() == "/"; }));
  ASSERT_TRUE(ClickRow("Sub"));
  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(Keys({"ctrl+a"}));
  ASSERT_TRUE(Type("Moved"));
  ASSERT_TRUE(Keys({"Return"}));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return fs::exists(Docs + "/Moved/Inner.iwdx"); }));
  EXPECT_FALSE(fs::exists(Docs + "/Sub"));
  iw::TMindMapStorage* Storage = Form.Editor().GetStorage();
  ASSERT_NE(Storage, nullptr);
  EXPECT_EQ(Storage->GetPath(), Docs + "/Moved/Inner.iwdx");
  EXPECT_FALSE(M.IsModified()) << "saved before the folder moved";
  EXPECT_NE(Provider.ReadDocumentXml(Docs + "/Moved/Inner.iwdx").find("Edited before"), std::string::npos);

  // Still editable, and saved to the new place.
  M.ContentCommands().SetNodeText(M.GetCentralTheme(0), "Edited after", iw::tfPlain);
  ASSERT_TRUE(Form.CommitChanges());
  EXPECT_NE(Provider.ReadDocumentXml(Docs + "/Moved/Inner.iwdx").find("Edited after"), std::string::npos);
  EXPECT_FALSE(fs::exists(Docs + "/Sub"));
}

// The texts of all topics of a map, in node order.
std::vector<std::string> TopicTexts(const iw::TMindMap& Map) {
  std::vector<std::string> Texts;
  for (int I = 0; I < Map.GetNodeCount(); ++I) Texts.push_back(Map.GetNode(I)->GetPlainText());
  return Texts;
}

bool Holds(const std::vector<std::string>& Texts, const std::string& Text) {
  return std::find(Texts.begin(), Texts.end(), Text) != Texts.end();
}

TEST_F(ExternalExplorer, ImportsForeignMapsIntoTheShownFolderAndConvertsOneBesideItself) {
  TCurrentEditorWindow Editor;
  iw::TMindMapEditorForm& Form = Editor.Form;
  // The readers of the foreign formats, as the program's start-up installs them.
  iw::InstallForeignFilers();
  const std::string Source = Home.File("import");
  fs::create_directories(Source);
  fs::copy_file(iwtest::FixturePath("outlines/travel.opml"), Source + "/travel.opml");
  fs::copy_file(iwtest::FixturePath("outlines/garden.mm"), Source + "/garden.mm");
  iwtest::WriteFile(Source + "/broken.opml", "<html><body/></html>");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Docs + "/travel.iwdx");
  const std::string Taken = iwtest::ReadFile(Docs + "/travel.iwdx");

  OpenExplorer();
  // A document in the top folder: the explorer stays in the top folder, whose path expands to
  // the provider's root once, not twice.
  Form.OpenDocument(Provider, Docs + "/Plan.iwdx");
  iwtest::PumpFor(200);
  ASSERT_EQ(Explorer->PathStack(), std::vector<std::string>{"/"});

  Explorer->OnSelectImportFiles = [&] {
    return std::vector<std::string>{Source + "/travel.opml", Source + "/broken.opml", Source + "/garden.mm"};
  };
  Gtk::Widget* ImportButton = nullptr;
  for (Gtk::Widget* W : Explorer->Toolbar.get_children())
    if (iw::BoundAction(*W) == &Explorer->Action(iw::TExplorerAction::eaImport)) ImportButton = W;
  ASSERT_NE(ImportButton, nullptr);
  std::vector<std::string> Shown;
  iw::SetNoticeHandler([&](const iw::TNotice& N) { Shown.push_back(N.Text); });
  ASSERT_TRUE(
      ClickAt(*ImportButton, ImportButton->get_allocated_width() / 2, ImportButton->get_allocated_height() / 2));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return fs::exists(Docs + "/garden.iwdx"); }))
      << (Shown.empty() ? std::string() : Shown.back());
  iwtest::PumpFor(200);
  iw::SetNoticeHandler(nullptr);

  // The broken file is reported on its own and the others are imported; a taken name gets a number.
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(Shown[0].find("invalid Mind Map document"), std::string::npos) << Shown[0];
  EXPECT_EQ(iwtest::ReadFile(Docs + "/travel.iwdx"), Taken);
  EXPECT_FALSE(fs::exists(Docs + "/broken.iwdx"));
  EXPECT_NE(Provider.ReadDocumentXml(Docs + "/travel(1).iwdx").find("Toledo"), std::string::npos);
  EXPECT_TRUE(fs::exists(Source + "/travel.opml")) << "the source stays";
  // The last one imported is open in the editor with its topics.
  ASSERT_NE(Form.Editor().GetStorage(), nullptr);
  EXPECT_EQ(Form.Editor().GetStorage()->GetPath(), Docs + "/garden.iwdx");
  const std::vector<std::string> Garden = TopicTexts(Form.Editor().MindMap());
  EXPECT_TRUE(Holds(Garden, "Garden") && Holds(Garden, "Beds") && Holds(Garden, "Tomatoes"));
  EXPECT_TRUE(Listed("travel(1)"));

  // A double click on an OPML file converts it to a document next to it and opens that.
  fs::copy_file(Source + "/travel.opml", Docs + "/Sub/Trip.opml");
  ASSERT_TRUE(ClickRow("Sub", 2));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->CurrentPath() == "/Sub"; }));
  ASSERT_TRUE(Listed("Trip"));
  ASSERT_TRUE(ClickRow("Trip", 2));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return fs::exists(Docs + "/Sub/Trip.iwdx"); }));
  EXPECT_TRUE(fs::exists(Docs + "/Sub/Trip.opml"));
  ASSERT_TRUE(iwtest::PumpUntil(
      [&] { return Form.Editor().GetStorage() && Form.Editor().GetStorage()->GetPath() == Docs + "/Sub/Trip.iwdx"; }));
  const std::vector<std::string> Trip = TopicTexts(Form.Editor().MindMap());
  EXPECT_TRUE(Holds(Trip, "Spain") && Holds(Trip, "Madrid & Toledo")) << Trip.size();
}

// The toolbar item of that name; nullptr for none.
Gtk::ToolItem* ToolbarItem(Gtk::Toolbar& Bar, const std::string& Name) {
  for (int I = 0; I < Bar.get_n_items(); ++I)
    if (Bar.get_nth_item(I)->get_name() == Name) return Bar.get_nth_item(I);
  return nullptr;
}

TEST_F(ExternalExplorer, AToolbarButtonRemovedThroughCustomiseStaysRemovedWhenTheWindowOpensAgain) {
  OpenExplorer();
  Gtk::ToolItem* Import = ToolbarItem(Explorer->Toolbar, "ImportBtn");
  ASSERT_TRUE(Import && Import->get_visible());
  Gtk::ToolItem* Rename = ToolbarItem(Explorer->Toolbar, "RenameBtn");
  ASSERT_TRUE(Rename && !Rename->get_visible()) << "offered only through customising";

  iwtest::TFormDriver<iw::TToolbarEditForm> Driver(
      [](iw::TToolbarEditForm& F) { return F.SelectedList.get_mapped(); },
      [](iw::TToolbarEditForm& F) { iwtest::RemoveToolbarButton(F, "ImportBtn"); });
  // The toolbar's own menu, by a right click beside its buttons.
  ASSERT_TRUE(ClickAt(Explorer->Toolbar, Explorer->Toolbar.get_allocated_width() - 8,
                      Explorer->Toolbar.get_allocated_height() / 2, "3"));
  Gtk::MenuItem* Customize = iwtest::ItemLabeled(Explorer->CustomizePopup(),
                                                 iw::AppendEllipsis(iw::Translate("action_customize", "Customize")));
  ASSERT_NE(Customize, nullptr);
  ASSERT_NE(iwtest::ItemLabeled(Explorer->CustomizePopup(), "Use Large Images"), nullptr);
  ASSERT_TRUE(iwtest::PointAt(*Customize, iwtest::TPointerAction::paClick));
  ASSERT_TRUE(iwtest::PumpUntil(
      [&] { return Driver.Acted() && !iwtest::ShownForm<iw::TToolbarEditForm>() && !Import->get_visible(); }));

  // The layout goes through the settings and back, then the explorer opens again.
  Explorer->Close();
  Explorer.reset();
  iw::TRegistryHive Settings;
  iw::ToolbarConfigStore().SaveToRegPath(Settings, "Software\\Test\\Toolbars");
  iw::ToolbarConfigStore().Clear();
  iw::ToolbarConfigStore().LoadFromRegPath(Settings, "Software\\Test\\Toolbars");
  OpenExplorer();
  Import = ToolbarItem(Explorer->Toolbar, "ImportBtn");
  ASSERT_NE(Import, nullptr);
  EXPECT_TRUE(iw::LayoutHidden(*Import) && !Import->get_visible());
  for (const char* Shown : {"RefreshBtn", "NewBtn", "CopyMoveBtn", "DeleteBtn"}) {
    Gtk::ToolItem* Item = ToolbarItem(Explorer->Toolbar, Shown);
    EXPECT_TRUE(Item && Item->get_visible()) << Shown;
  }
  iw::ToolbarConfigStore().Clear();
}

// The link of the map file's central theme; "" while the file cannot be read.
std::string CentralLink(const std::string& MapFile) {
  try {
    iw::TMindMap Map;
    Map.LoadFromText(iw::ReadDocumentFileXml(MapFile), MapFile, iw::TFailureMode::fmRaise,
                     iw::TMindMapFormatKind::mfkNative);
    const iw::TDiagramLink* Link = Map.GetCentralTheme(0)->GetLink();
    return Link ? Link->GetTarget() : std::string();
  } catch (...) {
    return {};
  }
}

// Gives the central theme of the map file of Provider a link to the document at Link.
void SetCentralLink(iw::TMindMapProvider& Provider, const std::string& MapFile, const std::string& Link) {
  std::unique_ptr<iw::TMindMapStorage> Storage = Provider.OpenStorage(MapFile);
  Storage->Open();
  iw::TMindMap Map(&Storage->GetImageStore());
  Map.LoadFromText(Storage->ReadMindMapXml(), MapFile, iw::TFailureMode::fmRaise, iw::TMindMapFormatKind::mfkNative);
  Map.GetCentralTheme(0)->SetCloudLink(Link, "");
  Storage->Save(Map, nullptr);
  Storage->Close();
}

TEST_F(ExternalExplorer, CopiesAMapToAnotherProviderAndMovesItWithinItsOwn) {
  // The Copy / Move dialog offers the registered providers.
  const std::string Other = Home.File("other");
  fs::create_directories(Other);
  auto* Mine = static_cast<iw::TExternalProvider*>(
      iw::MindMapProviders().Add(std::make_unique<iw::TExternalProvider>(iw::TProviderKind::pkLocal, Docs)));
  auto* Theirs = static_cast<iw::TExternalProvider*>(iw::MindMapProviders().Add(
      std::make_unique<iw::TExternalProvider>(iw::TProviderKind::pkExternalDirectory, Other)));
  Mine->Name = "mine";
  Theirs->Name = "theirs";
  Explorer = std::make_unique<iw::TExternalExplorerFormEx>(Mine);
  Explorer->SetBounds(40, 40, 520, 420);
  Explorer->ShowForm();
  ASSERT_TRUE(iwtest::ShowAndFocus(*Explorer->HostWindow()));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Explorer->Treeview.get_allocated_height() > 50; }));

  auto ClickIn = [](Gtk::Window& Window, Gtk::Widget& Widget) {
    int X = 0, Y = 0;
    Widget.translate_coordinates(Window, Widget.get_allocated_width() / 2, Widget.get_allocated_height() / 2, X, Y);
    return iwtest::Xdotool(
               {"mousemove", "--window", iwtest::XWindowId(Window), std::to_string(X), std::to_string(Y)}) &&
           iwtest::Xdotool({"click", "1"});
  };
  // Chooses the folder in the dialog and clicks its OK button.
  auto RunDialog = [&](iw::TMindMapProvider* Target, const std::string& Folder, const std::string& Expected) {
    std::string OKCaption;
    iwtest::TDialogDriver<iw::TProviderFoldersForm> Driver([&](iw::TProviderFoldersForm& D) {
      for (size_t I = 0; I < D.Providers().size(); ++I)
        if (D.Providers()[I] == Target) D.SelectTab(static_cast<int>(I));
      EXPECT_TRUE(D.SelectFolder(Folder));
      OKCaption = D.OKBtn->get_label();
      ClickIn(D, *D.OKBtn);
    });
    // The context menu of the row. On a loaded machine a click can reach the menu before it took
    // the pointer and be lost: then the dialog never comes, and the menu is opened again.
    for (int Attempt = 0; Attempt < 3 && !Driver.Acted(); ++Attempt) {
      if (Attempt > 0) Explorer->ContextMenu().popdown();
      ASSERT_TRUE(ClickRow("Plan", 1, "3"));
      Gtk::MenuItem* Item = nullptr;
      for (Gtk::Widget* W : Explorer->ContextMenu().get_children())
        if (iw::BoundAction(*W) == &Explorer->Action(iw::TExplorerAction::eaCopyMove))
          Item = dynamic_cast<Gtk::MenuItem*>(W);
      ASSERT_NE(Item, nullptr);
      if (iwtest::PointAt(*Item, iwtest::TPointerAction::paClick)) iwtest::PumpUntil([&] { return Driver.Acted(); });
    }
    ASSERT_TRUE(Driver.Acted());
    EXPECT_EQ(OKCaption, Expected);
  };

  // The map links to the notes beside it: wherever the map goes, the link still reaches them.
  iwtest::WriteFile(Docs + "/planting-notes.txt", "notes");
  SetCentralLink(*Mine, Docs + "/Plan.iwdx", "./planting-notes.txt");

  RunDialog(Theirs, Other, "Copy");
  EXPECT_TRUE(iwtest::PumpUntil([&] { return fs::exists(Other + "/Plan.iwdx"); }));
  EXPECT_TRUE(fs::exists(Docs + "/Plan.iwdx"));
  EXPECT_TRUE(iwtest::PumpUntil([&] { return CentralLink(Other + "/Plan.iwdx") == "../docs/planting-notes.txt"; }))
      << CentralLink(Other + "/Plan.iwdx");
  EXPECT_EQ(CentralLink(Docs + "/Plan.iwdx"), "./planting-notes.txt");

  RunDialog(Mine, Docs + "/Target", "Move");
  EXPECT_TRUE(iwtest::PumpUntil([&] { return fs::exists(Docs + "/Target/Plan.iwdx"); }));
  EXPECT_FALSE(fs::exists(Docs + "/Plan.iwdx"));
  EXPECT_TRUE(Listed("Plan", false));
  EXPECT_TRUE(iwtest::PumpUntil([&] { return CentralLink(Docs + "/Target/Plan.iwdx") == "../planting-notes.txt"; }))
      << CentralLink(Docs + "/Target/Plan.iwdx");

  Explorer->Close();
  Explorer.reset();
  iw::MindMapProviders().Remove(Theirs);
  iw::MindMapProviders().Remove(Mine);
}

}  // namespace
