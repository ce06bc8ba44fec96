// The customisable toolbar view and the "Customize Toolbar" dialog.
#include "foundation/gui/ToolbarEditForm.h"

#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/separatortoolitem.h>
#include <gtkmm/toolbutton.h>

#include <map>

#include "foundation/ClassEx.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "platform/ImageLists.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/ShortCuts.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// Lets the user rearrange a toolbar: a view reads its items as named slots and applies a list of
// names back to it, and a dialog edits two lists in between. FLists holds the state of the dialog.
// A button or a drop changes FLists first, then Refill rebuilds both list widgets from it, selects
// rows and updates the buttons. Edits go to the toolbar through the layout store when OK runs
// Confirm. An empty name stands for a separator.
const char* const HasSubItemsKey = "iw-tool-has-sub-items";
const char* const EntryTarget = "iw/toolbar-entry";

bool IsSeparatorItem(Gtk::ToolItem& Item) {
  return dynamic_cast<Gtk::SeparatorToolItem*>(&Item) != nullptr;
}

// Takes the action's caption without its hotkey mark, else the button's label, and falls back to
// the widget name when that is empty. A menu button captioned "Open" is listed as "Open (group)".
std::string ItemCaption(Gtk::ToolItem& Item) {
  std::string Caption;
  if (const TAction* A = BoundAction(Item))
    Caption = StripHotkey(A->Caption());
  else if (auto* B = dynamic_cast<Gtk::ToolButton*>(&Item))
    Caption = B->get_label();
  if (Caption.empty()) Caption = Item.get_name().raw();
  const bool Group = dynamic_cast<Gtk::MenuToolButton*>(&Item) || Item.get_data(HasSubItemsKey);
  return Group ? Caption + " (group)" : Caption;
}

Glib::RefPtr<Gdk::Pixbuf> ItemImage(Gtk::ToolItem& Item) {
  const TAction* A = BoundAction(Item);
  // A button of no action shows a picture of the icon theme.
  if (auto* B = dynamic_cast<Gtk::ToolButton*>(&Item); !A && B && !B->get_icon_name().empty()) {
    // load_icon throws when the theme can't supply the icon; the entry then goes without a
    // picture.
    try {
      return Gtk::IconTheme::get_default()->load_icon(B->get_icon_name(), 16, Gtk::ICON_LOOKUP_FORCE_SIZE);
    } catch (const Glib::Error&) {
      return {};
    }
  }
  const TImageList* Images = A ? A->ActionList().Images() : nullptr;
  // An action may have no image or an index outside the list, so the range is checked before Get.
  if (!Images || A->ImageIndex() < 0 || A->ImageIndex() >= Images->Count()) return {};
  const Cairo::RefPtr<Cairo::ImageSurface> S = RasterToSurface(Images->Get(A->ImageIndex()), 1);
  // The returned pixbuf is a new reference, which Glib::wrap takes over; a failed conversion gives
  // an empty one.
  GdkPixbuf* P = gdk_pixbuf_get_from_surface(S->cobj(), 0, 0, S->get_width(), S->get_height());
  return P ? Glib::wrap(P) : Glib::RefPtr<Gdk::Pixbuf>();
}

}  // namespace

void SetToolItemHasSubItems(Gtk::ToolItem& Item) {
  // ItemCaption tests just that the key is set, so the item's own address serves as a handy
  // non-null value.
  Item.set_data(HasSubItemsKey, &Item);
}

// ---- TGtkToolbarView

TGtkToolbarView::TGtkToolbarView(Gtk::Toolbar& Toolbar, std::string FormName, std::string ToolbarName)
    : FToolbar(Toolbar), FFormName(std::move(FormName)), FToolbarName(std::move(ToolbarName)) {}

std::string TGtkToolbarView::ComponentPath() const {
  // Form "F" and toolbar "Bar" give "F.Bar"; without a form name the path is "Bar" alone.
  return FFormName.empty() ? FToolbarName : FFormName + "." + FToolbarName;
}

// Separators are reported with an empty name, and one marked no-show-all counts as hidden. Other
// items without a name are left out, so the dialog can't offer them.
std::vector<TToolbarSlot> TGtkToolbarView::Slots() const {
  std::vector<TToolbarSlot> Slots;
  for (int I = 0; I < FToolbar.get_n_items(); ++I) {
    Gtk::ToolItem& Item = *FToolbar.get_nth_item(I);
    if (IsSeparatorItem(Item))
      Slots.push_back({{}, !LayoutHidden(Item) && !Item.get_no_show_all()});
    else if (!Item.get_name().empty())
      Slots.push_back({Item.get_name().raw(), !LayoutHidden(Item)});
  }
  return Slots;
}

