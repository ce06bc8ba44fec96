/*
 * Supplies the input controls of the style frames: a combo box with an icon beside each caption, a
 * font size list, and sliders for widths and padding. The combo box keeps captions and icon
 * numbers in a list store and fetches the picture only when a row is rendered, so it follows the
 * current image list. Sliders work in whole positions, and small wrappers translate between a
 * position and the real width using the scale of that setting. A slider needs its Init function
 * before its value is set, because the range limits what it accepts.
 */
#include "styles/gui/StylingCombos.h"

#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/liststore.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/IWImages.h"
#include "platform/Screen.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// The columns must be added before a list store is created from the record, hence in the
// constructor.
class TIconComboColumns : public Gtk::TreeModelColumnRecord {
 public:
  TIconComboColumns() {
    add(Caption);
    add(Icon);
  }
  Gtk::TreeModelColumn<Glib::ustring> Caption;
  Gtk::TreeModelColumn<int> Icon;
};

// Created at first use and never destroyed, so the columns are not built before the toolkit is
// running and stay valid for as long as any combo box exists.
const TIconComboColumns& Columns() {
  static const TIconComboColumns* C = new TIconComboColumns;
  return *C;
}

// Null while there is no images module; the rows then show their captions only.
const TImageList* ScreenTools() {
  TIWImagesDM* Images = IWImagesDM();
  return Images ? &Images->GetScreenToolImages() : nullptr;
}

}  // namespace

struct TIconCombo::TImpl {
  Glib::RefPtr<Gtk::ListStore> Store;
  Gtk::CellRendererPixbuf IconCell;
  Gtk::CellRendererText TextCell;
  std::unique_ptr<TImageSizeObserver> SizeObserver;
};

TIconCombo::TIconCombo() : FImpl(std::make_unique<TImpl>()) {
  FImpl->Store = Gtk::ListStore::create(Columns());
  set_model(FImpl->Store);
  // The icon keeps its natural width and the caption takes the rest, so a narrow box shortens the
  // text and not the picture.
  pack_start(FImpl->IconCell, false);
  pack_start(FImpl->TextCell, true);
  add_attribute(FImpl->TextCell, "text", Columns().Caption);
  // "&" is shown as it stands.
  FImpl->TextCell.property_ellipsize() = Pango::ELLIPSIZE_END;
  const int Margin = ScaleToScreen(4);
  FImpl->IconCell.set_padding(Margin, ScaleToScreen(1));
  // Runs for each row as it is measured or drawn. The one renderer serves all rows, so visibility
  // must be set on both paths; otherwise a row without an icon would hide the icons of the rows
  // after it.
  set_cell_data_func(FImpl->IconCell, [this](const Gtk::TreeModel::const_iterator& Row) {
    const TImageList* Tools = ScreenTools();
    const int Index = (*Row)[Columns().Icon];
    if (!Tools || Index < 0 || Index >= Tools->Count()) {
      FImpl->IconCell.property_visible() = false;
      return;
    }
    FImpl->IconCell.property_visible() = true;
    // The icon is drawn disabled with the whole box, so the box's state is asked at each
    // rendering.
    const TImageDrawStyle Style = is_sensitive() ? TImageDrawStyle::idsNormal : TImageDrawStyle::idsDisabled;
    auto Surface = RasterToSurface(Tools->GetStyled(Index, Style), Tools->DeviceScale());
    // The property takes its own reference to the surface, so the local one may go at the end of
    // the call.
    g_object_set(G_OBJECT(FImpl->IconCell.gobj()), "surface", Surface->cobj(), nullptr);
  });
  if (TIWImagesDM* Images = IWImagesDM())
    FImpl->SizeObserver = Images->AddImageSizeObserver([this](TIWImagesDM&) { queue_resize(); });
}

// Defined here because the unique_ptr can destroy TImpl only where that type is complete.
TIconCombo::~TIconCombo() = default;

// Rows are added in the order given, so a row number equals the item's position in Items.
void TIconCombo::SetItems(const std::vector<TStyleChoice>& Items) {
  FImpl->Store->clear();
  for (const TStyleChoice& Item : Items) {
    Gtk::TreeModel::Row Row = *FImpl->Store->append();
    Row[Columns().Caption] = Item.Caption;
    Row[Columns().Icon] = Item.ImageIndex;
  }
}

int TIconCombo::ItemCount() const {
  return static_cast<int>(FImpl->Store->children().size());
}

int TIconCombo::ItemIndex() const {
  return get_active_row_number();
}

void TIconCombo::SetItemIndex(int Index) {
  // With three items, 0 to 2 select a row, while -1 and 3 clear the selection.
  if (Index < 0 || Index >= ItemCount())
    unset_active();
  else
    set_active(Index);
}

std::string TIconCombo::ItemCaption(int Index) const {
  // The check must come before the cast below, where -1 would turn into a huge row number.
  if (Index < 0 || Index >= ItemCount()) return {};
  const Glib::ustring Caption = FImpl->Store->children()[static_cast<unsigned>(Index)][Columns().Caption];
  return Caption.raw();
}

