// The export dialog's decisions without the dialog: the format of the chosen file type, the range
// it allows, the PNG resolutions and the image size line; and the name written.
#include <gtest/gtest.h>

#include "exchange/ExportChoices.h"

namespace iw {
namespace {

// Checks the export dialog's decision logic by calling it directly, with no window on screen. A
// TMindMapExportChoices gets the map and selection sizes through SetSizes and the file type
// through UpdateFormat; from these it derives the format, whether a selected-branches export is
// allowed, and the image size text. The free functions convert between PNG scales and resolution
// items and complete a file name from the chosen filter. Filter indexes count from 1, so 0 stands
// for no filter.
TEST(ExportChoices, ResolutionItemsAndScales) {
  struct TCase {
    double Scale;
    TPngResolution Item;
  };
  // The limits lie halfway between neighbouring item scales 1.0, 1.5, 2.0 and 3.0: 1.25, 1.75 and
  // 2.5. A scale exactly on a limit goes to the higher item, so 1.249 is still prNormal and 1.25
  // is prMediumHigh. Scales outside the list end at the nearest item.
  for (const TCase& Case : {TCase{0.5, TPngResolution::prNormal}, TCase{1.0, TPngResolution::prNormal},
                            TCase{1.249, TPngResolution::prNormal}, TCase{1.25, TPngResolution::prMediumHigh},
                            TCase{1.5, TPngResolution::prMediumHigh}, TCase{1.749, TPngResolution::prMediumHigh},
                            TCase{1.75, TPngResolution::prHigh}, TCase{2.49, TPngResolution::prHigh},
                            TCase{2.5, TPngResolution::prExtraHigh}, TCase{9, TPngResolution::prExtraHigh}}) {
    SCOPED_TRACE(Case.Scale);
    EXPECT_EQ(ResolutionOfScale(Case.Scale), Case.Item);
  }
  const double Scales[] = {1.0, 1.5, 2.0, 3.0};
  // The round trip matters because a stored scale has to select the same item when the dialog
  // opens again.
  for (int I = 0; I < PngResolutionCount; ++I) {
    EXPECT_EQ(ScaleOfResolution(TPngResolution(I)), Scales[I]);
    EXPECT_EQ(ResolutionOfScale(Scales[I]), TPngResolution(I)) << "each item shows itself again";
  }
}

TEST(ExportChoices, TheFileTypeDecidesFormatRangeAndResolution) {
  const std::vector<TFileFilter> Filters = ExportFilters();
  struct TCase {
    const char* Name;
    int Index;
    const char* Typed;
    TMindMapFormatKind Format;
    bool Range;
  };
  // Indexes 1 to 8 pick a filter, and an empty typed name shows that the filter alone is enough.
  // Indexes 0 and 9 fall outside the list, so the extension of the typed name is used, whatever
  // its case.
  for (const TCase& Case : {
           TCase{"native", 1, "", TMindMapFormatKind::mfkNative, false},
           TCase{"PDF", 2, "", TMindMapFormatKind::mfkPdf, true},
           TCase{"PNG", 3, "", TMindMapFormatKind::mfkPng, true},
           TCase{"SVG", 4, "", TMindMapFormatKind::mfkSvg, true},
           TCase{"HTML", 5, "", TMindMapFormatKind::mfkHtml, true},
           TCase{"text", 6, "", TMindMapFormatKind::mfkText, true},
           TCase{"OPML", 7, "", TMindMapFormatKind::mfkOpml, false},
           TCase{"FreeMind", 8, "", TMindMapFormatKind::mfkFreeMind, false},
           TCase{"the filter decides over the typed name", 3, "map.mm", TMindMapFormatKind::mfkPng, true},
           TCase{"outside the list the typed name decides", 0, "Map.SVG", TMindMapFormatKind::mfkSvg, true},
           TCase{"neither names a format", 9, "map", TMindMapFormatKind::mfkNone, false},
       }) {
    SCOPED_TRACE(Case.Name);
    TMindMapExportChoices C;
    // A selection with a real size is needed here, otherwise the range would stay disabled for PDF
    // and the other formats that allow it.
    C.SetSizes({100, 50}, {40, 20});
    C.UpdateFormat(Filters, Case.Index, Case.Typed);
    EXPECT_EQ(C.Format(), Case.Format);
    EXPECT_EQ(C.RangeEnabled(), Case.Range);
    EXPECT_EQ(C.ResolutionVisible(), Case.Format == TMindMapFormatKind::mfkPng);
  }

  // Without selected branches the range stays on the whole map for every file type.
  TMindMapExportChoices None;
  None.SetSizes({100, 50}, {0, 0});
  for (int I = 1; I <= static_cast<int>(Filters.size()); ++I) {
    None.UpdateFormat(Filters, I, "");
    None.SetSelectedOnly(true);
    EXPECT_FALSE(None.SelectedOnly()) << I;
  }

  // PNG with "Selected branches", then OPML: back on the whole map, the resolution hidden.
  TMindMapExportChoices C;
  C.SetSizes({100, 50}, {40, 20});
  C.UpdateFormat(Filters, 3, "");
  C.SetSelectedOnly(true);
  EXPECT_TRUE(C.SelectedOnly());
  // OPML does not allow a range, so the change of file type itself has to drop the earlier choice.
  C.UpdateFormat(Filters, 7, "");
  EXPECT_FALSE(C.SelectedOnly());
  EXPECT_FALSE(C.ResolutionVisible());
  C.UpdateFormat(Filters, 3, "");
  EXPECT_FALSE(C.SelectedOnly()) << "the choice does not come back by itself";
}

TEST(ExportChoices, ImageSizeLineAndTooLargeWarning) {
  TMindMapExportChoices C;
  // The whole map at scale 3.0 gives 2000 x 3 = 6000 by 3000. The fractional selection size shows
  // rounding to the nearest pixel: 300.4 becomes 300 and 200.6 becomes 201.
  C.SetSizes({2000, 1000}, {300.4, 200.6});
  C.SetResolution(TPngResolution::prExtraHigh);
  EXPECT_EQ(C.ImageSizeText(), "Image size: 6000 x 3000");
  C.UpdateFormat(ExportFilters(), 3, "");
  C.SetSelectedOnly(true);
  C.SetResolution(TPngResolution::prNormal);
  EXPECT_EQ(C.ImageSizeText(), "Image size: 300 x 201");

  // Width x height x 4 must stay below 805306368 bytes.
  struct TCase {
    TExportSize Size;
    bool TooLarge;
  };
  // 16384 x 12288 x 4 is exactly 805306368 and already counts as too large; one row less passes.
  // The width 1e300 fits no integer type, so the check must hold for sizes that cannot be
  // converted to one.
  for (const TCase& Case :
       {TCase{{16384, 12287}, false}, TCase{{16384, 12288}, true}, TCase{{1e300, 1}, true}, TCase{{0, 0}, false}}) {
    SCOPED_TRACE(Case.Size.Height);
    TMindMapExportChoices Big;
    Big.SetSizes(Case.Size, {0, 0});
    EXPECT_EQ(Big.ImageTooLarge(), Case.TooLarge);
    EXPECT_EQ(Big.ImageSizeText().find("\rImage too large") != std::string::npos, Case.TooLarge);
  }
}

TEST(ExportChoices, TheFilterSuppliesAMissingExtension) {
  const std::vector<TFileFilter> Filters = ExportFilters();
  EXPECT_EQ(ExportFileNameFor("/d/map", Filters, 4), "/d/map.svg");
  EXPECT_EQ(ExportFileNameFor("/d/map.mm", Filters, 2), "/d/map.mm") << "the typed extension decides";
  // The dot in the folder name is not an extension, so the filter still adds its own.
  EXPECT_EQ(ExportFileNameFor("/d.x/map", Filters, 3), "/d.x/map.png");
  EXPECT_EQ(ExportFileNameFor("/d/map", Filters, 0), "/d/map");
  EXPECT_EQ(FilterExtension(ImportFilters(), 1), ".txt") << "the first mask of a list";
}

}  // namespace
}  // namespace iw
