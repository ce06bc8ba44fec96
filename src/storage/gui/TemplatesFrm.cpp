// The template chooser's widgets over TTemplateChooser.
#include "storage/gui/TemplatesFrm.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/filechooserdialog.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <exception>

#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "model/styles/IWStyleManager.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "storage/ThumbnailManagers.h"

namespace iw {

namespace {

// Around each picture and between the picture and its title, at 96 dpi.
constexpr int CellMargin = 2;

// Used for the blank picture alone; GridDraw drops that picture when the thumbnail variant
// changes.
bool DarkStyles() {
  return StyleManager().GetOptions().GetDarkStyles();
}

}  // namespace

// The order matters: the thumbnail size and FRowHeight must be known before LoadTemplates, which
// turns the number of rows into the grid's height.
TTemplatesForm::TTemplatesForm(TTemplatesManager& Manager)
    : TFormEx("TTemplatesForm"), FChooser(Manager, ScreenPixelsPerInch()) {
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("action_new_mindmap_from_template", "New Mind Map from Template"));
  set_spacing(ScaleToScreen(4));
  set_border_width(static_cast<guint>(ScaleToScreen(4)));

  FThumbnails = std::make_unique<TThumbnailManager>(Manager.GetTemplatesProvider());
  FThumbnails->SetThumbnailSize(FChooser.ThumbnailSize());
  // Kept so that GridDraw can tell when the look has changed since.
  FVariant = CurrentTemplateThumbnailVariant();
  {
    // Measures one line of the widget's font, with letters that reach above and below the middle,
    // to know the height a title needs.
    Glib::RefPtr<Pango::Layout> Probe = create_pango_layout("Wyg");
    int Width = 0;
    Probe->get_pixel_size(Width, FTextHeight);
  }
  // With pictures 100 high, text 17 high and a scaled margin of 2, a row is 100 + 17 + 2 * 2 = 121
  // high.
  FRowHeight = FChooser.ThumbnailSize().Height + FTextHeight + 2 * ScaleToScreen(CellMargin);

  FGrid.set_can_focus(true);
  FGrid.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
  FGrid.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& Cr) { return GridDraw(Cr); });
  // Connected with false, so the handler runs before the default one, and answering true ends the
  // event there. The key handler below does the same.
  FGrid.signal_button_press_event().connect([this](GdkEventButton* E) { return GridButtonPress(E); }, false);
  FGrid.signal_key_press_event().connect([this](GdkEventKey* E) { return GridKeyPress(E); }, false);
  FGrid.signal_size_allocate().connect([this](Gtk::Allocation& A) { GridAllocated(A.get_width()); });
  // The columns are laid out to the width at hand, so no horizontal bar is needed. The vertical
  // bar is always there, so its coming and going cannot change the width and lay the grid out
  // again.
  FScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  FScroller.set_shadow_type(Gtk::SHADOW_IN);
  FScroller.add(FGrid);
  pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);

  TIWImagesDM* Images = IWImagesDM();
  FAddIcon.SetImage(Images ? &Images->GetScreenToolImages() : nullptr, ToolImageIndex(TToolImage::Add));
  FDeleteIcon.SetImage(Images ? &Images->GetScreenToolImages() : nullptr, ToolImageIndex(TToolImage::Delete));
  AddBtn.set_image(FAddIcon);
  DeleteBtn.set_image(FDeleteIcon);
  AddBtn.set_always_show_image(true);
  DeleteBtn.set_always_show_image(true);
  AddBtn.set_tooltip_text(Translate("action_add_template", "Add Template"));
  DeleteBtn.set_tooltip_text(Translate("action_delete", "Delete"));
  AddBtn.signal_clicked().connect([this] { AddBtnClick(); });
  DeleteBtn.signal_clicked().connect([this] { DeleteBtnClick(); });
  SetUpOkCancelButtons(FDialogButtons, OKBtn, CancelBtn);
  FButtonRow.set_spacing(ScaleToScreen(4));
  FButtonRow.pack_start(AddBtn, Gtk::PACK_SHRINK);
  FButtonRow.pack_start(DeleteBtn, Gtk::PACK_SHRINK);
  FButtonRow.pack_end(FDialogButtons, Gtk::PACK_SHRINK);
  pack_start(FButtonRow, Gtk::PACK_SHRINK);
  OnCloseQuery = [this] { return CloseQuery(); };

  // Room for two columns and two rows at least; three columns when no size was kept.
  const int Cell = FChooser.ThumbnailSize().Width + 2 * ScaleToScreen(CellMargin);
  // Allowance beside the cells for the scroll bar and frame. At scale 1 with pictures 100 wide, a
  // cell is 104 wide, the scroller asks for at least 2 * 104 + 40 = 248, and the form without kept
  // bounds is 3 * 104 + 40 + 8 = 360 wide.
  const int Chrome = ScaleToScreen(40);
  FScroller.set_size_request(2 * Cell + Chrome, 2 * FRowHeight);
  if (!FormStateStore().RestoreFormBounds(*this))
    SetSize(3 * Cell + Chrome + 2 * ScaleToScreen(4), 2 * FRowHeight + ScaleToScreen(80));

  show_all_children();
  LoadTemplates();
  // The grid has the focus from the start, so the arrow keys and Enter work without a click.
  SetActiveControl(&FGrid);
}