// The two ends of a line have separate enumerations, so the same combo box type serves both.
void FillArrowStyleCombo(TIconCombo& Combo, bool TargetEnd) {
  Combo.SetItems(StyleChoices(TargetEnd ? TStyleEnum::seTargetArrow : TStyleEnum::seSourceArrow));
}
void FillLineStyleCombo(TIconCombo& Combo) {
  Combo.SetItems(StyleChoices(TStyleEnum::seLineStyle));
}
void FillPathStyleCombo(TIconCombo& Combo) {
  Combo.SetItems(StyleChoices(TStyleEnum::sePathStyle));
}
void FillBorderStyleCombo(TIconCombo& Combo) {
  Combo.SetItems(StyleChoices(TStyleEnum::seBorderStyle));
}
void FillGroupBorderStyleCombo(TIconCombo& Combo) {
  Combo.SetItems(StyleChoices(TStyleEnum::seGroupBorderStyle));
}
void FillStrokeStyleCombo(TIconCombo& Combo) {
  Combo.SetItems(StyleChoices(TStyleEnum::seStrokeStyle));
}
void FillTextAlignCombo(TIconCombo& Combo) {
  Combo.SetItems(StyleChoices(TStyleEnum::seTextAlign));
}
void FillCalloutCombo(TIconCombo& Combo) {
  Combo.SetItems(StyleChoices(TStyleEnum::seCallout));
}

void FillFontSizeCombo(Gtk::ComboBoxText& Combo) {
  // Emptied first, so filling the list again does not double its items.
  Combo.remove_all();
  for (const std::string& Item : FontSizeItems()) Combo.append(Item);
}

// Passes the row number on as it is, -1 included when no row is active.
int GetComboFontSize(const Gtk::ComboBoxText& Combo) {
  return FontSizeOfItem(Combo.get_active_row_number());
}

void SetComboFontSize(Gtk::ComboBoxText& Combo, int Size) {
  Combo.set_active(FontSizeItemIndex(Size));
}

void InitTracker(Gtk::Scale& Scale, const TTrackerScale& Range) {
  gtk_orientable_set_orientation(GTK_ORIENTABLE(Scale.gobj()), GTK_ORIENTATION_HORIZONTAL);
  Scale.set_range(Range.Min, Range.Max);
  Scale.set_increments(1, Range.Tick);
  Scale.set_digits(0);
  // Rounds the value itself while the user drags, not just its display, so positions stay whole.
  Scale.set_round_digits(0);
  Scale.set_draw_value(false);
  Scale.set_can_focus(true);
  Scale.clear_marks();
  // Marks count from Min, not from zero: a range of 1 to 10 with a tick of 3 gets marks at 1, 4, 7
  // and 10. Tick must not be zero, as it is the divisor.
  for (int P = Range.Min; P <= Range.Max; ++P)
    if ((P - Range.Min) % Range.Tick == 0) Scale.add_mark(P, Gtk::POS_BOTTOM, "");
  Scale.set_size_request(ScaleToScreen(20) * 5, -1);
}

int TrackerPosition(const Gtk::Scale& Scale) {
  // Rounds rather than cuts, so 2.9999 gives 3 and not 2. The const_cast serves only to call the
  // getter and changes nothing in the scale.
  return static_cast<int>(std::lround(const_cast<Gtk::Scale&>(Scale).get_value()));
}

void SetTrackerPosition(Gtk::Scale& Scale, int Position) {
  // GTK limits the value to the slider's range: with 0 to 10, a position of 15 becomes 10.
  Scale.set_value(Position);
}

void InitBorderWidthTracker(Gtk::Scale& Scale) {
  InitTracker(Scale, BorderWidthTrackerScale);
}
// Reading and setting must use the conversions that belong to the same scale as the Init function,
// or a width would come back as a different one.
double GetBorderWidthTracker(const Gtk::Scale& Scale) {
  return PositionToBorderWidth(TrackerPosition(Scale));
}
void SetBorderWidthTracker(Gtk::Scale& Scale, double Width) {
  SetTrackerPosition(Scale, BorderWidthToPosition(Width));
}

void InitPaddingTracker(Gtk::Scale& Scale) {
  InitTracker(Scale, PaddingTrackerScale);
}

void InitGroupBorderWidthTracker(Gtk::Scale& Scale) {
  InitTracker(Scale, GroupBorderWidthTrackerScale);
}
double GetGroupBorderWidthTracker(const Gtk::Scale& Scale) {
  return PositionToGroupBorderWidth(TrackerPosition(Scale));
}
void SetGroupBorderWidthTracker(Gtk::Scale& Scale, double Width) {
  SetTrackerPosition(Scale, GroupBorderWidthToPosition(Width));
}

void InitLineWidthTracker(Gtk::Scale& Scale) {
  InitTracker(Scale, LineWidthTrackerScale);
}
double GetLineWidthTracker(const Gtk::Scale& Scale) {
  return PositionToLineWidth(TrackerPosition(Scale));
}
void SetLineWidthTracker(Gtk::Scale& Scale, double Width) {
  SetTrackerPosition(Scale, LineWidthToPosition(Width));
}

std::string FormatTrackerValue(double Value, int Decimals) {
  // Decimals is held between 0 and 6, so 9 is treated as 6 and -1 as 0. A value that is not finite
  // prints as zero, so NaN with two decimals gives "0.00" in a locale with a decimal point. Text
  // beyond 63 characters is cut.
  char Text[64];
  std::snprintf(Text, sizeof Text, "%.*f",
                Decimals < 0   ? 0
                : Decimals > 6 ? 6
                               : Decimals,
                std::isfinite(Value) ? Value : 0.0);
  // snprintf follows LC_NUMERIC, which the toolkit sets from the user's locale at start-up.
  return Text;
}

}  // namespace iw
