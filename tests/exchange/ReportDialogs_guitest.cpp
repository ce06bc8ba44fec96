// The dialogs in front of printing, outline reports and mail, driven through their widgets: the
// tile scale and the preview's pages, the outline presets and the check-box filter rule, and the
// mail dialog's range, image size and OK rules.
#include <gtest/gtest.h>

#include <string>

#include "TestKit.h"
#include "exchange/gui/MailOptsFrm.h"
#include "exchange/gui/OutlineDlgs.h"
#include "exchange/gui/PrintOptsFrm.h"
#include "gui/GuiDriver.h"
#include "platform/gui/GtkPlatform.h"
#include "render/gui/MapPrintOperation.h"

namespace iw {
namespace {

// Each test builds a form or frame directly, sets its widgets from code and reads back both the
// state of the dependent widgets and the collected options. Handlers run as the values are set, so
// the order of the steps matters: later checks rely on the ticks and rows chosen before them. The
// fixture shares no state beyond the installed GTK platform, which has to be in place before a
// form is constructed. Only the preview test puts its form on screen, because it reads real
// pixels.
class ReportDialogs : public testing::Test {
 protected:
  void SetUp() override { InstallGtkPlatform(); }
};

TEST_F(ReportDialogs, TheScaleBarAndThePreviewPages) {
  struct TCase {
    int Position;
    double Scale;
  };
  // The three points lie on one line, 0.10 + 0.02 per step: position 45 gives 0.10 + 0.90 = 1.0
  // and 95 gives 2.0. Both directions are checked, so a scale survives the trip to the bar and
  // back.
  for (const TCase& Case : {TCase{0, 0.10}, TCase{45, 1.0}, TCase{95, 2.0}}) {
    EXPECT_DOUBLE_EQ(TileScaleOfPosition(Case.Position), Case.Scale);
    EXPECT_EQ(PositionOfTileScale(Case.Scale), Case.Position);
  }

  TPrintOptionsForm Form;
  Form.SetSizes({0, 0}, {0, 0});
  EXPECT_FALSE(Form.RangeSelectionRadio.get_sensitive()) << "no selection";
  EXPECT_EQ(Form.PreviewLayout().PageCount, 1) << "an empty map previews as 1000 x 800 on one page";
  EXPECT_FALSE(Form.ScaleBar.get_sensitive());
  // The first size is the whole map, the second the selection; a selection size that isn't zero is
  // what enables the selection radio.
  Form.SetSizes({3000, 2000}, {300, 200});
  EXPECT_TRUE(Form.RangeSelectionRadio.get_sensitive());
  Form.ModeShrinkRadio.set_active(true);
  EXPECT_EQ(Form.PreviewLayout().PageCount, 1);
  Form.ModeTiledScaledRadio.set_active(true);
  EXPECT_TRUE(Form.ScaleBar.get_sensitive());
  // At position 0 the map measures 300 x 200, at 95 it measures 6000 x 4000. The counts are only
  // compared with each other, so no exact number of pages is fixed here.
  Form.ScaleBar.set_value(0);
  const int Small = Form.PreviewLayout().PageCount;
  Form.ScaleBar.set_value(95);
  EXPECT_EQ(Form.ScaleLbl.get_text(), "Scale: 200%");
  EXPECT_GT(Form.PreviewLayout().PageCount, Small) << "the pages follow the tile scale";
  Form.RangeSelectionRadio.set_active(true);
  Form.BorderCombo.set_active(2);
  const TMapPrintOptions Options = Form.Options();
  EXPECT_TRUE(Options.SelectedOnly);
  EXPECT_EQ(Options.Mode, TPrintMode::pmMindMapTiledScaled);
  EXPECT_DOUBLE_EQ(Options.TileScale, 2.0);
  EXPECT_TRUE(Options.PageBorder == pbCornerMarks);
}

TEST_F(ReportDialogs, ThePreviewOfTopicsFarApartIsDrawnAsOneGrid) {
  TPrintOptionsForm Form;
  // At 200 % each side is 4e8 long, far more than the tile limit can cover, so both directions
  // must stop at the limit.
  Form.SetSizes({2e8, 2e8}, {0, 0});
  Form.ModeTiledScaledRadio.set_active(true);
  Form.ScaleBar.set_value(95);
  EXPECT_EQ(Form.PreviewLayout().Columns, MaxTilesPerSide);
  EXPECT_EQ(Form.PreviewLayout().Rows, MaxTilesPerSide);
  Form.ShowForm();
  Gtk::Window& Window = *Form.HostWindow();
  // Size, position and pixels mean nothing until the window is mapped and the paint box has its
  // real allocation.
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Window.get_mapped() && Form.PreviewPaintBox.get_allocated_width() > 1; }));
  const Glib::RefPtr<Gdk::Pixbuf> Shot = iwtest::GrabWindow(Window);
  Shot->save(iwtest::ArtefactPath("print-options-far-apart.png"), "png");
  // The pages' grid fills the preview: mostly white, crossed by a few grey lines.
  const int W = Form.PreviewPaintBox.get_allocated_width(), H = Form.PreviewPaintBox.get_allocated_height();
  int X0 = 0, Y0 = 0;
  // The screenshot covers the whole window, so the paint box's origin is needed to find its pixels
  // in it.
  ASSERT_TRUE(Form.PreviewPaintBox.translate_coordinates(Window, 0, 0, X0, Y0));
  int White = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) White += iwtest::PixelAt(Shot, X0 + X, Y0 + Y) == 0xFFFFFF;
  EXPECT_GT(White, W * H / 4);
  Form.HideForm();
}

