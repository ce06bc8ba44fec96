// The presets browser.
#include "styles/gui/PresetsFrm.h"

#include <cairomm/surface.h>
#include <glibmm/main.h>
#include <gtkmm/separatortoolitem.h>

#include <algorithm>

#include "foundation/CairoSurfaces.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Actions.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "styles/PresetPainters.h"
#include "styles/StylePresets.h"
#include "styles/gui/NodeGroupFrm.h"
#include "styles/gui/PresetForms.h"

namespace iw {

namespace {

// Lists the presets of one element kind as pictures with titles, and either applies the clicked
// preset or, in edit mode, changes the collection through five actions. ShowPresets builds the one
// open browser and keeps it in Shown(); CloseBrowser moves it to Closed(), from which an idle
// callback frees it. Adding, editing, deleting and moving each end in Refill, which rebuilds the
// rows so that row position, row data and preset index agree again, and then in FocusItem. Idle
// and timeout callbacks look the form up through Current() instead of holding a pointer, because
// it may have closed in the meantime.
constexpr int PictureWidth = 48, PictureHeight = 32;
// How long a lost activation may last before the browser counts as left: long enough for the
// activation to come back from a dialog of its own that just closed.
constexpr unsigned DeactivationDelayMs = 150;

// The values are positions in FActions, so they must follow the order of the rows in
// CreateActions. The toolbar loop also runs from paiAdd to paiMoveDown and needs them without
// gaps.
enum TPresetActionIndex { paiAdd, paiEdit, paiDelete, paiMoveUp, paiMoveDown };

// Owns the open browser; the slot is empty before the first one and after CloseBrowser has moved
// the form out.
std::unique_ptr<TPresetsForm>& Shown() {
  static std::unique_ptr<TPresetsForm> Form;
  return Form;
}

// Browsers that closed, freed at the next idle moment (never inside their own handlers).
std::vector<std::unique_ptr<TPresetsForm>>& Closed() {
  static std::vector<std::unique_ptr<TPresetsForm>> Forms;
  return Forms;
}

// 96 pixels per inch count as scale 1. At 144 the scale is 1.5 and a preset picture becomes 72 by
// 48 pixels.
double ScreenScale() {
  return ScreenPixelsPerInch() / 96.0;
}

}  // namespace

// The static casts rely on Kind() agreeing with the preset's real class; a preset class that
// reports another class's kind would be edited as the wrong type.
bool ExecutePresetDialog(TStylePreset& Preset, Gtk::Window* Owner) {
  switch (Preset.Kind()) {
    case TStylePresetKind::pkNode:
      return TNodePresetForm::Execute(static_cast<TNodeStylePreset&>(Preset), Owner);
    case TStylePresetKind::pkText:
      return TTextPresetForm::Execute(static_cast<TTextStylePreset&>(Preset), Owner);
    case TStylePresetKind::pkRelation:
      return TRelationPresetForm::Execute(static_cast<TRelationStylePreset&>(Preset), Owner);
    case TStylePresetKind::pkNodeGroup:
      return TNodeGroupPresetForm::Execute(static_cast<TNodeGroupStylePreset&>(Preset), Owner);
  }
  // Reached only for a kind outside the four cases, which counts as not confirmed.
  return false;
}

// Closing the old browser first moves it out of Shown(), so the reset below does not destroy a
// form whose own handler may still be running. Without an Element both Presets and CurrentStyle
// stay null and the browser opens with an empty list.
void TPresetsForm::ShowPresets(Gtk::Widget* EditorControl, const TMindMapElement* Element, TApplyEvent OnApply) {
  if (TPresetsForm* Old = Current()) Old->CloseBrowser();
  TStylePresets* Presets = Element ? StylePresetsFor(Element->GetElementType()) : nullptr;
  std::unique_ptr<TElementStyle> CurrentStyle;
  // Group-border presets draw and start with their own values only.
  if (Element && Element->GetElementType() != etNodeGroup) CurrentStyle = EffectiveStyleOf(*Element);
  Shown().reset(new TPresetsForm(Presets, std::move(CurrentStyle), std::move(OnApply)));
  TPresetsForm& Form = *Shown();
  Form.FEditorControl.Set(EditorControl);
  Form.ShowForm();
  Gtk::Window* Host = Form.HostWindow();
  if (auto* Owner = EditorControl ? dynamic_cast<Gtk::Window*>(EditorControl->get_toplevel()) : nullptr;
      Owner && Host->get_transient_for() != Owner)
    Host->set_transient_for(*Owner);
  Host->present();
  // The keyboard starts in the list.
  Form.Listview.grab_focus();
  // Connected last, once the window is presented. The lambda holds a plain reference to the form,
  // so the connection has to be cut before the form goes away.
  Form.FActiveConnection =
      Form.HostWindow()->property_is_active().signal_changed().connect([&Form] { Form.ActiveChanged(); });
}

// A form that is closing counts as gone although it may still sit in Shown(), so callbacks that
// arrive while it saves its bounds or returns the focus leave it alone.
TPresetsForm* TPresetsForm::Current() noexcept {
  TPresetsForm* Form = Shown().get();
  return Form && !Form->FClosing ? Form : nullptr;
}

// The order matters: the actions must exist before the toolbar takes its buttons from them and
// before the list's selection handler can update them, and the pictures are painted before Refill
// hands them to the rows.
TPresetsForm::TPresetsForm(TStylePresets* Presets, std::unique_ptr<TElementStyle> CurrentStyle, TApplyEvent OnApply)
    : TFormEx("TPresetsForm"), FPresets(Presets), FCurrentStyle(std::move(CurrentStyle)), FOnApply(std::move(OnApply)) {
  SetCaption(Translate("style_presets", "Style Presets"));
  SetBorderStyle(TFormBorderStyle::bsSizeToolWin);
  SetPosition(TPosition::poOwnerFormCenter);
  SetSize(227, 268);
  set_size_request(221, 201);
  CreateActions();
  // Escape closes the browser wherever the keyboard is in it.
  OnShortCut = [this](TShortCut Key) {
    if (Key != vkEscape) return false;
    CloseBrowser();
    return true;
  };

  FToolbar.set_toolbar_style(Gtk::TOOLBAR_BOTH_HORIZ);
  FToolbar.set_icon_size(Gtk::ICON_SIZE_SMALL_TOOLBAR);
  // Every button stays in sight: the window is as wide as the toolbar needs.
  FToolbar.set_show_arrow(false);
  EditModeItem.set_label(Translate("action_edit_presets", "Edit Presets"));
  EditModeItem.set_is_important(true);
  // Fires for user clicks and also for set_active calls made by SetEditMode itself.
  EditModeItem.signal_toggled().connect([this] { SetEditMode(EditModeItem.get_active()); });
  FToolbar.append(EditModeItem);
  FToolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
  // The buttons follow the enum's order, with a separator before paiMoveUp to set the two move
  // buttons apart.
  for (int I = paiAdd; I <= paiMoveDown; ++I) {
    if (I == paiMoveUp) FToolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
    FToolbar.append(*MakeActionToolButton(FActions->Action(I)));
  }
  pack_start(FToolbar, Gtk::PACK_SHRINK);

  Listview.AddColumn("");
  Listview.ShowItemImages();
  Listview.SetReadOnly(true);
  Listview.set_headers_visible(false);
  Listview.set_enable_search(false);
  Listview.SetEmptyListText(Translate("presets_browser_empty_list", "No Presets available (all deleted)"));
  // The false argument connects ahead of the tree view's own handler, so returning true from
  // ButtonReleased keeps the release from reaching it.
  Listview.signal_button_release_event().connect(sigc::mem_fun(*this, &TPresetsForm::ButtonReleased), false);
  // Activation comes from a double click or the keyboard. In use mode it applies the preset as a
  // click does; if the click has already closed the browser, ItemClicked returns at once.
  Listview.signal_row_activated().connect([this](const Gtk::TreeModel::Path& Path, Gtk::TreeViewColumn*) {
    if (FEditMode)
      EditAction().Execute();
    else if (!Path.empty())
      ItemClicked(Path[0]);
  });
  Listview.get_selection()->signal_changed().connect([this] { FActions->UpdateActions(); });
  // Refill deletes rows too, and FFilling keeps those from being taken for a drag. The work waits
  // for idle because RowsReordered clears and refills the store, which must not happen inside the
  // store's own delete signal.
  Listview.Store()->signal_row_deleted().connect([this](const Gtk::TreeModel::Path&) {
    // A drag inside the list inserts the row at its new place and then deletes the old one.
    if (!FFilling)
      Glib::signal_idle().connect_once([] {
        if (TPresetsForm* Form = Current()) Form->RowsReordered();
      });
  });
  // Noted now because RowsReordered cannot always tell from the new order alone which preset was
  // dragged.
  Listview.signal_drag_begin().connect([this](const Glib::RefPtr<Gdk::DragContext>&) { FDragFrom = FocusedIndex(); });
  // The tree view settles its cursor when the drag ends: the moved preset is focused after that.
  Listview.signal_drag_end().connect(
      [](const Glib::RefPtr<Gdk::DragContext>&) {
        Glib::signal_idle().connect_once([] {
          if (TPresetsForm* Form = Current(); Form && Form->FDropIndex >= 0) Form->FocusItem(Form->FDropIndex);
        });
      },
      true);
  FScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  FScroller.add(Listview);
  pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  FImageObserver =
      IWImagesDM() ? IWImagesDM()->AddImageSizeObserver([this](TIWImagesDM&) { UpdateToolImages(); }) : nullptr;
  UpdateToolImages();
  FormStateStore().RestoreFormBounds(*this);
  // ImageIndex is kept in the preset, while FPictures belongs to this form. Indices left by an
  // earlier browser would point at the wrong pictures, so they are all assigned afresh.
  if (FPresets) RebuildPictures();
  Refill();
  FActions->UpdateActions();
}

// CloseBrowser has normally disconnected already; this covers a form that is destroyed while still
// in Shown().
TPresetsForm::~TPresetsForm() {
  FActiveConnection.disconnect();
}

void TPresetsForm::CreateActions() {
  FActions = std::make_unique<TActionList>(this);
  struct TRow {
    const char* Name;
    std::string Caption;
    int Image;
    TShortCut Key;
  };
  // The order must match TPresetActionIndex: Action(paiEdit) is expected to return the second row
  // added here.
  const TRow Rows[] = {
      {"AddAction", Translate("presets_browser_add_preset", "Add Preset"), 38, vkInsert},
      {"EditAction", Translate("editor_menu_edit_group", "Edit"), 14, static_cast<TShortCut>(scCtrl | 'E')},
      {"DeleteAction", Translate("presets_browser_delete_preset", "Delete Preset"), 12, vkDelete},
      {"MoveUpAction", Translate("action_move_up", "Move up"), 46, static_cast<TShortCut>(scCtrl | vkUp)},
      {"MoveDownAction", Translate("action_move_down", "Move down"), 45, static_cast<TShortCut>(scCtrl | vkDown)},
  };
  for (const TRow& R : Rows) {
    TAction& A = FActions->AddAction(R.Name);
    A.SetCaption(R.Caption);
    A.SetImageIndex(R.Image);
    A.SetShortCut(R.Key);
    A.OnUpdate = [this](TAction& Sender) { UpdateActionStates(Sender); };
  }
  SetActionHintsFromCaptions(*FActions);
  AddAction().OnExecute = [this](TAction&) { AddPreset(); };
  EditAction().OnExecute = [this](TAction&) { EditPreset(); };
  DeleteAction().OnExecute = [this](TAction&) { DeletePreset(); };
  MoveUpAction().OnExecute = [this](TAction&) { MovePreset(-1); };
  MoveDownAction().OnExecute = [this](TAction&) { MovePreset(+1); };
}

TAction& TPresetsForm::AddAction() const {
  return FActions->Action(paiAdd);
}
TAction& TPresetsForm::EditAction() const {
  return FActions->Action(paiEdit);
}
TAction& TPresetsForm::DeleteAction() const {
  return FActions->Action(paiDelete);
}
TAction& TPresetsForm::MoveUpAction() const {
  return FActions->Action(paiMoveUp);
}
TAction& TPresetsForm::MoveDownAction() const {
  return FActions->Action(paiMoveDown);
}

void TPresetsForm::UpdateToolImages() {
  FActions->SetImages(IWImagesDM() ? &IWImagesDM()->GetToolImages() : nullptr);
}

// One handler serves the five actions and tells them apart by index. With three presets in edit
// mode, focus on 0 allows only moving down and focus on 2 only moving up, as 2 < 3 - 1 fails. In
// use mode all five are disabled.
void TPresetsForm::UpdateActionStates(TAction& Action) {
  const int Focused = FocusedIndex();
  const int Count = FPresets ? FPresets->GetCount() : 0;
  bool Enabled = false;
  switch (static_cast<TPresetActionIndex>(Action.Index())) {
    case paiAdd:
      Enabled = FEditMode && FPresets;
      break;
    case paiEdit:
    case paiDelete:
      Enabled = FEditMode && Focused >= 0;
      break;
    case paiMoveUp:
      Enabled = FEditMode && Focused > 0;
      break;
    case paiMoveDown:
      Enabled = FEditMode && Focused >= 0 && Focused < Count - 1;
      break;
  }
  Action.SetEnabled(Enabled);
}

void TPresetsForm::SetEditMode(bool Value) {
  FEditMode = Value;
  // When code rather than the user changes the mode, set_active fires the toggled handler, which
  // calls SetEditMode again. The button then already matches Value, so the nested call goes no
  // deeper.
  if (EditModeItem.get_active() != Value) EditModeItem.set_active(Value);
  Listview.set_reorderable(Value);
  FActions->UpdateActions();
}

// Takes the row position as the preset index, which holds because Refill adds the rows in preset
// order. The upper check matters during a drag, when the list briefly has one row more than there
// are presets.
int TPresetsForm::FocusedIndex() const {
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  const_cast<TAutoScrollListView&>(Listview).get_cursor(Path, Column);
  if (Path.empty() || !FPresets || Path[0] >= FPresets->GetCount()) return -1;
  return Path[0];
}

// An index out of range is ignored, so callers may pass -1 for an empty list.
void TPresetsForm::FocusItem(int Index) {
  if (Index < 0 || Index >= Listview.ItemCount()) return;
  Gtk::TreeModel::Path Path;
  Path.push_back(Index);
  Listview.set_cursor(Path);
  Listview.scroll_to_row(Path);
  Listview.grab_focus();
  FActions->UpdateActions();
}

// Appends a picture and never reuses a slot: with five pictures stored, the next preset painted
// gets ImageIndex 5. The inner block ends the drawing surface's life before the pixels are read.
void TPresetsForm::PaintPicture(TStylePreset& Preset) {
  const double Scale = ScreenScale();
  const int W = Round(PictureWidth * Scale), H = Round(PictureHeight * Scale);
  // The picture's untouched pixels stay transparent: the list's background shows through.
  const Cairo::RefPtr<Cairo::ImageSurface> Surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, W, H);
  {
    const TImageSurface Bitmap(Surface->cobj(), TAddRef{});
    const TImageList* Tools = IWImagesDM() ? &IWImagesDM()->GetScreenToolImages() : nullptr;
    Preset.PaintPreview({Bitmap, Scale, Tools}, FCurrentStyle.get());
  }
  // Tells cairo that the pixels may have changed outside this surface object, before they are
  // copied into the pixbuf.
  Surface->mark_dirty();
  Preset.ImageIndex = static_cast<int>(FPictures.size());
  FPictures.push_back(Gdk::Pixbuf::create(Surface, 0, 0, W, H));
}

