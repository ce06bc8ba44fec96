// "Export Slides" from the slides panel's popup in the real editor window: the save dialog suggests
// the document's title, a name typed without extension gets ".zip", each slide becomes a PNG of the
// chosen resolution in the archive, the map shows the same collapsed topics afterwards, and the
// resolution is offered again at the next export.
#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/messagedialog.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EditorWindowKit.h"
#include "TestKit.h"
#include "editor/SlidesPanelCore.h"
#include "editor/gui/SlidesExportDialog.h"
#include "editor/gui/SlidesForms.h"
#include "foundation/CairoSurfaces.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/format/IwdxArchivers.h"
#include "platform/MsgDlgTypes.h"
#include "shell/gui/MindMapEditorFrm.h"

namespace {

using namespace iw;
using namespace iwtest;

// The first visible entry below Root that shows Text, depth first.
Gtk::Entry* FindEntry(Gtk::Widget& Root, const std::string& Text) {
  if (auto* E = dynamic_cast<Gtk::Entry*>(&Root); E && E->get_visible() && E->get_text() == Text) return E;
  if (auto* C = dynamic_cast<Gtk::Container*>(&Root))
    for (Gtk::Widget* Child : C->get_children())
      if (Gtk::Entry* Found = FindEntry(*Child, Text)) return Found;
  return nullptr;
}

class SlideExportGui : public TEditorWindowTest {
 protected:
  TSlidesForm& Panel() { return Form().Inspector().SlidesPanel(); }
  // Opens the list's popup on the first row and chooses "Export Slides".
  bool ExportFromPopup() {
    Gtk::TreeView& Tree = Panel().SlidesTree();
    Gdk::Rectangle Cell;
    Tree.get_cell_area(Gtk::TreeModel::Path("0"), *Tree.get_column(0), Cell);
    int X = 0, Y = 0, WX = 0, WY = 0;
    Tree.convert_bin_window_to_widget_coords(Cell.get_x() + Cell.get_width() / 2, Cell.get_y() + Cell.get_height() / 2,
                                             X, Y);
    return Tree.translate_coordinates(*Window, X, Y, WX, WY) &&
           Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(WX), std::to_string(WY)}) &&
           Xdotool({"click", "3"}) && PumpUntil([&] { return Panel().SlidesPopup().get_visible(); }) &&
           ChooseFromMenu(Panel().SlidesPopup(), {"Export Slides"});
  }
  std::vector<bool> Collapsed() {
    std::vector<bool> C;
    for (TMindMapNode* T : Map().CentralThemes()) {
      std::vector<TMindMapNode*> All;
      T->AddSubtreeToList(All);
      for (TMindMapNode* N : All) C.push_back(N->IsCollapsed());
    }
    return C;
  }
};

TEST_F(SlideExportGui, ThePanelsExportWritesOnePicturePerSlideAndKeepsTheMapsState) {
  ASSERT_TRUE(Keys({"ctrl+6"}));
  ASSERT_TRUE(
      PumpUntil([&] { return Form().Inspector().ActiveTab() == "SlidesTab" && Panel().SlidesTree().has_focus(); }));
  // The document comes with two slides: [Trip, Picture & more] and [Photo icon] with Trip collapsed.
  ASSERT_TRUE(PumpUntil([&] { return Panel().RowCount() == 2 && !Panel().ThumbnailPending(); }));
  // The user collapses the central theme, which the slides show expanded.
  Map().GetCentralTheme(0)->SetCollapsed(true);
  PumpFor(100);
  const std::vector<bool> Before = Collapsed();

  std::string Suggested;
  const std::string Out = Home.File("out");
  std::filesystem::create_directories(Out);
  Panel().ExportDialog().OnRun = [&](const std::string& Name, double& Resolution) -> std::optional<std::string> {
    Suggested = Name;
    Resolution = 2;
    return Out + "/Trip slides";
  };
  ASSERT_TRUE(PumpUntil([&] { return Panel().ExportAction().Enabled(); }));
  ASSERT_TRUE(ExportFromPopup());
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(Out + "/Trip slides.zip"); }));
  EXPECT_EQ(Suggested, "Trip.zip");
  EXPECT_EQ(Collapsed(), Before) << "the map shows the same collapsed topics as before";

  auto Archive = TZipArchiveReader::OpenFile(Out + "/Trip slides.zip");
  ASSERT_EQ(Archive->GetEntryCount(), 2);
  EXPECT_EQ(Archive->GetEntry(0).Name, "Slide 1.png");
  EXPECT_EQ(Archive->GetEntry(1).Name, "Slide 2.png");
  const TImageSurface High = TImageSurface::CreateFromPNGData(Archive->ReadEntry(0));

  // The next export offers "High" again; "Normal" gives half the size.
  double Offered = 0;
  Panel().ExportDialog().OnRun = [&](const std::string&, double& Resolution) -> std::optional<std::string> {
    Offered = Resolution;
    Resolution = 1;
    return Out + "/normal.zip";
  };
  ASSERT_TRUE(ExportFromPopup());
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(Out + "/normal.zip"); }));
  EXPECT_EQ(Offered, 2);
  const TImageSurface Normal =
      TImageSurface::CreateFromPNGData(TZipArchiveReader::OpenFile(Out + "/normal.zip")->ReadEntry(0));
  EXPECT_NEAR(High.GetWidth(), 2 * Normal.GetWidth(), 2);
  EXPECT_NEAR(High.GetHeight(), 2 * Normal.GetHeight(), 2);

  // A cancelled dialog writes nothing.
  Panel().ExportDialog().OnRun = [](const std::string&, double&) -> std::optional<std::string> { return std::nullopt; };
  ASSERT_TRUE(ExportFromPopup());
  PumpFor(200);
  std::vector<std::string> Files;
  for (const auto& E : std::filesystem::directory_iterator(Out)) Files.push_back(E.path().filename().string());
  std::sort(Files.begin(), Files.end());
  EXPECT_EQ(Files, (std::vector<std::string>{"Trip slides.zip", "normal.zip"}));
}

