// What the editor form's actions do, on a real document of a folder provider and without a display:
// the map commands and their undo steps, revert, the layout dialog's hand-over, duplicates, new
// maps from a selection, new documents from templates, the export, a pasted list, a document added
// to the templates, and the history menu.
#include "shell/EditorCommands.h"
#include "shell/NewDocumentFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "EditorTestKit.h"
#include "ExchangeTestKit.h"
#include "StorageTestKit.h"
#include "editor/LayoutModeChoices.h"
#include "editor/StorageMindMapEditors.h"
#include "exchange/HtmlExporters.h"
#include "exchange/IWMindMapConverters.h"
#include "foundation/ClassEx.h"
#include "foundation/Localization.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/format/IwdxArchivers.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Actions.h"
#include "platform/Clipboard.h"
#include "platform/KnownFolders.h"
#include "platform/Utf8.h"
#include "shell/IWApps.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/Templates.h"
#include "styles/StylePresets.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

// Drives the editor's actions by name against a real three-topic document in a temporary folder
// and checks the map, its undo steps and the files written. SetUp registers a provider, opens the
// document in an editor and binds the commands to freshly created actions; Run then executes an
// action as a menu would, and Type ends the text edit that many of them open. Dialogs are replaced
// by callbacks or answer objects that record what they were shown. Clipboard, recent list,
// providers, converter and templates are program-wide, so SetUp and TearDown reset them between
// tests.
class EditorCommands : public iwtest::TStorageTest {
 protected:
  // The order matters: the provider has to exist before a document is opened through it, and the
  // actions have to be created before Bind gives them the handlers that Run calls.
  void SetUp() override {
    TStorageTest::SetUp();
    iwtest::EnsureTestStyles();
    SetClipboard(nullptr);
    TStorageHistoryManager::GetRecentList().Clear();
    // The provider list takes ownership. Provider is a borrowed pointer that stays usable until
    // TearDown frees the list.
    Provider = static_cast<TExternalProvider*>(
        MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Docs)));
    // The history test refers to the provider by this name when it makes its recent entries.
    Provider->Name = "docs";
    Path = Doc("Plan.iwdx");
    // The count includes the central theme, so the map holds that theme and its two topics T1 and
    // T2.
    WriteDocument(Path, {.Topics = 3});
    E = std::make_unique<TStorageMindMapEditor>();
    E->ScrollWindow().SetHost(&Host);
    E->ScrollWindow().Resize(400, 300);
    E->OpenDocument(Provider, Path, "");
    Commands = std::make_unique<TEditorCommands>(*E, TEditorWindowForm::ewfMultiWindow);
    CreateEditorActions(Lists(), {});
    Commands->Bind(Lists());
  }
  // Tears down in the reverse order of use: the commands refer to the editor, and the editor has a
  // document of the provider open, so both go before the providers are freed.
  void TearDown() override {
    Commands.reset();
    E.reset();
    TStorageHistoryManager::GetRecentList().Clear();
    FreeMindMapProviders();
    FlushWorkFolderDeletions();
    SetClipboard(nullptr);
    SetConverterDialogs(nullptr);
    FreeMindMapConverter();
    FreeTemplatesManager();
    TStorageTest::TearDown();
  }
  // Hands out the same four member lists at each call, so actions created through one result are
  // found again through the next.
  TEditorActionLists Lists() { return {Editor, Window, Submenus, Unsupported}; }
  // A failed assertion in here leaves this helper but not the calling test. An exception from the
  // action passes through, which the EXPECT_THROW checks around Run rely on.
  void Run(const char* Name) {
    TAction* A = FindEditorAction(Lists(), Name);
    ASSERT_NE(A, nullptr) << Name;
    ASSERT_TRUE(A->OnExecute) << Name;
    A->OnExecute(*A);
  }
  TMindMap& Map() { return E->MindMap(); }
  TMindMapNode* Topic(const std::string& Text) { return iwtest::FindTopic(Map(), Text); }
  // The topics' places to a thousandth of a unit (a turn there and back may leave -0).
  std::string Places() {
    std::string S;
    for (int I = 0; I < Map().GetNodeCount(); ++I) {
      const TFloatPoint P = Map().GetNode(I)->Position();
      // Rounding to whole thousandths makes equal places give equal text: 12.3456 becomes 12346,
      // and -0.0 becomes 0 where printing the float itself would keep the sign.
      S += Map().GetNode(I)->GetText() + " " + std::to_string(std::lround(P.X * 1000)) + "," +
           std::to_string(std::lround(P.Y * 1000)) + "\n";
    }
    return S;
  }
  // Ends the in-place edit of a new topic with Text.
  void Type(const std::string& Text) {
    // Without an open edit there is nothing to commit, so a caller has to run an action that opens
    // one first.
    ASSERT_TRUE(E->InplaceEditor().Editing());
    E->InplaceEditor().SetText(Text);
    E->InplaceEditor().EndEdit(TInplaceEditResult::ierCommit);
  }

  iwtest::TRecordingHost Host;
  TExternalProvider* Provider = nullptr;
  std::string Path;
  std::unique_ptr<TStorageMindMapEditor> E;
  std::unique_ptr<TEditorCommands> Commands;
  TActionList Editor, Window, Submenus, Unsupported;
};

TEST_F(EditorCommands, AddingTopicsByTheActionsIsUndoneAndRedoneStepByStep) {
  Map().Selection().SelectElement(Map().GetCentralTheme(0));
  Run("AddChildAction");
  Type("Child");
  // A new topic stays selected after its text is typed. This second add therefore goes below
  // Child, and the sibling added next lands beside Grandchild, also below Child.
  Run("AddChildAction");
  Type("Grandchild");
  Run("AddSiblingAction");
  Type("Second");
  ASSERT_NE(Topic("Second"), nullptr);
  EXPECT_EQ(Topic("Second")->GetParent(), Topic("Child"));
  EXPECT_EQ(Topic("Grandchild")->GetParent(), Topic("Child"));

  Run("UndoAction");
  EXPECT_EQ(Topic("Second"), nullptr);
  Run("UndoAction");
  EXPECT_EQ(Topic("Grandchild"), nullptr);
  // Two undos took back Second and then Grandchild, so a single redo brings back Grandchild, the
  // last one undone.
  Run("RedoAction");
  EXPECT_NE(Topic("Grandchild"), nullptr);
  // The topic is looked up and selected again, so the deletion does not depend on what undo and
  // redo left selected.
  Map().Selection().SelectElement(Topic("Grandchild"));
  Run("DeleteAction");
  EXPECT_EQ(Topic("Grandchild"), nullptr);
}