TEST_F(ReportDialogs, OutlinePresetsAndTheCheckboxFilter) {
  using enum TOutlineOption;
  TOutlineOptionsFrame Frame;
  EXPECT_EQ(Frame.GetOptions().Bits(), DefaultOutlineOptions.Bits());
  Frame.OutlinePresetCombo.set_active(3);  // "Checklist"
  EXPECT_EQ(Frame.OutlinePresetCombo.get_active_row_number(), 0) << "back to \"Select Preset…\"";
  // The whole bit set is compared, so a default option left over from before the preset would fail
  // too.
  EXPECT_EQ(Frame.GetOptions().Bits(),
            TOutlineOptions({ooShowLabels, ooFilterShowHidden, ooShowCheckbox, ooFilterCheckbox}).Bits());
  EXPECT_TRUE(Frame.Check(ooFilterUnchecked).get_sensitive());
  // Ticked first on purpose: unticking the check-box filter must then clear this dependent tick as
  // well as disable it.
  Frame.Check(ooFilterUnchecked).set_active(true);
  Frame.Check(ooFilterCheckbox).set_active(false);
  EXPECT_FALSE(Frame.Check(ooFilterUnchecked).get_sensitive());
  EXPECT_FALSE(Frame.Check(ooFilterUnchecked).get_active());

  TOutlinePrintOptionsForm Print;
  Print.Range.SetHasSelection(false);
  EXPECT_FALSE(Print.Range.RangeSelectionRadio.get_sensitive());
  EXPECT_FALSE(Print.Range.SelectedOnly());
}

TEST_F(ReportDialogs, MailRangeImageSizeAndOk) {
  TMailOptionsForm Form;
  Form.SetSizes({10000, 8000}, {500, 400});
  for (Gtk::CheckButton* B :
       {&Form.PdfBox, &Form.PngBox, &Form.IwdxBox, &Form.TxtBox, &Form.HtmlBox, &Form.FreemindBox, &Form.OpmlBox})
    B->set_active(false);
  EXPECT_FALSE(Form.OKBtn.get_sensitive()) << "without any tick";
  Form.OpmlBox.set_active(true);
  EXPECT_FALSE(Form.RangeSelectionRadio.get_sensitive()) << "OPML takes the whole map";
  EXPECT_TRUE(Form.OKBtn.get_sensitive());
  Form.PngBox.set_active(true);
  EXPECT_TRUE(Form.RangeSelectionRadio.get_sensitive());
  EXPECT_TRUE(Form.QualityGroup.get_visible());
  // The factor is 3, so the selection comes to just 1500 x 1200, which is why switching the range
  // below enables OK again.
  Form.QualityCombo.set_active(3);  // "Extra high": 30000 x 24000
  const std::string SizeText = Form.ImageSizeLbl.get_text();
  EXPECT_NE(SizeText.find("Image too large"), std::string::npos) << SizeText;
  EXPECT_FALSE(Form.OKBtn.get_sensitive());
  Form.RangeSelectionRadio.set_active(true);
  EXPECT_TRUE(Form.OKBtn.get_sensitive()) << "the selection is small enough";
  const TMailDialogResult R = Form.Result();
  EXPECT_TRUE(R.SelectedOnly);
  EXPECT_DOUBLE_EQ(R.Scale, 3.0);
  EXPECT_TRUE(R.Formats == TMailFormats({TMindMapFormatKind::mfkOpml, TMindMapFormatKind::mfkPng}));
}

}  // namespace
}  // namespace iw
