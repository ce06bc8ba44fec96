// "Export Slides" from the slides panel's popup in the real editor window: the save dialog suggests
// the document's title, a name typed without extension gets ".zip", each slide becomes a PNG of the
// chosen resolution in the archive, the map shows the same collapsed topics afterwards, and the
// resolution is offered again at the next export.
#include <gtest/gtest.h>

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
#include "shell/gui/MindMapEditorFrm.h"

namespace {

using namespace iw;
using namespace iwtest;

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

}  // namespace