// The idle handler holds a plain pointer to this form, so it must not run once the form is gone.
TTemplatesForm::~TTemplatesForm() {
  FRenderIdle.disconnect();
}

std::optional<TTemplateChoice> TTemplatesForm::Execute() {
  return Execute(GetTemplatesManager());
}

// Answers nothing unless the dialog ended with OK; the choice is read while the form, which owns
// the chooser, still exists.
std::optional<TTemplateChoice> TTemplatesForm::Execute(TTemplatesManager& Manager) {
  TTemplatesForm Form(Manager);
  if (Form.ShowModal() != mrOk) return std::nullopt;
  return Form.Chooser().Choice();
}

// Never refuses to close; it uses the moment to keep the bounds that the constructor restores next
// time.
bool TTemplatesForm::CloseQuery() {
  FormStateStore().SaveFormBounds(*this);
  return true;
}

void TTemplatesForm::LoadTemplates() {
  FChooser.LoadTemplates();
  // The full height of the rows is requested, as this is what the scroller scrolls over; -1 leaves
  // the width to the scroller. Five rows of 121 ask for 605.
  FGrid.set_size_request(-1, FChooser.Grid().Rows * FRowHeight);
  FocusChanged();
}

// In the grid's own coordinates, before scrolling. With columns 104 wide and rows 121 high, row 1
// and column 2 start at (208, 121).
TRect TTemplatesForm::CellRect(int Row, int Column) const {
  const int Width = FChooser.Grid().ColumnWidth;
  return TRect::FromBounds(Column * Width, Row * FRowHeight, Width, FRowHeight);
}

// To be called after any change of the focused cell or of the entries: it brings the buttons, the
// drawing and the scroll position in line with the chooser.
void TTemplatesForm::FocusChanged() {
  OKBtn.set_sensitive(FChooser.CanChoose());
  DeleteBtn.set_sensitive(FChooser.CanDelete());
  FGrid.queue_draw();
  if (FChooser.FocusedEntry()) {
    const TRect R = CellRect(FChooser.FocusedRow(), FChooser.FocusedColumn());
    Glib::RefPtr<Gtk::Adjustment> V = FScroller.get_vadjustment();
    if (R.Top < V->get_value()) V->set_value(R.Top);
    // Scrolls just far enough to show the whole row. On a page of 242 at position 0, row 2 spans
    // 242 to 363, so the position becomes 363 - 242 = 121.
    if (R.Bottom > V->get_value() + V->get_page_size()) V->set_value(R.Bottom - V->get_page_size());
  }
}

void TTemplatesForm::GridAllocated(int Width) {
  // Every new width lays the grid out again, which also moves the focus back to the first cell.
  if (Width == FGridWidth) return;
  // Stored before the height is requested: the allocation which that request causes comes with the
  // same width and stops at the check above.
  FGridWidth = Width;
  FChooser.LayoutGrid(Width);
  const int Height = FChooser.Grid().Rows * FRowHeight;
  // Changing the request from inside an allocation would run another one: it waits a turn.
  FPosts.Post([this, Height] { FGrid.set_size_request(-1, Height); });
  FocusChanged();
}

