// The program's dialogs behind the lower layers' hooks, as the start-up installs them: the
// question before a deletion empties the map, the warning about characters missing from a PDF
// (once per export, then only a notice once turned off), and the name of a new document.
#include "shell/gui/ProgramDialogs.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ProgramHooksKit.h"
#include "RenderTestKit.h"
#include "TestKit.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/gui/CondMsgDlg.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "platform/MsgDlgTypes.h"
#include "render/MapPaintSelections.h"
#include "storage/ExternalProviders.h"

namespace {

using namespace iw;

// Toplevels include hidden windows, hence the mapped check. The cast also accepts derived classes,
// so asking for Gtk::Dialog finds message dialogs too. The pointers are not owned and hold only
// while the dialogs live.
template <class T>
std::vector<T*> ShownDialogs() {
  std::vector<T*> Found;
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (auto* D = dynamic_cast<T*>(W); D && D->get_mapped()) Found.push_back(D);
  return Found;
}

// Searches depth first, starting with Root itself. A widget with the right name but another type
// does not end the search; its children are still tried. Null when nothing fits.
template <class T>
T* FindWidget(Gtk::Widget& Root, const std::string& Name) {
  if (Root.get_name() == Name)
    if (auto* W = dynamic_cast<T*>(&Root)) return W;
  if (auto* C = dynamic_cast<Gtk::Container*>(&Root))
    for (Gtk::Widget* Child : C->get_children())
      if (T* W = FindWidget<T>(*Child, Name)) return W;
  return nullptr;
}

// Answers every dialog of type T that comes up with Action, counting them; a dialog the action
// leaves open is closed after a few seconds so that a failing test cannot hang.
template <class T>
class TDialogAnswerer {
 public:
  explicit TDialogAnswerer(std::function<void(T&)> Action) {
    // Action is captured by copy, since the timer runs long after the constructor's parameter is
    // gone.
    FPoll = Glib::signal_timeout().connect(
        [this, Action] {
          for (T* D : ShownDialogs<T>())
            if (D != FLast) {
              // Remembered before Action runs, so a dialog that stays open is not answered or
              // counted again at the next tick 20 ms later.
              FLast = D;
              ++Shown;
              Action(*D);
            }
          // Keeps the timer going, so one object can answer several dialogs in turn until it is
          // destroyed.
          return true;
        },
        20);
    // The rescue fires every 90 seconds. It records a failure and sends the response of a closed
    // window, which lets the dialog's waiting caller return.
    FRescue = Glib::signal_timeout().connect(
        [] {
          for (T* D : ShownDialogs<T>()) {
            ADD_FAILURE() << "a dialog stayed open";
            D->response(Gtk::RESPONSE_DELETE_EVENT);
          }
          return true;
        },
        90000);
  }
  ~TDialogAnswerer() {
    FPoll.disconnect();
    // This timer holds no object, but left running it would go on closing the dialogs of later
    // tests.
    FRescue.disconnect();
  }
  TDialogAnswerer(const TDialogAnswerer&) = delete;
  TDialogAnswerer& operator=(const TDialogAnswerer&) = delete;

  int Shown = 0;

