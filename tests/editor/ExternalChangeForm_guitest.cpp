// The question about a document changed on disk, under a real display with real input: it takes
// the keyboard by itself, each button gives its choice, Enter and Escape keep both versions; and in
// the editor control the question decides what happens to the local changes.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/gui/ExternalChangeForm.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/FileUtil.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/format/IwdxArchivers.h"
#include "platform/gui/GtkPlatform.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

using namespace iw;
using namespace iwtest;

namespace {

// Runs Action on the dialog once it has taken the keyboard by itself.
class TQuestionDriver : public TFormDriver<TExternalChangeForm> {
 public:
  // The first function tells when the dialog is ready, the second acts on it. Waiting for the
  // focus matters because PressKeys sends real keys, which go to the window that has the keyboard.
  // Action is captured by value, so it lives as long as the driver.
  explicit TQuestionDriver(std::function<void(TExternalChangeForm&)> Action)
      : TFormDriver([](TExternalChangeForm& F) { return F.HostWindow()->has_toplevel_focus(); },
                    [Action](TExternalChangeForm& F) {
                      PumpFor(50);
                      Action(F);
                    }) {}
};

TEST(ExternalChangeDialog, EachWayOfClosingGivesItsChoice) {
  InstallGtkPlatform();
  struct TCase {
    const char* Name;
    std::function<void(TExternalChangeForm&)> Act;
    TExternalChangeChoice Expected;
  };
  // Enter and Escape expect the same choice as the copy button, the one that loses neither
  // version.
  const TCase Cases[] = {
      {"Discard local changes", [](TExternalChangeForm& F) { ClickWidget(F.ReloadBtn); },
       TExternalChangeChoice::eccReload},
      {"Keep local changes", [](TExternalChangeForm& F) { ClickWidget(F.CommitBtn); },
       TExternalChangeChoice::eccKeepLocal},
      {"Keep both versions", [](TExternalChangeForm& F) { ClickWidget(F.CopyBtn); },
       TExternalChangeChoice::eccKeepBoth},
      {"Enter", [](TExternalChangeForm&) { PressKeys({"Return"}); }, TExternalChangeChoice::eccKeepBoth},
      {"Escape", [](TExternalChangeForm&) { PressKeys({"Escape"}); }, TExternalChangeChoice::eccKeepBoth},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Caption, Message;
    // The driver must exist before the dialog opens, since ShowExternalChangeDialog returns only
    // when the question is answered. Caption and Message are read here, while the form is still
    // there, and checked afterwards.
    TQuestionDriver Driver([&](TExternalChangeForm& F) {
      Caption = F.HostWindow()->get_title();
      Message = F.MessageLabel.get_text();
      if (C.Expected == TExternalChangeChoice::eccKeepBoth && Caption.empty() == false)
        GrabWindow(*F.HostWindow())->save(std::string(IW_BINARY_DIR) + "/external-change-dialog.png", "png");
      C.Act(F);
    });
    EXPECT_EQ(ShowExternalChangeDialog(), C.Expected);
    EXPECT_TRUE(Driver.Acted());
    EXPECT_EQ(Caption, "Confirm");
    EXPECT_EQ(Message,
              "Mind Map was externally modified.\nLocal changes have been made in the editor.\nHow would you like to "
              "proceed:");
  }
}

// Holds a real editor control in a focused window, with a document opened through a local
// provider. The tests play the other program by writing over that file with WriteDocument, then
// report the change to the editor themselves.
class ExternalChangeInEditor : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    Path = Dir.File("Plan.iwdx");
    WriteDocument("Root", 3);
    Window.set_default_size(600, 400);
    Window.add(Widget);
    Widget.show();
    ASSERT_TRUE(ShowAndFocus(Window));
    Widget.Editor().OpenDocument(&Provider, Path, "");
    ASSERT_NE(Widget.Editor().GetStorage(), nullptr);
  }
  // The document is closed before the pending deletions of work folders are flushed, so that its
  // own folder can be among them.
  void TearDown() override {
    Widget.Editor().CloseDocument();
    FlushWorkFolderDeletions();
  }
  // The document as another program writes it: a central theme and Topics - 1 topics below it.
  void WriteDocument(const std::string& Root, int Topics) {
    TMindMap Map;
    Map.InitNew(Root, "", TNewMapContent::nmCentralTheme);
    // Topics counts the central theme too: 3 gives I = 1 and 2, thus two topics at x = 100 and
    // 200.
    for (int I = 1; I < Topics; ++I) Map.NewNode(Map.GetCentralTheme(0), {I * 100.0, 0});
    // The plain XML goes to a second folder, which keeps the provider's folder free of everything
    // but the document itself.
    const std::string Xml = Work.File("mindmap.xml");
    SaveUtf8File(Xml, Map.SaveToText(TMindMapFormatKind::mfkNative));
    TIwdxArchiveWriter::WriteArchiveFiles(
        Path, Xml, [](const std::string&) { return std::string(); }, {}, "");
  }
  // Changes the model directly, without the in-place editor, so the undo step and the modified
  // flag have to be set by hand.
  void EditLocally(const std::string& Text) {
    TMindMap& M = Widget.MindMap();
    M.PushUndo("Edit Text");
    M.GetCentralTheme(0)->SetText(Text, tfPlain);
    M.SetModified(true);
  }
  // The central theme's text as the document file holds it.
  std::string StoredRoot() {
    // A second editor reads the file afresh, so the answer comes from the disk and not from the
    // document open in the widget.
    TStorageMindMapEditor Reader;
    Reader.OpenDocument(&Provider, Path, "");
    const std::string Text = Reader.MindMap().GetCentralTheme(0)->GetText();
    Reader.CloseDocument();
    return Text;
  }

  // Members are destroyed in reverse order: the widget goes first and the folders last, after
  // everything that uses files in them.
  TTempDir Dir, Work;
  TExternalProvider Provider{TProviderKind::pkLocal, Dir.Path()};
  std::string Path;
  Gtk::Window Window;
  TMindMapEditorWidget Widget;
};