// Draws the cells that hold an entry. In a grid of two rows and three columns with five entries,
// the sixth cell has a negative index and is skipped.
bool TTemplatesForm::GridDraw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const std::string Variant = CurrentTemplateThumbnailVariant();
  if (Variant != FVariant) {
    // Another look of the style sheets: its own pictures.
    FVariant = Variant;
    FBlankPicture.clear();
  }
  const TTemplateGridMetrics& G = FChooser.Grid();
  for (int Row = 0; Row < G.Rows; ++Row)
    for (int Column = 0; Column < G.Columns; ++Column)
      if (FChooser.EntryIndexAt(Row, Column) >= 0) DrawCell(Cr, Row, Column);
  return true;
}

// The cell must hold an entry, which GridDraw checks first, as the index is used here without
// another test.
void TTemplatesForm::DrawCell(const Cairo::RefPtr<Cairo::Context>& Cr, int Row, int Column) {
  const TTemplateInfo& Entry = FChooser.Entries()[static_cast<size_t>(FChooser.EntryIndexAt(Row, Column))];
  const TRect R = CellRect(Row, Column);
  const bool Focused = Row == FChooser.FocusedRow() && Column == FChooser.FocusedColumn();
  Glib::RefPtr<Gtk::StyleContext> Style = FGrid.get_style_context();
  if (Focused) {
    // Saved and restored so that the class and state set for the focused cell do not carry over to
    // the title below or to other cells.
    Style->context_save();
    Style->add_class("view");
    Style->set_state(FGrid.has_focus() ? Gtk::STATE_FLAG_SELECTED | Gtk::STATE_FLAG_FOCUSED : Gtk::STATE_FLAG_SELECTED);
    Style->render_background(Cr, R.Left, R.Top, R.Width(), R.Height());
    Style->context_restore();
  }
  // May be the blank picture for now, in which case this call can also have scheduled the
  // rendering of the real one.
  const Cairo::RefPtr<Cairo::ImageSurface> Picture = PictureOf(Entry);
  const int Margin = ScaleToScreen(CellMargin);
  const double X = R.Left + (R.Width() - FChooser.ThumbnailSize().Width) / 2.0;
  const double Y = R.Top + Margin;
  Cr->save();
  Cr->set_source(Picture, X, Y);
  Cr->paint();
  Cr->restore();

  Glib::RefPtr<Pango::Layout> Title = FGrid.create_pango_layout(Entry.Title);
  // Pango counts in units of 1/PANGO_SCALE pixel. The width is needed for both the ellipsis and
  // the centring to take effect.
  Title->set_width((R.Width() - 2 * Margin) * PANGO_SCALE);
  Title->set_ellipsize(Pango::ELLIPSIZE_END);
  Title->set_alignment(Pango::ALIGN_CENTER);
  // A row has room for one line, so a line break inside a title must not start a second one.
  Title->set_single_paragraph_mode(true);
  const Gdk::RGBA Color = Style->get_color(Focused ? Gtk::STATE_FLAG_SELECTED : Gtk::STATE_FLAG_INSENSITIVE);
  Cr->save();
  Cr->set_source_rgba(Color.get_red(), Color.get_green(), Color.get_blue(), Color.get_alpha());
  Cr->move_to(R.Left + Margin, Y + FChooser.ThumbnailSize().Height + 1);
  Title->show_in_cairo_context(Cr);
  Cr->restore();
}

// Gives the finished picture if there is one, else the blank one; entries without a file name keep
// the blank. It runs during drawing, so it renders no template itself but leaves that to an idle
// turn, with one such turn pending at a time.
Cairo::RefPtr<Cairo::ImageSurface> TTemplatesForm::PictureOf(const TTemplateInfo& Entry) {
  if (!Entry.FileName.empty()) {
    TThumbnailInfoItem& Item = FThumbnails->FindThumbnail(Entry.FileName, FVariant, Entry.Date);
    if (Item.State == TThumbnailState::tsNeedsRendering && !FRenderIdle.connected()) {
      // Each picture is made on its own turn of the loop, so the dialog shows at once.
      FRenderIdle = Glib::signal_idle().connect([this] {
        RenderNextThumbnail();
        return false;
      });
    }
    if (Item.State == TThumbnailState::tsReady && Item.ImageIndex >= 0) {
      // Converted surfaces are kept by image index, so a redraw does not convert the picture
      // again.
      auto& Picture = FPictures[Item.ImageIndex];
      if (!Picture) Picture = RasterToSurface(FThumbnails->GetImageList().GetImage(Item.ImageIndex), 1);
      return Picture;
    }
  }
  if (!FBlankPicture) FBlankPicture = RasterToSurface(MakeBlankThumbnail(FChooser.ThumbnailSize(), DarkStyles()), 1);
  return FBlankPicture;
}

