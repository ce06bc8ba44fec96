// The note panel's modeless editor against a real map: what it loads, when it stores a note and in
// which format, its undo step, its read-only states; the note store rules; the view options; and
// which note links open.
#include "editor/ModelessEditors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/LinkLaunchers.h"
#include "foundation/Dictionaries.h"
#include "model/basics/RichTextSpanParsers.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"

using namespace iw;

namespace {

// An edit in memory that behaves as the rich edit does towards its owner.
class TMemoryNoteEdit : public INoteEdit {
 public:
  bool RichText() const override { return FRich; }
  void SetRichText(bool Rich) override {
    // Setting the mode it already has keeps the text, but a real change empties it. An owner
    // therefore has to choose the mode first and set the content afterwards.
    if (Rich == FRich) return;
    FRich = Rich;
    FContent = {};
  }
  TRichEditContent Content() const override { return FContent; }
  // Neither marks the edit as modified nor reports a change, which is how loading a note differs
  // from typing one.
  void SetContent(const TRichEditContent& C) override { FContent = C; }
  bool Modified() const override { return FModified; }
  void SetModified(bool V) override { FModified = V; }
  void SetReadOnly(bool V) override { ReadOnly = V; }
  void MoveCaretToEnd() override {}
  void SetOnChange(std::function<void()> H) override { FOnChange = std::move(H); }
  // The user types: the text replaces everything, in one format.
  void Type(const std::string& Text, TCharFormat F = {}) {
    FContent = TRichEditContent(Text, F);
    // Set before the handler runs, so an owner that asks from inside the handler already sees the
    // edit as modified.
    FModified = true;
    if (FOnChange) FOnChange();
  }
  // End is exclusive: Bold(4, 7) on "one two" formats "two".
  void Bold(int Start, int End) {
    FContent.ToggleStyle(Start, End, TFontStyle::fsBold);
    FModified = true;
    if (FOnChange) FOnChange();
  }
  bool ReadOnly = false;

 private:
  bool FRich = false, FModified = false;
  TRichEditContent FContent;
  std::function<void()> FOnChange;
};

// A map with a root and two topics, of which only B has a note, is tied to a modeless editor
// working on the in-memory edit. Tests type into Edit, then change the selection or commit, and
// look at the topic's note, its format and the undo history.
class NoteEditor : public testing::Test {
 protected:
  NoteEditor() {
    iwtest::EnsureTestStyles();
    InstallNativeFormat();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    A = Map.NewNode(Root, {300, 0});
    B = Map.NewNode(Root, {-300, 0});
    B->SetNote("x\\*bold\\*", tfRichText);
    Map.ResetHistory("");
    // Giving B its note changed the document, so both the history and the modified flag are
    // cleared; tests read them as the effect of their own typing.
    Map.SetModified(false);
    Map.SetModelessEditor(&Editor);
    Editor.SetReadOnly(false);
  }
  // Runs before the members go. They are destroyed from the last to the first, so Editor would
  // otherwise disappear while the map still pointed to it.
  ~NoteEditor() override { Map.SetModelessEditor(nullptr); }
  void Select(TMindMapElement* E) { Map.Selection().SelectElement(E); }

