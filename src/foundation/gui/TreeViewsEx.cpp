// The extended tree view.
#include "foundation/gui/TreeViewsEx.h"

#include "platform/gui/ShortCutKeys.h"

namespace iw {

// Keeps a tree of captions, each with an integer for the caller, and adds expanding by keyboard
// and control over double clicks to the shared view. Key presses become commands that end a label
// edit before they change the tree. For a double click, DoubleClickBegins sets FInDoubleClick, the
// two test handlers then refuse to toggle rows if DblClickExpand is off, and DoubleClickEnded or a
// button release clears the flag. FColumns must be declared before FStore, which is created from
// it.
TTreeViewEx::TTreeViewEx() : FStore(Gtk::TreeStore::create(FColumns)) {
  set_model(FStore);
}

Gtk::TreeViewColumn& TTreeViewEx::AddColumn(std::string_view Title) {
  return AppendLabelColumn(Title, FColumns.Caption);
}

Gtk::TreeModel::iterator TTreeViewEx::AddNode(const Gtk::TreeModel::iterator& Parent, std::string_view Caption,
                                              intptr_t Data) {
  const bool WasEmpty = FStore->children().empty();
  // An iterator that points to no node means a new root node.
  Gtk::TreeModel::iterator It = Parent ? FStore->append(Parent->children()) : FStore->append();
  (*It)[FColumns.Caption] = std::string(Caption);
  (*It)[FColumns.Data] = Data;
  // The first node ends the empty state, whose text may cover more than the new row, so the whole
  // view is redrawn.
  if (WasEmpty) queue_draw();
  return It;
}

Gtk::TreeModel::iterator TTreeViewEx::AddRootNode(std::string_view Caption, intptr_t Data) {
  return AddNode(Gtk::TreeModel::iterator(), Caption, Data);
}

void TTreeViewEx::Clear() {
  FStore->clear();
  queue_draw();
}

std::string TTreeViewEx::Caption(const Gtk::TreeModel::iterator& Node) const {
  return Glib::ustring((*Node)[FColumns.Caption]);
}

intptr_t TTreeViewEx::Data(const Gtk::TreeModel::iterator& Node) const {
  return (*Node)[FColumns.Data];
}

Gtk::TreeModel::iterator TTreeViewEx::SelectedNode() const {
  // The const overload of get_selection gives a const selection, hence the cast. Without a
  // selected node the iterator tests false.
  return const_cast<TTreeViewEx*>(this)->get_selection()->get_selected();
}

void TTreeViewEx::SelectNode(const Gtk::TreeModel::iterator& Node) {
  const Gtk::TreeModel::Path Path = FStore->get_path(Node);
  // The parents must be open first, as the cursor can't go to a row inside a collapsed node.
  expand_to_path(Path);
  set_cursor(Path);
}

void TTreeViewEx::ScrollToSelected() {
  if (const auto Selected = SelectedNode()) scroll_to_row(FStore->get_path(Selected));
}

void TTreeViewEx::CollapseAll() {
  CancelLabelEdit();
  // GTK moves the selection out of collapsed nodes and tells the selection's observers itself.
  collapse_all();
}

void TTreeViewEx::ExpandAll() {
  CancelLabelEdit();
  expand_all();
  // The rows opened above the selected node push it down, perhaps out of view.
  ScrollToSelected();
}

void TTreeViewEx::ExpandSiblings(TSiblingsAction Action) {
  const Gtk::TreeModel::iterator Selected = SelectedNode();
  if (!Selected) return;
  CancelLabelEdit();
  const Gtk::TreeModel::iterator Parent = Selected->parent();
  // A root node has no parent; its siblings are the top level of the store.
  const Gtk::TreeModel::Children Siblings = Parent ? Parent->children() : FStore->children();
  for (const Gtk::TreeModel::iterator& Node : Siblings) {
    const Gtk::TreeModel::Path Path = FStore->get_path(Node);
    if (Action == TSiblingsAction::saExpand)
      expand_row(Path, false);
    else
      collapse_row(Path);
  }
  ScrollToSelected();
}

bool TTreeViewEx::on_key_press_event(GdkEventKey* Event) {
  // While a label is being edited, the keys go on to the base class, so that Ctrl+Left can still
  // move within the text.
  if (!IsEditing()) {
    const std::vector<TShortCut> Keys = ShortCutsOfKeyEvent(*Event);
    switch (TreeKeyCommand(Keys.empty() ? scNone : Keys.front())) {
      case TTreeKeyCommand::tkcNone:
        break;
      case TTreeKeyCommand::tkcCollapseAll:
        CollapseAll();
        return true;
      case TTreeKeyCommand::tkcExpandAll:
        ExpandAll();
        return true;
      case TTreeKeyCommand::tkcCollapseSiblings:
        ExpandSiblings(TSiblingsAction::saCollapse);
        return true;
      case TTreeKeyCommand::tkcExpandSiblings:
        ExpandSiblings(TSiblingsAction::saExpand);
        return true;
    }
  }
  return TViewExBase::on_key_press_event(Event);
}

void TTreeViewEx::CancelEditOnModifiedClick(const GdkEventButton& Event) {
  if (Event.state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) CancelLabelEdit();
}

bool TTreeViewEx::on_button_press_event(GdkEventButton* Event) {
  CancelEditOnModifiedClick(*Event);
  return TViewExBase::on_button_press_event(Event);
}

bool TTreeViewEx::on_button_release_event(GdkEventButton* Event) {
  CancelEditOnModifiedClick(*Event);
  // Cleared here as well, so that the flag can't outlast the click and block later expanding by
  // key or arrow.
  FInDoubleClick = false;
  return TViewExBase::on_button_release_event(Event);
}

bool TTreeViewEx::on_test_expand_row(const Gtk::TreeModel::iterator& Iter, const Gtk::TreeModel::Path& Path) {
  // True tells GTK to refuse the expansion.
  if (FInDoubleClick && !DblClickExpand) return true;
  return TViewExBase::on_test_expand_row(Iter, Path);
}

bool TTreeViewEx::on_test_collapse_row(const Gtk::TreeModel::iterator& Iter, const Gtk::TreeModel::Path& Path) {
  if (FInDoubleClick && !DblClickExpand) return true;
  return TViewExBase::on_test_collapse_row(Iter, Path);
}

void TTreeViewEx::DoubleClickBegins() {
  FInDoubleClick = true;
}

void TTreeViewEx::DoubleClickEnded(const Gtk::TreeModel::Path& Path) {
  // A double click toggles the node under it, as long as the tree lets it.
  if (!Path.empty() && DblClickExpand) {
    if (row_expanded(Path))
      collapse_row(Path);
    else
      expand_row(Path, false);
  }
  // Cleared after the toggling and for an empty path too, so each double click ends with the flag
  // off.
  FInDoubleClick = false;
}

}  // namespace iw
