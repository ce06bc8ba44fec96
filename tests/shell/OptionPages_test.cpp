// The image, keyboard shortcuts and advanced option pages without their widgets: what a page
// applies is what the next start shows, a mistyped stored value costs only itself, and the key
// binding list keeps its edits, marks duplicates and stores nothing when nothing changed.
#include <gtest/gtest.h>

#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/SpellCheckers.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/KeyBindings.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/ModelServiceOwner.h"
#include "platform/Actions.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "shell/AdvancedOptionPages.h"
#include "shell/IWApps.h"
#include "shell/IWSettingsStore.h"
#include "shell/ImageOptionPages.h"
#include "shell/ShortcutPages.h"

namespace {

using namespace iw;

constexpr const char* Root = "Software\\Test\\2.0";

class MoreOptionPages : public testing::Test {
 protected:
  // Members are built in the order of their declaration, so the services, the spell checker and
  // the hive exist before the two pages are read.
  MoreOptionPages() : Image(LoadImageOptionsPage()), Advanced(LoadAdvancedOptionsPage()) {}
  ~MoreOptionPages() override {
    ApplyImageOptionsPage(Image);
    ApplyAdvancedOptionsPage(Advanced);
    // The form state store outlives the fixture, so it is read again from an empty hive; a sorting
    // or list index saved here could otherwise reach later tests.
    TRegistryHive Empty;
    TRegistry Registry(Empty);
    FormStateStore().LoadFromRegistry(Registry);
    TakePendingNotices();
  }
  // One run of the settings store: reads, lets Change run, writes.
  template <class TChange>
  void Run(TChange Change) {
    TIWSettingsStorer Storer(Hive, Root);
    // Loading before Change lets the change win over what was stored. With an empty Change a run
    // is simply the next start, which reads the values and writes them again.
    Storer.LoadSettings();
    Change();
    Storer.SaveSettings();
  }
  void Put(const std::string& Section, const std::string& Name, const std::string& Text) {
    const std::string Path = std::string(Root) + "\\" + Section;
    Hive.CreateKey(Path);
    Hive.SetValue(Path, {Name, TRegDataType::rdString, 0, 0, Text});
  }