TEST_F(ExternalChangeInEditor, TheUsersAnswerDecidesWhichVersionStays) {
  TStorageMindMapEditor& E = Widget.Editor();
  EditLocally("local");
  WriteDocument("outside", 5);
  {
    TQuestionDriver Driver([](TExternalChangeForm& F) { ClickWidget(F.CommitBtn); });
    // The change is reported by a direct call, so the test does not depend on when a file watcher
    // would notice it.
    E.StorageChangedExternally(*E.GetStorage());
    EXPECT_TRUE(Driver.Acted());
  }
  EXPECT_FALSE(E.MindMap().IsModified());
  EXPECT_EQ(StoredRoot(), "local") << "the local version was saved over the file";

  // Escape gives no answer: nothing may be lost, so both versions stay.
  EditLocally("kept");
  WriteDocument("outside again", 5);
  {
    TQuestionDriver Driver([](TExternalChangeForm&) { PressKeys({"Escape"}); });
    E.StorageChangedExternally(*E.GetStorage());
    EXPECT_TRUE(Driver.Acted());
  }
  ASSERT_NE(E.GetStorage(), nullptr);
  const std::string Copy = E.GetStorage()->GetPath();
  EXPECT_NE(Copy, Path) << "the local version went to a file of its own";
  EXPECT_EQ(E.MindMap().GetCentralTheme(0)->GetText(), "kept");
  EXPECT_FALSE(E.MindMap().IsModified());
  EXPECT_EQ(StoredRoot(), "outside again") << "the file keeps the outside version";
  EXPECT_NE(ReadDocumentFileXml(Copy).find("kept"), std::string::npos);

  // Discarding the local changes is a choice the user makes by hand.
  EditLocally("dropped");
  // The editor now works on the copy, so Path must follow it; otherwise WriteDocument would change
  // a file that is no longer open.
  Path = Copy;
  WriteDocument("outside once more", 4);
  {
    TQuestionDriver Driver([](TExternalChangeForm& F) { ClickWidget(F.ReloadBtn); });
    E.StorageChangedExternally(*E.GetStorage());
    EXPECT_TRUE(Driver.Acted());
  }
  // The local map had 3 topics and the version written before had 5, so 4 can only come from this
  // last write.
  EXPECT_EQ(E.MindMap().GetNodeCount(), 4) << "reloaded from the file";
  EXPECT_EQ(E.MindMap().GetCentralTheme(0)->GetText(), "outside once more");
  EXPECT_FALSE(E.MindMap().IsModified());
}

}  // namespace