// A name typed without extension gets ".zip"; an archive of that full name is replaced only when the
// user says so, and "No" returns to the save dialog.
TEST_F(SlideExportGui, AnExistingArchiveThatTheAddedExtensionNamesIsReplacedOnlyWhenTheUserSaysYes) {
  ASSERT_TRUE(Keys({"ctrl+6"}));
  ASSERT_TRUE(PumpUntil([&] { return Panel().RowCount() == 2 && !Panel().ThumbnailPending(); }));
  ASSERT_TRUE(PumpUntil([&] { return Panel().ExportAction().Enabled(); }));
  // The save dialog opens in the map's folder.
  const std::string File = Home.File("Report.zip");
  const std::string Before = "the user's own file";
  // A dialog the test failed to answer is closed, so that a failing test cannot hang.
  sigc::connection Rescue = CancelDialogsLeftOpen();
  for (const TMsgDlgBtn Answer : {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}) {
    SCOPED_TRACE(Answer == TMsgDlgBtn::mbYes ? "Yes" : "No");
    WriteFile(File, Before);
    bool Named = false, ChoseAgain = false;
    std::string Question;
    // The save dialog gets "Report" typed over the suggested name.
    sigc::connection Naming = Glib::signal_timeout().connect(
        [&] {
          auto* D = ShownWindow<Gtk::FileChooserDialog>("Export Slides");
          if (!D) return true;
          Gtk::Entry* Field = FindEntry(*D, "Trip.zip");
          if (!Field || !ClickWidget(*Field)) return true;
          Named = PressKeys({"ctrl+a"}) && Xdotool({"type", "--delay", "30", "Report"}) && PressKeys({"Return"});
          return false;
        },
        100);
    // The question is answered with a click on its button; after "No" the save dialog is shown
    // again and cancelled.
    sigc::connection Answering = AnswerQuestionBox(ModalResultOf(Answer), Question, [&] {
      if (Answer == TMsgDlgBtn::mbYes) return false;
      auto* Chooser = ShownWindow<Gtk::FileChooserDialog>("Export Slides");
      Gtk::Widget* Cancel = Chooser ? Chooser->get_widget_for_response(Gtk::RESPONSE_CANCEL) : nullptr;
      if (!Cancel) return true;
      ChoseAgain = true;
      ClickWidget(*Cancel);
      return false;
    });
    ASSERT_TRUE(ExportFromPopup());
    if (Answer == TMsgDlgBtn::mbYes)
      EXPECT_TRUE(PumpUntil([&] { return !Question.empty() && ReadFile(File) != Before && NoDialogShown(); }, 60000));
    else
      EXPECT_TRUE(PumpUntil([&] { return ChoseAgain && NoDialogShown(); }, 60000));
    Naming.disconnect();
    Answering.disconnect();
    EXPECT_TRUE(Named);
    EXPECT_NE(Question.find("\"Report.zip\" already exists"), std::string::npos) << Question;
    if (Answer == TMsgDlgBtn::mbYes)
      EXPECT_EQ(TZipArchiveReader::OpenFile(File)->GetEntryCount(), 2) << "the export replaces the file";
    else
      EXPECT_TRUE(ReadFile(File) == Before) << "the file is kept";
  }
  Rescue.disconnect();
  EXPECT_FALSE(std::filesystem::exists(Home.File("Report"))) << "nothing is written under the typed name";
}

}  // namespace
