// Saving over a document another program holds locked: the waiting dialog on screen, which only
// the freed document or the abort button ends.
#include <fcntl.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestKit.h"
#include "foundation/gui/FileSaveProgressFrm.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "platform/Files.h"
#include "platform/gui/GtkPlatform.h"

namespace {

using namespace iw;

// Holds a lock on the target document so that saving has to wait, then drives the waiting dialog
// while the saving call is still running. The fixture writes both files and takes the lock before
// the test body starts. Each test sets up its form driver first, because the saving call returns
// only when the lock is gone or the user aborts. One test frees the lock from inside the driver,
// the other presses the abort button.
class FileSaveProgress : public testing::Test {
 protected:
  FileSaveProgress() {
    InstallGtkPlatform();
    std::ofstream(Target) << "old document";
    std::ofstream(Source) << "new document";
    // A descriptor of its own makes the lock conflict with the save, although both run in the same
    // process.
    Lock = ::open(Target.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(Lock, LOCK_EX), 0);
  }
  ~FileSaveProgress() override {
    // The first test closes the lock early and sets -1, so the descriptor is not closed twice; its
    // number could belong to another file by then.
    if (Lock >= 0) ::close(Lock);
  }
  iwtest::TTempDir Dir;
  // Both paths are built from Dir, which therefore has to be declared before them.
  std::string Target = Dir.File("Plan.iwdx"), Source = Dir.File("new.tmp");
  int Lock = -1;
};

TEST_F(FileSaveProgress, SaveFinishesByItselfOnceTheOtherProgramLetsGo) {
  bool EscapeIgnored = false, OnPlainPanel = false;
  // The first function says when the form is ready, the second acts on it. Results go into flags
  // that are checked after the save has returned.
  iwtest::TFormDriver<TSaveProgressForm> Driver([](TSaveProgressForm& F) { return F.AbortButton.get_mapped(); },
                                                [&](TSaveProgressForm& F) {
                                                  // The controls lie on a plain themed panel, which
                                                  // fills the borderless window.
                                                  const TThemedPanel& Panel = F.Panel();
                                                  OnPlainPanel = F.AbortButton.get_parent() == &Panel &&
                                                                 F.InfoLabel.get_parent() == &Panel &&
                                                                 Panel.get_parent() == &F && Panel.get_mapped() &&
                                                                 Panel.PanelTheme() == TPanelTheme::ptGradient &&
                                                                 Panel.GradientColor() == clNone;
                                                  EXPECT_TRUE(iwtest::PressKeys({"Escape"}));
                                                  // Gives the dialog time to handle the key; only then
                                                  // does being still mapped prove that Escape was
                                                  // ignored.
                                                  iwtest::PumpFor(300);
                                                  EscapeIgnored = F.get_mapped();
                                                  ::close(Lock);
                                                  // Tells the destructor that the lock is already
                                                  // released.
                                                  Lock = -1;
                                                });
  EXPECT_TRUE(ReplaceFileWaiting(Source, Target));
  // Without this, a save that never showed the dialog could go unnoticed.
  EXPECT_TRUE(Driver.Acted());
  EXPECT_TRUE(EscapeIgnored);
  EXPECT_TRUE(OnPlainPanel);
  EXPECT_EQ(ReadFileBytes(Target), "new document");
}

TEST_F(FileSaveProgress, AbortKeepsTheDocumentAndTheNewFile) {
  iwtest::TFormDriver<TSaveProgressForm> Driver([](TSaveProgressForm& F) { return F.AbortButton.get_mapped(); },
                                                [](TSaveProgressForm& F) { iwtest::ClickWidget(F.AbortButton); });
  EXPECT_FALSE(ReplaceFileWaiting(Source, Target));
  EXPECT_EQ(ReadFileBytes(Target), "old document");
  // After an abort the new file is still there, so the unsaved content is not lost.
  EXPECT_EQ(ReadFileBytes(Source), "new document");
  // Other failures are errors at once, without the dialog.
  EXPECT_THROW(ReplaceFileWaiting(Dir.File("missing"), Dir.File("other")), EOSError);
}

}  // namespace
