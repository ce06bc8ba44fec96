// The style sheet gallery on the inspector's "Style Sheet" page of a real editor window, with real
// clicks and keys: the map's sheet is focused, a thumbnail clicked or reached with the arrows
// becomes the map's sheet in one undo step, and in the rearrange mode a click changes nothing.
#include <gtest/gtest.h>

#include <glibmm/main.h>

#include "EditorWindowKit.h"
#include "RenderTestKit.h"
#include "model/styles/IWStyleManager.h"
#include "styles/StylePreviewCaches.h"
#include "styles/gui/CustomStyleFrm.h"
#include "styles/gui/StyleSelectorPanels.h"

namespace {

using namespace iw;
using namespace iwtest;

class StyleSelectorGui : public TEditorWindowTest {
 protected:
  void SetUp() override {
    EnsureBuiltInStyles();
    TEditorWindowTest::SetUp();
  }
  TStyleSelectorPanel& Gallery() { return Form().Inspector().StyleSelector(); }
  int IndexOf(const TStyleSheet* Sheet) {
    for (int I = 0; I < StyleManager().GetOrderedStyleSheetCount(); ++I)
      if (StyleManager().GetOrderedStyleSheet(I) == Sheet) return I;
    return -1;
  }
  void ShowGallery() {
    ASSERT_TRUE(Keys({"ctrl+4"}));
    ASSERT_TRUE(PumpUntil([&] {
      return Form().Inspector().ActiveTab() == "StyleSelectorTab" && Gallery().Grid().get_mapped();
    })) << "Ctrl+4 shows the style sheet page";
    // The visible thumbnails are drawn while the window is idle.
    ASSERT_TRUE(PumpUntil([&] { return !Gallery().ThumbnailsPending(); }, 30000));
  }
  // A sheet other than the map's, within the first few cells.
  int OtherCell() { return IndexOf(Map().GetStyleSheet()) == 1 ? 2 : 1; }
};

TEST_F(StyleSelectorGui, AClickedThumbnailBecomesTheMapsSheetInOneUndoStep) {
  ShowGallery();
  EXPECT_EQ(Gallery().Grid().Selected(), IndexOf(Map().GetStyleSheet())) << "the map's sheet is focused";
  const int Cell = OtherCell();
  TStyleSheet* Chosen = StyleManager().GetOrderedStyleSheet(Cell);
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(ClickIn(Gallery().Grid(), Gallery().Grid().CellRect(Cell)));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetStyleSheet() == Chosen; }));
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  EXPECT_EQ(StyleManager().GetDefaultStyleSheet(), Chosen) << "new maps take it too";

  // The arrow keys walk the gallery and apply each sheet they reach.
  ASSERT_TRUE(Keys({"Right"}));
  TStyleSheet* Next = StyleManager().GetOrderedStyleSheet(Gallery().Grid().Selected());
  EXPECT_NE(Next, Chosen);
  EXPECT_TRUE(PumpUntil([&] { return Map().GetStyleSheet() == Next; }));

  // Undo brings the map's sheet back, and the gallery follows.
  Map().Undo();
  EXPECT_TRUE(PumpUntil([&] { return Gallery().Grid().Selected() == IndexOf(Chosen); }));
}

TEST_F(StyleSelectorGui, InRearrangeModeAClickChangesNothing) {
  ShowGallery();
  ASSERT_TRUE(ClickWidget(Gallery().RearrangeButton()));
  ASSERT_TRUE(PumpUntil([&] { return Gallery().RearrangeMode(); }));
  TStyleSheet* Before = Map().GetStyleSheet();
  ASSERT_TRUE(ClickIn(Gallery().Grid(), Gallery().Grid().CellRect(OtherCell())));
  PumpFor(300);
  EXPECT_EQ(Map().GetStyleSheet(), Before);
  EXPECT_EQ(Gallery().Grid().Selected(), OtherCell()) << "the thumbnail takes the focus only";
}

TEST_F(StyleSelectorGui, EditingABuiltInSheetOpensTheEditorWithAnUnnamedCopy) {
  ShowGallery();
  const int Cell = IndexOf(StyleManager().GetStyleSheet(0));
  ASSERT_TRUE(ClickIn(Gallery().Grid(), Gallery().Grid().CellRect(Cell)));
  ASSERT_TRUE(PumpUntil([&] { return Gallery().EditButton().get_sensitive(); }));
  std::string Shown;
  // Reads the editor's file label once it shows, then closes it unchanged.
  sigc::connection Reader = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* Editor = dynamic_cast<TCustomStyleSheetForm*>(W); Editor && Editor->get_mapped()) {
            Shown = Editor->FileLbl.get_text();
            Editor->response(Gtk::RESPONSE_CLOSE);
            return false;
          }
        return true;
      },
      100);
  const int Sheets = StyleManager().GetStyleSheetCount();
  ASSERT_TRUE(ClickWidget(Gallery().EditButton()));
  EXPECT_TRUE(PumpUntil([&] { return !Shown.empty(); }, 30000));
  Reader.disconnect();
  EXPECT_EQ(Shown, "«unnamed custom style»");
  EXPECT_EQ(StyleManager().GetStyleSheetCount(), Sheets) << "closing unchanged adds no sheet";
}

}  // namespace