void TPresetsForm::RebuildPictures() {
  FPictures.clear();
  for (int I = 0; I < FPresets->GetCount(); ++I) PaintPicture(FPresets->GetPreset(I));
}

void TPresetsForm::Refill() {
  // Clear() emits a row_deleted signal for the rows it removes. The flag makes the constructor's
  // handler ignore them, and the scope exit resets it even when filling throws.
  FFilling = true;
  TScopeExit Done([this] { FFilling = false; });
  Listview.Clear();
  const int Count = FPresets ? FPresets->GetCount() : 0;
  for (int I = 0; I < Count; ++I) {
    TStylePreset& P = FPresets->GetPreset(I);
    if (P.ImageIndex < 0 || P.ImageIndex >= static_cast<int>(FPictures.size())) PaintPicture(P);
    Listview.SetItemImage(Listview.AddItem(P.Title, {}, I), FPictures[static_cast<size_t>(P.ImageIndex)]);
  }
  FActions->UpdateActions();
}

// While the dialog runs, FDialogOpen stops ActiveChanged from closing the browser and FreeClosed
// from freeing it. If the browser was closed meanwhile, freeing is scheduled here, but only for
// idle time, because AddPreset and EditPreset go on using the form after this returns.
bool TPresetsForm::RunDialog(TStylePreset& Preset) {
  FDialogOpen = true;
  TScopeExit Done([this] {
    FDialogOpen = false;
    if (FClosing)
      Glib::signal_idle().connect_once(&TPresetsForm::FreeClosed);
    else if (HostWindow())
      HostWindow()->present();
  });
  return ExecutePresetDialog(Preset, HostWindow());
}