  TMindMap Map;
  TMindMapNode *Root = nullptr, *A = nullptr, *B = nullptr;
  TMemoryNoteEdit Edit;
  TModelessEditor Editor{Edit};
};

TEST_F(NoteEditor, TypedNoteIsStoredWhenTheSelectionChangesAsOneUndoStep) {
  Select(A);
  EXPECT_FALSE(Edit.ReadOnly);
  EXPECT_TRUE(Edit.RichText());
  Edit.Type("plain words");
  EXPECT_TRUE(Map.IsModified()) << "typing marks the document at once";
  EXPECT_EQ(Map.GetUndoCount(), 0) << "but makes no undo step yet";
  // The change of selection is what stores the text: it goes to A, the topic being left, and not
  // to B.
  Select(B);
  EXPECT_EQ(A->GetNote(), "plain words");
  EXPECT_EQ(A->GetNoteFormat(), tfPlain) << "no formatting: format 1 although the edit is in rich-text mode";
  EXPECT_EQ(Map.GetUndoCount(), 1);
  EXPECT_EQ(Map.GetUndoCaption(), "Edit Note");
}

TEST_F(NoteEditor, FormattedNoteIsStoredAsMarkup) {
  Select(A);
  Edit.Type("one two");
  // Characters 4 to 7 are "two", so only that word gets markers in the stored note, and this
  // formatting is what turns the format into rich text.
  Edit.Bold(4, 7);
  Map.CommitPendingEdits();
  EXPECT_EQ(A->GetNote(), "one \\*two\\*");
  EXPECT_EQ(A->GetNoteFormat(), tfRichText);
  EXPECT_EQ(Map.GetUndoCount(), 1);
  Map.CommitPendingEdits();
  EXPECT_EQ(Map.GetUndoCount(), 1) << "a commit with nothing pending adds no step";
}

TEST_F(NoteEditor, MarkupNoteLoadsFormatted) {
  Select(B);
  const TRichEditContent C = Edit.Content();
  EXPECT_EQ(C.Text(), "xbold");
  // The markup x\*bold\* loads as "xbold": the "x" at 0 is plain and the bold run starts at 1.
  EXPECT_EQ(C.FormatAt(0).Styles, TFontStyles{});
  EXPECT_EQ(C.FormatAt(1).Styles, TFontStyle::fsBold);
  EXPECT_FALSE(Edit.Modified());
}

TEST_F(NoteEditor, UnmodifiedNoteAddsNoUndoStep) {
  // Loading and leaving B must not write its note back, even in an equal form, as that would add a
  // step and mark the document.
  Select(B);
  Select(A);
  Map.CommitPendingEdits();
  EXPECT_EQ(Map.GetUndoCount(), 0);
  EXPECT_FALSE(Map.IsModified());
  EXPECT_EQ(B->GetNote(), "x\\*bold\\*");
}

TEST_F(NoteEditor, NoTopicMeansAnEmptyReadOnlyEdit) {
  Select(A);
  Edit.Type("draft");
  Map.CommitPendingEdits();  // as the view does before it changes the selection
  Map.Selection().ResetSelection();
  EXPECT_EQ(A->GetNote(), "draft");
  EXPECT_TRUE(Edit.ReadOnly);
  EXPECT_EQ(Edit.Content().Text(), "");
  Select(A);
  EXPECT_FALSE(Edit.ReadOnly);
  Editor.SetReadOnly(true);
  EXPECT_TRUE(Edit.ReadOnly) << "a read-only view keeps the topic's note read-only";
  // Cleared because the earlier draft had marked the document; what follows should show only the
  // effect of the ignored typing.
  Map.SetModified(false);
  // This edit accepts text even when read-only and reports the change, so it is the editor that
  // has to refuse it.
  Edit.Type("ignored");
  EXPECT_FALSE(Map.IsModified());
  Map.CommitPendingEdits();
  EXPECT_EQ(A->GetNote(), "draft") << "nothing is stored while read-only";
}

TEST_F(NoteEditor, OwnCommitDoesNotReloadButAStoreFromElsewhereDoes) {
  Select(A);
  // The blanks around the word are trimmed in the stored note only. Reloading after the commit
  // would take them away under the user's hands, for instance a space just typed before the next
  // word.
  Edit.Type("  mine  ");
  Map.CommitPendingEdits();
  EXPECT_EQ(A->GetNote(), "mine");
  EXPECT_EQ(Edit.Content().Text(), "  mine  ") << "the panel's own commit leaves the edit as typed";
  // The note dialog stores through the same rules: the selected topic's edit follows.
  TMemoryNoteEdit Dialog;
  Dialog.SetRichText(true);
  Dialog.Type("from the dialog");
  // Dialog has no link to the panel. Its text reaches Edit because A is the selected topic and its
  // note was stored by someone other than the panel.
  StoreNote(*A, Dialog);
  EXPECT_EQ(Edit.Content().Text(), "from the dialog");
  EXPECT_FALSE(Edit.Modified());
  EXPECT_EQ(Map.GetUndoCaption(), "Edit Note");
}

TEST_F(NoteEditor, AnotherDocumentLeavesNothingPendingForItsTopics) {
  TMindMap Other;
  Other.InitNew("Other", "", TNewMapContent::nmCentralTheme);
  const std::string Text = Other.SaveToText(TMindMapFormatKind::mfkNative);
  Select(A);
  Edit.Type("typed for A");
  // Loading replaces all topics while a draft for A is pending, so the draft no longer has a topic
  // to go to and must be dropped.
  Map.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  EXPECT_FALSE(Edit.Modified());
  EXPECT_EQ(Edit.Content().Text(), "");
  // Whether a load leaves a topic selected is left open here; the commit can only be checked
  // against one if it does.
  if (auto* Node = dynamic_cast<TMindMapNode*>(Map.Selection().GetSelectedElement())) {
    Map.CommitPendingEdits();
    EXPECT_EQ(Node->GetNote(), "") << "A's draft must not land in the new document";
  }
}

TEST_F(NoteEditor, ClearEmptiesTheEdit) {
  Select(A);
  Edit.Type("pending");
  Editor.Clear();
  EXPECT_EQ(Edit.Content().Text(), "");
  EXPECT_FALSE(Edit.Modified());
  // Read-only although the fixture made the view writable: after Clear there is no topic that
  // typed text could belong to.
  EXPECT_TRUE(Edit.ReadOnly);
}

TEST_F(NoteEditor, DialogStoresOnlyAChangedNoteOfAWritableTopic) {
  TMemoryNoteEdit Dialog;
  // Loading leaves the dialog's edit unmodified, and that flag alone decides that the next call
  // stores nothing.
  LoadNote(*B, Dialog);
  EXPECT_FALSE(StoreDialogNote(B, Dialog, false)) << "OK without a change";
  EXPECT_EQ(Map.GetUndoCount(), 0);
  EXPECT_FALSE(Map.IsModified());
  Dialog.Type("new");
  // A missing topic and a read-only one are both refused, and the dialog keeps its change, so the
  // same text can still be stored by the last call.
  EXPECT_FALSE(StoreDialogNote(nullptr, Dialog, false));
  EXPECT_FALSE(StoreDialogNote(B, Dialog, true));
  EXPECT_EQ(B->GetNote(), "x\\*bold\\*");
  EXPECT_TRUE(StoreDialogNote(B, Dialog, false));
  EXPECT_EQ(B->GetNote(), "new");
  EXPECT_EQ(B->GetNoteFormat(), tfPlain);
  EXPECT_EQ(Map.GetUndoCaption(), "Edit Note");
}

TEST_F(NoteEditor, DialogCaptionIsOneLine) {
  A->SetText("two\rlines\r\nhere", tfPlain);
  // A carriage return with a line feed counts as one break and gives one space, not two.
  EXPECT_EQ(NoteEditorCaption(*A), "Edit Note - two lines here");
}

TEST(ModelessEditorLife, AnEditorThatGoesDetachesItselfFromTheMap) {
  iwtest::EnsureTestStyles();
  InstallNativeFormat();
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMemoryNoteEdit Edit;
  {
    // The inner block ends the editor's life while Map and Edit go on, so its destructor has to
    // take the map's pointer back.
    TModelessEditor Editor(Edit);
    Map.SetModelessEditor(&Editor);
  }
  EXPECT_EQ(Map.GetModelessEditor(), nullptr);
  Map.Selection().SelectElement(Map.GetCentralTheme(0));  // would reach the freed editor
  Map.CommitPendingEdits();
}

TEST(NoteViewOptions, StoredValues) {
  const TNoteViewOptions Current{0, true, 1};
  TDictionary D;
  SaveNoteViewOptions({12, false, 2}, D);
  EXPECT_EQ(LoadNoteViewOptions(D, Current), (TNoteViewOptions{12, false, 2}));
  // With 0 to 2 as the stored choices used here, 3 falls back to the 1 of Current. The font size 0
  // is accepted and the false saved earlier stays, giving {0, false, 1}.
  D.SetValue("alignment", "3");
  D.SetValue("fontsize", "0");
  EXPECT_EQ(LoadNoteViewOptions(D, Current), (TNoteViewOptions{0, false, 1})) << "alignment out of range ignored";
  // Every value missing from the dictionary is taken from Current.
  EXPECT_EQ(LoadNoteViewOptions(TDictionary(), Current), (TNoteViewOptions{0, true, 1}));
}

TEST(NoteLinks, OnlyAllowedLinksOpen) {
  iwtest::TTempDir Dir;
  const std::string Launcher = Dir.File("run.desktop"), Text = Dir.File("read.txt");
  std::ofstream(Launcher) << "[Desktop Entry]\nExec=xterm\n";
  std::ofstream(Text) << "hello";
  std::vector<std::string> Opened;
  int Asked = 0;
  bool Agree = false;
  // The hooks are shared by the process and refer to locals of this test, so they are reset before
  // it ends.
  TLinkLaunchHooks& H = LinkLaunchHooks();
  H.OpenFile = [&](const std::string& F) {
    Opened.push_back(F);
    return true;
  };
  H.ConfirmExecutable = [&](const std::string&) {
    ++Asked;
    // Read at the time of the call, so setting Agree later changes the answer without installing
    // the hook again.
    return Agree;
  };
  // An empty result means the link was opened; otherwise it is a message. The launcher is asked
  // about both as a URI and as a bare path, which makes two questions.
  EXPECT_NE(OpenNoteLink("file://" + Launcher), "") << "a launcher does not start unasked";
  EXPECT_NE(OpenNoteLink(Launcher), "");
  EXPECT_EQ(Asked, 2);
  EXPECT_TRUE(Opened.empty());
  Agree = true;
  EXPECT_EQ(OpenNoteLink("file://" + Launcher), "");
  EXPECT_EQ(OpenNoteLink("file://" + Text), "");
  EXPECT_EQ(Opened, (std::vector<std::string>{Launcher, Text}));
  // Agree is still true here, so these links are refused for what they are and not for want of
  // consent.
  for (const char* Refused :
       {"javascript:alert(1)", "data:text/html,x", "ftp://a.example/x", "smb://host/share", "file:///no/such/file"})
    EXPECT_NE(OpenNoteLink(Refused), "") << Refused;
  EXPECT_EQ(Opened.size(), 2u);
  ResetLinkLaunchHooks();
}

}  // namespace
