// The icon picker on the inspector's "Icon" page of a real editor window, with real clicks: a
// stock icon clicked goes to the selected topic in one undo step (its large picture when "Large"
// is chosen), a drag in the rearrange mode reorders the stock icons, and an own icon added from a
// PNG file shows first in "My Icons" and on the topic it is clicked for. A picture file too large
// for an icon is refused with a notice.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "EditorWindowKit.h"
#include "PictureSamples.h"
#include "editor/IconPickerRules.h"
#include "editor/StockIcons.h"
#include "editor/gui/IconPickerPanels.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoImageLists.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/IWImages.h"
#include "foundation/IWPaths.h"
#include "foundation/UIStyleControllers.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Actions.h"
#include "platform/Appearance.h"
#include "platform/Files.h"
#include "platform/ImageLists.h"
#include "platform/Notices.h"
#include "platform/gui/ImageListViews.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

std::string DiscPng(int W, int H, uint8_t R, uint8_t G, uint8_t B) {
  std::vector<std::vector<uint8_t>> Rows(static_cast<size_t>(H));
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const bool In = (X - W / 2) * (X - W / 2) + (Y - H / 2) * (Y - H / 2) < W * W / 5;
      Rows[static_cast<size_t>(Y)].insert(Rows[static_cast<size_t>(Y)].end(),
                                          {In ? R : uint8_t(255), In ? G : uint8_t(255), In ? B : uint8_t(255)});
    }
  return MakePngRaw(W, H, TPngSampleFormat{}, Rows);
}

class IconPickerGui : public TEditorWindowTest {
 protected:
  IconPickerGui() : TEditorWindowTest(1000, 650) {}
  void SetUp() override {
    TIW2AppPaths& Paths = MakeAppPaths();
    Paths.ForceFolders();
    MakeImageStores(Paths);
    // The stock sets as start-up registers them, with the user's order read.
    RegisterStockIconSets();
    FlatStockIcons().LoadOrder();
    TEditorWindowTest::SetUp();
  }
  void TearDown() override {
    TEditorWindowTest::TearDown();
    FreeImageStores();
    FreeAppPaths();
    TakePendingNotices();
  }
  TIconPickerPanel& Picker() { return Form().Inspector().IconPicker(); }
  // Selects the topic and shows the icon page with Ctrl+3.
  void ShowPickerFor(const std::string& Topic) {
    ASSERT_TRUE(ClickTopic(Topic));
    ASSERT_TRUE(Keys({"ctrl+3"}));
    ASSERT_TRUE(PumpUntil([&] {
      return Form().Inspector().ActiveTab() == "IconPickerTab" && Picker().StockGrid().get_mapped() &&
             !Picker().Disabled();
    })) << "Ctrl+3 shows the icon page, enabled for a topic";
    PumpFor(100);
  }
  bool ClickCell(TIconGridView& Grid, int Cell, int Count = 1) { return ClickIn(Grid, Grid.CellRect(Cell), Count); }
  // A press on one cell, a move in steps and a release on another.
  bool DragCell(TIconGridView& Grid, int From, int To) {
    int X = 0, Y = 0, TX = 0, TY = 0;
    const Gdk::Rectangle A = Grid.CellRect(From), B = Grid.CellRect(To);
    if (!Grid.translate_coordinates(*Window, A.get_x() + A.get_width() / 2, A.get_y() + A.get_height() / 2, X, Y) ||
        !Grid.translate_coordinates(*Window, B.get_x() + B.get_width() / 2, B.get_y() + B.get_height() / 2, TX, TY))
      return false;
    const std::string Id = XWindowId(*Window);
    if (!Xdotool({"mousemove", "--window", Id, std::to_string(X), std::to_string(Y)}) || !Xdotool({"mousedown", "1"}))
      return false;
    for (int Step = 1; Step <= 5; ++Step)
      if (!Xdotool({"mousemove", "--window", Id, std::to_string(X + (TX - X) * Step / 5),
                    std::to_string(Y + (TY - Y) * Step / 5)}))
        return false;
    PumpFor(100);
    return Xdotool({"mouseup", "1"});
  }
  TMindMapNode* Topic(const std::string& Text) { return FindTopic(Map(), Text); }
  TStockIconStore& Stock() { return *PickerStockIconStore(); }
  std::string NameAt(int Cell, TStockIconSize Size) { return Stock().GetIconName(Stock().GetOrderedIndex(Cell), Size); }
};

