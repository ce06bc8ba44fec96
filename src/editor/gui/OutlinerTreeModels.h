// The outline's tree model: a GtkTreeModel that asks the outline rows (and through them the map)
// for every row when GTK wants it, so that nothing of the map is copied. An iter carries its
// topic and its place among its siblings as they were when it was made. When the map's structure
// changes the panel tells the model's views the rows that changed, or, when it cannot follow the
// change, detaches the model (it then has no rows) and makes a new one.
#pragma once

#include <gtk/gtk.h>
#include <gtkmm/treemodel.h>
#include <gtkmm/treepath.h>

#include <vector>

namespace iw {

class TMindMapNode;
class TOutlinerRows;
struct TOutlineRowChange;

// A new model over Rows, which must outlive it or be detached first. Rows can be dragged (the
// drag carries the row's path).
Glib::RefPtr<Gtk::TreeModel> MakeOutlineTreeModel(const TOutlinerRows& Rows);
// Tells the model's views of row changes, in their order; the model already answers with the rows
// as they are after all of them.
void EmitOutlineRowChanges(const Glib::RefPtr<Gtk::TreeModel>& Model, const std::vector<TOutlineRowChange>& Changes);
// The model forgets its rows and reports none from now on.
void DetachOutlineTreeModel(const Glib::RefPtr<Gtk::TreeModel>& Model);
// The topic of a row of an outline model; nil for an invalid iter.
TMindMapNode* OutlineTopicAt(const Gtk::TreeModel::iterator& Iter);
TMindMapNode* OutlineTopicAt(const GtkTreeIter* Iter);
// The row of Topic; an empty path when it has none.
Gtk::TreeModel::Path OutlinePathOf(const Glib::RefPtr<Gtk::TreeModel>& Model, const TMindMapNode& Topic);

}  // namespace iw
