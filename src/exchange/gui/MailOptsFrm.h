// The mail dialog: which formats go as attachments, the range and the PNG resolution.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include "exchange/ExportChoices.h"
#include "exchange/IWMailers.h"
#include "foundation/gui/FormEx.h"

namespace iw {

struct TMailDialogResult {
  bool SelectedOnly = false;
  double Scale = 1;
  TMailFormats Formats;
};

class TMailOptionsForm : public TFormEx {
 public:
  TMailOptionsForm();

  // Sizes in map units with their margin; SelectionSize (0, 0) without a selection. True on OK;
  // Result is read from the form in any case.
  static bool Execute(TExportSize MapSize, TExportSize SelectionSize, TMailDialogResult& Result);

  void SetSizes(TExportSize MapSize, TExportSize SelectionSize);
  TMailDialogResult Result() const;

  Gtk::Frame AttachmentsGroup, RangeRadios, QualityGroup;
  Gtk::CheckButton PdfBox, PngBox, IwdxBox, TxtBox, HtmlBox, FreemindBox, OpmlBox;
  Gtk::RadioButton RangeMindMapRadio, RangeSelectionRadio;
  Gtk::ComboBoxText QualityCombo;
  Gtk::Label ImageSizeLbl;
  Gtk::Button OKBtn, CancelBtn;

 private:
  void Refresh();
  void LoadState();
  void SaveState();

  TMindMapExportChoices FChoices;
  bool FHasMapSize = false, FHasSelection = false;
  int FUpdating = 0;
  Gtk::Box FAttachBox{Gtk::ORIENTATION_VERTICAL}, FRangeBox{Gtk::ORIENTATION_VERTICAL},
      FQualityBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::ButtonBox FButtons{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace iw