TEST_F(EditorCommands, EveryActionThatMakesATextOpensItsEditAndTheTypedTextIsOneStep) {
  // Each action on T1: the new topic or label opens for its text, entirely selected; a cancelled
  // edit takes a new topic or label away and leaves no step. A new central theme stays, and so does
  // an inserted topic, which has T1 for its child: they are a step of their own, which undo takes
  // back.
  struct TCase {
    const char* Action;
    const char* Caption;
    // True where the text belongs to a label. A label is an element on T1, so it raises T1's
    // element count and leaves the number of topics alone.
    bool Label;
    bool GoesOnCancel;
  };
  const TCase Cases[] = {
      {"AddChildAction", "Add Topic", false, true},
      {"AddSiblingAction", "Add Topic", false, true},
      {"InsertSiblingAction", "Add Topic", false, true},
      {"InsertNodeAction", "Add Topic", false, false},
      {"AddCentralThemeAction", "Add Central Theme", false, false},
      {"AddLabelAction", "Add Label", true, true},
      {"AddNestedLabelAction", "Add Label", true, true},
  };
  // The cases share one map, so each round has to end with the original topics and an empty undo
  // list; the CanUndo checks would otherwise fail in the following round.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Action);
    const int Topics = Map().GetNodeCount();
    if (C.GoesOnCancel) {
      Map().Selection().SelectElement(Topic("T1"));
      Run(C.Action);
      ASSERT_TRUE(E->InplaceEditor().Editing());
      EXPECT_TRUE(E->InplaceEditor().Data().IsNew);
      // Closing the editor without a commit is the cancelled edit.
      E->CloseInplaceEditor();
      EXPECT_EQ(Map().GetNodeCount(), Topics);
      EXPECT_EQ(Topic("T1")->GetElementCount(), 0);
      EXPECT_FALSE(Map().CanUndo());
    } else {
      Map().Selection().SelectElement(Topic("T1"));
      Run(C.Action);
      ASSERT_TRUE(E->InplaceEditor().Editing());
      E->CloseInplaceEditor();
      // The cancel drops just the text: the topic was already added as a finished step, so the
      // count is one higher and one undo brings it back down.
      EXPECT_EQ(Map().GetNodeCount(), Topics + 1);
      EXPECT_EQ(Map().GetUndoCaption(), C.Caption);
      EXPECT_TRUE(Map().IsModified());
      Run("UndoAction");
      EXPECT_EQ(Map().GetNodeCount(), Topics);
      EXPECT_FALSE(Map().CanUndo());
    }
    // Second half of each round: the same action again, this time with a typed text. Creation and
    // text must form one step, which the single undo further down proves by emptying the undo
    // list.
    Map().Selection().SelectElement(Topic("T1"));
    Run(C.Action);
    ASSERT_TRUE(E->InplaceEditor().Editing());
    EXPECT_TRUE(E->InplaceEditor().Data().IsNew);
    EXPECT_EQ(E->InplaceEditor().Data().EditState, TEditState::esEditingReplaceAll);
    EXPECT_EQ(E->InplaceEditor().Data().Element, Map().Selection().GetSelectedElement());
    Type("typed");
    EXPECT_EQ(Map().GetUndoCaption(), C.Caption);
    // With the three topics of the fixture, adding a child gives 4 topics and no element on T1,
    // while adding a label gives 3 topics and one element on T1.
    EXPECT_EQ(Map().GetNodeCount(), Topics + (C.Label ? 0 : 1));
    EXPECT_EQ(Topic("T1")->GetElementCount(), C.Label ? 1 : 0);
    Run("UndoAction");
    EXPECT_EQ(Map().GetNodeCount(), Topics);
    EXPECT_EQ(Topic("T1")->GetElementCount(), 0);
    EXPECT_FALSE(Map().CanUndo());
  }
}

TEST_F(EditorCommands, RotatingRightThenLeftRestoresTheBranchInTwoSteps) {
  TMindMapNode* Root = Map().GetCentralTheme(0);
  Root->SetLayoutMode(TLayoutMode::lmFree);
  Map().UpdateLayout();
  Map().Selection().SelectElement(Root);
  const std::string Before = Places();
  // Counted after the layout was changed directly on the node, so the difference checked at the
  // end comes from the two rotations alone.
  const int Steps = Map().GetUndoCount();
  Run("Rotate90CWAction");
  EXPECT_NE(Places(), Before);
  // The central theme is fetched and selected anew, so the turn back acts on the same branch
  // whatever the first turn did to the selection.
  Map().Selection().SelectElement(Map().GetCentralTheme(0));
  Run("Rotate90CCWAction");
  EXPECT_EQ(Places(), Before);
  EXPECT_EQ(Map().GetUndoCount(), Steps + 2);
}

TEST_F(EditorCommands, RevertAsksAndOnlyOkReloadsTheSavedDocument) {
  Map().Selection().SelectElement(Map().GetCentralTheme(0));
  Run("AddChildAction");
  Type("Unsaved");
  std::string Asked;
  bool Answer = false;
  // Both variables are captured by reference: the test reads the question afterwards and changes
  // the next reply by setting Answer, without a new callback.
  Commands->OnConfirm = [&](const std::string& Message) {
    Asked = Message;
    return Answer;
  };
  Run("RestoreAction");
  EXPECT_EQ(Asked, "Revert Mind Map to the last saved state.");
  EXPECT_NE(Topic("Unsaved"), nullptr) << "Cancel changes nothing";
  EXPECT_TRUE(Map().IsModified());
  Answer = true;
  Run("RestoreAction");
  EXPECT_EQ(Topic("Unsaved"), nullptr);
  EXPECT_FALSE(Map().IsModified());
}

TEST_F(EditorCommands, TheLayoutDialogSeesTheMultiSelectionAndOkChangesAllInOneStep) {
  TMindMapNode* T1 = Topic("T1");
  TMindMapNode* T2 = Topic("T2");
  Map().Selection().SelectElement(T1);
  // T1 stays the primary topic and T2 joins it, which makes this a selection of two.
  Map().Selection().ToggleSelected(T2, TSelectionRole::srAdded);
  uint16_t Argument = 0;
  Commands->OnEditLayout = [&](TLayoutOptions& Options, uint16_t A) {
    Argument = A;
    Options.Mode = TLayoutMode::lmList;
    return true;
  };
  const int Steps = Map().GetUndoCount();
  Run("LayoutRootAction");
  // The high byte of the argument carries the kind of dialog, so shifting by 8 drops the low byte,
  // which is not checked here.
  EXPECT_EQ(Argument >> 8, static_cast<int>(TLayoutDialogKind::ldkSelection)) << "more than one selected";
  EXPECT_EQ(Topic("T1")->GetLayoutMode(), TLayoutMode::lmList);
  EXPECT_EQ(Topic("T2")->GetLayoutMode(), TLayoutMode::lmList);
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);

  // This dialog changes the options before it reports Cancel. The topics must keep their list
  // layout all the same, so a refused dialog's options may not reach the map.
  Commands->OnEditLayout = [](TLayoutOptions& Options, uint16_t) {
    Options.Mode = TLayoutMode::lmMatrix;
    return false;
  };
  Run("LayoutRootAction");
  EXPECT_EQ(Topic("T1")->GetLayoutMode(), TLayoutMode::lmList) << "Cancel changes nothing";
}

