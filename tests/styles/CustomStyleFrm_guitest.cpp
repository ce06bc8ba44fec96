// The style sheet editor on a real display: a copy of a built-in sheet is unnamed until saved under
// a name typed into the name box, which adds a sheet; saving again reloads that sheet instead of
// adding another; levels are added with the captions the navigator shows; a palette never drops
// below two colours; a sheet saved from a built-in one and read from its file draws as it did.
#include "styles/gui/CustomStyleFrm.h"

#include <gtest/gtest.h>

#include <glibmm/main.h>
#include <gtkmm/messagedialog.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "RenderTestKit.h"
#include "TestKit.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/filers/IWCustomStyles.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Pictures.h"
#include "styles/StylePreviewCaches.h"

using namespace iw;
using namespace iwtest;

namespace {

// Types Text and Return into the name box as soon as it shows; a box still open after a while is
// cancelled, so that a failing test cannot hang.
sigc::connection AnswerNameBox(const std::string& Text) {
  auto Waited = std::make_shared<int>(0);
  return Glib::signal_timeout().connect(
      [Text, Waited] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels()) {
          auto* Box = dynamic_cast<Gtk::Dialog*>(W);
          if (!Box || Box->get_title() != "Title" || !Box->get_mapped()) continue;
          if (++*Waited > 100) {
            Box->response(Gtk::RESPONSE_CANCEL);
            return false;
          }
          if (!ShowAndFocus(*Box)) return true;
          Xdotool({"type", "--delay", "30", Text});
          Xdotool({"key", "Return"});
          return false;
        }
        return true;
      },
      100);
}

struct CustomStyleFrmGui : testing::Test {
  TTempDir Styles;
  CustomStyleFrmGui() {
    EnsureBuiltInStyles();
    SetCustomStyleFolder(Styles.Path());
  }
  ~CustomStyleFrmGui() override {
    // The sheets this test saved go with their folder; their files go first, so that none reaches
    // the trash.
    for (int I = StyleManager().GetStyleSheetCount() - 1; I >= 0; --I) {
      TStyleSheet* Sheet = StyleManager().GetStyleSheet(I);
      if (!Sheet->IsCustom()) continue;
      std::error_code Error;
      if (auto* Custom = dynamic_cast<TCustomStyleSheet*>(Sheet)) std::filesystem::remove(Custom->GetFileName(), Error);
      StyleManager().DeleteStyleSheet(Sheet);
    }
    SetCustomStyleFolder("");
  }
  TStyleSheet* SheetNamed(const std::string& Name) {
    for (int I = 0; I < StyleManager().GetStyleSheetCount(); ++I)
      if (StyleManager().GetStyleSheet(I)->GetName() == Name) return StyleManager().GetStyleSheet(I);
    return nullptr;
  }
};

TEST_F(CustomStyleFrmGui, ABuiltInSheetIsSavedUnderATypedNameAndSavingAgainReloadsIt) {
  TCustomStyleSheetForm Form;
  Form.LoadSheet(*StyleManager().GetStyleSheet(0));
  Form.SetFileName("");
  EXPECT_EQ(Form.FileLbl.get_text(), "«unnamed custom style»");
  ASSERT_TRUE(ShowAndFocus(Form));
  const int Sheets = StyleManager().GetStyleSheetCount();

  sigc::connection Answer = AnswerNameBox("My style");
  ASSERT_TRUE(ClickWidget(*Form.SaveBtn));
  ASSERT_TRUE(PumpUntil([&] { return !Form.FileName().empty(); }, 30000)) << "Save asks for a name first";
  Answer.disconnect();
  EXPECT_EQ(Form.FileName(), Styles.File("My style.iwdstyle"));
  EXPECT_TRUE(std::filesystem::exists(Form.FileName()));
  EXPECT_EQ(Form.FileLbl.get_text(), "My style");
  EXPECT_FALSE(Form.Modified());
  ASSERT_EQ(StyleManager().GetStyleSheetCount(), Sheets + 1);
  ASSERT_NE(SheetNamed("My style"), nullptr);
  EXPECT_EQ(StyleManager().GetOrderedStyleSheet(StyleManager().GetOrderedStyleSheetCount() - 1), SheetNamed("My style"))
      << "a new sheet comes last in the user's order";

  // A third palette colour, saved under the same file: the registered sheet reloads.
  ASSERT_TRUE(ClickWidget(*Form.AddColorEntryBtn));
  ASSERT_TRUE(PumpUntil([&] { return Form.Modified(); }));
  const int Colours = Form.Palette().Count();
  ASSERT_TRUE(ClickWidget(*Form.SaveBtn));
  ASSERT_TRUE(PumpUntil([&] { return !Form.Modified(); }));
  EXPECT_EQ(StyleManager().GetStyleSheetCount(), Sheets + 1) << "no second sheet";
  auto* Saved = dynamic_cast<TCustomStyleSheet*>(SheetNamed("My style"));
  ASSERT_NE(Saved, nullptr);
  EXPECT_EQ(Saved->GetFillPalette().Count(), Colours);
}