// The preset lives only in this function until OK is pressed; on Cancel it is dropped and the
// collection stays untouched. The focus goes to row 0, so InsertCopy has to put the new preset
// first.
void TPresetsForm::AddPreset() {
  if (!FPresets) return;
  const std::unique_ptr<TStylePreset> Preset = FPresets->CreatePreset();
  Preset->Title = Translate("style_preset_default_name", "New Preset");
  // A new preset starts as the selected element looks; a group-border preset from the defaults.
  if (FCurrentStyle) Preset->AssignStyle(*FCurrentStyle);
  if (!RunDialog(*Preset)) return;
  FPresets->InsertCopy(*Preset);
  Refill();
  FocusItem(0);
}

// The dialog works on the stored preset itself, so after OK only its picture and row are out of
// date.
void TPresetsForm::EditPreset() {
  const int Index = FocusedIndex();
  if (Index < 0) return;
  TStylePreset& Preset = FPresets->GetPreset(Index);
  if (!RunDialog(Preset)) return;
  // Painted again when shown; the old picture stays unused.
  Preset.ImageIndex = -1;
  Refill();
  FocusItem(Index);
}

// The focus moves to the preset that takes the deleted one's place, or to the new last one.
// Deleting index 2 of three gives min(2, 1) = 1; deleting the only preset gives -1, which
// FocusItem ignores.
void TPresetsForm::DeletePreset() {
  const int Index = FocusedIndex();
  if (Index < 0) return;
  FPresets->Remove(&FPresets->GetPreset(Index));
  Refill();
  FocusItem(std::min(Index, FPresets->GetCount() - 1));
}