TEST_F(IconPickerGui, AClickedStockIconGoesToTheTopicInOneUndoStep) {
  ShowPickerFor("Trip");
  const std::string Before = Topic("Trip")->GetIconName();
  const std::string Third = NameAt(2, TStockIconSize::sisSmall);
  ASSERT_FALSE(Third.empty());

  ASSERT_TRUE(ClickCell(Picker().StockGrid(), 2));
  ASSERT_TRUE(PumpUntil([&] { return Topic("Trip")->GetIconName() == Third; }))
      << "icon now " << Topic("Trip")->GetIconName();
  ASSERT_NE(Topic("Trip")->GetIcon(), nullptr);
  EXPECT_NE(Topic("Trip")->GetIcon()->GetSurface(), nullptr) << "the topic shows the picture";
  EXPECT_TRUE(PumpUntil([&] { return Form().EditorControl().Canvas().has_focus(); })) << "the map takes the keys";
  GrabWindow(*Window)->save(ArtefactPath("icon-picker-stock.png"), "png");

  // Every column of the grid lies inside the visible panel, and the panel inside the window.
  TIconGridView& Grid = Picker().StockGrid();
  const TIconGridSize Size = Grid.Grid();
  EXPECT_GE(Size.Cols, 5) << "the default inspector width holds five columns or more";
  const Gdk::Rectangle Last = Grid.CellRect(Size.Cols - 1);
  Gtk::Widget* Visible = Grid.get_parent();
  ASSERT_NE(Visible, nullptr);
  int LastRight = 0, VisibleRight = 0, Y = 0;
  ASSERT_TRUE(Grid.translate_coordinates(*Window, Last.get_x() + Last.get_width(), 0, LastRight, Y));
  ASSERT_TRUE(Visible->translate_coordinates(*Window, Visible->get_allocated_width(), 0, VisibleRight, Y));
  EXPECT_LE(LastRight, VisibleRight) << Size.Cols << " columns of " << Size.ColWidth << " px";
  EXPECT_LE(VisibleRight, Window->get_width());

  // A switch to the dark appearance while the window is open gives the toolbars their dark pictures.
  for (const bool Dark : {true, false}) {
    UIStyleController().SetDarkMode(Dark);
    PumpFor(Dark ? 300 : 100);
    ASSERT_EQ(Images.DarkMode(), Dark);
    const TImageList* Current = &Images.GetToolImages();
    EXPECT_EQ(Form().FindAction("CopyAction")->ActionList().Images(), Current) << "dark " << Dark;
    ASSERT_FALSE(Picker().ToolPictures().empty());
    for (const TIconPickerPanel::TToolPicture& P : Picker().ToolPictures())
      EXPECT_EQ(P.Icon->List(), Current) << P.Button->get_label() << ", dark " << Dark;
    if (Dark) GrabWindow(*Window)->save(ArtefactPath("icon-picker-stock-dark.png"), "png");
  }

  ASSERT_TRUE(Keys({"ctrl+z"}));
  EXPECT_TRUE(PumpUntil([&] { return Topic("Trip")->GetIconName() == Before; })) << "one undo removes it";

  // "Large" hands out the 96-pixel picture of the same icon, and is kept for the next panel.
  Picker().SetFlatIconSize(TStockIconSize::sisLarge);
  ASSERT_TRUE(ClickCell(Picker().StockGrid(), 4));
  const std::string Large = NameAt(4, TStockIconSize::sisLarge);
  EXPECT_NE(Large.find("_96_"), std::string::npos) << Large;
  EXPECT_TRUE(PumpUntil([&] { return Topic("Trip")->GetIconName() == Large; }));
  TDictionary State;
  ASSERT_TRUE(FormStateStore().GetStateDictionary(IconPickerStateName, State));
  EXPECT_EQ(State.GetInteger(FlatIconSizeValue, 0), 1);
  Picker().SetFlatIconSize(TStockIconSize::sisSmall);

  // "Remove Icon" clears it; a read-only view disables the picker and a click changes nothing.
  ASSERT_TRUE(ClickWidget(Picker().ClearButton()));
  EXPECT_TRUE(PumpUntil([&] { return Topic("Trip")->GetIconName().empty(); }));
  Form().SetUserReadOnly(true);
  ASSERT_TRUE(PumpUntil([&] { return Picker().Disabled(); }));
  ASSERT_TRUE(ClickCell(Picker().StockGrid(), 1));
  PumpFor(200);
  EXPECT_TRUE(Topic("Trip")->GetIconName().empty());
  Form().SetUserReadOnly(false);
  ASSERT_TRUE(PumpUntil([&] { return !Picker().Disabled(); }));

  // The context menu adds the icon as a picture of the topic.
  const int Elements = Topic("Trip")->GetElementCount();
  const Gdk::Rectangle First = Picker().StockGrid().CellRect(0);
  int MX = 0, MY = 0;
  ASSERT_TRUE(Picker().StockGrid().translate_coordinates(*Window, First.get_x() + First.get_width() / 2,
                                                         First.get_y() + First.get_height() / 2, MX, MY));
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(MX), std::to_string(MY)}) &&
              Xdotool({"click", "3"}));
  ASSERT_TRUE(ChooseFromMenu(Picker().IconPopup(), {"Add Icon as Image"}));
  ASSERT_TRUE(PumpUntil([&] { return Topic("Trip")->GetElementCount() == Elements + 1; }));
  auto* Image = dynamic_cast<TMindMapImage*>(Topic("Trip")->GetElement(Elements));
  ASSERT_NE(Image, nullptr);
  EXPECT_EQ(Image->GetImageKey(), ".icon:" + NameAt(0, TStockIconSize::sisSmall));
  EXPECT_TRUE(Topic("Trip")->GetIconName().empty()) << "the icon itself stays as it was";
}