TEST_F(CustomStyleFrmGui, TheConnectionStyleChosenOnTheFirstRelationLevelIsSaved) {
  TCustomStyleSheetForm Form;
  Form.LoadSheet(*StyleManager().GetStyleSheet(0));
  Form.SetFileName("");
  ASSERT_TRUE(ShowAndFocus(Form));
  // The editor opens on the palette, which commits the connection style as it is when left.
  Form.FocusNode({TStyleEditorRoot::serRelations, 0});
  ASSERT_TRUE(PumpUntil([&] { return Form.ConnectionsGroup.get_mapped(); }));
  const int Chosen = (Form.ConnectionStyleCombo.get_active_row_number() + 1) % 3;
  Form.ConnectionStyleCombo.set_active(Chosen);
  ASSERT_TRUE(Form.Modified());

  sigc::connection Answer = AnswerNameBox("Connected");
  ASSERT_TRUE(ClickWidget(*Form.SaveBtn));
  ASSERT_TRUE(PumpUntil([&] { return !Form.FileName().empty() && !Form.Modified(); }, 30000));
  Answer.disconnect();
  auto* Saved = dynamic_cast<TCustomStyleSheet*>(SheetNamed("Connected"));
  ASSERT_NE(Saved, nullptr);
  EXPECT_EQ(static_cast<int>(Saved->GetConnectionStyle()), Chosen);
}

TEST_F(CustomStyleFrmGui, ANameTakenInAnotherLetterCaseIsRefusedAndAskedAgain) {
  std::ofstream(Styles.File("Ocean.iwdstyle")) << "x";
  TCustomStyleSheetForm Form;
  Form.LoadSheet(*StyleManager().GetStyleSheet(0));
  std::vector<std::string> Answers{"ocean", "Sea"};
  size_t Asked = 0;
  // The refusal shows a message box; the test answers the box for the name directly.
  Form.AskName = [&]() -> std::optional<std::string> {
    if (Asked >= Answers.size()) return std::nullopt;
    return Answers[Asked++];
  };
  sigc::connection CloseError = Glib::signal_timeout().connect(
      [] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (dynamic_cast<Gtk::MessageDialog*>(W) && W->get_mapped() && ShowAndFocus(*W)) Xdotool({"key", "Return"});
        return true;
      },
      200);
  ASSERT_TRUE(Form.SaveAs());
  CloseError.disconnect();
  EXPECT_EQ(Asked, 2u) << "\"ocean\" clashes with Ocean.iwdstyle";
  EXPECT_EQ(Form.FileName(), Styles.File("Sea.iwdstyle"));
  EXPECT_EQ(std::filesystem::file_size(Styles.File("Ocean.iwdstyle")), 1u) << "the other sheet's file is untouched";
}

