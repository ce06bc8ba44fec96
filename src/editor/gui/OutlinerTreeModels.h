// The outline's tree model: a GtkTreeModel that asks the outline rows (and through them the map)
// for every row when GTK wants it, so that nothing of the map is copied. An iter carries its
// topic and its place among its siblings. The rows' shape is fixed for a model's life: when the
// map's structure changes the panel detaches the model (it then has no rows) and makes a new one.
#pragma once

#include <gtk/gtk.h>
#include <gtkmm/treemodel.h>
#include <gtkmm/treepath.h>

namespace iw {

class TMindMapNode;
class TOutlinerRows;

// A new model over Rows, which must outlive it or be detached first. Rows can be dragged (the
// drag carries the row's path).
Glib::RefPtr<Gtk::TreeModel> MakeOutlineTreeModel(const TOutlinerRows& Rows);
// The model forgets its rows and reports none from now on.
void DetachOutlineTreeModel(const Glib::RefPtr<Gtk::TreeModel>& Model);
// The topic of a row of an outline model; nil for an invalid iter.
TMindMapNode* OutlineTopicAt(const Gtk::TreeModel::iterator& Iter);
TMindMapNode* OutlineTopicAt(const GtkTreeIter* Iter);
// The row of Topic; an empty path when it has none.
Gtk::TreeModel::Path OutlinePathOf(const Glib::RefPtr<Gtk::TreeModel>& Model, const TMindMapNode& Topic);

}  // namespace iw