// Skips separators, since those made by ApplyItems have names too and must not be taken for items.
// The first match wins when two items share a name.
Gtk::ToolItem* TGtkToolbarView::FindItem(std::string_view Name) const {
  for (int I = 0; I < FToolbar.get_n_items(); ++I)
    if (Gtk::ToolItem* Item = FToolbar.get_nth_item(I); !IsSeparatorItem(*Item) && Item->get_name().raw() == Name)
      return Item;
  return nullptr;
}

// Hides every item and drops the separators, then places and shows the listed ones from left to
// right. With the items Paste, Cut and the list Cut, "", Paste: Cut moves from 1 to 0, a new
// separator goes to 1, and Paste already stands at 2 and is just shown.
void TGtkToolbarView::ApplyItems(const TToolbarItemList& Items) {
  // Collected first and removed after the loop, because a removal inside it would shift the items
  // that follow and skip some.
  std::vector<Gtk::ToolItem*> Separators;
  for (int I = 0; I < FToolbar.get_n_items(); ++I) {
    Gtk::ToolItem* Item = FToolbar.get_nth_item(I);
    if (IsSeparatorItem(*Item))
      Separators.push_back(Item);
    else
      SetLayoutHidden(*Item, true);
  }
  // Removing a managed separator from the toolbar frees it.
  for (Gtk::ToolItem* S : Separators) FToolbar.remove(*S);
  for (size_t I = 0; I < Items.size(); ++I) {
    const int Pos = std::min(static_cast<int>(I), FToolbar.get_n_items());
    if (Items[I].empty()) {
      auto* S = Gtk::make_managed<Gtk::SeparatorToolItem>();
      // The list index keeps the names of the new separators distinct.
      S->set_name(std::string(AppliedSeparatorPrefix) + std::to_string(I));
      S->show();
      FToolbar.insert(*S, Pos);
      continue;
    }
    Gtk::ToolItem* Item = FindItem(Items[I]);
    // A layout may name an item that this toolbar doesn't have; it is passed over.
    if (!Item) continue;
    if (FToolbar.get_item_index(*Item) != Pos) {
      // Held while it is out of the toolbar.
      Item->reference();
      FToolbar.remove(*Item);
      // The removal made the toolbar one shorter, so the position is clamped again. With Cut as
      // the sole item and second in the list, Pos is 1, but after the removal the count is 0 and
      // Cut goes to 0.
      FToolbar.insert(*Item, std::min(Pos, FToolbar.get_n_items()));
      Item->unreference();
    }
    // Items not in the list stay hidden but remain in the toolbar, so Slots still reports them and
    // they can be added again.
    SetLayoutHidden(*Item, false);
  }
}

// ---- TToolbarEditForm