TEST_F(IconPickerGui, ADragInTheRearrangeModeReordersTheStockIcons) {
  ShowPickerFor("Trip");
  const std::string Before = Topic("Trip")->GetIconName();
  std::vector<int> Old;
  for (int Cell = 0; Cell < 4; ++Cell) Old.push_back(Stock().GetOrderedIndex(Cell));
  ASSERT_TRUE(ClickWidget(Picker().RearrangeButton()));
  ASSERT_TRUE(PumpUntil([&] { return Picker().EditMode(); }));

  ASSERT_TRUE(DragCell(Picker().StockGrid(), 0, 3));
  ASSERT_TRUE(PumpUntil([&] { return Stock().GetOrderedIndex(3) == Old[0]; })) << "the drop moves the icon";
  EXPECT_EQ(Stock().GetOrderedIndex(0), Old[1]);
  EXPECT_EQ(Stock().GetOrderedIndex(2), Old[3]);
  const std::string OrderFile = AppPaths()->SettingsFolder + "stock-icon-order.txt";
  ASSERT_TRUE(fs::exists(OrderFile)) << "and saves the order";
  TFlatStockIconStore Reread;
  Reread.LoadOrder();
  for (int Cell = 0; Cell < 4; ++Cell)
    EXPECT_EQ(Reread.GetOrderedIndex(Cell), Stock().GetOrderedIndex(Cell)) << "the file holds the new order";
  EXPECT_EQ(Topic("Trip")->GetIconName(), Before) << "rearranging assigns nothing";
  // Onto its own cell: refused.
  ASSERT_TRUE(DragCell(Picker().StockGrid(), 2, 2));
  PumpFor(200);
  EXPECT_EQ(Stock().GetOrderedIndex(2), Old[3]);
  EXPECT_EQ(Stock().GetOrderedIndex(3), Old[0]);

  // Out of the mode a click picks the icon now shown in the first cell.
  ASSERT_TRUE(ClickWidget(Picker().RearrangeButton()));
  ASSERT_TRUE(PumpUntil([&] { return !Picker().EditMode(); }));
  ASSERT_TRUE(ClickCell(Picker().StockGrid(), 0));
  EXPECT_TRUE(
      PumpUntil([&] { return Topic("Trip")->GetIconName() == Stock().GetIconName(Old[1], TStockIconSize::sisSmall); }));
  Stock().MoveOrder(3, 0);
}

