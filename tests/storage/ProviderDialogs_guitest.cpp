// The folder provider properties dialog and the Copy / Move dialog on screen: what they offer,
// what OK refuses, and what they hand back; and a copy run behind its progress window.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestKit.h"
#include "gui/DialogDrivers.h"
#include "gui/GuiDriver.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/gui/GtkPlatform.h"
#include "storage/CloudFolders.h"
#include "storage/ExternalProviders.h"
#include "storage/gui/ExternalProviderPropsFrm.h"
#include "storage/gui/ProviderFoldersFrm.h"

namespace iw {
namespace {

using namespace iwtest;
namespace fs = std::filesystem;

// Drives the dialogs on the real GTK platform without a user. A test creates a TDialogDriver with
// a callback before the blocking call that opens the form; the callback then plays the user on the
// open form, and the test checks what the call handed back. Providers sit in the process-wide list
// from MindMapProviders(), so the fixture empties it after each test, and it keeps the home and
// settings folders inside a temporary directory.
class ProviderDialogs : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    ResetUserRegistry();
    // create_directories also makes the parents, so "a" and "a/one" come from the first entry.
    for (const char* Sub : {"a/one/deep", "a/two", "b", "home"}) fs::create_directories(Dir.File(Sub));
  }
  void TearDown() override {
    // The list outlives the fixture: a provider left here would turn up in the next test, with a
    // root in a temporary folder of this one.
    FreeMindMapProviders();
    SetProviderPropsDialog(nullptr);
    ResetUserRegistry();
  }
  TTempDir Dir;
  // Dir must stay declared above these three: members are initialised in order of declaration, and
  // the initialisers call Dir.File().
  TScopedEnv Home{"HOME", Dir.File("home").c_str()};
  TScopedEnv Data{"XDG_DATA_HOME", Dir.File("home/data").c_str()};
  TScopedEnv Config{"XDG_CONFIG_HOME", Dir.File("home/config").c_str()};
};

TEST_F(ProviderDialogs, ANewProviderWithoutSyncClientsStartsAsDropboxAndNeedsAFolder) {
  InstallProviderPropsDialog();
  TDialogDriver<TExternalProviderPropsForm> Driver([&](TExternalProviderPropsForm& D) {
    EXPECT_EQ(D.SelectedKind(), TProviderKind::pkDropbox);
    EXPECT_EQ(D.TitleEdit.get_text(), "Dropbox");
    EXPECT_EQ(D.DirectoryEdit.get_text(), "");
    // A refusal leaves the form open with its error label showing, so the callback can go on
    // correcting the input on the same form.
    EXPECT_FALSE(D.AcceptInput());
    EXPECT_TRUE(D.ErrorLabel.get_visible());
    EXPECT_NE(D.ErrorLabel.get_text().raw().find("No directory selected"), std::string::npos);
    D.DirectoryEdit.set_text(Dir.File("b"));
    // Choosing another kind puts in that kind's default title and empties the folder, so the
    // folder has to be entered after the kind.
    D.SelectKind(TProviderKind::pkExternalDirectory);
    EXPECT_EQ(D.TitleEdit.get_text(), "Generic Directory");
    EXPECT_EQ(D.DirectoryEdit.get_text(), "");
    // Blanks on both sides and the closing slash are dropped on OK: GetRoot() below returns the
    // plain path of "b".
    D.DirectoryEdit.set_text("  " + Dir.File("b") + "/ ");
    D.OKBtn->clicked();
  });
  TExternalProvider* P = CreateNewProvider();
  // Without this check a dialog that never opened would go unnoticed, as the expectations in the
  // callback would not run.
  EXPECT_TRUE(Driver.Acted());
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->GetKind(), TProviderKind::pkExternalDirectory);
  EXPECT_EQ(P->Title, "Generic Directory");
  EXPECT_EQ(P->GetRoot(), Dir.File("b"));

  // Editing changes the title alone; kind and folder are fixed.
  TDialogDriver<TExternalProviderPropsForm> Edit([&](TExternalProviderPropsForm& D) {
    EXPECT_FALSE(D.KindCombo.get_sensitive());
    EXPECT_FALSE(D.BrowseBtn.get_sensitive());
    EXPECT_FALSE(D.DirectoryEdit.get_editable());
    D.TitleEdit.set_text(" Shared ");
    D.OKBtn->clicked();
  });
  EXPECT_TRUE(EditProviderProperties(*P));
  EXPECT_EQ(P->Title, "Shared");
}

TEST_F(ProviderDialogs, TheCopyMoveDialogOffersFolderProvidersAndNamesItsButtonAfterTheTarget) {
  // Registered but not offered: the dialog below lists A and B alone.
  MindMapProviders().Add(std::make_unique<TDocumentsProvider>());
  auto* A = MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Dir.File("a")));
  auto* B = MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkDropbox, Dir.File("b")));
  A->Title = "A";
  B->Title = "B";
  TProviderCopyData Data;
  Data.Init(A, A);
  TDialogDriver<TProviderFoldersForm> Driver([&](TProviderFoldersForm& D) {
    EXPECT_EQ(D.Providers(), (std::vector<TMindMapProvider*>{A, B}));
    EXPECT_EQ(D.TabControl.get_n_pages(), 2);
    EXPECT_EQ(D.SelectedProvider(), A);
    EXPECT_FALSE(D.OKBtn->get_sensitive());
    EXPECT_TRUE(D.SelectFolder(Dir.File("a/one/deep")));
    EXPECT_TRUE(D.OKBtn->get_sensitive());
    // The chosen folder belongs to A, where the dialog started, so the files would move; on B's
    // page the same button says Copy.
    EXPECT_EQ(D.OKBtn->get_label(), "Move");
    D.TabControl.set_current_page(1);
    EXPECT_EQ(D.SelectedProvider(), B);
    EXPECT_EQ(D.OKBtn->get_label(), "Copy");
    // A folder chosen on one page does not count for another, so OK is disabled again until B has
    // its own choice. B's root is a valid one.
    EXPECT_FALSE(D.OKBtn->get_sensitive());
    EXPECT_TRUE(D.SelectFolder(Dir.File("b")));
    D.OKBtn->clicked();
  });
  ASSERT_TRUE(TProviderFoldersForm::Execute(Data));
  EXPECT_EQ(Data.Target, B);
  EXPECT_EQ(Data.Folder, Dir.File("b"));
}

TEST_F(ProviderDialogs, ACopyRunShowsItsProgressAndReportsWhatFailed) {
  auto* A = MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Dir.File("a")));
  auto* B = MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkDropbox, Dir.File("b")));
  WriteFile(Dir.File("a/Plan.iwdx"), "plan");
  TProviderCopyData Data;
  Data.Init(A, A);
  Data.Target = B;
  Data.Folder = Dir.File("b");
  // Drops notices left from earlier, so that the count of one below belongs to this run alone.
  TakePendingNotices();
  // One file that exists and one that does not: the first must arrive although the run ends with
  // an error for the second.
  RunCopierWithProgress(Data, {Dir.File("a/Plan.iwdx"), Dir.File("a/missing.iwdx")});
  EXPECT_EQ(ReadFile(Dir.File("b/Plan.iwdx")), "plan");
  // The target is another provider, so the source file stays where it was.
  EXPECT_TRUE(fs::exists(Dir.File("a/Plan.iwdx")));
  const std::vector<TNotice> Notices = TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, TNoticeKind::nkError);
  EXPECT_NE(Notices[0].Text.find(Dir.File("a/missing.iwdx")), std::string::npos) << Notices[0].Text;
}

}  // namespace
}  // namespace iw