TToolbarEditForm::TToolbarEditForm(TGtkToolbarView& Toolbar) : TFormEx("TToolbarEditForm"), FToolbar(Toolbar) {
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  SetCaption(Translate("toolbar_customization_dialog_title", "Customize Toolbar"));
  const int M = ScaleToScreen(8);
  set_spacing(M);
  set_border_width(static_cast<guint>(M));
  set_orientation(Gtk::ORIENTATION_HORIZONTAL);
  set_size_request(ScaleToScreen(520 - 16), ScaleToScreen(301 - 40));

  AvailableLabel.set_text(Translate("toolbar_customization_available_buttons", "Available toolbar buttons"));
  SelectedLabel.set_text(Translate("toolbar_customization_current_buttons", "Current toolbar buttons"));
  AvailableList.SetEmptyListText(Translate("toolbar_customization_no_commands_available", "No commands available"));
  SelectedList.SetEmptyListText(Translate("toolbar_customization_no_commands_selected", "No commands selected"));
  AddBtn.set_label(Translate("action_add", "Add") + " ->");
  RemoveBtn.set_label("<- " + Translate("remove_button_title", "Remove"));
  MoveUpBtn.set_label(Translate("action_move_up", "Move up"));
  MoveDownBtn.set_label(Translate("action_move_down", "Move down"));
  ResetBtn.set_label(Translate("reset_button_title", "Reset"));
  DefaultBtn.set_label(Translate("default_button_title", "Default"));
  // The names of the two lists also travel in the drag data and tell the receiver where an entry
  // came from, so they must differ.
  AvailableList.set_name("AvailableList");
  SelectedList.set_name("SelectedList");
  AddBtn.set_name("AddBtn");
  RemoveBtn.set_name("RemoveBtn");
  MoveUpBtn.set_name("MoveUpBtn");
  MoveDownBtn.set_name("MoveDownBtn");
  OKButton.set_name("OKButton");
  CancelButton.set_name("CancelButton");
  ResetBtn.set_name("ResetBtn");
  DefaultBtn.set_name("DefaultBtn");

  SetUpList(AvailableList);
  SetUpList(SelectedList);
  auto Column = [M](Gtk::Box& Box, Gtk::Label& Label, Gtk::ScrolledWindow& Scroll, Gtk::TreeView& View) {
    Box.set_spacing(M / 2);
    Label.set_xalign(0);
    // Without horizontal scrolling a list asks for the full width of its rows.
    Scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    Scroll.set_shadow_type(Gtk::SHADOW_IN);
    Scroll.add(View);
    Box.pack_start(Label, Gtk::PACK_SHRINK);
    Box.pack_start(Scroll, Gtk::PACK_EXPAND_WIDGET);
  };
  Column(FLeft, AvailableLabel, FAvailableScroll, AvailableList);
  Column(FRight, SelectedLabel, FSelectedScroll, SelectedList);
  for (Gtk::ButtonBox* Box : {&FMiddleButtons, &FRightButtons}) {
    Box->set_layout(Gtk::BUTTONBOX_START);
    Box->set_spacing(M / 2);
    // Every button of a column as wide as the widest.
    Box->set_homogeneous(true);
  }
  for (Gtk::Button* B : {&AddBtn, &RemoveBtn, &MoveUpBtn, &MoveDownBtn}) FMiddleButtons.add(*B);
  SetUpOkCancelButtons(FRightButtons, OKButton, CancelButton);
  // Set again after SetUpOkCancelButtons, so that the column starts at the top whatever layout
  // that call chose.
  FRightButtons.set_layout(Gtk::BUTTONBOX_START);
  FRightButtons.add(ResetBtn);
  FRightButtons.add(DefaultBtn);
  pack_start(FLeft, Gtk::PACK_EXPAND_WIDGET);
  pack_start(FMiddleButtons, Gtk::PACK_SHRINK);
  pack_start(FRight, Gtk::PACK_EXPAND_WIDGET);
  pack_start(FRightButtons, Gtk::PACK_SHRINK);

  AddBtn.signal_clicked().connect([this] {
    const int At = FLists.Add(Selected(AvailableList));
    // A negative answer means that nothing was added, so lists and selection stay as they are.
    if (At < 0) return;
    // Selected is read before Refill clears the rows. Keeping the same index selects the entry
    // that followed the added one; if the last of five rows left the list, min(4, 3) selects row
    // 3, and an empty list gives -1, no selection.
    Refill(std::min(Selected(AvailableList), static_cast<int>(FLists.Available().size()) - 1), At);
    AvailableList.grab_focus();
  });
  RemoveBtn.signal_clicked().connect([this] {
    const int From = Selected(SelectedList);
    const int At = FLists.Remove(From);
    // Selects the entry on the left where it arrived, and on the right the one that moved up into
    // its place, or the new last one.
    Refill(At, std::min(From, static_cast<int>(FLists.Current().size()) - 1));
    SelectedList.grab_focus();
  });
  MoveUpBtn.signal_clicked().connect([this] { Refill(-1, FLists.MoveUp(Selected(SelectedList))); });
  MoveDownBtn.signal_clicked().connect([this] { Refill(-1, FLists.MoveDown(Selected(SelectedList))); });
  ResetBtn.signal_clicked().connect([this] { ResetLists(); });
  DefaultBtn.signal_clicked().connect([this] {
    // DefaultLists throws for a toolbar without a default; it is reported here and the dialog
    // stays open.
    try {
      DefaultLists();
    } catch (...) {
      HandleException(std::current_exception());
    }
  });
  // The OK button's own handler ends the dialog; the layout is taken before.
  OKButton.signal_clicked().connect([this] { Confirm(); }, false);
  AvailableList.signal_row_activated().connect(
      [this](const Gtk::TreePath&, Gtk::TreeViewColumn*) { AddBtn.clicked(); });
  SelectedList.signal_row_activated().connect(
      [this](const Gtk::TreePath&, Gtk::TreeViewColumn*) { RemoveBtn.clicked(); });
  SetUpDragging();
  show_all_children();

  if (!FormStateStore().RestoreFormBounds(*this)) {
    SetPosition(TPosition::poScreenCenter);
    SetBounds(0, 0, ScaleToScreen(557), ScaleToScreen(293));
  }
  OnClose = [this] { FormStateStore().SaveFormBounds(*this); };
  // Comes last, as the rows need the columns that SetUpList added.
  ResetLists();
}

