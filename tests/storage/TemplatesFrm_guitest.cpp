// The template chooser on a real display: it shows the templates with their pictures, takes the
// keyboard focus itself, a click focuses a template and Return or a double click chooses it, the
// arrow keys move between templates, and Delete is offered only for the user's own.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "TestKit.h"
#include "TrashKit.h"
#include "gui/GuiDriver.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"
#include "model/styles/ModelServiceOwner.h"
#include "model/styles/PangoStyleData.h"
#include "platform/gui/GtkPlatform.h"
#include "storage/ThumbnailManagers.h"
#include "storage/gui/TemplatesFrm.h"

namespace iw {
namespace {

class TemplateChooser : public testing::Test {
 protected:
  TemplateChooser() {
    InstallGtkPlatform();
    InstallNativeFormat();
    std::filesystem::create_directories(Home.File("data"));
    SetDocumentThumbnailRenderer(PaintDocumentThumbnail);
    Manager = std::make_unique<TTemplatesManager>(Home.File("Templates"), Home.File("Scratch"));
    iwtest::WriteFile(Home.File("Mine.iwdx"), iwtest::ReadFile(Home.File("Templates/.system.timeline_6.iwdx")));
    Manager->AddTemplateFile(Home.File("Mine.iwdx"));
  }
  ~TemplateChooser() override { SetDocumentThumbnailRenderer(nullptr); }

  // The centre of a cell in root-window pixels.
  std::pair<int, int> CellCentre(TTemplatesForm& Form, int Row, int Column) {
    const TRect R = Form.CellRect(Row, Column);
    int X = 0, Y = 0;
    Form.Grid().translate_coordinates(*Form.HostWindow(), R.Left + R.Width() / 2, R.Top + R.Height() / 3, X, Y);
    int WX = 0, WY = 0;
    Form.HostWindow()->get_window()->get_origin(WX, WY);
    return {WX + X, WY + Y};
  }
  // Room for every template, so that any cell can be clicked.
  static bool ShowAll(TTemplatesForm& Form) {
    Form.HostWindow()->resize(1100, 900);
    return iwtest::PumpUntil([&] { return Form.Chooser().Grid().Columns >= 5; });
  }
  bool Click(TTemplatesForm& Form, int Row, int Column, int Clicks = 1) {
    const auto [X, Y] = CellCentre(Form, Row, Column);
    return iwtest::Xdotool({"mousemove", "--sync", std::to_string(X), std::to_string(Y)}) &&
           iwtest::Xdotool({"click", "--repeat", std::to_string(Clicks), "--delay", "60", "1"});
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  TModelServiceOwner Services{TModelServiceOwner::TOptions{.StyleDataFactory = CreatePangoStyleData}};
  std::unique_ptr<TTemplatesManager> Manager;
};

TEST_F(TemplateChooser, AClickFocusesATemplateAndReturnChoosesIt) {
  if (StyleManager().GetStyleSheetCount() == 0) RegisterBuiltInStyles(StyleManager());
  TTemplatesForm Form(*Manager);
  Form.ShowForm();
  Gtk::Window& Window = *Form.HostWindow();
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Window.get_mapped() && Window.has_toplevel_focus(); }, 30000))
      << "the chooser takes the keyboard focus itself";
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Form.Chooser().Grid().Columns >= 3; }));
  // Blank, the eleven built-ins and Mine; every picture is made on its own loop turn.
  ASSERT_EQ(Form.Chooser().Entries().size(), 13u);
  ASSERT_TRUE(iwtest::PumpUntil(
      [&] {
        for (const TTemplateInfo& E : Form.Chooser().Entries())
          if (!E.FileName.empty() &&
              Form.Thumbnails().FindThumbnail(E.FileName, CurrentTemplateThumbnailVariant(), E.Date).State !=
                  TThumbnailState::tsReady)
            return false;
        return true;
      },
      // Only a bound for a picture that never comes: twelve pictures under the sanitizers on a
      // loaded machine took longer than twenty seconds.
      120000));
  iwtest::PumpFor(100);
  const Glib::RefPtr<Gdk::Pixbuf> Shot = iwtest::GrabWindow(Window);
  Shot->save(iwtest::ArtefactPath("template-chooser.png"), "png");
  EXPECT_TRUE(Form.OKBtn.is_sensitive()) << "Blank has the focus";
  EXPECT_FALSE(Form.DeleteBtn.is_sensitive());

  ASSERT_TRUE(ShowAll(Form));
  iwtest::PumpFor(100);
  const int Columns = Form.Chooser().Grid().Columns;
  const int Swot = 7;  // Blank, Mind Map, Timeline, ToDo simple, ToDo, Meeting, SMART, SWOT
  ASSERT_TRUE(Click(Form, Swot / Columns, Swot % Columns));
  ASSERT_TRUE(iwtest::PumpUntil(
      [&] { return Form.Chooser().FocusedEntry() && Form.Chooser().FocusedEntry()->Title == "SWOT"; }));
  ASSERT_TRUE(iwtest::PressKeys({"Right"}));
  EXPECT_EQ(Form.Chooser().FocusedEntry()->Title, "Week planner");
  ASSERT_TRUE(iwtest::PressKeys({"Left"}));
  ASSERT_TRUE(iwtest::PressKeys({"Return"}));
  EXPECT_EQ(Form.ModalResult(), mrOk);
  ASSERT_TRUE(Form.Chooser().Choice().has_value());
  EXPECT_EQ(Form.Chooser().Choice()->FileName, Home.File("Templates/.system.swot_6.iwdx"));
  EXPECT_EQ(Form.Chooser().Choice()->Title, "SWOT");
}

TEST_F(TemplateChooser, TheUsersTemplateCanBeDeletedAndADoubleClickChooses) {
  if (StyleManager().GetStyleSheetCount() == 0) RegisterBuiltInStyles(StyleManager());
  TTemplatesForm Form(*Manager);
  Form.ShowForm();
  Gtk::Window& Window = *Form.HostWindow();
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Window.get_mapped() && Form.Chooser().Grid().Columns >= 3; }, 30000));
  ASSERT_TRUE(ShowAll(Form));
  iwtest::PumpFor(100);
  const int Columns = Form.Chooser().Grid().Columns;
  ASSERT_TRUE(Click(Form, 12 / Columns, 12 % Columns));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Form.DeleteBtn.is_sensitive(); }));
  EXPECT_EQ(Form.Chooser().FocusedEntry()->Title, "Mine");
  Form.DeleteBtn.clicked();
  EXPECT_EQ(Form.Chooser().Entries().size(), 12u);
  EXPECT_FALSE(std::filesystem::exists(Home.File("Templates/Mine.iwdx")));
  iwtest::TakeBackFromTrash(Home.File("Templates/Mine.iwdx"));
  EXPECT_EQ(Form.Chooser().FocusedRow(), 0) << "the list starts again at its first template";

  ASSERT_TRUE(Click(Form, 1 / Columns, 1 % Columns, 2));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Form.ModalResult() == mrOk; }));
  EXPECT_EQ(Form.Chooser().Choice()->Title, "Mind Map");
}

}  // namespace
}  // namespace iw
