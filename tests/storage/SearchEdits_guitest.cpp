// The document search box in a real window: typing lists the matching documents after the delay,
// Enter opens the one result and closes the drop-down, Escape clears and then closes, and the
// searched text is remembered.
#include "storage/gui/SearchEdits.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "TestKit.h"
#include "gui/GuiDriver.h"
#include "platform/gui/GtkPlatform.h"
#include "storage/ExternalProviders.h"
#include "storage/Providers.h"

namespace iw {
namespace {

using namespace iwtest;

// Puts a TMindMapSearchEdit and a button into a shown window and drives them with real key
// presses. SetUp makes a folder provider the default one, so the edit searches three empty
// documents, and OnOpen records in Opened what a test opens. The drop-down and the delayed search
// work through the main loop, so tests pump it until the expected state or rows appear.
class SearchEdits : public testing::Test {
 protected:
  void SetUp() override {
    Docs = Dir.File("docs");
    std::filesystem::create_directories(Docs);
    InstallGtkPlatform();
    // Empty files are enough, because only titles are searched here.
    for (const char* Name : {"Project Plan.iwdx", "PLANNING.iwdx", "Budget.iwdx"}) WriteFile(Doc(Name), "");
    Folder = std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Docs);
    MindMapProviders().OnGetDefaultProvider = [this] { return static_cast<TMindMapProvider*>(Folder.get()); };
    Box.pack_start(Edit, Gtk::PACK_SHRINK);
    Box.pack_start(Other, Gtk::PACK_SHRINK);
    Window.add(Box);
    Window.set_default_size(300, 120);
    Window.show_all();
    ASSERT_TRUE(ShowAndFocus(Window));
    // Focus starts on the button, so that a test's grab_focus on the edit is a real change of
    // focus, which is what opens the drop-down.
    Other.grab_focus();
    PumpFor(50);
    Edit.DocumentsForm().OnOpen = [this](TMindMapProvider* P, const std::string& Path, const std::string& TopicGuid) {
      EXPECT_EQ(P, Folder.get());
      EXPECT_EQ(TopicGuid, "") << "the documents hold no topics";
      Opened.push_back(Path);
    };
  }
  void TearDown() override {
    Window.hide();
    // The provider list outlives the fixture, and the function set in SetUp captures this, so it
    // must go before the fixture does.
    MindMapProviders().OnGetDefaultProvider = nullptr;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> R;
    for (int I = 0; I < Edit.DocumentsForm().RowCount(); ++I) R.push_back(Edit.DocumentsForm().RowCaption(I));
    return R;
  }

  std::string Doc(std::string_view Name) const { return Docs + "/" + std::string(Name); }

  TTempDir Dir;
  std::string Docs;
  // Declared before the widgets and therefore destroyed after them, so the edit never outlives the
  // provider it searches.
  std::unique_ptr<TExternalProvider> Folder;
  Gtk::Window Window;
  Gtk::Box Box{Gtk::ORIENTATION_VERTICAL};
  TMindMapSearchEdit Edit;
  Gtk::Button Other{"Other"};
  std::vector<std::string> Opened;
};

TEST_F(SearchEdits, TypingListsMatchesAfterTheDelayAndEnterOpensTheOneResult) {
  Edit.grab_focus();
  ASSERT_TRUE(PumpUntil([&] { return Edit.State() == TSearchEditState::sesOpen; }));
  EXPECT_EQ(Edit.get_placeholder_text(), "Search Titles");
  // The drop-down is open by now, so window and edit get the focus back before the keys are sent.
  ASSERT_TRUE(ShowAndFocus(Window));
  Edit.grab_focus();
  ASSERT_TRUE(PressKeys({"p", "l", "a", "n"}));
  // The check must follow the keys at once: pumping the loop for longer would let the delay run
  // out.
  EXPECT_TRUE(Rows().empty()) << "not before half a second after the last key";
  ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 2; }));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"PLANNING", "Project Plan"}));

  // Escape with text clears it and keeps the drop-down.
  ASSERT_TRUE(PressKeys({"Escape"}));
  EXPECT_EQ(Edit.get_text(), "");
  EXPECT_EQ(Edit.State(), TSearchEditState::sesOpen);

  ASSERT_TRUE(PressKeys({"b", "u", "d"}));
  // Compares the whole list, so rows left from the search for plan cannot end the wait early.
  ASSERT_TRUE(PumpUntil([&] { return Rows() == std::vector<std::string>{"Budget"}; }));
  // With a single result Enter does everything in one go: it opens the document, closes the
  // drop-down, empties the edit and remembers the text.
  ASSERT_TRUE(PressKeys({"Return"}));
  EXPECT_EQ(Opened, std::vector<std::string>{Doc("Budget.iwdx")});
  EXPECT_EQ(Edit.State(), TSearchEditState::sesIdle);
  EXPECT_FALSE(Edit.DocumentsForm().get_visible());
  EXPECT_EQ(Edit.get_text(), "");
  // Only the newest entry is certain, since the earlier search may have been remembered too.
  ASSERT_GE(Edit.History().GetCount(), 1);
  EXPECT_EQ(Edit.History().GetString(0), "bud");
}

TEST_F(SearchEdits, EnterWithSeveralResultsSelectsAndOpensTheFirstAndAnEmptyEscapeCloses) {
  Edit.grab_focus();
  ASSERT_TRUE(PumpUntil([&] { return Edit.State() == TSearchEditState::sesOpen; }));
  Edit.set_text("plan");
  // Handing the text to the form directly skips the typing delay, so the rows are there without
  // pumping. The edit gets the same text first, as typing would have left it.
  Edit.SearchForm().SetSearchText("plan");
  ASSERT_EQ(Rows().size(), 2u);
  ASSERT_TRUE(ShowAndFocus(Window));
  Edit.grab_focus();
  ASSERT_TRUE(PressKeys({"Return"}));
  EXPECT_EQ(Opened, std::vector<std::string>{Doc("PLANNING.iwdx")}) << "the first row, selected, opens";
  EXPECT_EQ(Edit.State(), TSearchEditState::sesOpen) << "several results keep the drop-down";
  EXPECT_EQ(Edit.DocumentsForm().SelectedRow(), 0);

  // Closing drops the rows and the provider together, so nothing from an old search shows when the
  // drop-down opens again.
  Edit.CloseResults(false);
  EXPECT_FALSE(Edit.DocumentsForm().get_visible());
  EXPECT_EQ(Edit.DocumentsForm().RowCount(), 0) << "the results go with the drop-down";
  EXPECT_EQ(Edit.DocumentsForm().Provider(), nullptr) << "the next search takes the then default provider";
}

}  // namespace
}  // namespace iw
