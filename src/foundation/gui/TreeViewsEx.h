// The extended tree view: the shared extended-view behaviour, plus expanding and collapsing by
// keyboard (Ctrl+Left/Right all nodes, Shift+Left/Right the selected node and its siblings) and a
// double click that may be kept from expanding nodes.
#pragma once

#include <gtkmm/treestore.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/gui/ViewsExBase.h"

namespace iw {

enum class TSiblingsAction { saCollapse, saExpand };

class TTreeViewEx : public TViewExBase {
 public:
  TTreeViewEx();

  // The column showing the nodes' captions (labels edit there).
  Gtk::TreeViewColumn& AddColumn(std::string_view Title);
  void SetReadOnly(bool Value) { SetLabelsReadOnly(Value); }

  Gtk::TreeModel::iterator AddNode(const Gtk::TreeModel::iterator& Parent, std::string_view Caption, intptr_t Data = 0);
  Gtk::TreeModel::iterator AddRootNode(std::string_view Caption, intptr_t Data = 0);
  void Clear();
  std::string Caption(const Gtk::TreeModel::iterator& Node) const;
  intptr_t Data(const Gtk::TreeModel::iterator& Node) const;
  Gtk::TreeModel::iterator SelectedNode() const;
  void SelectNode(const Gtk::TreeModel::iterator& Node);

  void CollapseAll();
  void ExpandAll();
  // Expands or collapses the selected node and all its siblings, one level; nothing without a
  // selected node.
  void ExpandSiblings(TSiblingsAction Action);

  // A double click may expand or collapse the node under it.
  bool DblClickExpand = true;
  const std::string& EmptyTreeText() const noexcept { return EmptyText(); }
  void SetEmptyTreeText(std::string_view Text) { SetEmptyText(Text); }

  Glib::RefPtr<Gtk::TreeStore> Store() const { return FStore; }

 protected:
  bool on_key_press_event(GdkEventKey* Event) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;
  bool on_test_expand_row(const Gtk::TreeModel::iterator& Iter, const Gtk::TreeModel::Path& Path) override;
  bool on_test_collapse_row(const Gtk::TreeModel::iterator& Iter, const Gtk::TreeModel::Path& Path) override;
  void DoubleClickBegins() override;
  void DoubleClickEnded(const Gtk::TreeModel::Path& Path) override;

 private:
  void ScrollToSelected();
  void CancelEditOnModifiedClick(const GdkEventButton& Event);

  struct TColumns : Gtk::TreeModelColumnRecord {
    TColumns() {
      add(Caption);
      add(Data);
    }
    Gtk::TreeModelColumn<Glib::ustring> Caption;
    Gtk::TreeModelColumn<intptr_t> Data;
  };
  TColumns FColumns;
  Glib::RefPtr<Gtk::TreeStore> FStore;
  bool FInDoubleClick = false;
};

}  // namespace iw
