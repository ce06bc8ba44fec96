// The dialog in front of printing a map as a picture: print mode, range, tile scale, page border
// and the printer, with a preview of how many pages the print takes. It fills the print options;
// it prints nothing itself.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scale.h>

#include "foundation/Float2D.h"
#include "foundation/gui/FormEx.h"
#include "render/MapPrinting.h"

namespace iw {

// The print options as the form-state store keeps them.
inline constexpr const char* PrintModeValue = "PrintMode";
inline constexpr const char* TileScaleValue = "TileScale";
inline constexpr const char* PageBorderValue = "PageBorder";

// The scale bar runs from 0 to 95: 0.10 to 2.00 in steps of 0.02.
double TileScaleOfPosition(int Position) noexcept;
int PositionOfTileScale(double Scale) noexcept;
// The pages the preview shows for a map (or selection) of Size in map units: one page in the fit
// modes, the tiles at Scale on Caps' paper in the tiled ones. A size below 0.0001 counts as
// 1000 x 800; the size is grown by 18 on every side.
TPageLayout PrintPreviewLayout(const TFloatPoint& Size, TPrintMode Mode, double Scale, const TPrinterCaps& Caps);

class TPrintOptionsForm : public TFormEx {
 public:
  TPrintOptionsForm();
  ~TPrintOptionsForm() override;

  // Options set to their defaults, then the form; true when it closed with OK or "View as pdf"
  // (ViewAsPdf set then), and Options filled.
  static bool Execute(const TFloatPoint& MapSize, const TFloatPoint& SelectionSize, TMapPrintOptions& Options);

  // A selection exists when SelectionSize is not (0, 0); "Selected branches" is offered only then.
  void SetSizes(const TFloatPoint& MapSize, const TFloatPoint& SelectionSize);
  TMapPrintOptions Options() const;
  const TPageLayout& PreviewLayout() const noexcept { return FLayout; }

  Gtk::Frame ModeGroup, RangeRadios;
  Gtk::RadioButton ModeFitRadio, ModeShrinkRadio, ModeTiledFitRadio, ModeTiledScaledRadio;
  Gtk::RadioButton RangeMindMapRadio, RangeSelectionRadio;
  Gtk::Scale ScaleBar;
  Gtk::Label ScaleLbl, PagesInfoLbl, PagesLbl, BorderLabel;
  Gtk::DrawingArea PreviewPaintBox;
  Gtk::ComboBoxText BorderCombo;
  Gtk::Button SetupBtn, PdfButton, OKBtn, CancelBtn;

 private:
  TPrintMode Mode() const;
  void SetMode(TPrintMode Mode);
  void UpdatePreview();
  bool PaintPreview(const Cairo::RefPtr<Cairo::Context>& Cr);
  void LoadState();
  void SaveState();

  TFloatPoint FMapSize, FSelectionSize;
  bool FHasSelection = false;
  bool FReady = false;
  TPageLayout FLayout;
  Gtk::Box FTop{Gtk::ORIENTATION_HORIZONTAL}, FModeBox{Gtk::ORIENTATION_VERTICAL}, FRangeBox{Gtk::ORIENTATION_VERTICAL},
      FTileBox{Gtk::ORIENTATION_VERTICAL}, FBorderRow{Gtk::ORIENTATION_HORIZONTAL},
      FButtonRow{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ButtonBox FButtons{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace iw
