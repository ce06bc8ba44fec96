// The shared behaviour of the extended list and tree views.
#include "foundation/gui/ViewsExBase.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/entry.h>
#include <gtkmm/tooltip.h>
#include <pangomm/layout.h>

#include "foundation/ScopeExit.h"
#include "platform/gui/ShortCutKeys.h"

namespace iw {

// Wraps a GTK tree view so that its owner hears of label edits, scrolling, double clicks and
// tooltips through plain callbacks, and paints a centred text while the model has no rows. One
// text renderer serves the label column, and its editable property is the switch by which a click
// is kept from opening the editor. FEditable points to the open editor from GTK's start signal
// until the edit ends or is cancelled, and other handlers read it to tell whether an edit is
// running. The double-click event and the start-of-edit events are posted to the idle loop, so
// they run after GTK's own handling.
TViewExBase::TViewExBase() {
  FLabelRenderer.signal_editing_started().connect(sigc::mem_fun(*this, &TViewExBase::EditingStarted));
  FLabelRenderer.signal_editing_canceled().connect([this] {
    EditingEnded();
    if (OnCancelEdit) OnCancelEdit(*this);
  });
  FLabelRenderer.signal_edited().connect([this](const Glib::ustring& Path, const Glib::ustring& Text) {
    EditingEnded();
    if (OnEdited) OnEdited(*this, Gtk::TreeModel::Path(Path), Text);
  });
  FHAdjustmentSet =
      property_hadjustment().signal_changed().connect(sigc::mem_fun(*this, &TViewExBase::FollowAdjustments));
  FVAdjustmentSet =
      property_vadjustment().signal_changed().connect(sigc::mem_fun(*this, &TViewExBase::FollowAdjustments));
  // The property signals report only later changes, so the adjustments already present are
  // connected here.
  FollowAdjustments();
  // Rows get their tooltips from OnInfoTip when it is set.
  signal_query_tooltip().connect(sigc::mem_fun(*this, &TViewExBase::QueryInfoTip), false);
  set_has_tooltip(true);
}

// GTK takes the view apart after this: its adjustments go and must find no one listening.
TViewExBase::~TViewExBase() {
  for (sigc::connection* C : {&FHAdjustmentSet, &FVAdjustmentSet, &FHScrolled, &FVScrolled}) C->disconnect();
}

Gtk::TreeViewColumn& TViewExBase::AppendLabelColumn(std::string_view Title,
                                                    const Gtk::TreeModelColumn<Glib::ustring>& Caption) {
  FLabelColumn = Gtk::make_managed<Gtk::TreeViewColumn>(std::string(Title));
  FLabelColumn->pack_start(FLabelRenderer, true);
  FLabelColumn->add_attribute(FLabelRenderer.property_text(), Caption);
  FLabelColumn->set_resizable(true);
  // RowCaption reads the model by this index, so the caption column object need not be kept.
  FCaptionColumn = Caption.index();
  FLabelRenderer.property_editable() = !FReadOnly;
  append_column(*FLabelColumn);
  return *FLabelColumn;
}

void TViewExBase::SetLabelsReadOnly(bool Value) {
  // The wish is kept apart from the renderer's property because a refused click switches the
  // property off for a while; EndEditRefusal restores it from here.
  FReadOnly = Value;
  FLabelRenderer.property_editable() = !Value;
}

void TViewExBase::SetEmptyText(std::string_view Text) {
  FEmptyText = Text;
  queue_draw();
}

bool TViewExBase::HasRows() const {
  const auto Model = const_cast<TViewExBase*>(this)->get_model();
  return Model && !Model->children().empty();
}

// The rows' window begins below the header, so its origin in widget coordinates is the header's
// height: with a header of 24 pixels, (0, 0) maps to Y = 24. That window exists only while the
// view is realized.
int TViewExBase::HeaderHeight() const {
  if (!get_headers_visible() || !get_realized()) return 0;
  int X = 0, Y = 0;
  const_cast<TViewExBase*>(this)->convert_bin_window_to_widget_coords(0, 0, X, Y);
  return Y;
}

void TViewExBase::EditLabel(const Gtk::TreeModel::Path& Path) {
  if (!FLabelColumn || FReadOnly) return;
  FGuard.Reset();
  // The focus comes before the editor opens; grabbed afterwards, it would be taken from the
  // editor.
  if (!has_focus()) grab_focus();
  set_cursor(Path, *FLabelColumn, true);
}

void TViewExBase::CancelLabelEdit() {
  if (!FEditable) return;
  // Cleared before the editor is told, so a nested call from a callback returns at once.
  Gtk::CellEditable* Editable = std::exchange(FEditable, nullptr);
  // The renderer reads this flag in editing_done to choose between its cancelled and edited
  // signals, so it must be set first.
  Editable->property_editing_canceled() = true;
  Editable->editing_done();
  Editable->remove_widget();
}

void TViewExBase::EditingStarted(Gtk::CellEditable* Editable, const Glib::ustring& Path) {
  FEditable = Editable;
  // The editor is open once GTK has placed it; the events come then.
  Glib::signal_idle().connect_once(
      sigc::bind(sigc::mem_fun(*this, &TViewExBase::StartLabelEditNotified), Gtk::TreeModel::Path(Path)));
}

void TViewExBase::StartLabelEditNotified(Gtk::TreeModel::Path Path) {
  if (OnStartLabelEdit) OnStartLabelEdit(*this);
  // Looked up only after OnStartLabelEdit, which may have cancelled the edit; FEditable is then
  // null, the cast gives null and no text is set.
  auto* Entry = dynamic_cast<Gtk::Entry*>(FEditable);
  if (!OnChangeEditText || !Entry) return;
  std::string Text = RowCaption(Path);
  OnChangeEditText(*this, Path, Text);
  Entry->set_text(Text);
}

// Gives an empty text when there is no model, no label column or no row at Path any more.
std::string TViewExBase::RowCaption(const Gtk::TreeModel::Path& Path) {
  const auto Model = get_model();
  const Gtk::TreeModel::iterator It = Model ? Model->get_iter(Path) : Gtk::TreeModel::iterator();
  if (!It || !FLabelColumn) return {};
  Glib::ustring Caption;
  It->get_value(FCaptionColumn, Caption);
  return Caption;
}

bool TViewExBase::QueryInfoTip(int X, int Y, bool KeyboardTooltip, const Glib::RefPtr<Gtk::Tooltip>& Tooltip) {
  if (!OnInfoTip) return false;
  Gtk::TreeModel::Path Path;
  // Turns X and Y into the row under the pointer, or takes the cursor row for a keyboard tooltip;
  // false where there is no row.
  if (!get_tooltip_context_path(X, Y, KeyboardTooltip, Path)) return false;
  std::string Text = RowCaption(Path);
  OnInfoTip(*this, Path, Text);
  if (Text.empty()) return false;
  Tooltip->set_text(Text);
  // Ties the tip to the row's area, so GTK asks again when the pointer reaches another row.
  set_tooltip_row(Tooltip, Path);
  return true;
}

void TViewExBase::EditingEnded() {
  FEditable = nullptr;
}

bool TViewExBase::on_button_press_event(GdkEventButton* Event) {
  // A refusal whose release went elsewhere (a grab) ends here.
  EndEditRefusal();
  // The focusing click is this one. GTK gives the view the focus as it takes the click: the focus
  // given before would put the cursor on the top row, selected, ahead of the row clicked.
  if (!has_focus()) FGuard.FocusIn();
  FGuard.ButtonDown();
  if (!FGuard.MayEdit()) {
    // With the renderer not editable, GTK still handles the click but opens no editor. The flag
    // makes the release, or the next press, undo this.
    FEditRefused = true;
    FLabelRenderer.property_editable() = false;
  }
  FPressing = true;
  TScopeExit Pressed([this] { FPressing = false; });
  if (Event->type != GDK_2BUTTON_PRESS) return Gtk::TreeView::on_button_press_event(Event);
  DoubleClickBegins();
  const bool Handled = Gtk::TreeView::on_button_press_event(Event);
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  int CellX = 0, CellY = 0;
  // Event positions are relative to the rows' window, as this lookup expects. A double click below
  // the last row hands on an empty path.
  if (!get_path_at_pos(static_cast<int>(Event->x), static_cast<int>(Event->y), Path, Column, CellX, CellY))
    Path.clear();
  DoubleClickEnded(Path);
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TViewExBase::DblClicked));
  return Handled;
}

