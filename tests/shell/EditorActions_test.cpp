// The editor form's actions without a display: the table and where its actions go, the menus built
// from the tables, and the enabling of every action kind by selection kind and read-only state.
#include "shell/EditorActions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ModelTestKit.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "platform/Actions.h"
#include "platform/ImageLists.h"
#include "platform/Screen.h"
#include "shell/EditorCommands.h"
#include "shell/EditorFormRules.h"
#include "shell/EditorMenus.h"

namespace {

using namespace iw;

// The four lists are built before the constructor body runs, so CreateEditorActions fills finished
// objects. Lists() hands out a view through which the members themselves are filled and searched,
// so the struct must outlive any view taken from it. A test that needs another window form builds
// another instance instead of refilling this one.
struct TFormLists {
  TActionList Editor, Window, Submenus, Unsupported;
  TEditorActionLists Lists() { return {Editor, Window, Submenus, Unsupported}; }
  explicit TFormLists(TEditorWindowForm Form) { CreateEditorActions(Lists(), {Form, false}); }
};

// The status bar follows the window: the counts and the progress text share what the fixed panels
// leave, the text at most 220 and half; a window too narrow for the fixed panels leaves them none.
TEST(EditorStatusBar, TheCountsAndTheProgressTextShareTheWidthTheOtherPanelsLeave) {
  // Expected holds the counts, the progress bar, the progress text and the overview button, in
  // that order. At 1000, the arguments 20, 80 and 56 plus the panels of 85 and 71 take 312. That
  // leaves 688, whose half of 344 is above the limit, so the text gets 220 and the counts 468. At
  // 600, the remaining 288 is split into 144 and 144.
  struct TCase {
    int ClientWidth;
    TStatusPanelWidths Expected;
  };
  // Bar 20 high, read-only 80, Modified 56, progress bar 80, overview button 70.
  for (const TCase& C : {TCase{1000, {468, 85, 220, 71}}, TCase{600, {144, 85, 144, 71}}, TCase{501, {95, 85, 94, 71}},
                         TCase{300, {0, 85, 0, 71}}}) {
    SCOPED_TRACE(C.ClientWidth);
    // The width 501 covers odd remainders: 189 are left, the text gets the rounded-down half of 94
    // and the counts take the spare pixel with 95. At 300 the remainder would be negative, so both
    // drop to 0 while the 85 and 71 stay as they are.
    EXPECT_EQ(EditorStatusPanelWidths(C.ClientWidth, 20, 80, 56, 80, 70), C.Expected);
  }
}

// A single pass over the table collects names and keys. Uniqueness matters because the tests and
// menus refer to actions by name, and because one key can start just one action.
TEST(EditorActionTable, NamesAndShortcutsAreUnique) {
  std::set<std::string> Names;
  std::map<TShortCut, std::string> Keys;
  for (const TEditorActionRow& R : EditorActionRows()) {
    SCOPED_TRACE(R.Name);
    EXPECT_TRUE(Names.insert(R.Name).second) << "twice in the table";
    EXPECT_FALSE(R.Caption.empty());
    // The bytes are the UTF-8 form of the ellipsis character. The flag and the caption must agree
    // in both directions, so a caption ending in three plain dots counts as having no ellipsis.
    EXPECT_EQ(R.Ellipsis, R.Caption.ends_with("\xE2\x80\xA6"));
    // Rows without a key share the value scNone. Without this skip the second such row would be
    // reported as a duplicate.
    if (R.ShortCut == scNone) continue;
    // emplace leaves an existing entry untouched, so on a clash It points at the row that claimed
    // the key first and the message can name it.
    auto [It, New] = Keys.emplace(R.ShortCut, R.Name);
    EXPECT_TRUE(New) << ShortCutToText(R.ShortCut) << " also runs " << It->second;
  }
  // The keys of building a map by keyboard.
  const std::pair<const char*, const char*> Expected[] = {
      {"Tab", "AddChildAction"},
      {"Enter", "AddSiblingAction"},
      {"F2", "RenameAction"},
      {"Del", "DeleteAction"},
      {"Ctrl+Z", "UndoAction"},
      {"Shift+Ctrl+Z", "RedoAction"},
      {"Ctrl+S", "CommitAction"},
      {"Shift+Ctrl+BkSp", "RestoreAction"},
      {"Ctrl+Num +", "ZoomInAction"},
      {"Ctrl+H", "NavigateAction"},
      {"Ctrl+Space", "ToggleCheckedAction"},
      {"Shift+Ctrl+Space", "RemoveCheckboxAction"},
      {"Ctrl+F1", "StylePreset1Action"},
      {"Ctrl+F8", "StylePreset8Action"},
  };
  // Indexing the map with a key that no row uses inserts an empty name, so a lost shortcut shows
  // up as a failed comparison and the loop goes on to the next pair.
  for (auto [Key, Name] : Expected) EXPECT_EQ(Keys[TextToShortCut(Key)], Name) << Key;
}

// The window form decides where CreateEditorActions puts an action, so the same name is looked up
// in a multi-window and in a single-window set.
TEST(EditorActionTable, ActionsGoToTheListOfTheirPlaceAndUnsupportedOnesLoseTheirKeys) {
  TFormLists Multi(TEditorWindowForm::ewfMultiWindow);
  EXPECT_NE(Multi.Editor.FindAction("UndoAction"), nullptr);
  EXPECT_NE(Multi.Window.FindAction("CommitAction"), nullptr) << "File menu actions work anywhere in the window";
  EXPECT_NE(Multi.Window.FindAction("PrintAction"), nullptr);
  EXPECT_NE(Multi.Submenus.FindAction("AddRootAction"), nullptr);
  // In the multi-window form these four still exist as objects but sit in Unsupported, hidden and
  // without a key. FindEditorAction must not return them even though it is given all four lists,
  // so callers see them as absent.
  for (const char* Name : {"BackwardAction", "ForwardAction", "CloseDocumentAction", "ToggleExplorerAction"}) {
    TAction* A = Multi.Unsupported.FindAction(Name);
    // This has to be an ASSERT because the pointer is dereferenced in the next lines.
    ASSERT_NE(A, nullptr) << Name;
    EXPECT_FALSE(A->Visible());
    EXPECT_EQ(A->ShortCut(), scNone);
    EXPECT_EQ(FindEditorAction(Multi.Lists(), Name), nullptr);
  }
  // The single-window form is the counterpart: BackwardAction now lands in Window and keeps the
  // Alt+Left it lost above.
  TFormLists Single(TEditorWindowForm::ewfSingleWindow);
  TAction* Back = Single.Window.FindAction("BackwardAction");
  ASSERT_NE(Back, nullptr);
  EXPECT_EQ(Back->ShortCut(), TextToShortCut("Alt+Left"));
  EXPECT_NE(Single.Unsupported.FindAction("SpellingAction"), nullptr) << "no spell checker in this installation";

  TAction* Open = Multi.Window.FindAction("OpenAction");
  EXPECT_EQ(Open->Caption(), "Open Mind Map\xE2\x80\xA6");
  // The expected hint goes through MakeTitledHint, the helper used for the hints throughout these
  // tests, so the check covers title and description without fixing how the two are joined.
  EXPECT_EQ(Multi.Editor.FindAction("DeleteAltAction")->Hint(),
            MakeTitledHint("Delete Single Topic", "Delete topic without deleting it's child topics"));
}

// Both rounds expect the same English texts. The second table breaks the formats on purpose: the
// caption asks for a string where a number is supplied, and the hint asks for two numbers.
TEST(EditorActionTable, NumberedPresetsCarryTheirNumberAndABadTranslationFallsBackToEnglish) {
  for (const char* Table : {"", "style_preset_number_fmt=Preset %s\nstyle_preset_number_hint_fmt=%d %d\n"}) {
    SCOPED_TRACE(Table);
    // The translations are shared by the whole process and are read while the actions are created,
    // so the table must be loaded before TFormLists is built. The three leading bytes are the
    // UTF-8 byte order mark.
    TranslationManager().LoadTranslationsFromText(std::string("\xEF\xBB\xBF") + Table);
    TFormLists Lists(TEditorWindowForm::ewfMultiWindow);
    TAction* Third = Lists.Editor.FindAction("StylePreset3Action");
    ASSERT_NE(Third, nullptr);
    EXPECT_EQ(Third->Caption(), "Style Preset 3");
    // The tag carries the preset's number, here 3 for StylePreset3Action, apart from the caption,
    // so it does not depend on the translation.
    EXPECT_EQ(Third->Tag(), 3);
    EXPECT_EQ(Third->Hint(), MakeTitledHint("Style Preset 3", "Apply Style Preset 3 to selected elements"));
    EXPECT_EQ(Lists.Editor.FindAction("AddPresetAction")->Hint(), MakeTitledHint("Add as Style Preset.", ""));
  }
  // Replaces the broken table with one that has no entries, since the manager outlives this test
  // and later tests compare English captions.
  TranslationManager().LoadTranslationsFromText("\xEF\xBB\xBF");
}

TEST(EditorMenus, PruningDropsMissingActionsEmptySubmenusAndStraySeparators) {
  // Builds a plain action entry. Of the fields after the kind, the order is name, caption,
  // carrying action and child items, which is how the longer entries below are to be read.
  auto Act = [](const char* Name) { return TMenuEntry{TMenuEntryKind::mekAction, Name, {}, {}, {}, {}}; };
  const TMenuEntry Sep{TMenuEntryKind::mekSeparator, {}, {}, {}, {}, {}};
  // The leading separator goes, and the three around Missing shrink to one once Missing is
  // dropped. Empty disappears because its own content is pruned to nothing. Carried disappears
  // although its child Have exists, because the action that carries the submenu is missing.
  // Unknown goes, and with it the last separator has nothing to separate.
  std::vector<TMenuEntry> Menu{Sep,
                               Act("Have"),
                               Sep,
                               Sep,
                               Act("Missing"),
                               Sep,
                               {TMenuEntryKind::mekSubmenu, "Empty", "Empty", {}, {Act("Missing"), Sep}, {}},
                               {TMenuEntryKind::mekSubmenu, "Carried", {}, "MissingCarrier", {Act("Have")}, {}},
                               {TMenuEntryKind::mekNamedItem, "Known", "Known", {}, {}, {}},
                               {TMenuEntryKind::mekNamedItem, "Unknown", "Unknown", {}, {}, {}},
                               Sep};
  // There are two separate lookups: the first answers for action names, including the carrier of a
  // submenu, the second for named items. Known would not pass the first one.
  const auto Pruned = PruneMenu(
      Menu, [](const std::string& N) { return N == "Have"; }, [](const std::string& N) { return N == "Known"; });
  std::string Shape;
  // Flattens the result into one string, with a dash for a separator, so a single comparison
  // checks content, order and separators together.
  for (const TMenuEntry& E : Pruned) Shape += E.Kind == TMenuEntryKind::mekSeparator ? "-|" : E.Name + "|";
  EXPECT_EQ(Shape, "Have|-|Known|");
}

// Works from the tables alone: it gathers the action names that menus and toolbar mention and
// compares them with the action rows. A new row fails here until a menu, the toolbar or the
// exception list below names it.
TEST(EditorMenus, EveryActionIsReachableAndTheFileMenuIsWindowLevel) {
  std::set<std::string> Shown;
  // A lambda cannot refer to itself by name, so it receives itself as Self to descend into
  // submenus. The explicit return type is required, because the recursive call comes before a type
  // could be deduced.
  auto Collect = [&](const std::vector<TMenuEntry>& Items, auto& Self) -> void {
    for (const TMenuEntry& E : Items) {
      if (E.Kind == TMenuEntryKind::mekAction) Shown.insert(E.Name);
      // A submenu can carry an action of its own, and that one counts as reachable too, along with
      // the entries inside it.
      if (!E.Action.empty()) Shown.insert(E.Action);
      Self(E.Items, Self);
    }
  };
  std::vector<TMenuTable> Tables = EditorMainMenus();
  for (TMenuTable& T : EditorPopupMenus()) Tables.push_back(std::move(T));
  for (const TMenuTable& T : Tables) Collect(T.Items, Collect);
  // A toolbar entry contributes its own action and those of its drop-down items, so an action
  // offered just in a drop-down still counts.
  for (const TToolEntry& T : StdToolbarEntries()) {
    Shown.insert(T.Action);
    Collect(T.Items, Collect);
  }
  // Changing a picture is offered by the picture's action bar only, the presets browser, adding a
  // preset and clearing a customisation by the style panel's buttons, the slide steps by the slide
  // buttons and keys of a show.
  const std::set<std::string_view> Elsewhere{"NormalEditingAction", "EditImageAction",          "StylePresetsAction",
                                             "AddPresetAction",     "ClearCustomizationAction", "NextSlideAction",
                                             "PreviousSlideAction"};
  for (const TEditorActionRow& R : EditorActionRows())
    if (!Elsewhere.count(R.Name)) EXPECT_TRUE(Shown.count(R.Name)) << R.Name;

  // The tables are kept in a named variable because FindMenuTable returns a pointer that is used
  // in the lines after it.
  const std::vector<TMenuTable> Main = EditorMainMenus();
  const TMenuTable* File = FindMenuTable(Main, "FileMenu");
  ASSERT_NE(File, nullptr);
  for (const std::string& Name : MenuActionNames(File->Items)) EXPECT_TRUE(IsWindowLevelAction(Name)) << Name;
  // The counter-example: a rule that called each action window-level would pass the loop above but
  // fail here.
  EXPECT_FALSE(IsWindowLevelAction("UndoAction"));
}

// First collects the image indexes that actions use in both window forms, then draws each of them
// from eight image lists: two densities, two sizes and two colour modes. An index that is valid in
// one list but blank in another is therefore caught.
TEST(EditorToolIcons, EveryActionAndToolbarButtonShowsItsPictureAtEveryLevelLightAndDark) {
  std::set<int> Used;
  std::map<std::string, int> ImageOf;
  for (TEditorWindowForm Form : {TEditorWindowForm::ewfMultiWindow, TEditorWindowForm::ewfSingleWindow}) {
    TFormLists Lists(Form);
    for (TActionList* L : {&Lists.Editor, &Lists.Window, &Lists.Submenus, &Lists.Unsupported})
      for (int I = 0; I < L->ActionCount(); ++I) {
        const TAction& A = L->Action(I);
        ImageOf[A.Name()] = A.ImageIndex();
        // A negative index means the action has no picture. That is allowed in general, so it is
        // left out here, and the next loop forbids it for toolbar buttons.
        if (A.ImageIndex() >= 0) Used.insert(A.ImageIndex());
      }
  }
  // A button shows its action's picture: every button of the toolbar needs one.
  for (const TToolEntry& T : StdToolbarEntries()) {
    // The contains test also protects the next line: indexing ImageOf with an unknown name would
    // insert 0, which passes as a valid picture.
    if (T.Kind == TToolKind::tkSeparator || T.Kind == TToolKind::tkZoom || !ImageOf.contains(T.Action)) continue;
    EXPECT_GE(ImageOf[T.Action], 0) << T.Name;
  }
  // With no indexes collected, the loops below would check nothing and still pass.
  ASSERT_FALSE(Used.empty());
  for (int Ppi : {96, 192}) {
    // The override is declared before Images and lasts for the same round, so the image lists are
    // made and used under one density.
    TScreenDensityOverride Density(Ppi);
    TIWImagesDM Images;
    for (bool Large : {false, true}) {
      Images.SetLargeImages(Large);
      for (bool Dark : {false, true}) {
        Images.SetDarkMode(Dark);
        // Fetched again after both switches have been set, so each round looks at the list that
        // belongs to its size and mode.
        const TImageList& List = Images.GetToolImages();
        for (int I : Used) {
          // Stops before Get is called with an index past the end of the list.
          ASSERT_LT(I, List.Count());
          const TRasterImage& Icon = List.Get(I);
          int Covered = 0;
          // The top byte of a pixel is its opacity, and each pixel that is at least half opaque
          // adds one. Colour is ignored, so the same measure works for light and dark pictures.
          for (int Y = 0; Y < Icon.Height(); ++Y)
            for (int X = 0; X < Icon.Width(); ++X) Covered += (Icon.Pixel(X, Y) >> 24) >= 0x80;
          // The limit is a low one meant to catch blank pictures: a raster 32 pixels wide needs 16
          // covered pixels out of its whole area. It grows with the raster, so higher densities
          // need more.
          EXPECT_GE(Covered, List.RasterWidth() / 2)
              << "icon " << I << " at " << List.Width() << " px" << (Dark ? " dark" : "");
        }
      }
    }
  }
}

TEST(EditorMenus, ZoomCaptionIsTheRoundedPercentage) {
  EXPECT_EQ(ZoomCaption(1.0), "100%");
  // 34.9 percent tells rounding from truncation, which would give 34%.
  EXPECT_EQ(ZoomCaption(0.349), "35%");
}

TEST(EditorMenus, CentralThemeItemsShowOneLineOfAtMost48Characters) {
  iwtest::EnsureTestStyles();
  InstallNativeFormat();
  TMindMap Map;
  Map.InitNew("", "", TNewMapContent::nmEmpty);
  EXPECT_TRUE(CentralThemeMenuItems(Map).empty()) << "no central theme, no items";
  // Sixty characters are enough to pass the limit of 48 and force the cut.
  const std::string Long(60, 'x');
  Map.CreateCentralTheme(Long);
  Map.CreateCentralTheme("first line\nsecond line");
  Map.CreateCentralTheme("");
  // The second theme is made the main one, so the check mark asserted below cannot come from
  // simply marking the first item.
  Map.SetMainCentralTheme(Map.CentralThemes()[1]);
  const auto Items = CentralThemeMenuItems(Map);
  // Checked with ASSERT because the lines below index the items directly.
  ASSERT_EQ(Items.size(), 3u);
  // The text is cut after 48 characters and the ellipsis is added to those, so a shortened caption
  // is 49 characters long.
  EXPECT_EQ(Items[0].Caption, std::string(48, 'x') + "\xE2\x80\xA6");
  // The line break becomes a space, which keeps the item on one line without losing the second
  // part of the text.
  EXPECT_EQ(Items[1].Caption, "first line second line");
  EXPECT_EQ(Items[2].Caption, "«Empty topic»");
  EXPECT_TRUE(Items[1].Checked);
  EXPECT_FALSE(Items[0].Checked || Items[2].Checked);
  EXPECT_EQ(Items[2].Index, 2);
}

// ---- Enabling

// Root (free layout) with A (children A1, A2; a nested label) and B (collapsed, child B1); a cross
// link from A to B, a picture on A2 and a group border around A1 and A2.
class EditorEnabling : public testing::Test {
 protected:
  // The cases below depend on this layout. A is created before B, so B has a previous sibling and
  // A has none, and B is collapsed while A is expanded, so that collapsing and expanding can be
  // told apart.
  void SetUp() override {
    iwtest::EnsureTestStyles();
    InstallNativeFormat();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Root->SetLayoutMode(TLayoutMode::lmFree);
    A = Map.NewNode(Root, {100, 0});
    B = Map.NewNode(Root, {100, 100});
    A1 = Map.NewNode(A, {200, 0});
    A2 = Map.NewNode(A, {200, 50});
    Map.NewNode(B, {200, 100});
    B->SetCollapsed(true);
    Link = Map.NewCrossLink(A, B);
    Label = A->AddText();
    // Nesting is switched on after the label has been added to A, and the label case below relies
    // on it.
    Label->SetNested(true);
    Picture = A2->AddImage("0123abcd", "");
    Group = Map.NewNodeGroup({A1, A2});
    // The map as a document just opened: nothing to undo yet.
    Map.ResetHistory("");
  }