 private:
  sigc::connection FPoll, FRescue;
  // Only compared, never dereferenced, so it may outlive the dialog it points to.
  T* FLast = nullptr;
};

// Clicks the real button instead of sending the response, so a missing button is noticed. The
// assertion leaves only this function; the dialog then stays open until the rescue timer closes
// it.
void Press(Gtk::Dialog& D, TMsgDlgBtn Button) {
  auto* B = dynamic_cast<Gtk::Button*>(D.get_widget_for_response(ModalResultOf(Button)));
  ASSERT_NE(B, nullptr);
  B->clicked();
}

// The test framework builds a new fixture for each test, so the hooks are installed before each
// one and taken back after it.
class ProgramDialogs : public testing::Test {
 protected:
  ProgramDialogs() {
    iwtest::EnsureTestStyles();
    InstallNativeFormat();
    InstallProgramDialogs();
  }
  ~ProgramDialogs() override { iwtest::RemoveProgramGuiHooks(); }
};

TEST_F(ProgramDialogs, DeletingEveryCentralThemeAsksAndCancelKeepsTheMap) {
  TMindMap Map;
  Map.InitNew("First", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Second = Map.CreateCentralTheme("Second");
  Map.Selection().SelectElement(Map.GetCentralTheme(0));
  Map.Selection().ToggleSelected(Second, TSelectionRole::srAdded);
  // The question depends on the whole set of central themes being selected, so this is checked
  // before the deletion is tried.
  ASSERT_TRUE(Map.Selection().SelectionHoldsAllCentralThemes());
  {
    // The block ends this answerer before the next one starts; otherwise both would react to the
    // same dialog, one with Cancel and one with OK.
    TDialogAnswerer<Gtk::MessageDialog> Answer([](Gtk::MessageDialog& D) { Press(D, TMsgDlgBtn::mbCancel); });
    Map.StructureCommands().DeleteSelection();
    EXPECT_EQ(Answer.Shown, 1);
  }
  EXPECT_EQ(Map.GetCentralThemeCount(), 2);
  // A cancelled deletion must not leave an undo step either.
  EXPECT_FALSE(Map.CanUndo());
  {
    TDialogAnswerer<Gtk::MessageDialog> Answer([](Gtk::MessageDialog& D) { Press(D, TMsgDlgBtn::mbOK); });
    Map.StructureCommands().DeleteSelection();
    EXPECT_EQ(Answer.Shown, 1);
  }
  EXPECT_EQ(Map.GetCentralThemeCount(), 0);
  // One of two central themes goes without a question.
  Map.Undo();
  ASSERT_EQ(Map.GetCentralThemeCount(), 2);
  Map.Selection().SelectElement(Map.GetCentralTheme(1));
  // Cancel makes a wrong question visible twice: Shown would be 1 and both themes would remain.
  TDialogAnswerer<Gtk::MessageDialog> None([](Gtk::MessageDialog& D) { Press(D, TMsgDlgBtn::mbCancel); });
  Map.StructureCommands().DeleteSelection();
  EXPECT_EQ(None.Shown, 0);
  EXPECT_EQ(Map.GetCentralThemeCount(), 1);
}

// Records the notices the feedback centre hands on.
class TNoticeRecorder : public IFeedbackProgressDelegate {
 public:
  TNoticeRecorder() { FeedbackCenter().Delegate = this; }
  // The centre keeps a plain pointer, so it must be cleared before the recorder goes away. Only
  // one recorder can be registered at a time.
  ~TNoticeRecorder() override { FeedbackCenter().Delegate = nullptr; }
  void HideFeedback() override {}
  void EndProgress() override {}
  void ShowFeedback(const TFeedbackItem& Item) override { Notices.push_back(Item.Kind); }
  void BeginProgress(const std::string&, int64_t) override {}
  void SetProgressText(const std::string&, int64_t) override {}
  std::vector<iw::TFeedbackKind> Notices;
};

TEST_F(ProgramDialogs, APdfWithCharactersNoFontHasWarnsOnceUntilTurnedOff) {
  iwtest::TTempDir Dir;
  // Declared before Map, and so destroyed after it, because the node is handed its address.
  iwtest::TFixedMeasureData Data{1, 1, 1};
  TMindMap Map;
  TMindMapNode* N = Map.CreateCentralTheme("");
  N->SetText("\xF4\x8F\xBF\xBD", tfPlain);
  N->SetStyleData(&Data);
  iwtest::SetTopicLook(*N, sbsRectangle, 1, 0xC0C0C0, 0);
  N->GetStyle().SetFontSize(24);
  N->GetStyle().SetAssigned(TNodeStyleAttr::nsaFont, true);
  N->Validate();
  N->SetSize({200, 40});
  TNoticeRecorder Recorder;
  // The setting is shared through the style manager, so the test sets its own starting value and
  // turns it on again at the end.
  StyleManager().SetShowFontWarning(true);
  std::string Message;
  {
    TDialogAnswerer<Gtk::MessageDialog> Answer([&](Gtk::MessageDialog& D) {
      Message = D.property_text().get_value().raw();
      // Must be ticked before OK is pressed, since the press ends the dialog. It is what turns the
      // setting off for the second PDF.
      if (auto* Check = FindWidget<Gtk::CheckButton>(D, "DontAskAgain")) Check->set_active(true);
      Press(D, TMsgDlgBtn::mbOK);
    });
    // The SVG goes first with the same text: the single dialog counted below names a.pdf, so this
    // export raised none.
    EXPECT_TRUE(TMindMapPainter::ExportToFile(Map, TMindMapPaintSelection::TScope::psAll, 1, Dir.File("a.svg")));
    EXPECT_TRUE(TMindMapPainter::ExportToFile(Map, TMindMapPaintSelection::TScope::psAll, 1, Dir.File("a.pdf")));
    // Gives a dialog that comes up late the time to be counted.
    iwtest::PumpFor(100);
    EXPECT_EQ(Answer.Shown, 1);
  }
  EXPECT_NE(Message.find("unsupported characters"), std::string::npos) << Message;
  EXPECT_NE(Message.find(Dir.File("a.pdf")), std::string::npos) << Message;
  EXPECT_FALSE(StyleManager().GetShowFontWarning());
  EXPECT_TRUE(Recorder.Notices.empty());
  // Turned off: the next PDF only leaves a passing warning notice.
  TDialogAnswerer<Gtk::MessageDialog> None([](Gtk::MessageDialog& D) { Press(D, TMsgDlgBtn::mbOK); });
  EXPECT_TRUE(TMindMapPainter::ExportToFile(Map, TMindMapPaintSelection::TScope::psAll, 1, Dir.File("b.pdf")));
  EXPECT_EQ(None.Shown, 0);
  // Compares the whole list, so a second notice or one of another kind fails as well.
  EXPECT_EQ(Recorder.Notices, std::vector<iw::TFeedbackKind>{TFeedbackKind::fkWarning});
  StyleManager().SetShowFontWarning(true);
}

TEST_F(ProgramDialogs, ANewDocumentInAFolderAsksForItsNameAndRefusesUnusableNames) {
  iwtest::TTempDir Dir;
  TExternalProvider Provider(TProviderKind::pkLocal, Dir.Path());
  std::vector<std::pair<bool, std::string>> Seen;  // OK enabled, error shown
  int Coloured = 0;
  // Types one name and records how the dialog judges it, without pressing OK, so one open dialog
  // can serve several names.
  const auto Check = [&](Gtk::Dialog& D, const std::string& Text) {
    auto* Edit = FindWidget<Gtk::Entry>(D, "NameEdit");
    auto* Error = FindWidget<Gtk::Label>(D, "ErrorLbl");
    ASSERT_TRUE(Edit && Error);
    Edit->set_text(Text);
    // Setting the text emits the entry's change signal at once, so the button and the label can be
    // read straight away.
    Seen.emplace_back(D.get_widget_for_response(Gtk::RESPONSE_OK)->get_sensitive(),
                      Error->get_visible() ? Error->get_text().raw() : "");
    // The error shows in the appearance's own error colour.
    Gdk::RGBA Theme;
    // If the theme defines no such colour the block is skipped, Coloured stays too low and the
    // count at the end fails.
    if (Error->get_visible() && Error->get_style_context()->lookup_color("error_color", Theme)) {
      PangoAttrIterator* Attributes =
          pango_attr_list_get_iterator(pango_layout_get_attributes(Error->get_layout()->gobj()));
      // A new iterator stands on the first range of the text, so this is the colour at its start.
      // The attribute belongs to the layout's list and is not freed here.
      const auto* Foreground =
          reinterpret_cast<PangoAttrColor*>(pango_attr_iterator_get(Attributes, PANGO_ATTR_FOREGROUND));
      EXPECT_TRUE(Foreground) << "the error has a colour";
      if (Foreground) {
        // Channels have 16 bits; comparing the upper 8 tolerates rounding between the two sources.
        // For example, 0xCC00 and 0xCC12 both give 0xCC.
        EXPECT_EQ(Foreground->color.red >> 8, Theme.get_red_u() >> 8);
        EXPECT_EQ(Foreground->color.green >> 8, Theme.get_green_u() >> 8);
        EXPECT_EQ(Foreground->color.blue >> 8, Theme.get_blue_u() >> 8);
        ++Coloured;
      }
      pango_attr_iterator_destroy(Attributes);
    }
  };
  std::string Prefilled;
  {
    TDialogAnswerer<Gtk::Dialog> Answer([&](Gtk::Dialog& D) {
      // Gtk::Dialog matches other dialogs too; those are counted but left alone.
      if (D.get_name() != "FileNameForm") return;
      // Read first, because each Check overwrites the entry.
      Prefilled = FindWidget<Gtk::Entry>(D, "NameEdit")->get_text();
      Check(D, "a/b");
      Check(D, " Plan");
      Check(D, "");
      Check(D, "  Plan 2024  ");
      // The usable name comes last, so it is the one the response below accepts.
      Check(D, "Plan 2024");
      D.response(Gtk::RESPONSE_OK);
    });
    EXPECT_EQ(Provider.NewDocument(nullptr, "", "Sugg\nested"), Dir.File("Plan 2024.iwdx"));
  }
  // The line break in the suggested name has become a space.
  EXPECT_EQ(Prefilled, "Sugg ested");
  ASSERT_EQ(Seen.size(), 5u);
  EXPECT_EQ(Seen[0], std::make_pair(false, std::string("File names cannot contain > < : | / \\ \" * ?")));
  EXPECT_EQ(Seen[1], std::make_pair(false, std::string("File names should not start or end with spaces or dots.")));
  EXPECT_EQ(Seen[2], std::make_pair(false, std::string("File names should not be empty.")));
  // Spaces around an otherwise good name are refused, not trimmed away.
  EXPECT_FALSE(Seen[3].first);
  EXPECT_EQ(Seen[4], std::make_pair(true, std::string()));
  // Four of the five names are refused, and each refusal adds one.
  EXPECT_EQ(Coloured, 4) << "every error shown";
  EXPECT_TRUE(std::filesystem::exists(Dir.File("Plan 2024.iwdx")));

  TDialogAnswerer<Gtk::Dialog> Cancel([](Gtk::Dialog& D) { D.response(Gtk::RESPONSE_CANCEL); });
  // Cancelling gives an empty path and creates no file.
  EXPECT_EQ(Provider.NewDocument(nullptr, "", "Other"), "");
  EXPECT_EQ(Cancel.Shown, 1);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("Other.iwdx")));
}

}  // namespace