bool TViewExBase::on_button_release_event(GdkEventButton* Event) {
  const bool Handled = Gtk::TreeView::on_button_release_event(Event);
  // Only after GTK has handled the release: restored earlier, the property could let this same
  // click open the editor.
  EndEditRefusal();
  return Handled;
}

void TViewExBase::FollowAdjustments() {
  // Both old connections go first: a replaced adjustment would otherwise keep reporting, and one
  // that stayed would report twice, since a change of either adjustment reconnects both.
  FHScrolled.disconnect();
  FVScrolled.disconnect();
  if (auto H = get_hadjustment())
    FHScrolled = H->signal_value_changed().connect([this] {
      if (OnHScroll) OnHScroll(*this);
    });
  if (auto V = get_vadjustment())
    FVScrolled = V->signal_value_changed().connect([this] {
      if (OnVScroll) OnVScroll(*this);
    });
}

void TViewExBase::EndEditRefusal() {
  if (!FEditRefused) return;
  FEditRefused = false;
  FLabelRenderer.property_editable() = !FReadOnly;
}

void TViewExBase::DblClicked() {
  if (OnDblClicked) OnDblClicked(*this);
}

bool TViewExBase::on_key_press_event(GdkEventKey* Event) {
  FGuard.KeyDown();
  return Gtk::TreeView::on_key_press_event(Event);
}