  TModelServiceOwner Services;
  TIWSpellChecker Spelling{TSpellCheckerConfig{{}, "none", ""}};
  TRegistryHive Hive;
  const TImageOptionsPageValues Image;
  const TAdvancedOptionsPageValues Advanced;
};

TEST_F(MoreOptionPages, ImageOptionsAppliedOnThePageAreShownAfterARestart) {
  TImageOptionsPageValues Chosen;
  Chosen.SizeIndex = 3;     // 480 pixels
  Chosen.DensityIndex = 0;  // 300 dpi
  Chosen.Viewer = TImageViewerKind::ivkProgram;
  Chosen.ViewerPath = "  /usr/bin/viewer  ";
  Chosen.HighResImagesInExport = false;
  Chosen.Clipping = TImageClipShape::icsHalfround;
  Run([&] { ApplyImageOptionsPage(Chosen); });
  EXPECT_EQ(ImageStoreOptions().ExternalViewerPath, "/usr/bin/viewer") << "stored trimmed";

  // Overwrites the chosen values in memory with the defaults, so that what the page shows next
  // must have come from the hive.
  ApplyImageOptionsPage({});
  Run([] {});
  const TImageOptionsPageValues Shown = LoadImageOptionsPage();
  EXPECT_EQ(Shown.SizeIndex, 3);
  EXPECT_EQ(Shown.DensityIndex, 0);
  EXPECT_EQ(Shown.Viewer, TImageViewerKind::ivkProgram);
  EXPECT_EQ(Shown.ViewerPath, "/usr/bin/viewer");
  EXPECT_FALSE(Shown.HighResImagesInExport);
  EXPECT_EQ(Shown.Clipping, TImageClipShape::icsHalfround);

  // The built-in viewer forgets the program.
  Chosen.Viewer = TImageViewerKind::ivkInternal;
  // ViewerPath still names the program here; the kind of viewer decides, and the stored path is
  // emptied.
  ApplyImageOptionsPage(Chosen);
  EXPECT_EQ(ImageStoreOptions().ExternalViewerPath, "");
}

TEST_F(MoreOptionPages, StoredSizesAndDensitiesPickTheirEntry) {
  // A size between two entries takes the larger one. 321 is past the 320 of entry 2 and so picks
  // entry 3, which is 480; 100 is below the first entry and picks entry 0.
  const struct { int Size, SizeIndex; } Sizes[] = {{100, 0}, {160, 0}, {200, 1}, {240, 1}, {321, 3}, {640, 4}};
  for (const auto& C : Sizes) {
    ImageStoreOptions().SetThumbnailSize(C.Size);
    EXPECT_EQ(LoadImageOptionsPage().SizeIndex, C.SizeIndex) << C.Size;
  }
  // The list runs from high to low densities and the nearest entry is taken. Between 240 at entry
  // 1 and 300 at entry 0 the middle is 270: 270 itself still goes to 240, 271 goes to 300.
  const struct {
    int Dpi, Index;
  } Densities[] = {{96, 3}, {130, 3}, {131, 2}, {200, 2}, {201, 1}, {270, 1}, {271, 0}, {300, 0}};
  for (const auto& C : Densities) {
    ImageStoreOptions().SetDefaultDensity(C.Dpi);
    EXPECT_EQ(LoadImageOptionsPage().DensityIndex, C.Index) << C.Dpi;
  }
  EXPECT_EQ(DensityAt(-1), 160) << "no entry chosen";
  EXPECT_EQ(DensityCaption(1), "240 dpi");
}

TEST_F(MoreOptionPages, AMistypedStoredValueCostsOnlyItself) {
  Put("ImageOptions", "DefaultDensity", "lots");
  Put("ImageOptions", "ThumbnailSize.2", "320");
  Put("EditorOptions", "UseDefaultWrap", "perhaps");
  Put("EditorOptions", "CenterConnectedCTs", "False");
  // Sets the values a failed read has to leave alone. "lots" is no number, so 96 stays and shows
  // as entry 3; "perhaps" is no truth value, so wrapping stays on. The sound neighbours, 320 and
  // False, are still read.
  ImageStoreOptions().SetDefaultDensity(96);
  EditorOptions().SetUseDefaultWrap(true);
  Run([] {});
  EXPECT_EQ(LoadImageOptionsPage().DensityIndex, 3);
  EXPECT_EQ(LoadImageOptionsPage().SizeIndex, 2);
  EXPECT_TRUE(LoadAdvancedOptionsPage().DefaultWrap);
  EXPECT_FALSE(LoadAdvancedOptionsPage().CenterConnectedCTs);
}

TEST_F(MoreOptionPages, AdvancedOptionsAppliedOnThePageAreShownAfterARestart) {
  TAdvancedOptionsPageValues Chosen;
  Chosen.Tools = TTopicToolsEntry::tteResizeTool;
  Chosen.DefaultWrap = false;
  Chosen.InputComposition = true;
  Chosen.CenterConnectedCTs = false;
  Chosen.AutoAlignment = false;
  Chosen.ShowFontWarning = false;
  Chosen.SpellChecker = TSpellCheckMode::smNone;
  Run([&] {
    int Changes = 0;
    // The counter is set after loading and removed before saving, so it hears
    // ApplyAdvancedOptionsPage alone and does not outlive Changes, which it holds by reference.
    EditorOptions().OnChange = [&](TEditorOptions&) { ++Changes; };
    ApplyAdvancedOptionsPage(Chosen);
    EditorOptions().OnChange = nullptr;
    EXPECT_EQ(Changes, 1) << "observers hear one change";
  });

  ApplyAdvancedOptionsPage({});
  Run([] {});
  const TAdvancedOptionsPageValues Shown = LoadAdvancedOptionsPage();
  EXPECT_EQ(Shown.Tools, TTopicToolsEntry::tteResizeTool);
  EXPECT_FALSE(Shown.DefaultWrap);
  EXPECT_TRUE(Shown.InputComposition);
  EXPECT_FALSE(Shown.CenterConnectedCTs);
  EXPECT_FALSE(Shown.AutoAlignment);
  EXPECT_FALSE(Shown.ShowFontWarning);
  EXPECT_EQ(Shown.SpellChecker, TSpellCheckMode::smNone);
}

TEST_F(MoreOptionPages, BothToolsStoredShowTheHideToolAndApplyingDropsTheResizeTool) {
  // The options can hold both flags at once, but the page has a single entry for them. The hide
  // tool wins when the page is read, and applying that entry turns the resize tool off.
  EditorOptions().SetTopicsHaveHideTool(true);
  EditorOptions().SetTopicsHaveResizeTool(true);
  TAdvancedOptionsPageValues V = LoadAdvancedOptionsPage();
  EXPECT_EQ(V.Tools, TTopicToolsEntry::tteHideTool);
  ApplyAdvancedOptionsPage(V);
  EXPECT_TRUE(EditorOptions().TopicsHaveHideTool());
  EXPECT_FALSE(EditorOptions().TopicsHaveResizeTool());

  // Where the edits cannot proof, "system" is taken as the program's own checker.
  ASSERT_FALSE(RichEditProofingAvailable());
  V.SpellChecker = TSpellCheckMode::smSystem;
  ApplyAdvancedOptionsPage(V);
  EXPECT_EQ(LoadAdvancedOptionsPage().SpellChecker, TSpellCheckMode::smAddict);
}

// --- Keyboard shortcuts

std::vector<TActionListData::TItem> Items(std::initializer_list<TActionListData::TItem> L) {
  return L;
}

TEST(KeyBindings, DuplicatesAreMarkedUntilOneIsCleared) {
  TKeyBindingsCore Frame;
  Frame.LoadShortCuts(Items({{"&Open", scCtrl | 'O'}, {"Save", scCtrl | 'S'}, {"Link", scNone}, {"Other", scNone}}));
  EXPECT_FALSE(Frame.HasDuplicates()) << "empty shortcuts are no duplicates";
  // SetFocusedShortCut writes to the focused row, so the row is chosen first. Link in row 2 now
  // has the Ctrl+S of Save in row 1, and both get the mark.
  Frame.SetFocusedRow(2);
  Frame.SetFocusedShortCut(scCtrl | 'S');
  EXPECT_TRUE(Frame.HasDuplicates());
  EXPECT_TRUE(Frame.Rows()[1].Duplicate);
  EXPECT_TRUE(Frame.Rows()[2].Duplicate);
  EXPECT_FALSE(Frame.Rows()[0].Duplicate);
  Frame.SetFocusedRow(1);
  Frame.SetFocusedShortCut(scNone);
  EXPECT_FALSE(Frame.HasDuplicates());
  EXPECT_FALSE(Frame.Rows()[2].Duplicate);

  // The codes the program uses for Ctrl+/ survive the list (they show as "/").
  Frame.SetFocusedShortCut(scCtrl | 0x2F);
  EXPECT_EQ(Frame.Rows()[1].Caption, "Save");
  EXPECT_EQ(TKeyBindingsCore::ShortCutText(Frame.Rows()[1].ShortCut), "Ctrl+/");
  // The items start without keys, so the shortcuts found afterwards were written by
  // StoreShortCuts, by position and including the unedited Ctrl+O.
  auto Stored = Items({{"&Open", 0}, {"Save", 0}, {"Link", 0}, {"Other", 0}});
  Frame.StoreShortCuts(Stored);
  EXPECT_EQ(Stored[0].ShortCut, scCtrl | 'O');
  EXPECT_EQ(Stored[1].ShortCut, scCtrl | 0x2F);
  EXPECT_EQ(Stored[2].ShortCut, scCtrl | 'S');
}

TEST(KeyBindings, SortingOnTheCommandIgnoresAccessKeysAndKeepsTheFocusedCommand) {
  TKeyBindingsCore Frame;
  Frame.LoadShortCuts(Items({{"&Zoom", scNone}, {"b&eta", scNone}, {"Alpha", scNone}}));
  EXPECT_EQ(Frame.Rows()[0].Caption, "Zoom");
  // Sorting looks past both the & and the case. By character code "&Zoom" would come first, and
  // "Zoom" would stand ahead of "beta".
  Frame.SetSorted(true);
  ASSERT_EQ(Frame.Rows().size(), 3u);
  EXPECT_EQ(Frame.Rows()[0].Caption, "Alpha");
  EXPECT_EQ(Frame.Rows()[1].Caption, "beta");
  EXPECT_EQ(Frame.Rows()[2].Caption, "Zoom");
  EXPECT_EQ(Frame.FocusedRow(), 2) << "the first command stays focused";
  Frame.SetSorted(false);
  // Data is the place the row had when loaded, so 0 in front means that the original order is
  // back.
  EXPECT_EQ(Frame.Rows()[0].Data, 0);
}

TEST(KeyBindings, KeysThatMoveOrSearchTheListOrDriveTheDialogDoNotAssignThemselves) {
  // A bare letter searches the list, so F does not assign while Shift+F does; a bare digit
  // assigns. Arrow, Home and page keys move the row, the up arrow even with Ctrl, and Ctrl pressed
  // by itself is not yet a shortcut.
  const struct {
    TShortCut ShortCut;
    bool Assigns;
  } Cases[] = {
      {scCtrl | scShift | 'F', true},
      {'F', false},
      {scShift | 'F', true},
      {vkF1, true},
      {vkDown, false},
      {scCtrl | vkUp, false},
      {vkHome, false},
      {vkNext, false},
      {scCtrl | vkControl, false},
      // Enter, Tab and Escape confirm the dialog, move the focus and cancel; with Ctrl or Alt
      // they are shortcuts like any other.
      {vkReturn, false},
      {scShift | vkReturn, false},
      {vkTab, false},
      {scShift | vkTab, false},
      {vkEscape, false},
      {scCtrl | vkReturn, true},
      {scAlt | vkTab, true},
      {scCtrl | scShift | vkEscape, true},
      {'5', true},
      {vkDelete, true},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(TKeyBindingsCore::KeyAssignsItself(C.ShortCut), C.Assigns) << ShortCutToText(C.ShortCut);
}

// A program without windows: its document methods do nothing, it counts the calls of
// ApplyShortcuts and brings its own two lists of actions for the page to edit.
class TShortcutApp : public TIdeaweaveApp {
 public:
  using TIdeaweaveApp::TIdeaweaveApp;
  bool OpenDocuments(const std::vector<std::string>&) override { return false; }
  void AutoSaveDocuments() override {}
  void SaveModifiedDocuments() override {}
  void CloseAllDocuments() override {}
  bool OpenDocumentWithDialog(const std::string&) override { return false; }
  void OpenDocument(TMindMapProvider*, const std::string&, const std::string&) override {}
  bool Run(TV1Conversion, const std::vector<std::string>&, TStartDocumentPrefetch*) override { return true; }
  void ApplyShortcuts() override { ++Applied; }
  void BuildShortcutActionLists() override {
    // The base version runs first, since the two lists are dereferenced right after it. The
    // actions are copied, so the page edits copies and not Editor and Global themselves.
    TIdeaweaveApp::BuildShortcutActionLists();
    CopyActions(Editor, *EditorShortcutActions());
    CopyActions(Global, *GlobalShortcutActions());
  }
  TActionList Editor, Global;
  int Applied = 0;
};

class ShortcutsPage : public MoreOptionPages {
 protected:
  ShortcutsPage() {
    InstallNativeFormat();
    TAppEnvironment E;
    // Hive belongs to the base class and is destroyed after App, so the pointer stays valid for
    // the life of the program.
    E.Hive = &Hive;
    E.SettingsRoot = Root;
    E.DataFolder = Home.File("data") + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    App = std::make_unique<TShortcutApp>(TAppForm::afMultiWindow, E);
    for (auto [Name, Key] : {std::pair{"OpenAction", scCtrl | 'O'}, {"SaveAction", scCtrl | 'S'}}) {
      TAction& A = App->Editor.AddAction(Name);
      A.SetCaption(Name);
      A.SetShortCut(static_cast<TShortCut>(Key));
    }
    App->Global.AddAction("QuitAction").SetShortCut(scCtrl | 'Q');
  }
  const TRegValue* Stored(const char* Subkey, const char* Name) const {
    return Hive.FindValue(std::string(Root) + "\\Shortcuts\\" + Subkey, Name);
  }
  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("share").c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  std::unique_ptr<TShortcutApp> App;
};

TEST_F(ShortcutsPage, EditsOfBothListsReachTheRegistryAndTheWindowsOnOk) {
  TShortcutsPageCore Page(App.get());
  Page.LoadOptions();
  ASSERT_EQ(Page.ListCount(), 2);
  EXPECT_EQ(Page.ActiveIndex(), 0);
  Page.Frame().SetFocusedRow(1);
  Page.Frame().SetFocusedShortCut(scCtrl | scShift | 'S');
  Page.SelectList(1);
  EXPECT_EQ(Page.Frame().Rows()[0].ShortCut, scCtrl | 'Q');
  Page.Frame().SetFocusedShortCut(scAlt | vkF1);
  // Leaving a list has to keep its edits in the page, since nothing is written before
  // ApplyOptions.
  Page.SelectList(0);
  EXPECT_EQ(Page.Frame().Rows()[1].ShortCut, scCtrl | scShift | 'S') << "the edit survives switching";
  // True tells that something changed. ApplyShortcuts is then called once, though both lists were
  // edited.
  EXPECT_TRUE(Page.ApplyOptions());
  EXPECT_EQ(App->Applied, 1);
  ASSERT_NE(Stored("Editor", "SaveAction"), nullptr);
  EXPECT_EQ(ParseStoredShortCut(Stored("Editor", "SaveAction")->Data), scCtrl | scShift | 'S');
  EXPECT_EQ(ParseStoredShortCut(Stored("Global", "QuitAction")->Data), scAlt | vkF1);
}

TEST_F(ShortcutsPage, NothingChangedWritesNothing) {
  TShortcutsPageCore Page(App.get());
  Page.LoadOptions();
  // Row 0, OpenAction, is focused after loading. What counts is the final key against the loaded
  // one, so an edit that is taken back leaves nothing to store.
  Page.Frame().SetFocusedShortCut(scCtrl | 'K');
  Page.Frame().SetFocusedShortCut(scCtrl | 'O');  // back to what it was
  EXPECT_FALSE(Page.ApplyOptions());
  EXPECT_EQ(App->Applied, 0);
  EXPECT_FALSE(Hive.KeyExists(std::string(Root) + "\\Shortcuts\\Editor"));
}

TEST_F(ShortcutsPage, TheSortingAndTheListShownAreRemembered) {
  {
    // This page is gone before the second is made, so the sorting and the list index reach that
    // one through the saved form state.
    TShortcutsPageCore Page(App.get());
    Page.RestoreState();
    Page.LoadOptions();
    Page.Frame().SetSorted(true);
    Page.SelectList(1);
    Page.SaveState();
  }
  {
    TShortcutsPageCore Page(App.get());
    Page.RestoreState();
    Page.LoadOptions();
    EXPECT_TRUE(Page.Frame().Sorted());
    EXPECT_EQ(Page.ActiveIndex(), 1);
  }
  // Stored indexes outside the two lists go to the nearest one: 5 becomes 1 and -3 becomes 0.
  for (const char* Stored : {"5", "-3"}) {
    TDictionary State;
    State.Add(ActiveActionsValue, Stored);
    FormStateStore().SetStateDictionary(ShortcutsFormStateName, State);
    TShortcutsPageCore Page(App.get());
    Page.RestoreState();
    Page.LoadOptions();
    EXPECT_EQ(Page.ActiveIndex(), Stored[0] == '5' ? 1 : 0) << Stored;
  }
}

}  // namespace