// Checks the range itself instead of relying on the action being disabled at either end.
void TPresetsForm::MovePreset(int Delta) {
  const int Index = FocusedIndex();
  if (Index < 0 || Index + Delta < 0 || Index + Delta >= FPresets->GetCount()) return;
  MoveTo(Index, Index + Delta);
}

// To is the preset's index after the move, so it is also the row to focus.
void TPresetsForm::MoveTo(int From, int To) {
  FPresets->Move(From, To);
  Refill();
  FocusItem(To);
}

// Works out a finished drag from the row data, which still holds the old indices. Dragging preset
// 0 behind preset 2 of four gives 1, 2, 0, 3: First is 0, Last is 2, and as Order[0] is not 2,
// From is 0 and its new place is 2. Dragging preset 2 to the top gives 2, 0, 1, 3, where Order[0]
// equals Last and From is 2.
void TPresetsForm::RowsReordered() {
  if (FClosing || !FPresets) return;
  std::vector<int> Order;
  for (int I = 0; I < Listview.ItemCount(); ++I) Order.push_back(static_cast<int>(Listview.Data(I)));
  // Rows and presets must match one to one; otherwise the order cannot be mapped back to the
  // collection.
  if (static_cast<int>(Order.size()) != FPresets->GetCount()) return;
  // One item moved: the first and the last place that differ from the old order hold its two ends.
  int First = 0, Last = static_cast<int>(Order.size()) - 1;
  while (First <= Last && Order[static_cast<size_t>(First)] == First) ++First;
  while (Last >= First && Order[static_cast<size_t>(Last)] == Last) --Last;
  // No place differs, so the preset was dropped where it came from.
  if (First > Last) return;
  // The dragged preset tells which way it went (two neighbours swapped look alike either way).
  int From = Order[static_cast<size_t>(First)] == Last ? Last : First;
  if (FDragFrom == First || FDragFrom == Last) From = FDragFrom;
  FDragFrom = -1;
  FDropIndex = static_cast<int>(std::find(Order.begin(), Order.end(), From) - Order.begin());
  MoveTo(From, FDropIndex);
}