bool TViewExBase::on_focus_in_event(GdkEventFocus* Event) {
  // The focus a click brings was counted with the click.
  if (!FPressing) FGuard.FocusIn();
  return Gtk::TreeView::on_focus_in_event(Event);
}

bool TViewExBase::on_focus_out_event(GdkEventFocus* Event) {
  // The label editor taking the focus is part of editing, not leaving the view.
  if (!FEditable) FGuard.FocusOut();
  return Gtk::TreeView::on_focus_out_event(Event);
}

bool TViewExBase::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  Gtk::TreeView::on_draw(Cr);
  if (FEmptyText.empty() || HasRows()) return true;
  const int Top = HeaderHeight();
  const int Width = get_allocated_width(), Height = get_allocated_height() - Top;
  auto Layout = create_pango_layout(FEmptyText);
  // Pango measures in 1/1024 pixel: a view 200 pixels wide gives 204800. The width is also what
  // the centring and wrapping refer to.
  Layout->set_width(Width * PANGO_SCALE);
  Layout->set_wrap(Pango::WRAP_WORD);
  Layout->set_alignment(Pango::ALIGN_CENTER);
  int TextWidth = 0, TextHeight = 0;
  Layout->get_pixel_size(TextWidth, TextHeight);
  auto Style = get_style_context();
  // The insensitive state is set only to fetch its grey; the restore keeps it from sticking to the
  // view's own style.
  Style->context_save();
  Style->set_state(Gtk::STATE_FLAG_INSENSITIVE);
  const Gdk::RGBA Grey = Style->get_color(Gtk::STATE_FLAG_INSENSITIVE);
  Style->context_restore();
  Cr->save();
  Cr->set_source_rgba(Grey.get_red(), Grey.get_green(), Grey.get_blue(), Grey.get_alpha());
  Cr->move_to(0, EmptyTextTop(Top, Height, TextHeight));
  Layout->show_in_cairo_context(Cr);
  Cr->restore();
  return true;
}

void TViewExBase::on_size_allocate(Gtk::Allocation& Allocation) {
  Gtk::TreeView::on_size_allocate(Allocation);
  // The text is placed by the view's size, so a resize moves it and the whole view must be painted
  // again.
  if (!FEmptyText.empty() && !HasRows()) queue_draw();
}

void TViewExBase::on_realize() {
  Gtk::TreeView::on_realize();
  WindowCreated();
  if (OnCreateWnd) OnCreateWnd(*this);
}

void TViewExBase::on_unrealize() {
  // Both hooks run before the base class, which destroys the view's GDK windows, so they still
  // find them.
  if (OnDestroyWnd) OnDestroyWnd(*this);
  WindowDestroying();
  Gtk::TreeView::on_unrealize();
}

}  // namespace iw