TEST_F(IconPickerGui, AnOwnIconFromAPngFileShowsFirstAndGoesOnTheTopic) {
  ShowPickerFor("Trip");
  TCustomImageFrame& Frame = Picker().CustomImageFrame();
  Picker().PageControl().set_current_page(1);
  ASSERT_TRUE(PumpUntil([&] { return Picker().EditModeButton().get_mapped(); }));
  const size_t Before = Frame.Keys().size();
  const std::string Png = Home.File("orange.png");
  WriteFile(Png, DiscPng(64, 64, 255, 140, 0));
  Frame.SelectFiles = [&] { return std::vector<std::string>{Png}; };

  ASSERT_TRUE(ClickWidget(Picker().EditModeButton()));
  ASSERT_TRUE(PumpUntil([&] { return Picker().EditMode() && Picker().AddImageButton().is_sensitive(); }));
  ASSERT_TRUE(ClickWidget(Picker().AddImageButton()));
  ASSERT_TRUE(PumpUntil([&] { return Frame.Keys().size() == Before + 1; }));
  const std::string Key = Frame.Keys().front();
  EXPECT_EQ(Frame.GetSelectedKey(), Key) << "the new icon is first and selected";
  EXPECT_TRUE(fs::exists(CustomIconsStore()->GetFileName(Key)));
  const std::string OrderFile = AppPaths()->SettingsFolder + "custom-icon-order.txt";
  EXPECT_EQ(ReadCustomIconOrder(OrderFile).at(0), Key) << "the order file starts with it";

  // A picture file too large for an icon is refused with a notice; nothing is stored.
  const std::string Huge = Home.File("huge.png");
  WriteFile(Huge, "");
  fs::resize_file(Huge, static_cast<uintmax_t>(MaxCustomIconFileBytes) + 1);
  TakePendingNotices();
  Frame.DropFiles({Huge});
  const std::vector<TNotice> Notices = TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_NE(Notices[0].Text.find("too large"), std::string::npos) << Notices[0].Text;
  EXPECT_EQ(Frame.Keys().size(), Before + 1);

  // A picture dropped from the file manager is shown last; the order file stays as it was.
  const std::string Green = Home.File("green.png");
  WriteFile(Green, DiscPng(48, 48, 0, 160, 60));
  const std::string OrderBefore = ReadFileBytes(OrderFile);
  Frame.DropFiles({Green, Home.File("notes.txt")});
  ASSERT_TRUE(PumpUntil([&] { return Frame.Keys().size() == Before + 2; }));
  EXPECT_EQ(Frame.Keys().front(), Key);
  EXPECT_EQ(ReadFileBytes(OrderFile), OrderBefore);
  EXPECT_TRUE(TakePendingNotices().empty()) << "files that are no pictures are passed over silently";

  // Out of the edit mode a click assigns it; the document carries its own copy.
  ASSERT_TRUE(ClickWidget(Picker().EditModeButton()));
  ASSERT_TRUE(PumpUntil([&] { return !Picker().EditMode(); }));
  PumpFor(100);
  ASSERT_TRUE(ClickCell(Frame.Grid(), 0));
  ASSERT_TRUE(PumpUntil([&] { return Topic("Trip")->GetIconName() == "#" + Key; }))
      << "icon now " << Topic("Trip")->GetIconName();
  ASSERT_NE(Topic("Trip")->GetIcon(), nullptr);
  EXPECT_NE(Topic("Trip")->GetIcon()->GetSurface(), nullptr) << "the topic shows the picture";
  auto* DocStore = dynamic_cast<TCustomImageStore*>(Map().GetImageCache());
  ASSERT_NE(DocStore, nullptr);
  EXPECT_NE(DocStore, CustomIconsStore());
  EXPECT_TRUE(fs::exists(DocStore->GetFileName(Key)));
  PumpFor(200);
  GrabWindow(*Window)->save(ArtefactPath("icon-picker-my-icons.png"), "png");

  // Deleting it in the edit mode removes it from the grid through the store.
  ASSERT_TRUE(ClickWidget(Picker().EditModeButton()));
  ASSERT_TRUE(PumpUntil([&] { return Picker().EditMode(); }));
  ASSERT_TRUE(ClickCell(Frame.Grid(), 0));
  ASSERT_TRUE(PumpUntil([&] { return Picker().DeleteImageButton().is_sensitive(); })) << "a click only selects";
  EXPECT_EQ(Topic("Trip")->GetIconName(), "#" + Key);
  ASSERT_TRUE(ClickWidget(Picker().DeleteImageButton()));
  EXPECT_TRUE(PumpUntil([&] { return Frame.Keys().size() == Before + 1; }));
  EXPECT_EQ(std::count(Frame.Keys().begin(), Frame.Keys().end(), Key), 0);
}

TEST_F(IconPickerGui, AClickOnATopicsIconShowsTheIconPage) {
  TMindMapNode* T = Topic("Photo icon");
  ASSERT_NE(T, nullptr);
  ASSERT_NE(Form().Inspector().ActiveTab(), "IconPickerTab");
  // A point of the topic on its icon.
  const TFloatRect B = T->Bounds();
  std::optional<TFloatPoint> OnIcon;
  for (double X = B.Left; X < B.Right() && !OnIcon; X += 1)
    for (double Y = B.Top; Y < B.Bottom() && !OnIcon; Y += 1)
      if (T->HitTestPart({X, Y}) == nhpIcon) OnIcon = TFloatPoint{X + 2, Y + 2};
  ASSERT_TRUE(OnIcon.has_value());
  ASSERT_TRUE(ClickMapPoint(*OnIcon));
  EXPECT_TRUE(
      PumpUntil([&] { return Form().Inspector().ActiveTab() == "IconPickerTab" && !Form().Inspector().Closed(); }));
}

}  // namespace