TEST_F(EditorCommands, TheWebLinkDialogsResultIsOneUndoStepOnTheSelectedTopic) {
  TMindMapNode* T = Topic("T1");
  Map().Selection().SelectElement(T);
  std::vector<std::string> Shown;
  // Three kinds of reply: no value is Cancel, an empty string removes the link, and other text
  // becomes the link.
  std::optional<std::string> Answer = "https://example.org/plan";
  Commands->OnEditUrlLink = [&](std::string& Link) {
    Shown.push_back(Link);
    if (Answer) Link = *Answer;
    return Answer.has_value();
  };
  const int Steps = Map().GetUndoCount();
  Run("AddUrlLinkAction");
  ASSERT_NE(T->GetLink(), nullptr);
  EXPECT_EQ(T->GetLink()->GetKind(), dlkUrl);
  EXPECT_EQ(T->GetLink()->GetTarget(), "https://example.org/plan");
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  EXPECT_EQ(Map().GetUndoCaption(), Translate("action_link_to_document", "Link to Document"));

  Answer.reset();
  Run("AddUrlLinkAction");
  EXPECT_EQ(T->GetLink()->GetTarget(), "https://example.org/plan") << "Cancel changes nothing";
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);

  // An empty answer is a confirmed change and not a cancel, so it costs an undo step of its own,
  // and undoing that step brings the link back.
  Answer = "";
  Run("AddUrlLinkAction");
  EXPECT_EQ(T->GetLink(), nullptr) << "Remove Link";
  EXPECT_EQ(Map().GetUndoCount(), Steps + 2);
  Map().Undo();
  ASSERT_NE(Topic("T1")->GetLink(), nullptr);
  EXPECT_EQ(Topic("T1")->GetLink()->GetTarget(), "https://example.org/plan");
  // The first dialog starts with a bare scheme because T1 had no link yet. The second was
  // cancelled, so the third starts with the same link again.
  EXPECT_EQ(Shown, (std::vector<std::string>{"https://", "https://example.org/plan", "https://example.org/plan"}))
      << "the dialog starts with the topic's web link";

  // A topic is selected here, so the read-only state is the one thing that can keep the dialog
  // away.
  Map().Selection().SelectElement(Topic("T2"));
  E->SetReadOnly(true);
  Run("AddUrlLinkAction");
  EXPECT_EQ(Shown.size(), 3u) << "a read-only map is not asked for a link";
  // Made writable again first, so that in the next check the missing selection alone is the reason
  // for asking nothing.
  E->SetReadOnly(false);
  Map().Selection().SelectElement(nullptr);
  Run("AddUrlLinkAction");
  EXPECT_EQ(Shown.size(), 3u) << "nor without a topic";
}

TEST_F(EditorCommands, DuplicateSavesTheChangesFirstAndOpensTheCopy) {
  Map().Selection().SelectElement(Map().GetCentralTheme(0));
  Run("AddChildAction");
  Type("Never saved");
  Run("DuplicateAction");
  ASSERT_NE(E->GetStorage(), nullptr);
  // The editor has moved on to the copy, so its storage now gives the copy's path while Path still
  // names the original.
  const std::string Copy = E->GetStorage()->GetPath();
  EXPECT_NE(Copy, Path);
  EXPECT_EQ(fs::path(Copy).parent_path(), fs::path(Path).parent_path());
  // Both files are read from disk, because the topic being in the editor's map would not show that
  // it was saved.
  EXPECT_NE(ReadDocumentFileXml(Copy).find("Never saved"), std::string::npos);
  EXPECT_NE(ReadDocumentFileXml(Path).find("Never saved"), std::string::npos) << "the original was saved first";
}

TEST_F(EditorCommands, ANewMapFromASelectionCarriesTheBranchAndIsNamedAfterItsText) {
  TMindMapNode* T1 = Topic("T1");
  // Longer than a proposed file name may be: the 100 letters are cut to 79 for the file, while the
  // topic inside the new map keeps them all.
  const std::string Long(100, 'a');
  T1->SetText(Long, tfPlain);
  Map().NewNode(T1, {300, 0})->SetText("Leaf", tfPlain);
  Map().Selection().SelectElement(T1);
  std::string Opened;
  // The callback takes the path and opens nothing, so the editor stays on the original map and its
  // branch can still be checked.
  E->OnOpenNewMap = [&](TMindMapProvider&, const std::string& P, TNewMapOrigin) { Opened = P; };
  Run("AddMapFromSelectionAction");
  EXPECT_EQ(Opened, Doc(std::string(79, 'a') + ".iwdx"));
  const std::string Xml = ReadDocumentFileXml(Opened);
  EXPECT_NE(Xml.find("Leaf"), std::string::npos);
  EXPECT_NE(Xml.find(Long), std::string::npos);
  EXPECT_EQ(Topic(Long)->GetChildCount(), 1) << "the map keeps its branch";

  // Linked: the topic links to the new map and gives its branch to it, in one undo step.
  Map().Selection().SelectElement(Topic(Long));
  Run("LinkedMapFromSelectionAction");
  TMindMapNode* Linked = Topic(Long);
  ASSERT_NE(Linked, nullptr);
  EXPECT_EQ(Linked->GetChildCount(), 0);
  ASSERT_NE(Linked->GetLink(), nullptr);
  EXPECT_EQ(Linked->GetLink()->GetKind(), TDiagramLinkKind::dlkCloudMapRef);
  // The same text proposes the same 79 letters, and that file exists from the first half, so the
  // new one gets "(1)" before its extension. The link is resolved against the open document before
  // it is compared.
  EXPECT_EQ(ResolveStoragePath(Linked->GetLink()->GetTarget(), *E->GetStorage()),
            Doc(std::string(79, 'a') + "(1).iwdx"));
  // One undo has to return both the branch and the missing link; if they were separate steps, one
  // of the two checks below would fail.
  Run("UndoAction");
  EXPECT_EQ(Topic(Long)->GetChildCount(), 1);
  EXPECT_EQ(Topic(Long)->GetLink(), nullptr);
}

