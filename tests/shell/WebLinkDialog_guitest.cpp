// The web link dialog in the real editor window: Topic > Link Topic > Link to Web Page opens it on
// the selected topic with "https://"; the address typed there becomes the topic's link with OK, as
// one undo step that the saved file shows; the dialog grows only in width; a blank address cannot
// be confirmed or tested, and Escape leaves the link as it was. A linked launcher runs only after
// the window's question.
#include <gtest/gtest.h>

#include <gtkmm/messagedialog.h>

#include <filesystem>

#include "EditorTestKit.h"
#include "EditorWindowKit.h"
#include "TestKit.h"
#include "editor/LinkLaunchers.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/UrlLinkForm.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/MsgDlgTypes.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

// Works the dialog with real pointer and key events and reads the outcome from the map, its undo
// list and the saved file. A TFormDriver has to exist before ChooseWebLink opens the dialog: it
// waits until Ready holds, then runs the test's steps on the form. What those steps read is kept
// in locals and compared once the form is gone. The launcher test leaves the dialog out, calls
// OpenTopicUrl directly and answers the question from a timer.
class WebLinkDialogGui : public TEditorWindowTest {
 protected:
  bool ChooseWebLink() {
    for (const TEditorMenus::TMainMenu& M : Form().Menus().MainMenus())
      if (M.Caption == "Topic") {
        // The menu's attach widget is its item in the menu bar, which has to be clicked open
        // before the entries can be chosen. A missing widget or a failed click gives false.
        auto* Bar = dynamic_cast<Gtk::MenuItem*>(M.Menu->get_attach_widget());
        return Bar && PointAt(*Bar, TPointerAction::paClick) &&
               ChooseFromMenu(*M.Menu, {"Link Topic", "Link to Web Page\xE2\x80\xA6"});
      }
    return false;
  }
  // Being mapped is not enough: keys go to the focused window, and a width above 1 shows that the
  // layout has given the buttons their real size.
  static bool Ready(TUrlLinkForm& F) {
    return F.HostWindow()->get_mapped() && F.HostWindow()->has_toplevel_focus() && F.UrlEdit.has_focus() &&
           F.OKBtn.get_allocated_width() > 1;
  }
};

TEST_F(WebLinkDialogGui, AnAddressTypedInTheDialogIsTheTopicsLinkAsOneUndoStep) {
  ASSERT_TRUE(ClickTopic("Photo icon"));
  // The count before the change is the base, so the test does not depend on steps already in the
  // list.
  const int Steps = Map().GetUndoCount();
  std::string Proposed;
  int Height = 0, GrownHeight = 0, Width = 0, GrownWidth = 0;
  bool BlankOk = true, BlankTest = true;
  {
    TFormDriver<TUrlLinkForm> Driver(Ready, [&](TUrlLinkForm& F) {
      Proposed = F.UrlEdit.get_text();
      Gtk::Window& Host = *F.HostWindow();
      Height = Host.get_height();
      Width = Host.get_width();
      // Asks for 200 more in both directions, so that the refusal of the height and the growth of
      // the width show in one step.
      Host.resize(Width + 200, Height + 200);
      PumpFor(300);
      GrownHeight = Host.get_height();
      GrownWidth = Host.get_width();
      GrabWindow(Host)->save(ArtefactPath("web-link-dialog.png"), "png");
      // Two spaces instead of an empty field: the buttons must treat blanks as no address.
      Keys({"ctrl+a", "BackSpace", "space", "space"});
      BlankOk = F.OKBtn.get_sensitive();
      BlankTest = F.TestLinkBtn.get_sensitive();
      Keys({"Return"});
      EXPECT_TRUE(F.HostWindow()->get_mapped()) << "Enter does not confirm a blank link";
      Keys({"ctrl+a"});
      Xdotool({"type", "--delay", "20", "https://example.org/trip?day=2"});
      PumpFor(150);
      Keys({"Return"});
    });
    ASSERT_TRUE(ChooseWebLink());
    // Both parts are needed: before the dialog opens no form is shown either, and just after the
    // steps it may still be closing.
    ASSERT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownForm<TUrlLinkForm>(); }, 30000));
  }
  EXPECT_EQ(Proposed, "https://") << "a topic without a web link starts with the scheme";
  EXPECT_EQ(GrownHeight, Height) << "the dialog is not resized vertically";
  EXPECT_GT(GrownWidth, Width) << "but it may grow wider";
  EXPECT_FALSE(BlankOk);
  EXPECT_FALSE(BlankTest);

  TMindMapNode* Photo = FindTopic(Map(), "Photo icon");
  ASSERT_NE(Photo->GetLink(), nullptr);
  EXPECT_EQ(Photo->GetLink()->GetKind(), dlkUrl);
  EXPECT_EQ(Photo->GetLink()->GetTarget(), "https://example.org/trip?day=2");
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Link to Document");

  // Opened again, the dialog shows the link; Escape keeps it.
  {
    TFormDriver<TUrlLinkForm> Driver(Ready, [&](TUrlLinkForm& F) {
      Proposed = F.UrlEdit.get_text();
      // The field is emptied first, so the unchanged link below proves that Escape drops the edit.
      Keys({"ctrl+a", "BackSpace"});
      Keys({"Escape"});
    });
    ASSERT_TRUE(ChooseWebLink());
    ASSERT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownForm<TUrlLinkForm>(); }, 30000));
  }
  EXPECT_EQ(Proposed, "https://example.org/trip?day=2");
  EXPECT_EQ(Photo->GetLink()->GetTarget(), "https://example.org/trip?day=2");
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);

  // The map has to be written before the other program reads its file.
  ASSERT_TRUE(Form().CommitChanges());
  const TRunResult Dump = RunProgram({IW_IWDEV_PATH, "map-dump", MapFile});
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Err;
  EXPECT_NE(Dump.Out.find(R"("text":"Photo icon")"), std::string::npos) << Dump.Out;
  EXPECT_NE(Dump.Out.find(R"("link":"https://example.org/trip?day=2")"), std::string::npos) << Dump.Out;
}

TEST_F(WebLinkDialogGui, TheWindowAsksBeforeALinkedLauncherRuns) {
  ASSERT_TRUE(LinkLaunchHooks().ConfirmExecutable) << "installed by the editor window";
  const std::string Launcher = Home.File("start.desktop");
  WriteFile(Launcher, "[Desktop Entry]\nType=Application\nExec=true\n");
  std::vector<std::string> Opened;
  // Just the opening is replaced, to record what would run; the confirmation stays the window's
  // own.
  LinkLaunchHooks().OpenFile = [&](const std::string& F) {
    Opened.push_back(F);
    return true;
  };
  std::string Question;
  // OpenTopicUrl does not return before the question is answered, so the answer has to come from a
  // timer that runs meanwhile. Focus is awaited because Escape goes to the focused window, and
  // false ends the timer after one answer.
  sigc::connection Answer = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* Box = dynamic_cast<Gtk::MessageDialog*>(W); Box && Box->get_mapped() && Box->has_toplevel_focus()) {
            Question = Box->property_text().get_value();
            PressKeys({"Escape"});
            return false;
          }
        return true;
      },
      100);
  // What "Test Link" and a click on the topic's link icon run.
  EXPECT_NE(OpenTopicUrl(Launcher), "");
  Answer.disconnect();
  // The replaced hook refers to the local Opened, so it has to go before the test ends.
  ResetLinkLaunchHooks();
  EXPECT_NE(Question.find(Launcher), std::string::npos) << Question;
  EXPECT_TRUE(Opened.empty()) << "Escape keeps the launcher from running";
}

}  // namespace