// Renders the first entry that still needs it and asks for a redraw. Drawing then calls PictureOf,
// which schedules the next turn if another entry is waiting, so the chain goes on by itself and
// ends when none is left.
void TTemplatesForm::RenderNextThumbnail() {
  for (const TTemplateInfo& Entry : FChooser.Entries()) {
    if (Entry.FileName.empty()) continue;
    TThumbnailInfoItem& Item = FThumbnails->FindThumbnail(Entry.FileName, FVariant, Entry.Date);
    if (Item.State != TThumbnailState::tsNeedsRendering) continue;
    FThumbnails->RenderThumbnail(Item, -1);
    // A surface kept under this index would show what the image held before the rendering.
    FPictures.erase(Item.ImageIndex);
    break;
  }
  FGrid.queue_draw();
}

bool TTemplatesForm::GridButtonPress(GdkEventButton* Event) {
  if (Event->button != 1) return false;
  FGrid.grab_focus();
  const int Width = FChooser.Grid().ColumnWidth;
  // Guards the divisions below before the grid has been laid out.
  if (Width <= 0 || FRowHeight <= 0) return true;
  // Whole division gives the cell: with rows 121 high, y = 250 is in row 2.
  const int Row = static_cast<int>(Event->y) / FRowHeight;
  const int Column = static_cast<int>(Event->x) / Width;
  if (!FChooser.FocusCell(Row, Column)) return true;
  FocusChanged();
  // GTK reports the first click of a double click as an ordinary press beforehand, so the template
  // is already focused when this event arrives.
  if (Event->type == GDK_2BUTTON_PRESS) SetModalResult(mrOk);
  return true;
}

bool TTemplatesForm::GridKeyPress(GdkEventKey* Event) {
  int Rows = 0, Columns = 0;
  switch (Event->keyval) {
    case GDK_KEY_Left:
      Columns = -1;
      break;
    case GDK_KEY_Right:
      Columns = 1;
      break;
    case GDK_KEY_Up:
      Rows = -1;
      break;
    case GDK_KEY_Down:
      Rows = 1;
      break;
    case GDK_KEY_Home:
      FChooser.SelectFirst();
      FocusChanged();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      // The focused template is chosen, as a double click chooses it.
      if (FChooser.CanChoose()) SetModalResult(mrOk);
      return true;
    default:
      // Other keys, such as Tab, go on to the default handling.
      return false;
  }
  // An arrow key counts as handled even when the focus cannot move, so at the grid's edge it does
  // not wander off to another widget.
  if (FChooser.MoveFocus(Rows, Columns)) FocusChanged();
  return true;
}

void TTemplatesForm::AddBtnClick() {
  Gtk::FileChooserDialog Dialog(Translate("action_add_template", "Add Template"), Gtk::FILE_CHOOSER_ACTION_OPEN);
  if (Gtk::Window* Host = HostWindow()) Dialog.set_transient_for(*Host);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
  Dialog.set_select_multiple(true);
  Glib::RefPtr<Gtk::FileFilter> Filter = Gtk::FileFilter::create();
  Filter->set_name(Translate("templates_file_type", "Ideaweave Mind Maps"));
  Filter->add_pattern("*.iwdx");
  Dialog.add_filter(Filter);
  if (Dialog.run() != Gtk::RESPONSE_OK) return;
  const std::vector<std::string> Files = Dialog.get_filenames();
  // Hidden before the files are added, so the chooser is not left standing during the work or over
  // an error message.
  Dialog.hide();
  try {
    FChooser.AddTemplateFiles(Files);
  } catch (...) {
    HandleException(std::current_exception());
    // Some files may have been added before the failure, so the list is read again to match what
    // is there.
    FChooser.LoadTemplates();
  }
  // Done after success and failure alike, as the number of rows may have changed in both cases.
  FGrid.set_size_request(-1, FChooser.Grid().Rows * FRowHeight);
  FocusChanged();
}

void TTemplatesForm::DeleteBtnClick() {
  // When nothing was deleted the rows are unchanged, and there is nothing to resize or redraw.
  if (!FChooser.DeleteFocused()) return;
  FGrid.set_size_request(-1, FChooser.Grid().Rows * FRowHeight);
  FocusChanged();
}

}  // namespace iw