TEST_F(EditorCommands, ANewMapFromASelectionLeavesTheClipboardAloneAndGetsAPlainNameFromAnyText) {
  Clipboard().SetContent({.Text = "the user's own text"});
  struct TCase {
    const char* Text;
    const char* File;
  };
  // Path separators vanish, dots at either end go, and a tab or line break ends up as one space.
  // ".." has nothing left after that and falls back to the default name. The octal escapes end
  // after three digits, so the B of Bell stays a letter of its own.
  const TCase Cases[] = {
      {"a/b\\c", "abc"},
      {"..", "New Mind Map"},
      {"../../etc/passwd", "etcpasswd"},
      {".hidden.", "hidden"},
      {"\001Bell\177\tRings", "Bell Rings"},
      {"Two\nLines", "Two Lines"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    // Found by its place and not by its text, since each round gives this topic another text.
    TMindMapNode* T1 = Map().GetCentralTheme(0)->Children()[0];
    T1->SetText(C.Text, tfPlain);
    Map().Selection().SelectElement(T1);
    std::string Opened;
    E->OnOpenNewMap = [&](TMindMapProvider&, const std::string& P, TNewMapOrigin) { Opened = P; };
    Run("AddMapFromSelectionAction");
    EXPECT_EQ(Opened, Doc(std::string(C.File) + ".iwdx"));
    EXPECT_TRUE(fs::exists(Opened));
    fs::remove(Opened);
  }
  // The branch's pictures travel with it.
  const std::string Pictured = Doc("Pictured.iwdx");
  // The picture's bytes are just the word "one"; the test compares them unchanged and does not
  // need a real image.
  WriteDocument(Pictured, {.Topics = 2, .Pictures = {{iwtest::PictureKey(1), "one"}}});
  E->OpenDocument(Provider, Pictured, "");
  Map().Selection().SelectElement(Map().GetCentralTheme(0));
  std::string Opened;
  E->OnOpenNewMap = [&](TMindMapProvider&, const std::string& P, TNewMapOrigin) { Opened = P; };
  Run("AddMapFromSelectionAction");
  ASSERT_FALSE(Opened.empty());
  std::string Picture;
  // The new file is opened as the zip archive it is, and the picture is expected under the same
  // key as in the source document.
  EXPECT_TRUE(TZipArchiveReader::OpenFile(Opened)->ReadEntry("images/" + iwtest::PictureKey(1) + ".png", Picture));
  EXPECT_EQ(Picture, "one");

  // The text set at the start is still there and the program's own selection format is absent, so
  // the branches did not travel by way of the clipboard.
  EXPECT_EQ(Clipboard().GetText(1000).value_or(""), "the user's own text");
  EXPECT_FALSE(Clipboard().HasFormat("halvorntools/ideaweave.selection"));
}

TEST_F(EditorCommands, NeitherACancelledEditNorAnotherAppearanceMarksTheMapModified) {
  ASSERT_FALSE(Map().IsModified());
  Map().Selection().SelectElement(Topic("T1"));
  Run("RenameAction");
  ASSERT_TRUE(E->InplaceEditor().Editing());
  E->CloseInplaceEditor();
  EXPECT_FALSE(Map().IsModified()) << "a cancelled edit changes nothing";
  EXPECT_FALSE(Map().CanUndo());

  // Another appearance rebuilds a built-in style sheet in its dark or light colours.
  TStyleManager& Styles = StyleManager();
  // Registers the built-in sheets if the test styles came without them, then names the test sheet
  // as the default again so that later tests find the default they expect.
  if (!Styles.FindStyleSheet(DefaultStyleSheetKey)) {
    RegisterBuiltInStyles();
    Styles.SetDefaultStyleSheetKey(iwtest::TestSheetKey);
  }
  Map().SetStyleSheet(Styles.FindStyleSheet(DefaultStyleSheetKey));
  // Choosing a style sheet is itself a change to the map, so the flag is cleared here and the
  // later check sees just the effect of the appearance.
  Map().SetModified(false);
  TStyleOptions& Options = Styles.GetOptions();
  const TStyleColorMode Was = Options.GetStyleColorMode();
  // Picks the opposite of the appearance in force, dark to light or light to dark, so that the
  // switch is a real change on any machine. Setting the former mode again is a second change and
  // also restores the program-wide option.
  Options.SetStyleColorMode(Options.GetDarkStyles() ? scmLightMode : scmDarkMode);
  Options.SetStyleColorMode(Was);
  EXPECT_FALSE(Map().IsModified()) << "the document did not change";
}

TEST_F(EditorCommands, ANewDocumentOpensWithItsCentralThemeTitledAfterTheFile) {
  E->NewDocument("", "Ideas");
  ASSERT_NE(E->GetStorage(), nullptr);
  EXPECT_EQ(E->GetStorage()->GetPath(), Doc("Ideas.iwdx"));
  ASSERT_EQ(Map().GetNodeCount(), 1);
  EXPECT_EQ(Map().GetCentralTheme(0)->GetText(), "Ideas");
  const TFloatRect R = Map().GetCentralTheme(0)->Bounds();
  // The middle of the theme's rectangle is converted from map to window coordinates and must fall
  // on the middle of the client area, with 2 units allowed for rounding.
  const TFloatPoint Centre = E->Transform().MapToClient({R.Left + R.Width / 2, R.Top + R.Height / 2});
  EXPECT_NEAR(Centre.X, E->ScrollWindow().ClientWidth() / 2.0, 2) << "the first view shows the new map centred";
  EXPECT_NEAR(Centre.Y, E->ScrollWindow().ClientHeight() / 2.0, 2);
  EXPECT_TRUE(Map().IsModified());
  EXPECT_TRUE(E->InplaceEditor().Editing()) << "the central theme's text is edited at once";
}

// The export dialog's answers: the file the test chose (none: Cancel), and whether only the
// selected branches go; what the dialog was given is kept.
class TExportAnswers : public IConverterDialogs {
 public:
  // An empty path makes the dialog answer Cancel.
  std::string Target;
  bool SelectedOnly = false;
  TExportDialogData Seen;
  int Completed = 0;
  // The data is copied before the answers are written into it, so Seen holds what the export
  // proposed and not what the test chose.
  bool ExecuteExport(TExportDialogData& Data) override {
    Seen = Data;
    Data.FileName = Target;
    Data.SelectedOnly = SelectedOnly;
    return !Target.empty();
  }
  bool ExecuteImport(TImportDialogData&) override { return false; }
  TExportCompletedAnswer ShowExportCompleted(const std::string&) override {
    ++Completed;
    return TExportCompletedAnswer::ecOk;
  }
};

TEST_F(EditorCommands, ExportShowsTheSizesAndWritesTheCommittedMapFromAStorageOfItsOwn) {
  iwtest::TScopedForeignFormats Formats;
  // Shared ownership lets the test change the answers and read what was recorded while the same
  // object is installed as the converter's dialogs.
  auto Answers = std::make_shared<TExportAnswers>();
  SetConverterDialogs(Answers);
  GetMindMapConverter().ExportDirectory = Dir.Path();
  TMindMapNode* T1 = Topic("T1");
  Map().Selection().SelectElement(T1);
  Run("AddChildAction");
  Type("Never saved");
  Map().Selection().SelectElement(T1);
  // T1 and its new child are the whole selected branch, so the union of their rectangles is the
  // size the dialog should offer before margins.
  const TFloatRect Branch = UnionFloatRect(T1->Bounds(), Topic("Never saved")->Bounds());
  const TFloatRect Whole = Map().Bounds(THiddenElements::heSkip);

  // Cancelled: nothing is written, and the storage made for the export is gone again.
  Run("ExportAction");
  EXPECT_EQ(Answers->Seen.FileName, "Plan") << "the document's title is proposed";
  EXPECT_EQ(Answers->Seen.Folder, Dir.Path());
  // The margin counts twice in each direction: 30 + 30 = 60, so a map 500 units wide is offered as
  // 560.
  EXPECT_DOUBLE_EQ(Answers->Seen.MapSize.Width, Whole.Width + 60) << "30 units of margin on either side";
  EXPECT_DOUBLE_EQ(Answers->Seen.MapSize.Height, Whole.Height + 60);
  EXPECT_DOUBLE_EQ(Answers->Seen.SelectionSize.Width, Branch.Width + 60);
  EXPECT_DOUBLE_EQ(Answers->Seen.SelectionSize.Height, Branch.Height + 60);
  EXPECT_EQ(Answers->Completed, 0);
  // The one storage left is that of the open document. The same count after each export shows that
  // the extra storage is given back on success as well as on Cancel.
  EXPECT_EQ(Provider->GetStorageCount(), 1);
  EXPECT_NE(ReadDocumentFileXml(Path).find("Never saved"), std::string::npos) << "committed before the dialog";

  // Only the selected branch: its topics are found in the copy by the ids made for them.
  Answers->Target = Dir.File("Branch.opml");
  Answers->SelectedOnly = true;
  Run("ExportAction");
  const std::string Branches = iwtest::ReadFile(Answers->Target);
  EXPECT_NE(Branches.find("Never saved"), std::string::npos);
  EXPECT_EQ(Branches.find("T2"), std::string::npos);
  EXPECT_EQ(Answers->Completed, 1);
  EXPECT_EQ(Provider->GetStorageCount(), 1);

  Map().Selection().SelectElement(nullptr);
  Answers->Target = Dir.File("Whole.opml");
  Answers->SelectedOnly = false;
  Run("ExportAction");
  // Without a selection the size is exactly zero and not 60 by 60: the margins are not added to an
  // empty branch.
  EXPECT_EQ(Answers->Seen.SelectionSize, (TExportSize{0, 0})) << "no selected branch";
  EXPECT_NE(iwtest::ReadFile(Answers->Target).find("T2"), std::string::npos);
  EXPECT_EQ(Provider->GetStorageCount(), 1);
}

TEST_F(EditorCommands, TheWebSiteIsExportedAfterItsDialogFromTheCommittedDocument) {
  std::vector<std::string> Asked, Shown;
  // No value stands for a cancelled file choice, and this is how the test begins.
  std::optional<std::string> Answer;
  Commands->OnSelectSiteFile = [&](const std::string& Name) {
    Asked.push_back(Name);
    return Answer;
  };
  Commands->OnShowExportWarnings = [&](const std::vector<std::string>& Lines) { Shown = Lines; };
  // Cancelled: nothing is written, not even the document.
  Topic("T1")->SetUrlLink("javascript://alert(1)");
  // The link was set directly on the topic, so the flag is raised by hand. It works as a probe: a
  // commit clears it, and a cancelled export has to leave it set.
  Map().SetModified(true);
  Run("ExportHtmlAction");
  EXPECT_EQ(Asked, std::vector<std::string>{"Plan"});
  EXPECT_TRUE(Map().IsModified());

  Answer = Dir.File("site.zip");
  Run("ExportHtmlAction");
  EXPECT_FALSE(Map().IsModified()) << "committed before the site is made";
  std::string Page;
  // The page takes the document's title in lower case: Plan becomes plan.html.
  ASSERT_TRUE(TZipArchiveReader::OpenFile(*Answer)->ReadEntry("plan.html", Page));
  // A heading is followed by one line for each link that cannot be opened. The two escaped bytes
  // are the UTF-8 form of the » sign.
  EXPECT_EQ(Shown, (std::vector<std::string>{"Cannot open linked Document", "\xC2\xBB   javascript://alert(1)"}));

  // A linked file outside the document's folder is shown before the site is written; cancelled
  // there, no site is written.
  iwtest::TTempDir Elsewhere;
  iwtest::WriteFile(Elsewhere.File("id_rsa"), "key");
  Topic("T2")->SetUrlLink(Elsewhere.File("id_rsa"));
  Map().SetModified(true);
  std::vector<TSiteLinkedFile> Offered;
  Commands->OnConfirmSiteFiles = [&](std::vector<TSiteLinkedFile>& Files) {
    Offered = Files;
    return false;
  };
  Answer = Dir.File("cancelled.zip");
  // Cancelling at this late point leaves the action by an EAbort exception, whereas cancelling the
  // file choice simply returned.
  EXPECT_THROW(Run("ExportHtmlAction"), EAbort);
  ASSERT_EQ(Offered.size(), 1u);
  EXPECT_EQ(Offered[0].Path, Elsewhere.File("id_rsa"));
  // The outside file is offered with copying switched off, so taking it into the site needs a
  // deliberate choice.
  EXPECT_FALSE(Offered[0].Copy);
  EXPECT_FALSE(fs::exists(*Answer));

  // Without a document the dialog still comes first, and nothing follows it.
  E->OpenDocument(nullptr, "", "");
  Answer = Dir.File("none.zip");
  Run("ExportHtmlAction");
  // The four questions are the cancelled one, site.zip, cancelled.zip and this last one without a
  // document.
  EXPECT_EQ(Asked.size(), 4u);
  EXPECT_FALSE(fs::exists(*Answer));
}

TEST_F(EditorCommands, PastedTextBecomesChildTopicsInOneStepAndTextWithoutLinesIsRefused) {
  Map().Selection().SelectElement(Topic("T1"));
  const int Steps = Map().GetUndoCount();
  // Tabs give the depth: Alpha has none and goes below T1, Beta has one and goes below Alpha, the
  // blank line is skipped, and Gamma is back at the first level.
  Clipboard().SetContent({{}, "Alpha\n\tBeta\n\nGamma\n"});
  Run("PasteTextAsListAction");
  ASSERT_NE(Topic("Beta"), nullptr);
  EXPECT_EQ(Topic("Alpha")->GetParent(), Topic("T1"));
  EXPECT_EQ(Topic("Beta")->GetParent(), Topic("Alpha"));
  EXPECT_EQ(Topic("Gamma")->GetParent(), Topic("T1"));
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  Run("UndoAction");
  EXPECT_EQ(Topic("Alpha"), nullptr);
  EXPECT_EQ(Topic("Gamma"), nullptr);

  // Both an empty text and one made of white space have no line to turn into a topic. The trace
  // prints them escaped, since they would be invisible in a failure message.
  for (const char* Text : {"", " \n\t\n"}) {
    SCOPED_TRACE(testing::PrintToString(Text));
    Clipboard().SetContent({{}, Text});
    Map().Selection().SelectElement(Topic("T1"));
    EXPECT_THROW(Run("PasteTextAsListAction"), ZADIzuzaVevudurov);
    EXPECT_EQ(Topic("T1")->GetChildCount(), 0);
  }
  // Bytes that are no UTF-8 do not reach a topic.
  Clipboard().SetContent({{}, "Caf\xE9 au lait"});
  Run("PasteTextAsListAction");
  ASSERT_EQ(Topic("T1")->GetChildCount(), 1);
  EXPECT_TRUE(IsValidUtf8(Topic("T1")->GetChild(0)->GetText()));
}

// The files of the temporary folder that a copy for a template would be made in.
std::set<std::string> TemplateCopies() {
  std::set<std::string> Names;
  for (const fs::directory_entry& F : fs::directory_iterator(GetTempDir()))
    if (F.path().filename().string().starts_with("tpl")) Names.insert(F.path().string());
  return Names;
}

TEST_F(EditorCommands, AddToTemplatesCopiesTheSavedDocumentAndLeavesNoTemporaryFile) {
  const std::set<std::string> Before = TemplateCopies();
  Map().Selection().SelectElement(Topic("T1"));
  Run("AddChildAction");
  Type("Never saved");
  Run("AddToTemplatesAction");
  const std::string Template = GetTemplatesManager().TemplatesFolder() + "Plan.iwdx";
  ASSERT_TRUE(fs::exists(Template));
  EXPECT_NE(ReadDocumentFileXml(Template).find("Never saved"), std::string::npos) << "committed first";
  EXPECT_EQ(TemplateCopies(), Before);

  // A document that cannot be copied adds nothing, not even an empty template.
  fs::remove(Path);
  EXPECT_THROW(Run("AddToTemplatesAction"), ZADIzuzaVevudurov);
  // Plan.iwdx is taken by the first template, so a second one, even an empty one, would have
  // appeared under this name.
  EXPECT_FALSE(fs::exists(GetTemplatesManager().TemplatesFolder() + "Plan(1).iwdx"));
  EXPECT_EQ(TemplateCopies(), Before);
}

// The application object of the multi-window form, as far as new documents go.
class TNewDocumentApp : public TIdeaweaveApp {
 public:
  TNewDocumentApp() : TIdeaweaveApp(TAppForm::afMultiWindow, {}) {}
  bool OpenDocuments(const std::vector<std::string>&) override { return false; }
  void AutoSaveDocuments() override {}
  void SaveModifiedDocuments() override {}
  void CloseAllDocuments() override {}
  bool OpenDocumentWithDialog(const std::string&) override { return false; }
  void OpenDocument(TMindMapProvider*, const std::string&, const std::string&) override {}
  bool Run(TV1Conversion, const std::vector<std::string>&, TStartDocumentPrefetch*) override { return false; }
  // Records the folder and reports success without opening a window, which is all the multi-window
  // case needs to check.
  bool NewDocumentFromTemplate(const std::string& Folder) override {
    Folders.push_back(Folder);
    return true;
  }
  std::vector<std::string> Folders;
};

TEST_F(EditorCommands, ANewMapComesFromTheChosenTemplateInEitherWindowForm) {
  {
    // The commands are not handed this object, so creating it is what makes it the application
    // they reach. The block ends its life before the single-window half begins.
    TNewDocumentApp App;
    Run("NewMindMapAction");
    EXPECT_EQ(App.Folders, std::vector<std::string>{Docs + "/"}) << "beside the open document, in a new window";
    EXPECT_EQ(E->GetStorage()->GetPath(), Path);
  }

  const std::string Template = Dir.File("Five.iwdx");
  WriteDocument(Template, {.Topics = 5});
  // A second set of commands on the same editor. It is not bound to the actions, which still
  // belong to the multi-window commands, so the test calls its method directly.
  TEditorCommands Single(*E, TEditorWindowForm::ewfSingleWindow);
  std::optional<TTemplateChoice> Choice;
  Single.OnChooseTemplate = [&] { return Choice; };
  Single.NewDocument();
  EXPECT_EQ(E->GetStorage()->GetPath(), Path) << "cancelled";
  // The choice names the template file and a title without extension; the new document is then
  // Week.iwdx in the folder of the open one.
  Choice = TTemplateChoice{Template, "Week"};
  Single.NewDocument();
  EXPECT_EQ(E->GetStorage()->GetPath(), Doc("Week.iwdx"));
  // The template has five topics and the fixture's document three, so the count shows which of
  // them the editor now holds.
  EXPECT_EQ(Map().GetNodeCount(), 5) << "a copy of the template, in this editor";
}

TEST_F(EditorCommands, TheHistoryMenuListsRecentDocumentsWithTheirTitlesCutTo64) {
  auto Items = E->BuildHistoryMenu();
  ASSERT_EQ(Items.size(), 1u);
  // The placeholder entry carries -1, a tag that stands for no document, so that the menu is not
  // empty.
  EXPECT_EQ(Items[0].Tag, -1);
  EXPECT_EQ(Items[0].Caption, "No history available yet");

  // The title is the file name without its extension, 70 letters long, of which the menu shows 64.
  // The full path still has to open the document.
  const std::string LongName = Doc(std::string(70, 'n') + ".iwdx");
  WriteDocument(LongName, {.Topics = 2});
  TRecentStorageList& Recent = TStorageHistoryManager::GetRecentList();
  // This file was never written, so its entry stays in the recent list but must not reach the
  // menu.
  Recent.AddRecent(TStorageHistoryManager::CreatePoint("docs", Doc("gone.iwdx")));
  Recent.AddRecent(TStorageHistoryManager::CreatePoint("docs", LongName));
  Items = E->BuildHistoryMenu();
  ASSERT_EQ(Items.size(), 1u) << "a missing document is left out";
  EXPECT_EQ(Items[0].Caption, std::string(64, 'n'));
  EXPECT_NE(Items[0].Hint.find("Storage: "), std::string::npos);
  EXPECT_NE(Items[0].Hint.find("Folder: "), std::string::npos);
  // The tag leads back to the recent entry, so the shortened caption plays no part in finding the
  // file.
  E->OpenRecentEntry(Items[0].Tag);
  ASSERT_NE(E->GetStorage(), nullptr);
  EXPECT_EQ(E->GetStorage()->GetPath(), LongName);
}

TEST_F(EditorCommands, ALinkToAMapIsStoredRelativeToTheDocumentAndOnlyInsideTheProvidersFolder) {
  fs::create_directories(Doc("sub"));
  WriteDocument(Doc("sub/Other.iwdx"), {.Topics = 1});
  // Dir is the test's temporary folder around the provider's own, so this map exists but lies
  // outside the provider.
  const std::string Outside = Dir.File("elsewhere.iwdx");
  WriteDocument(Outside, {.Topics = 1});
  std::vector<std::string> Folders;
  std::string Answer = Doc("sub/Other.iwdx");
  Commands->OnSelectLinkFile = [&](TLinkFileKind Kind, const std::string& Folder) -> std::optional<std::string> {
    EXPECT_EQ(Kind, TLinkFileKind::lfkMindMap);
    Folders.push_back(Folder);
    return Answer;
  };
  Map().Selection().SelectElement(Topic("T1"));
  const int Steps = Map().GetUndoCount();
  Run("AddLinkAction");
  const TDiagramLink* Link = Topic("T1")->GetLink();
  ASSERT_NE(Link, nullptr);
  EXPECT_EQ(Link->GetKind(), dlkCloudMapRef);
  // Written relative to the folder of Plan.iwdx. The next check resolves it against the open
  // storage and has to arrive at the chosen file.
  EXPECT_EQ(Link->GetTarget(), "./sub/Other.iwdx");
  EXPECT_EQ(ResolveStoragePath(Link->GetTarget(), *E->GetStorage()), Doc("sub/Other.iwdx"));
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Link to Mind Map");

  // The next choice starts in the folder of the map linked now; a map outside the provider's
  // folder is refused before anything changes.
  Answer = Outside;
  EXPECT_THROW(Run("AddLinkAction"), ZADIzuzaVevudurov);
  EXPECT_EQ(Topic("T1")->GetLink()->GetTarget(), "./sub/Other.iwdx");
  // The refused choice left neither a new link nor a step behind.
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  ASSERT_EQ(Folders.size(), 2u);
  // The folders are compared as paths and not as text. The first choice starts beside the open
  // document, as T1 had no link yet, and the second in the folder of the linked map.
  EXPECT_EQ(fs::path(Folders[0]), fs::path(Docs + "/"));
  EXPECT_EQ(fs::path(Folders[1]), fs::path(Doc("sub") + "/"));

  E->SetReadOnly(true);
  Run("AddLinkAction");
  EXPECT_EQ(Folders.size(), 2u) << "a read-only map is not asked";
}

TEST_F(EditorCommands, ALinkToADocumentIsRelativeToTheDocument) {
  fs::create_directories(Doc("notes"));
  iwtest::WriteFile(Doc("notes/todo.txt"), "x");
  iwtest::WriteFile(Dir.File("outside.txt"), "x");
  std::string Answer = Doc("notes/todo.txt");
  Commands->OnSelectLinkFile = [&](TLinkFileKind Kind, const std::string&) -> std::optional<std::string> {
    // The document link asks with a kind of its own, unlike the link to a map.
    EXPECT_EQ(Kind, TLinkFileKind::lfkDocument);
    return Answer;
  };
  Map().Selection().SelectElement(Topic("T2"));
  Run("AddCloudLinkAction");
  ASSERT_NE(Topic("T2")->GetLink(), nullptr);
  EXPECT_EQ(Topic("T2")->GetLink()->GetKind(), dlkCloudDocRef);
  EXPECT_EQ(Topic("T2")->GetLink()->GetTarget(), "./notes/todo.txt");
  EXPECT_EQ(Map().GetUndoCaption(), "Link to Document");
  // Outside the provider's folder the document is still reached from the map's folder.
  Answer = Dir.File("outside.txt");
  Run("AddCloudLinkAction");
  EXPECT_EQ(Topic("T2")->GetLink()->GetKind(), dlkCloudDocRef);
  // The stored form is left open here; what counts is that it leads from the map's folder to the
  // outside file.
  EXPECT_EQ(ResolveStoragePath(Topic("T2")->GetLink()->GetTarget(), *E->GetStorage()), Dir.File("outside.txt"));
}

TEST_F(EditorCommands, ALinkCopiedFromOneMapIsPastedOnATopicOfAnother) {
  // The copied link is program-wide and may be left over from another test, so the later check for
  // a new one needs an empty start.
  CopiedTopicLink().reset();
  TMindMapNode* Source = Topic("T1");
  ASSERT_FALSE(Source->HasGuid());
  Map().Selection().SelectElement(Source);
  ASSERT_FALSE(Map().IsModified());
  Run("CopyLinkAction");
  ASSERT_NE(CopiedTopicLink(), nullptr);
  // The link must be able to name this topic from another map, so copying gives a topic without a
  // GUID one. It is kept here for comparison after the paste.
  const std::string Guid = Source->GetGuid();
  EXPECT_FALSE(Guid.empty());
  EXPECT_TRUE(Map().IsModified()) << "the topic got its GUID now";
  // The map is modified, since the GUID has to be saved with it, yet there is nothing for the user
  // to undo.
  EXPECT_EQ(Map().GetUndoCount(), 0) << "copying is no edit";

  // Another map of the same provider, in a subfolder, both topics selected: the link goes to the
  // primary one only.
  fs::create_directories(Doc("sub"));
  WriteDocument(Doc("sub/Other.iwdx"), {.Topics = 3});
  E->OpenDocument(Provider, Doc("sub/Other.iwdx"), "");
  Map().Selection().SelectElement(Topic("T2"));
  Map().Selection().ToggleSelected(Topic("T1"), TSelectionRole::srAdded);
  Run("PasteLinkAction");
  // Pasting reduces the selection to the primary topic T2, and T1 stays without a link.
  EXPECT_FALSE(Map().Selection().HasMultiSelection());
  EXPECT_EQ(Topic("T1")->GetLink(), nullptr);
  const TDiagramLink* Link = Topic("T2")->GetLink();
  ASSERT_NE(Link, nullptr);
  EXPECT_EQ(Link->GetKind(), dlkCloudMapRef);
  // Other.iwdx lies in sub, one level below Plan.iwdx, so the relative path climbs once.
  EXPECT_EQ(Link->GetTarget(), "../Plan.iwdx");
  EXPECT_EQ(Link->GetElement(), Guid);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Paste Link to Topic");

  // Copying again without a topic forgets the link.
  Map().Selection().SelectElement(nullptr);
  Run("CopyLinkAction");
  EXPECT_EQ(CopiedTopicLink(), nullptr);
}

TEST_F(EditorCommands, TheCheckboxMenuMarksTheSharedStateAndSetsAllSelectedTopicsInOneStep) {
  TMindMapNode *T1 = Topic("T1"), *T2 = Topic("T2"), *Root = Map().GetCentralTheme(0);
  // Captures the three pointers by reference, so it selects whatever they point to at the time of
  // the call. They therefore have to be refreshed after a change to the map.
  auto SelectAll = [&] {
    Map().Selection().SelectElement(T1);
    Map().Selection().ToggleSelected(T2, TSelectionRole::srAdded);
    Map().Selection().ToggleSelected(Root, TSelectionRole::srAdded);
  };
  Map().Selection().SelectElement(nullptr);
  EXPECT_EQ(CurrentCheckboxMenuTag(Map()), std::nullopt) << "no topic: the menu does not open";
  SelectAll();
  EXPECT_EQ(CurrentCheckboxMenuTag(Map()), CheckboxTagNone);

  struct TCase {
    const char* Name;
    int Tag;
    TCheckboxMode Mode;
    int Progress;
  };
  // A progress tag is the percentage itself, as with 30, while the other states have named tags.
  // Checked and unchecked share one mode and differ in progress, 100 against 0.
  const TCase Cases[] = {
      {"checked", CheckboxTagChecked, cbmCheckbox, 100},
      {"unchecked", CheckboxTagUnchecked, cbmCheckbox, 0},
      {"progress 30", 30, cbmProgress, 30},
      {"roll-up", CheckboxTagRollUp, cbmRollUpProgress, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SelectAll();
    const int Steps = Map().GetUndoCount();
    Commands->CheckboxMenuItemClick(C.Tag);
    EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
    EXPECT_EQ(Map().GetUndoCaption(), "Topic Check boxes");
    for (TMindMapNode* T : {Topic("T1"), Topic("T2"), Map().GetCentralTheme(0)}) {
      EXPECT_EQ(T->GetCheckboxMode(), C.Mode);
      // Rolled-up progress is not compared, so the 0 in that case's row is just a filler.
      if (C.Mode != cbmRollUpProgress) EXPECT_EQ(T->GetProgress(), C.Progress);
    }
    EXPECT_EQ(CurrentCheckboxMenuTag(Map()), C.Tag);
    // Looks the topics up again, so that the next round does not select through pointers from
    // before the change.
    T1 = Topic("T1"), T2 = Topic("T2"), Root = Map().GetCentralTheme(0);
  }

  // Two checked, one unchecked: no mark.
  Commands->CheckboxMenuItemClick(CheckboxTagChecked);
  T1 = Topic("T1"), T2 = Topic("T2"), Root = Map().GetCentralTheme(0);
  // Leaves T1 alone selected, so that unchecking it makes the three topics differ.
  Map().Selection().SelectElement(T1);
  Commands->CheckboxMenuItemClick(CheckboxTagUnchecked);
  SelectAll();
  EXPECT_EQ(CurrentCheckboxMenuTag(Map()), CheckboxTagMixed);
  // Reset clears the checked ones; Ctrl+Space toggles each; Ctrl+Shift+Space removes them.
  Commands->CheckboxMenuItemClick(CheckboxTagReset);
  // T1 was unchecked already and the other two are cleared, so all three agree again and the menu
  // has a mark to show.
  EXPECT_EQ(CurrentCheckboxMenuTag(Map()), CheckboxTagUnchecked);
  Run("ToggleCheckedAction");
  EXPECT_EQ(CurrentCheckboxMenuTag(Map()), CheckboxTagChecked);
  Run("RemoveCheckboxAction");
  EXPECT_EQ(CurrentCheckboxMenuTag(Map()), CheckboxTagNone);
  Run("RollupProgressAction");
  EXPECT_EQ(CurrentCheckboxMenuTag(Map()), CheckboxTagRollUp);

  const int Steps = Map().GetUndoCount();
  E->SetReadOnly(true);
  Commands->CheckboxMenuItemClick(50);
  Run("ToggleCheckedAction");
  Run("RemoveCheckboxAction");
  // The selection still holds three topics, so an unchanged step count shows that none of the
  // three commands went past the read-only check.
  EXPECT_EQ(Map().GetUndoCount(), Steps) << "a read-only map keeps its check boxes";
}

TEST(NewDocumentFiles, TheProposedNameIsOneCleanLineAndTheFileAnEmptyMapOrACopy) {
  EXPECT_EQ(NewDocumentProposedName(""), "New Mind Map.iwdx");
  // Spaces at the ends are trimmed, the colon and slash are dropped, and the line break becomes a
  // space, which leaves "Plans AB next".
  EXPECT_EQ(NewDocumentProposedName("  Plans: A/B\nnext  "), "Plans AB next.iwdx");
  EXPECT_EQ(NewDocumentProposedName(std::string(90, 'x')), std::string(79, 'x') + ".iwdx");
  EXPECT_EQ(WithDocumentExtension("/d/Plan"), "/d/Plan.iwdx");
  // An extension in capitals is recognised and kept as typed, so no second one is added.
  EXPECT_EQ(WithDocumentExtension("/d/Plan.IWDX"), "/d/Plan.IWDX");

  iwtest::TTempDir Dir;
  // This test runs without the fixture, so it has to install the document format itself before
  // reading a file back.
  InstallNativeFormat();
  const std::string Empty = Dir.File("Empty.iwdx"), Copy = Dir.File("Copy.iwdx");
  // The target already exists with other content, so a successful load below proves that it was
  // replaced and not added to.
  iwtest::WriteFile(Empty, "an older file the user chose to replace");
  WriteNewDocumentFile(Empty, "");
  TMindMap Map;
  Map.LoadFromText(ReadDocumentFileXml(Empty), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  // The file of a new document has no topic at all, not even a central theme.
  EXPECT_EQ(Map.GetNodeCount(), 0);
  EXPECT_FALSE(Map.GetDocumentInfo().GuidRead.empty()) << "a new document has an id of its own";
  WriteNewDocumentFile(Copy, Empty);
  EXPECT_EQ(iwtest::ReadFile(Copy), iwtest::ReadFile(Empty));
  // The folder does not exist and is not created; the failure reaches the caller as an exception.
  EXPECT_THROW(WriteNewDocumentFile(Dir.File("missing/New.iwdx"), ""), Exception);
}

}  // namespace
}  // namespace iw

namespace iw {
namespace {

// ---- Style presets

// The program-wide preset lists hold their defaults during the test and again after it.
class TDefaultPresets {
 public:
  // Resetting on construction protects the test from earlier changes, and resetting on destruction
  // protects later tests, even when an assertion ends this one early.
  TDefaultPresets() { Reset(); }
  ~TDefaultPresets() { Reset(); }
  TDefaultPresets(const TDefaultPresets&) = delete;
  TDefaultPresets& operator=(const TDefaultPresets&) = delete;

 private:
  static void Reset() {
    for (TStylePresets* L : std::initializer_list<TStylePresets*>{&NodeStylePresets(), &TextStylePresets(),
                                                                  &RelationStylePresets(), &NodeGroupStylePresets()}) {
      // The lists are emptied first because the defaults are added to what is there; without this
      // a second reset would double them.
      L->Clear();
      L->AddDefaults();
    }
  }
};

// Returns the message of the program's own exception, or an empty text if none was raised, so a
// missing refusal fails the comparison. Other exceptions pass through and fail the test.
std::string RaisedBy(const std::function<void()>& Run) {
  try {
    Run();
  } catch (const ZADIzuzaVevudurov& E) {
    return E.Message;
  }
  return "";
}

TEST_F(EditorCommands, ANumberedPresetAppliesToTheSelectionInOneStepOrSaysItIsNotDefined) {
  // The object needs a name: an unnamed temporary would be destroyed at the end of this line and
  // not guard the rest of the test.
  const TDefaultPresets Presets;
  TMindMapNode* T1 = Topic("T1");
  Map().Selection().SelectElement(T1);
  const int Steps = Map().GetUndoCount();
  Run("StylePreset1Action");
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Change Style");
  EXPECT_TRUE(T1->GetStyle().IsAssigned(TNodeStyleAttr::nsaBorderWidth));
  // The action counts from 1 and the list from 0, so preset 1 is the entry at index 0.
  EXPECT_EQ(T1->GetStyle().RawStrokeColor(), NodeStylePresets().GetPresetOf(0).GetStyle().RawStrokeColor());

  // Ctrl+F3 with two topic presets left.
  while (NodeStylePresets().GetCount() > 2) NodeStylePresets().Remove(&NodeStylePresets().GetPreset(2));
  // Indexes 0 and 1 are left, while preset 3 asks for index 2. The action has to refuse with a
  // message and add no step.
  EXPECT_EQ(RaisedBy([&] { Run("StylePreset3Action"); }), "Style Preset 3 not defined yet");
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);

  // A group border takes preset 1 of the group-border list.
  TNodeGroup* Group = nullptr;
  {
    // The inner block ends the map update before the new group is selected and the action runs on
    // it.
    TMapUpdate Update(Map());
    Group = Map().NewNodeGroup({Topic("T2")});
  }
  Map().Selection().SelectElement(Group);
  Run("StylePreset1Action");
  EXPECT_EQ(Group->GetStyle().GetStrokeColor(), NodeGroupStylePresets().GetPresetOf(0).GetStyle().GetStrokeColor());

  // An image has no style: nothing happens.
  TMindMapImage* Image = nullptr;
  {
    TMapUpdate Update(Map());
    Image = Map().GetCentralTheme(0)->AddImage("0123abcd", "");
  }
  Map().Selection().SelectElement(Image);
  // Read after the image was added, so that adding it cannot count as a step of the preset action.
  const int Before = Map().GetUndoCount();
  Run("StylePreset1Action");
  EXPECT_EQ(Map().GetUndoCount(), Before);
}

TEST_F(EditorCommands, AddPresetTakesACustomizedLookThroughTheDialogToTheTopOfItsList) {
  const TDefaultPresets Presets;
  std::vector<std::string> Shown;
  bool Answer = false;
  // The title is changed even when the answer is Cancel, so the unchanged count afterwards shows
  // that a refused preset is dropped as a whole.
  Commands->OnEditPreset = [&](TStylePreset& P) {
    Shown.push_back(P.Title);
    P.Title = "Mine";
    return Answer;
  };
  const int Count = NodeStylePresets().GetCount();
  TMindMapNode* T1 = Topic("T1");
  Map().Selection().SelectElement(T1);
  EXPECT_EQ(RaisedBy([&] { Run("AddPresetAction"); }), "No Preset added. Style is not customized..");
  // The refusal comes before the dialog: the user is not asked to name a preset that cannot be
  // made.
  EXPECT_TRUE(Shown.empty());

  T1->GetStyle().SetFillColor(0x0000FF);
  // The flag marks the fill colour as the topic's own setting, and this turns the refusal above
  // into an accepted preset.
  T1->GetStyle().SetAssignedFlags(TNodeStyleAttr::nsaFillColor);
  Run("AddPresetAction");
  EXPECT_EQ(NodeStylePresets().GetCount(), Count) << "cancelled";
  Answer = true;
  Run("AddPresetAction");
  ASSERT_EQ(NodeStylePresets().GetCount(), Count + 1);
  // The second dialog starts with the default title again, so the "Mine" typed into the cancelled
  // one was not kept.
  EXPECT_EQ(Shown, (std::vector<std::string>{"New Preset", "New Preset"}));
  // The new preset stands at index 0, ahead of the defaults, and so becomes the one that preset
  // action 1 applies.
  const TNodeStylePreset& Added = NodeStylePresets().GetPresetOf(0);
  EXPECT_EQ(Added.Title, "Mine");
  EXPECT_TRUE(Added.GetStyle().IsAssigned(TNodeStyleAttr::nsaFillColor));
  EXPECT_EQ(Added.GetStyle().RawFillColor(), 0x0000FFu);

  // A group border needs no customization; nothing selected cannot become a preset.
  TNodeGroup* Group = nullptr;
  {
    TMapUpdate Update(Map());
    Group = Map().NewNodeGroup({Topic("T2")});
  }
  Map().Selection().SelectElement(Group);
  // Answer is still true from above, so the group's preset is accepted at once, and it goes into
  // the group list and not the topic list.
  Run("AddPresetAction");
  EXPECT_EQ(NodeGroupStylePresets().GetPreset(0).Title, "Mine");
  Map().Selection().SelectElement(nullptr);
  EXPECT_EQ(RaisedBy([&] { Run("AddPresetAction"); }), "The selected element cannot be added as a Style Preset");
}

}  // namespace
}  // namespace iw