  // Map holds the document and the pointers below refer to elements inside it, so the fixture
  // never deletes them. The framework builds a new fixture for each test, so changes to the map do
  // not carry over.
  TMindMap Map;
  TMindMapNode *Root = nullptr, *A = nullptr, *B = nullptr, *A1 = nullptr, *A2 = nullptr;
  TCrossLink* Link = nullptr;
  TMindMapText* Label = nullptr;
  TMindMapImage* Picture = nullptr;
  TNodeGroup* Group = nullptr;
};

// Ten selections, each in an editable and a read-only view, are checked against 27 actions. A
// probe that is not in a case's set must be disabled, so the sets state what is off as well as
// what is on.
TEST_F(EditorEnabling, EverySelectionKindInAnEditableAndAReadOnlyView) {
  // Actions whose rules differ; the rest share a category with one of them.
  const std::vector<std::string> Probes{"AddChildAction",
                                        "AddSiblingAction",
                                        "InsertNodeAction",
                                        "AddLabelAction",
                                        "AddNestedLabelAction",
                                        "RenameAction",
                                        "DeleteAction",
                                        "CopyAction",
                                        "CutAction",
                                        "PasteAction",
                                        "CollapseAction",
                                        "ExpandAction",
                                        "HideAction",
                                        "HideChildrenAction",
                                        "Rotate90CWAction",
                                        "LayoutRootAction",
                                        "OrderForwardAction",
                                        "OrderUpAction",
                                        "OrderDownAction",
                                        "AddMapFromSelectionAction",
                                        "LinkedMapFromSelectionAction",
                                        "AddCrossLinkAction",
                                        "CopyAsImageAction",
                                        "CopyBranchImageAction",
                                        "AddCentralThemeAction",
                                        "CenterElementAction",
                                        "PasteTextAsListAction"};
  // What a read-only view keeps: copies, views, and new maps that leave this one alone.
  const std::set<std::string> ReadOnlyKept{"CopyAction",        "CollapseAction",        "ExpandAction",
                                           "HideAction",        "HideChildrenAction",    "AddMapFromSelectionAction",
                                           "CopyAsImageAction", "CopyBranchImageAction", "CenterElementAction"};
  // What the topic cases have in common, the central theme included. Differences are added with
  // With, and the case of two topics also takes one away.
  const std::set<std::string> TopicBase{"AddLabelAction",
                                        "AddNestedLabelAction",
                                        "RenameAction",
                                        "DeleteAction",
                                        "CopyAction",
                                        "CutAction",
                                        "PasteAction",
                                        "HideChildrenAction",
                                        "Rotate90CWAction",
                                        "LayoutRootAction",
                                        "OrderForwardAction",
                                        "AddCrossLinkAction",
                                        "CopyAsImageAction",
                                        "CopyBranchImageAction",
                                        "AddCentralThemeAction",
                                        "CenterElementAction",
                                        "PasteTextAsListAction"};
  // S is taken by value, so adding to it leaves the shared base sets unchanged for the other
  // cases.
  auto With = [](std::set<std::string> S, std::initializer_list<const char*> More) {
    S.insert(More.begin(), More.end());
    return S;
  };
  struct TCase {
    const char* Name;
    // The selection is stored as a function because building the table must not select anything.
    // It runs when its case is reached.
    std::function<void()> Select;
    std::set<std::string> Enabled;  // in an editable view
  };
  // The base for selections other than topics. It is the set for an empty selection plus
  // CenterElementAction, which needs an element to centre.
  const std::set<std::string> MapOnly{"PasteAction", "CopyAsImageAction", "AddCentralThemeAction",
                                      "CenterElementAction"};
  // The topic cases differ by structure. The central theme has no parent, so it lacks
  // AddSiblingAction, InsertNodeAction and HideAction. B is collapsed, so it offers ExpandAction
  // in place of CollapseAction and loses AddChildAction. B also has OrderDownAction, which A, the
  // first child, lacks.
  const TCase Cases[] = {
      {"nothing selected",
       [&] { Map.Selection().SelectElement(nullptr); },
       {"PasteAction", "CopyAsImageAction", "AddCentralThemeAction"}},
      {"central theme", [&] { Map.Selection().SelectElement(Root); },
       With(TopicBase,
            {"AddChildAction", "CollapseAction", "AddMapFromSelectionAction", "LinkedMapFromSelectionAction"})},
      {"topic with parent and children", [&] { Map.Selection().SelectElement(A); },
       With(TopicBase, {"AddChildAction", "AddSiblingAction", "InsertNodeAction", "CollapseAction", "HideAction",
                        "OrderUpAction", "AddMapFromSelectionAction", "LinkedMapFromSelectionAction"})},
      {"collapsed topic with a previous sibling", [&] { Map.Selection().SelectElement(B); },
       With(TopicBase, {"AddSiblingAction", "InsertNodeAction", "ExpandAction", "HideAction", "OrderUpAction",
                        "OrderDownAction", "AddMapFromSelectionAction", "LinkedMapFromSelectionAction"})},
      {"two topics",
       [&] {
         // SelectElement replaces the selection and ToggleSelected then adds to it, so the order
         // of the two calls matters.
         Map.Selection().SelectElement(A);
         Map.Selection().ToggleSelected(B, TSelectionRole::srAdded);
       },
       [&] {
         // With one expanded and one collapsed topic, both CollapseAction and ExpandAction are on,
         // and AddChildAction is on although B alone would not allow it. The ordering actions and
         // the two that make a map from the selection are off.
         std::set<std::string> S = With(TopicBase, {"AddChildAction", "AddSiblingAction", "InsertNodeAction",
                                                    "CollapseAction", "ExpandAction", "HideAction"});
         // With can just add names, so this one is removed by hand. The lambda is called on the
         // spot and its result becomes the case's set.
         S.erase("OrderForwardAction");
         return S;
       }()},
      {"label nested in a topic", [&] { Map.Selection().SelectElement(Label); },
       With(MapOnly,
            {"AddLabelAction", "AddNestedLabelAction", "RenameAction", "DeleteAction", "CopyAction", "CutAction"})},
      {"picture of a topic", [&] { Map.Selection().SelectElement(Picture); },
       With(MapOnly, {"AddLabelAction", "AddNestedLabelAction", "DeleteAction", "CopyAction", "CutAction"})},
      {"cross link", [&] { Map.Selection().SelectElement(Link); }, With(MapOnly, {"AddLabelAction", "DeleteAction"})},
      {"parent relation", [&] { Map.Selection().SelectElement(&A->GetParentRelation()); },
       With(MapOnly, {"InsertNodeAction", "AddLabelAction", "DeleteAction", "HideAction", "HideChildrenAction"})},
      {"group border", [&] { Map.Selection().SelectElement(Group); },
       With(MapOnly, {"DeleteAction", "OrderForwardAction"})},
  };
  // One set of actions serves all cases, so each update starts from what the previous case left.
  // An action that is enabled once and never switched off again would fail in a later case.
  TFormLists Form(TEditorWindowForm::ewfMultiWindow);
  for (const TCase& C : Cases) {
    C.Select();
    for (bool ReadOnly : {false, true}) {
      SCOPED_TRACE(std::string(C.Name) + (ReadOnly ? ", read-only" : ", editable"));
      // The state is a snapshot of the map, taken anew after each selection and for each value of
      // ReadOnly. Without this call the actions would still show the previous case.
      UpdateEditorActions(Form.Editor, Form.Window, EditorActionStateOf(&Map, ReadOnly, TEditorUIMode::umNormal));
      for (const std::string& Name : Probes) {
        // For A, CutAction is expected on when editable and off when read-only, while CopyAction
        // is in ReadOnlyKept and stays on in both.
        const bool Expected = C.Enabled.count(Name) && (!ReadOnly || ReadOnlyKept.count(Name));
        TAction* Action = FindEditorAction(Form.Lists(), Name);
        ASSERT_NE(Action, nullptr) << Name;
        EXPECT_EQ(Action->Enabled(), Expected) << Name;
      }
    }
  }
}

TEST_F(EditorEnabling, TheSlideShowNeedsSlidesAndTheSlideStepsTakeTheirArrowsOnlyInAShow) {
  TFormLists Form(TEditorWindowForm::ewfMultiWindow);
  struct TCase {
    const char* Name;
    TEditorUIMode Mode;
    bool HasSlides;
    // Show is the expected state of SlideShowAction and Steps that of the two slide step actions.
    bool Show, Steps;
  };
  // The last case separates the two rules: without slides the show cannot be started from editing,
  // but inside a running show its action stays enabled. The steps depend on the mode alone.
  const TCase Cases[] = {
      {"editing without slides", TEditorUIMode::umNormal, false, false, false},
      {"editing with slides", TEditorUIMode::umNormal, true, true, false},
      {"presentation with slides", TEditorUIMode::umPresentation, true, true, false},
      {"in the show", TEditorUIMode::umSlideShow, true, true, true},
      {"in the show, the slides gone", TEditorUIMode::umSlideShow, false, true, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TEditorActionState S = EditorActionStateOf(&Map, false, C.Mode);
    // Set by hand after the state has been taken from the map, so the test needs no real slides.
    // It must come before the update that reads it.
    S.HasSlides = C.HasSlides;
    UpdateEditorActions(Form.Editor, Form.Window, S);
    EXPECT_EQ(FindEditorAction(Form.Lists(), "SlideShowAction")->Enabled(), C.Show);
    EXPECT_EQ(FindEditorAction(Form.Lists(), "NextSlideAction")->Enabled(), C.Steps);
    EXPECT_EQ(FindEditorAction(Form.Lists(), "PreviousSlideAction")->Enabled(), C.Steps);
  }
  // The step uses the plain right arrow without a modifier, which is why it has to be disabled
  // outside a show.
  EXPECT_EQ(FindEditorAction(Form.Lists(), "NextSlideAction")->ShortCut(), TShortCut(vkRight));
  // Function key codes are consecutive, so F1 plus 10 is F11, and the shortcut is Ctrl+F11.
  EXPECT_EQ(Form.Window.FindAction("SlideShowAction")->ShortCut(), TShortCut(scCtrl | (vkF1 + 10)));
}

TEST_F(EditorEnabling, StyleActionsFollowTheSelectionsKindAndPaths) {
  const std::vector<std::string> Probes{"CopyStyleAction",
                                        "PasteStyleAction",
                                        "ClearCustomizationAction",
                                        "ClearCustomPathAction",
                                        "ToggleCrossLinkStyledAsHierarchyAction",
                                        "BoldFontAction"};
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    std::set<std::string> Enabled;  // in an editable view
  };
  // BoldFontAction is on for the topic and off for both kinds of line. In the mixed selection the
  // cross link alone is enough to enable the two actions that the parent relation lacks.
  const TCase Cases[] = {
      {"nothing selected", [&] { Map.Selection().SelectElement(nullptr); }, {}},
      {"topic",
       [&] { Map.Selection().SelectElement(A); },
       {"CopyStyleAction", "PasteStyleAction", "ClearCustomizationAction", "BoldFontAction"}},
      {"picture", [&] { Map.Selection().SelectElement(Picture); }, {}},
      {"cross link with its own path",
       [&] { Map.Selection().SelectElement(Link); },
       {"CopyStyleAction", "PasteStyleAction", "ClearCustomizationAction", "ClearCustomPathAction",
        "ToggleCrossLinkStyledAsHierarchyAction"}},
      {"parent relation with the routed path",
       [&] { Map.Selection().SelectElement(&A->GetParentRelation()); },
       {"CopyStyleAction", "PasteStyleAction", "ClearCustomizationAction"}},
      {"parent relation and cross link",
       [&] {
         Map.Selection().SelectElement(&A->GetParentRelation());
         Map.Selection().ToggleSelected(Link, TSelectionRole::srAdded);
       },
       {"CopyStyleAction", "PasteStyleAction", "ClearCustomizationAction", "ClearCustomPathAction",
        "ToggleCrossLinkStyledAsHierarchyAction"}},
  };
  // Has to happen before the loop: the cases with the cross link expect ClearCustomPathAction,
  // while the parent relation, whose path is left as it was, does not offer it.
  Link->SetCustomPath(true);
  TFormLists Form(TEditorWindowForm::ewfMultiWindow);
  for (const TCase& C : Cases) {
    C.Select();
    for (bool ReadOnly : {false, true}) {
      SCOPED_TRACE(std::string(C.Name) + (ReadOnly ? ", read-only" : ", editable"));
      UpdateEditorActions(Form.Editor, Form.Window, EditorActionStateOf(&Map, ReadOnly, TEditorUIMode::umNormal));
      for (const std::string& Name : Probes) {
        // Copying a style just reads the map, so it is the one probe that survives read-only.
        // CopyStyleAction on a topic is expected on in both views, PasteStyleAction in the
        // editable one.
        const bool Expected = C.Enabled.count(Name) && (!ReadOnly || Name == "CopyStyleAction");
        TAction* Action = FindEditorAction(Form.Lists(), Name);
        ASSERT_NE(Action, nullptr) << Name;
        EXPECT_EQ(Action->Enabled(), Expected) << Name;
      }
    }
  }
}

TEST_F(EditorEnabling, WithoutADocumentOnlyTheWindowLevelAndAlwaysOnActionsStayEnabled) {
  TFormLists Form(TEditorWindowForm::ewfMultiWindow);
  // A null map stands for a window without a document. The fixture's own Map still exists but is
  // not passed in.
  UpdateEditorActions(Form.Editor, Form.Window, EditorActionStateOf(nullptr, false, TEditorUIMode::umNormal));
  for (int I = 0; I < Form.Editor.ActionCount(); ++I) {
    TAction& A = Form.Editor.Action(I);
    // CategoryTouched tells which categories the update governs. Actions of other categories keep
    // the state they were created with, so they are left out of this check.
    if (CategoryTouched(A.Category().c_str())) EXPECT_FALSE(A.Enabled()) << A.Name();
  }
  for (const char* Name : {"CommitAction", "RestoreAction", "UndoAction", "RedoAction", "AddChildAction"})
    EXPECT_FALSE(FindEditorAction(Form.Lists(), Name)->Enabled()) << Name;
  // The host's actions: nothing updates them but their own rules.
  for (const char* Name : {"DuplicateAction", "PrintAction", "ShowInExplorerAction", "NewMindMapAction", "ExportAction",
                           "AddToTemplatesAction"})
    EXPECT_TRUE(Form.Window.FindAction(Name)->Enabled()) << Name;
}

TEST_F(EditorEnabling, LinkAndPictureActionsFollowTheCopiedLinkTheTopicsLinkAndTheLock) {
  TFormLists Form(TEditorWindowForm::ewfMultiWindow);
  // Takes a new snapshot and applies it, so it must be called after each change to the selection,
  // a link or a lock. Whether a link has been copied is set by hand, which keeps the test
  // independent of an actual copy.
  auto Update = [&](bool ReadOnly, bool LinkCopied) {
    TEditorActionState S = EditorActionStateOf(&Map, ReadOnly, TEditorUIMode::umNormal);
    S.TopicLinkCopied = LinkCopied;
    UpdateEditorActions(Form.Editor, Form.Window, S);
  };
  // ASSERT cannot be used in a lambda that returns a value. A missing action is therefore reported
  // by the EXPECT and then counts as disabled, so it is not dereferenced.
  auto Enabled = [&](const char* Name) {
    TAction* A = FindEditorAction(Form.Lists(), Name);
    EXPECT_NE(A, nullptr) << Name;
    return A && A->Enabled();
  };
  Map.Selection().SelectElement(A);
  Update(false, false);
  EXPECT_FALSE(Enabled("PasteLinkAction")) << "nothing copied";
  EXPECT_FALSE(Enabled("RemoveLinkAction")) << "no link";
  EXPECT_TRUE(Enabled("CopyLinkAction"));
  EXPECT_TRUE(Enabled("NavigateAction"));
  Update(false, true);
  EXPECT_TRUE(Enabled("PasteLinkAction"));
  Update(true, true);
  EXPECT_FALSE(Enabled("PasteLinkAction")) << "read-only";
  EXPECT_TRUE(Enabled("NavigateAction")) << "following a link reads only";
  // The selection is still A alone, so the link is the one thing that changes for RemoveLinkAction
  // compared with the first check.
  A->SetUrlLink("https://example.org");
  Update(false, false);
  EXPECT_TRUE(Enabled("RemoveLinkAction"));
  // The link is taken away again before B is added, so neither topic has one. RemoveLinkAction
  // must be on because of the number of topics alone.
  A->RemoveLink();
  Map.Selection().ToggleSelected(B, TSelectionRole::srAdded);
  Update(false, false);
  EXPECT_TRUE(Enabled("RemoveLinkAction")) << "several topics may hold links";

  // The reference stays valid through the updates below, because they change the caption, hint and
  // picture of the same action object.
  TAction& Lock = *FindEditorAction(Form.Lists(), "LockPositionAction");
  Map.Selection().SelectElement(Picture);
  Update(false, false);
  for (const char* Name : {"EditImageAction", "LockPositionAction", "EmbedImageAction"})
    EXPECT_TRUE(Enabled(Name)) << Name;
  EXPECT_EQ(Lock.Caption(), "Lock Position");
  EXPECT_EQ(Lock.ImageIndex(), 166);
  // Caption, hint and image index must switch together: the action offers the opposite of the
  // current state, so a locked picture shows Unlock Position with 167.
  Picture->SetPositionLocked(true);
  Update(false, false);
  EXPECT_EQ(Lock.Caption(), "Unlock Position");
  EXPECT_EQ(Lock.Hint(), MakeTitledHint("Unlock Position", ""));
  EXPECT_EQ(Lock.ImageIndex(), 167);
  // Adds an unlocked picture to the locked one. Editing is now refused because there are two,
  // while locking still applies to the pair.
  Map.Selection().ToggleSelected(A1->AddImage("4567abcd", ""), TSelectionRole::srAdded);
  Update(false, false);
  EXPECT_FALSE(Enabled("EditImageAction")) << "one picture at a time";
  EXPECT_TRUE(Enabled("LockPositionAction"));
  Update(true, false);
  EXPECT_FALSE(Enabled("LockPositionAction"));
  Map.Selection().SelectElement(A);
  Update(false, false);
  // Picture is still locked but no longer selected, so the action has to return to its default
  // caption and not keep the one from the last picture.
  EXPECT_EQ(Lock.Caption(), "Lock Position");
  EXPECT_FALSE(Enabled("EmbedImageAction"));
}

TEST_F(EditorEnabling, TheUndoHintNamesTheStepToUndo) {
  TFormLists Form(TEditorWindowForm::ewfMultiWindow);
  TAction& Undo = *Form.Editor.FindAction("UndoAction");
  UpdateEditorActions(Form.Editor, Form.Window, EditorActionStateOf(&Map, false, TEditorUIMode::umNormal));
  // This relies on SetUp having reset the history. Otherwise the steps that built the map could be
  // named here.
  EXPECT_EQ(Undo.Hint(), MakeTitledHint("Undo", "")) << "nothing to undo: no second line";
  Map.Selection().SelectElement(A);
  // Sorting the children of the selected topic records one step, and the hint puts the word Undo
  // in front of that step's name.
  Map.StructureCommands().SortChildren();
  UpdateEditorActions(Form.Editor, Form.Window, EditorActionStateOf(&Map, false, TEditorUIMode::umNormal));
  EXPECT_TRUE(Undo.Enabled());
  EXPECT_EQ(Undo.Hint(), MakeTitledHint("Undo", "Undo Sort Children"));
  UpdateEditorActions(Form.Editor, Form.Window, EditorActionStateOf(&Map, true, TEditorUIMode::umPresentation));
  // The sort can still be undone at this point, so the action is off because of the view and not
  // because the history is empty.
  EXPECT_FALSE(Undo.Enabled()) << "presentation is read-only";
}

}  // namespace