TToolbarEditForm::~TToolbarEditForm() = default;

void TToolbarEditForm::SetUpList(TListViewEx& View) {
  View.AddColumn("");
  View.ShowItemImages();
  View.SetReadOnly(true);
  View.set_headers_visible(false);
  View.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  // Clearing and selecting rows in Refill also emits this signal, at moments when a list may be
  // half filled; FUpdating holds the buttons back until Refill updates them once.
  View.get_selection()->signal_changed().connect([this] {
    if (!FUpdating) UpdateButtons();
  });
}

// A drag carries the source list's name and row as text, such as "SelectedList:2". The receiving
// list decodes it and lets FLists make the move; GTK's own row moving is kept out.
void TToolbarEditForm::SetUpDragging() {
  // Limits the drags to this program, since a row number means nothing elsewhere.
  const std::vector<Gtk::TargetEntry> Targets{Gtk::TargetEntry(EntryTarget, Gtk::TARGET_SAME_APP)};
  for (Gtk::TreeView* View : {&AvailableList, &SelectedList}) {
    View->enable_model_drag_source(Targets, Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
    View->enable_model_drag_dest(Targets, Gdk::ACTION_MOVE);
    View->signal_drag_data_get().connect(
        [View](const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& Data, guint, guint) {
          const std::string Text = View->get_name().raw() + ":" + std::to_string(Selected(*View));
          Data.set(Data.get_target(), 8, reinterpret_cast<const guint8*>(Text.data()), static_cast<int>(Text.size()));
          // The handler runs before the tree view's default one, and stopping the emission keeps
          // that from writing its own row data over the text.
          g_signal_stop_emission_by_name(View->gobj(), "drag-data-get");
        },
        false);
    View->signal_drag_data_received().connect(
        [this, View](const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, const Gtk::SelectionData& Data, guint,
                     guint Time) {
          g_signal_stop_emission_by_name(View->gobj(), "drag-data-received");
          const std::string Text = Data.get_data_as_string();
          const size_t Colon = Text.rfind(':');
          // The false for deletion keeps GTK from asking the source to remove the row; Refill
          // rebuilds both lists instead.
          Context->drag_finish(false, false, Time);
          if (Colon == std::string::npos) return;
          const bool FromSelected = Text.substr(0, Colon) == SelectedList.get_name().raw();
          // Text that is no number becomes -1, the same value as no selected row.
          const int From = StrToIntDef(Text.substr(Colon + 1), -1);
          Gtk::TreePath Path;
          Gtk::TreeViewDropPosition Pos = Gtk::TREE_VIEW_DROP_BEFORE;
          // A drop below the last row or on an empty list gives -1. Whether the pointer was in the
          // upper or lower half of a row (Pos) is not used.
          const int At = View->get_dest_row_at_pos(X, Y, Path, Pos) && !Path.empty() ? Path.front() : -1;
          // The right list takes entries from both lists, its own being reordered. The left list
          // takes entries from the right one, and a drop from the left list onto itself changes
          // nothing.
          if (View == &SelectedList) {
            const int To = FromSelected ? FLists.MoveWithin(From, At) : FLists.DropOnCurrent(From, At);
            Refill(-1, To);
          } else if (FromSelected) {
            Refill(FLists.DropOnAvailable(From, At), -1);
          }
        },
        false);
  }
}

// The lists are flat, so the first index of the path is the row number; -1 stands for no
// selection.
int TToolbarEditForm::Selected(Gtk::TreeView& View) {
  const Gtk::TreeModel::iterator It = View.get_selection()->get_selected();
  if (!It) return -1;
  const Gtk::TreePath Path = View.get_model()->get_path(It);
  return Path.empty() ? -1 : Path.front();
}

// Row numbers are used directly as indexes into FLists, so each entry must get exactly one row in
// the same order. An entry whose item isn't in the toolbar is therefore still shown, by its bare
// name.
void TToolbarEditForm::Fill(TListViewEx& View, const std::vector<TToolbarEditEntry>& Entries, int Select) {
  View.Clear();
  for (const TToolbarEditEntry& E : Entries) {
    if (E.IsSeparator()) {
      View.AddItem(Translate("toolbar_customization_separator_item", "Separator"));
      continue;
    }
    Gtk::ToolItem* Item = FToolbar.FindItem(E.Name);
    const int Index = View.AddItem(Item ? ItemCaption(*Item) : E.Name);
    if (Item) View.SetItemImage(Index, ItemImage(*Item));
  }
  // An index out of range, such as the callers' -1, leaves the list without a selection.
  if (Select >= 0 && Select < static_cast<int>(Entries.size())) {
    Gtk::TreePath Path;
    Path.push_back(Select);
    View.get_selection()->select(Path);
    View.scroll_to_row(Path);
  }
}

// Call it after each change to FLists; the widgets don't follow by themselves. The arguments are
// the rows to select, -1 for none.
void TToolbarEditForm::Refill(int SelectAvailable, int SelectCurrent) {
  ++FUpdating;
  Fill(AvailableList, FLists.Available(), SelectAvailable);
  Fill(SelectedList, FLists.Current(), SelectCurrent);
  --FUpdating;
  UpdateButtons();
}

void TToolbarEditForm::UpdateButtons() {
  const int Left = Selected(AvailableList), Right = Selected(SelectedList);
  AddBtn.set_sensitive(FLists.CanAdd(Left));
  RemoveBtn.set_sensitive(FLists.CanRemove(Right));
  MoveUpBtn.set_sensitive(FLists.CanMoveUp(Right));
  MoveDownBtn.set_sensitive(FLists.CanMoveDown(Right));
}

void TToolbarEditForm::ResetLists() {
  FLists.Fill(FToolbar.Slots());
  Refill(-1, -1);
}

void TToolbarEditForm::DefaultLists() {
  // Fetched before FLists is touched, so a toolbar without a default leaves both lists as they
  // were.
  const std::optional<TToolbarItemList> Default = ToolbarConfigStore().GetDefaultButtons(FToolbar);
  if (!Default)
    throw ZADIzuzaVevudurov(Translate("toolbar_customization_no_default", "No default configuration available"));
  FLists.FillFrom(*Default, FToolbar.Slots());
  Refill(-1, -1);
}

void TToolbarEditForm::Confirm() {
  // Goes through the store rather than straight to ApplyItems, so that the layout is also kept.
  ToolbarConfigStore().ApplyCustomItems(FToolbar, FLists.Result());
}

// The popup handler holds Popup by reference, so Popup must live as long as Toolbar can emit the
// signal.
void BuildCustomizePopup(Gtk::Menu& Popup, Gtk::Toolbar& Toolbar, std::function<void()> OnCustomize) {
  auto* CustomizeItem = Gtk::make_managed<Gtk::MenuItem>(AppendEllipsis(Translate("action_customize", "Customize")));
  CustomizeItem->set_name("CustomizeItem");
  CustomizeItem->signal_activate().connect(std::move(OnCustomize));
  Popup.append(*CustomizeItem);
  Popup.show_all();
  Popup.attach_to_widget(Toolbar);
  Toolbar.signal_popup_context_menu().connect([&Popup](int, int, int) {
    // With no event given, GTK takes the current one, the click being handled, for the position.
    Popup.popup_at_pointer(nullptr);
    // Tells GTK that the context menu request has been handled.
    return true;
  });
}

Gtk::CheckMenuItem& BuildToolbarPopup(Gtk::Menu& Popup, Gtk::Toolbar& Toolbar, std::function<void()> OnCustomize) {
  BuildCustomizePopup(Popup, Toolbar, std::move(OnCustomize));
  auto* LargeImagesItem =
      Gtk::make_managed<Gtk::CheckMenuItem>(Translate("general_options_use_large_images", "Use Large Images"));
  LargeImagesItem->set_name("LargeImagesItem");
  LargeImagesItem->signal_toggled().connect([LargeImagesItem] {
    // Only the user's click differs from the option; the window's own marking changes nothing.
    TIWImagesDM* Images = IWImagesDM();
    if (Images && LargeImagesItem->get_active() != Images->LargeImages())
      Images->SetLargeImages(LargeImagesItem->get_active());
  });
  Popup.append(*LargeImagesItem);
  // BuildCustomizePopup has already run show_all, so an item added later must be shown by itself.
  LargeImagesItem->show();
  return *LargeImagesItem;
}

bool CustomizeToolbar(TGtkToolbarView& Toolbar) {
  TToolbarEditForm Form(Toolbar);
  // Confirm has already run when ShowModal answers mrOk; any other result leaves the layout
  // unapplied.
  return Form.ShowModal() == mrOk;
}

}  // namespace iw