TEST_F(CustomStyleFrmGui, LevelsAndPaletteColoursByTheToolbars) {
  TCustomStyleSheet Source;
  Source.GetCustomColorScheme().AddPaletteColors(0x0000FF, 0x000080);
  Source.GetCustomColorScheme().AddPaletteColors(0x00FF00, 0x008000);
  Source.GetNodeStyle().SetLevelCount(3);
  TCustomStyleSheetForm Form;
  Form.LoadSheet(Source);
  ASSERT_TRUE(ShowAndFocus(Form));
  EXPECT_FALSE(Form.DeleteColorEntryBtn->get_sensitive()) << "two colours are the least";
  ASSERT_TRUE(ClickWidget(*Form.AddColorEntryBtn));
  EXPECT_TRUE(PumpUntil([&] { return Form.DeleteColorEntryBtn->get_sensitive(); }));

  EXPECT_EQ(Form.LevelCaptions(TStyleEditorRoot::serTopics),
            (std::vector<std::string>{"Central Themes", "Main Branches", "Default"}));
  Form.FocusNode({TStyleEditorRoot::serTopics, 2});
  PumpFor(100);
  ASSERT_TRUE(Form.AddLevelBtn->get_sensitive());
  ASSERT_TRUE(ClickWidget(*Form.AddLevelBtn));
  ASSERT_TRUE(PumpUntil([&] { return Form.EditedSheet().GetNodeStyle().GetLevelCount() == 4; }));
  EXPECT_EQ(Form.LevelCaptions(TStyleEditorRoot::serTopics),
            (std::vector<std::string>{"Central Themes", "Main Branches", "Level 3", "Default"}));
  EXPECT_EQ(Form.FocusedNode()->Level, 3) << "the new Default is shown";
  EXPECT_TRUE(Form.Modified());
}

TEST_F(CustomStyleFrmGui, ASheetSavedFromABuiltInOneIsReadBackAsItLooked) {
  TStyleSheet* Aqua = SheetNamed("Aqua Levels");
  ASSERT_NE(Aqua, nullptr);
  TCustomStyleSheetForm Form;
  Form.LoadSheet(*Aqua);
  Form.SetFileName("");
  ASSERT_TRUE(ShowAndFocus(Form));
  ASSERT_TRUE(ClickWidget(*Form.AddColorEntryBtn));
  ASSERT_TRUE(PumpUntil([&] { return Form.Modified(); }));
  Form.FocusNode({TStyleEditorRoot::serTopics, 0});
  Gtk::CheckButton& Italic = Form.NodeStyleFrame.Font.ItalicCheck;
  ASSERT_TRUE(PumpUntil([&] { return Italic.get_mapped(); }));
  // Toggled as a click toggles them: the page hears the change through the buttons' signals.
  Form.NodeStyleFrame.CheckBox(TNodeStyleAttr::nsaFont).set_active(true);
  Italic.set_active(true);
  ASSERT_TRUE(PumpUntil([&] { return Form.Modified() && Italic.get_active(); }));
  Form.AskName = [] { return std::optional<std::string>("Aqua italic"); };
  ASSERT_TRUE(Form.SaveAs());

  // The sheet as the program has it after the save, and as it reads it from the file on its next start.
  TStyleSheet* Saved = SheetNamed("Aqua italic");
  ASSERT_NE(Saved, nullptr);
  TCustomStyleSheet Read;
  Read.LoadFromFile(Styles.File("Aqua italic.iwdstyle"));
  Read.Validate();
  EXPECT_EQ(Read.GetFillPalette().Count(), Form.Palette().Count());
  EXPECT_TRUE(Read.GetNodeStyle().GetLevelStyle(0).GetFontStyles() & TFontStyle::fsItalic);
  EXPECT_EQ(Read.GetNodeStyle().GetLevelStyle(0).GetBorderStyle(),
            Aqua->GetNodeStyle().GetLevelStyle(0).GetBorderStyle());
  EXPECT_EQ(Read.GetLineStyle(), Aqua->GetLineStyle());
  TStylePreviewCache Cache;
  const int SavedIndex = Cache.GetPreviewIndex(*Saved), ReadIndex = Cache.GetPreviewIndex(Read);
  ASSERT_GE(SavedIndex, 0);
  ASSERT_GE(ReadIndex, 0);
  const TRasterImage& Before = Cache.Images().Get(SavedIndex);
  const TRasterImage& After = Cache.Images().Get(ReadIndex);
  ASSERT_EQ(Before.Width(), After.Width());
  ASSERT_EQ(Before.Height(), After.Height());
  int Differing = 0;
  for (int Y = 0; Y < Before.Height(); ++Y)
    for (int X = 0; X < Before.Width(); ++X) Differing += Before.Pixel(X, Y) != After.Pixel(X, Y);
  EXPECT_EQ(Differing, 0) << "the thumbnail of the sheet read from its file";
}

}  // namespace