// The scope exit closes the browser after FOnApply has returned or thrown, so the form and its
// callback stay in place during the call. The early return leaves the browser open for an invalid
// index and in edit mode.
void TPresetsForm::ItemClicked(int Index) {
  if (FClosing || FEditMode || !FPresets || Index < 0 || Index >= FPresets->GetCount()) return;
  TScopeExit Closing([this] { CloseBrowser(); });
  if (FOnApply) FOnApply(FPresets->GetPreset(Index));
}

// Only a left-button release on a row in use mode is consumed. Returning false in the other cases
// leaves the event to the tree view, which needs it for selecting and dragging in edit mode.
bool TPresetsForm::ButtonReleased(GdkEventButton* Event) {
  if (Event->button != 1 || FEditMode) return false;
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  int CellX = 0, CellY = 0;
  if (!Listview.get_path_at_pos(static_cast<int>(Event->x), static_cast<int>(Event->y), Path, Column, CellX, CellY) ||
      Path.empty())
    return false;
  ItemClicked(Path[0]);
  return true;
}

void TPresetsForm::ActiveChanged() {
  if (FClosing || FDialogOpen || !HostWindow() || HostWindow()->is_active()) return;
  // A dialog of the browser's own takes the activation while it shows; only a loss that lasts counts.
  Glib::signal_timeout().connect_once(
      [] {
        TPresetsForm* Form = Current();
        if (Form && !Form->FDialogOpen && Form->HostWindow() && !Form->HostWindow()->is_active()) Form->CloseBrowser();
      },
      DeactivationDelayMs);
}

// FClosing is set first, since hiding and refocusing can change the activation and lead back here.
// The bounds are saved while the window still shows. The form is then moved to Closed() rather
// than deleted, because this call often comes from one of its own handlers.
void TPresetsForm::CloseBrowser() {
  if (FClosing) return;
  FClosing = true;
  FActiveConnection.disconnect();
  FormStateStore().SaveFormBounds(*this);
  HideForm();
  ReturnFocus();
  if (Shown().get() == this) Closed().push_back(std::move(Shown()));
  Glib::signal_idle().connect_once(&TPresetsForm::FreeClosed);
}

void TPresetsForm::FreeClosed() {
  // A browser whose dialog still shows is freed once the dialog has returned.
  std::erase_if(Closed(), [](const std::unique_ptr<TPresetsForm>& Form) { return !Form->FDialogOpen; });
}

// Does nothing without an editor control or when its window is hidden; the window is brought
// forward before the control takes the focus.
void TPresetsForm::ReturnFocus() {
  Gtk::Widget* Control = FEditorControl.Get();
  if (!Control) return;
  if (auto* Owner = dynamic_cast<Gtk::Window*>(Control->get_toplevel()); Owner && Owner->get_visible()) {
    Owner->present();
    Control->grab_focus();
  }
}

}  // namespace iw
