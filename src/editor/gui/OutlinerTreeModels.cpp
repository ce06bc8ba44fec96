/*
 * Presents the panel's outline rows to GTK as a tree model without copying them. An iter carries a
 * topic pointer and the sibling index it had when filled, and the queries turn paths and iters
 * into lookups on the shared rows object. The model does not notice changes by itself: the owner
 * reports them through EmitOutlineRowChanges, in order, and the tree view then asks for the rows
 * again. Once DetachOutlineTreeModel has cleared the rows pointer, the model answers as an empty
 * tree.
 */
#include "editor/gui/OutlinerTreeModels.h"

#include <vector>

#include "editor/OutlinerRules.h"
#include "model/document/IWMindMapsNodes.h"

namespace {

// Parent has to stay the first member, because GObject casts between the instance and its base by
// address. Rows is borrowed and is null before attachment and after detachment.
struct IwOutlineModel {
  GObject Parent;
  gint Stamp;
  const iw::TOutlinerRows* Rows;
};

struct IwOutlineModelClass {
  GObjectClass Parent;
};

GType iw_outline_model_get_type();
void iw_outline_model_tree_init(GtkTreeModelIface* Iface);
void iw_outline_model_drag_init(GtkTreeDragSourceIface* Iface);

// The GObject type macros come from C and declare more than this file uses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wcast-function-type"
#pragma GCC diagnostic ignored "-Wunused-parameter"
G_DEFINE_TYPE_WITH_CODE(IwOutlineModel, iw_outline_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, iw_outline_model_tree_init)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_DRAG_SOURCE, iw_outline_model_drag_init))
#pragma GCC diagnostic pop

void iw_outline_model_class_init(IwOutlineModelClass*) {}

void iw_outline_model_init(IwOutlineModel* Self) {
  // Every model gets its own stamp, so that an iter of a replaced model is never taken for one of
  // the current model.
  static gint LastStamp = 0;
  // Counting starts at 1, which leaves stamp 0 free to mark an iter that points at no row.
  Self->Stamp = ++LastStamp;
  Self->Rows = nullptr;
}

IwOutlineModel* Cast(GtkTreeModel* Model) {
  return reinterpret_cast<IwOutlineModel*>(Model);
}

iw::TMindMapNode* TopicOf(const GtkTreeIter* Iter) {
  return static_cast<iw::TMindMapNode*>(Iter->user_data);
}

int StoredIndexOf(const GtkTreeIter* Iter) {
  return GPOINTER_TO_INT(Iter->user_data2);
}

// Accepts a null topic so that callers can pass a lookup result straight in: the iter is then
// invalidated with stamp 0 and false is returned, which GTK reads as "no such row".
bool Fill(IwOutlineModel* M, GtkTreeIter* Iter, iw::TMindMapNode* Topic, int Index) {
  if (!Topic) {
    Iter->stamp = 0;
    return false;
  }
  Iter->stamp = M->Stamp;
  Iter->user_data = Topic;
  Iter->user_data2 = GINT_TO_POINTER(Index);
  Iter->user_data3 = nullptr;
  return true;
}

// Checks the stamp and that a topic is set, but does not look into the topic, so an iter may be
// used only while its topic exists.
bool Valid(IwOutlineModel* M, const GtkTreeIter* Iter) {
  return M->Rows && Iter && Iter->stamp == M->Stamp && Iter->user_data;
}

// The iter's place among its siblings now: rows inserted or deleted before it since the iter was
// made moved it.
int IndexOf(IwOutlineModel* M, const GtkTreeIter* Iter) {
  const int Stored = StoredIndexOf(Iter);
  const iw::TMindMapNode* Parent = M->Rows->ParentTopic(*TopicOf(Iter));
  // The stored index is tried first and trusted only if it still leads to this topic. For an iter
  // filled at index 2, a sibling inserted before it puts another topic at 2, so the comparison
  // fails and RowIndex supplies 3.
  if ((Parent ? M->Rows->ChildTopic(*Parent, Stored) : M->Rows->RootTopic(Stored)) == TopicOf(Iter)) return Stored;
  return M->Rows->RowIndex(*TopicOf(Iter));
}

GtkTreeModelFlags GetFlags(GtkTreeModel* Model) {
  const IwOutlineModel* M = Cast(Model);
  // Iters can persist across row changes because they identify the topic itself; the index is only
  // a hint that IndexOf corrects.
  int Flags = GTK_TREE_MODEL_ITERS_PERSIST;
  if (M->Rows && iw::IsFilteredMode(M->Rows->Mode())) Flags |= GTK_TREE_MODEL_LIST_ONLY;
  return static_cast<GtkTreeModelFlags>(Flags);
}

gint GetNColumns(GtkTreeModel*) {
  return 1;
}

GType GetColumnType(GtkTreeModel*, gint) {
  return G_TYPE_POINTER;
}

// Walks down from the top level: path 1:0:2 takes root 1, its child 0, then that row's child 2. A
// missing topic at any level ends the walk and yields an invalid iter.
gboolean GetIter(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreePath* Path) {
  IwOutlineModel* M = Cast(Model);
  Iter->stamp = 0;
  if (!M->Rows) return FALSE;
  gint Depth = 0;
  const gint* Indices = gtk_tree_path_get_indices_with_depth(Path, &Depth);
  if (Depth <= 0) return FALSE;
  iw::TMindMapNode* Topic = M->Rows->RootTopic(Indices[0]);
  for (gint D = 1; Topic && D < Depth; ++D) Topic = M->Rows->ChildTopic(*Topic, Indices[D]);
  return Fill(M, Iter, Topic, Indices[Depth - 1]);
}

GtkTreePath* GetPath(GtkTreeModel* Model, GtkTreeIter* Iter) {
  IwOutlineModel* M = Cast(Model);
  if (!Valid(M, Iter)) return nullptr;
  // Indices are gathered from the row up to its root, so path 1:0:2 is collected as 2, 0, 1 and
  // appended in reverse below. A negative index on the way means the row or an ancestor is not
  // shown, and there is no path.
  std::vector<gint> Indices{IndexOf(M, Iter)};
  if (Indices.back() < 0) return nullptr;
  for (const iw::TMindMapNode* P = M->Rows->ParentTopic(*TopicOf(Iter)); P; P = M->Rows->ParentTopic(*P)) {
    const int I = M->Rows->RowIndex(*P);
    if (I < 0) return nullptr;
    Indices.push_back(I);
  }
  GtkTreePath* Path = gtk_tree_path_new();
  for (auto It = Indices.rbegin(); It != Indices.rend(); ++It) gtk_tree_path_append_index(Path, *It);
  return Path;
}

void GetValue(GtkTreeModel* Model, GtkTreeIter* Iter, gint, GValue* Value) {
  // The value is initialised before the iter is checked, so a stale iter still gives the caller a
  // properly typed value, holding a null pointer.
  g_value_init(Value, G_TYPE_POINTER);
  if (Valid(Cast(Model), Iter)) g_value_set_pointer(Value, Iter->user_data);
}

gboolean IterNext(GtkTreeModel* Model, GtkTreeIter* Iter) {
  IwOutlineModel* M = Cast(Model);
  if (!Valid(M, Iter)) return FALSE;
  const int Next = IndexOf(M, Iter) + 1;
  // An index of -1 makes Next 0; without this test the iteration would start over at the first
  // sibling instead of ending.
  if (Next <= 0) return Fill(M, Iter, nullptr, 0);
  const iw::TMindMapNode* Parent = M->Rows->ParentTopic(*TopicOf(Iter));
  return Fill(M, Iter, Parent ? M->Rows->ChildTopic(*Parent, Next) : M->Rows->RootTopic(Next), Next);
}

gboolean IterPrevious(GtkTreeModel* Model, GtkTreeIter* Iter) {
  IwOutlineModel* M = Cast(Model);
  if (!Valid(M, Iter)) return FALSE;
  const int Prev = IndexOf(M, Iter) - 1;
  const iw::TMindMapNode* Parent = M->Rows->ParentTopic(*TopicOf(Iter));
  // For the first sibling Prev is -1, so ending here depends on the lookups returning null for an
  // index out of range.
  return Fill(M, Iter, Parent ? M->Rows->ChildTopic(*Parent, Prev) : M->Rows->RootTopic(Prev), Prev);
}

// A null Parent asks for a top-level row. Iter and Parent must be different objects, since Iter's
// stamp is cleared before Parent is checked.
gboolean IterNthChild(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreeIter* Parent, gint N) {
  IwOutlineModel* M = Cast(Model);
  Iter->stamp = 0;
  if (!M->Rows) return FALSE;
  if (!Parent) return Fill(M, Iter, M->Rows->RootTopic(N), N);
  if (!Valid(M, Parent)) return FALSE;
  return Fill(M, Iter, M->Rows->ChildTopic(*TopicOf(Parent), N), N);
}

gboolean IterChildren(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreeIter* Parent) {
  return IterNthChild(Model, Iter, Parent, 0);
}

gint IterNChildren(GtkTreeModel* Model, GtkTreeIter* Iter) {
  IwOutlineModel* M = Cast(Model);
  if (!M->Rows) return 0;
  if (!Iter) return M->Rows->RootCount();
  return Valid(M, Iter) ? M->Rows->ChildCount(*TopicOf(Iter)) : 0;
}

gboolean IterHasChild(GtkTreeModel* Model, GtkTreeIter* Iter) {
  return IterNChildren(Model, Iter) > 0;
}

gboolean IterParent(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreeIter* Child) {
  IwOutlineModel* M = Cast(Model);
  Iter->stamp = 0;
  if (!Valid(M, Child)) return FALSE;
  iw::TMindMapNode* Parent = M->Rows->ParentTopic(*TopicOf(Child));
  return Parent ? Fill(M, Iter, Parent, M->Rows->RowIndex(*Parent)) : FALSE;
}

void iw_outline_model_tree_init(GtkTreeModelIface* Iface) {
  Iface->get_flags = GetFlags;
  Iface->get_n_columns = GetNColumns;
  Iface->get_column_type = GetColumnType;
  Iface->get_iter = GetIter;
  Iface->get_path = GetPath;
  Iface->get_value = GetValue;
  Iface->iter_next = IterNext;
  Iface->iter_previous = IterPrevious;
  Iface->iter_children = IterChildren;
  Iface->iter_has_child = IterHasChild;
  Iface->iter_n_children = IterNChildren;
  Iface->iter_nth_child = IterNthChild;
  Iface->iter_parent = IterParent;
}

// ---- Rows as drag sources: the view starts the drag, the panel handles the drop itself.

gboolean RowDraggable(GtkTreeDragSource* Source, GtkTreePath*) {
  return Cast(GTK_TREE_MODEL(Source))->Rows != nullptr;
}

gboolean DragDataGet(GtkTreeDragSource* Source, GtkTreePath* Path, GtkSelectionData* Data) {
  return gtk_tree_set_row_drag_data(Data, GTK_TREE_MODEL(Source), Path);
}

gboolean DragDataDelete(GtkTreeDragSource*, GtkTreePath*) {
  // The drop moves the topic in the map; the row goes with the next rebuild.
  return FALSE;
}

void iw_outline_model_drag_init(GtkTreeDragSourceIface* Iface) {
  Iface->row_draggable = RowDraggable;
  Iface->drag_data_get = DragDataGet;
  Iface->drag_data_delete = DragDataDelete;
}

}  // namespace

namespace iw {

// Keeps the address of Rows, so Rows must outlive the model or be detached from it first.
Glib::RefPtr<Gtk::TreeModel> MakeOutlineTreeModel(const TOutlinerRows& Rows) {
  auto* M = static_cast<IwOutlineModel*>(g_object_new(iw_outline_model_get_type(), nullptr));
  M->Rows = &Rows;
  // wrap takes over the new object's reference.
  return Glib::wrap(GTK_TREE_MODEL(M), false);
}

// GTK applies each signal before the next one, so every path must count rows as the preceding
// changes left them: removing neighbours 1 and 2 is reported as 1, 1 or as 2, 1. Models of another
// type are ignored.
void EmitOutlineRowChanges(const Glib::RefPtr<Gtk::TreeModel>& Model, const std::vector<TOutlineRowChange>& Changes) {
  if (!Model) return;
  GObject* Object = G_OBJECT(Model->gobj());
  if (!G_TYPE_CHECK_INSTANCE_TYPE(Object, iw_outline_model_get_type())) return;
  IwOutlineModel* M = reinterpret_cast<IwOutlineModel*>(Object);
  if (!M->Rows) return;
  GtkTreeModel* Tree = GTK_TREE_MODEL(M);
  for (const TOutlineRowChange& C : Changes) {
    GtkTreePath* Path = gtk_tree_path_new();
    for (const int I : C.Path) gtk_tree_path_append_index(Path, I);
    GtkTreeIter Iter;
    // A deletion is reported by path alone and C.Topic is not read, so the topic may already be
    // gone.
    if (C.Kind == TOutlineRowChangeKind::rcDeleted) {
      gtk_tree_model_row_deleted(Tree, Path);
    } else if (C.Topic && Fill(M, &Iter, C.Topic, C.Path.empty() ? 0 : C.Path.back())) {
      if (C.Kind == TOutlineRowChangeKind::rcInserted)
        gtk_tree_model_row_inserted(Tree, Path, &Iter);
      else
        gtk_tree_model_row_has_child_toggled(Tree, Path, &Iter);
    }
    gtk_tree_path_free(Path);
  }
}

// Iters handed out earlier keep their stamp but fail Valid from here on, because it also requires
// Rows. No signals are emitted, so a view still showing the model is not told that its rows
// vanished.
void DetachOutlineTreeModel(const Glib::RefPtr<Gtk::TreeModel>& Model) {
  if (!Model) return;
  GObject* Object = G_OBJECT(Model->gobj());
  if (G_TYPE_CHECK_INSTANCE_TYPE(Object, iw_outline_model_get_type()))
    reinterpret_cast<IwOutlineModel*>(Object)->Rows = nullptr;
}

// Tests only for a nonzero stamp, having no model to compare with; the iter must come from an
// outline model, as its user data is taken for a topic.
TMindMapNode* OutlineTopicAt(const GtkTreeIter* Iter) {
  return Iter && Iter->stamp ? TopicOf(Iter) : nullptr;
}

TMindMapNode* OutlineTopicAt(const Gtk::TreeModel::iterator& Iter) {
  return Iter ? OutlineTopicAt(Iter.get_gobject_if_not_end()) : nullptr;
}

// Returns an empty path when the topic has no row. Otherwise a temporary iter is filled so that
// GetPath can do the climb to the root.
Gtk::TreeModel::Path OutlinePathOf(const Glib::RefPtr<Gtk::TreeModel>& Model, const TMindMapNode& Topic) {
  if (!Model) return {};
  GObject* Object = G_OBJECT(Model->gobj());
  if (!G_TYPE_CHECK_INSTANCE_TYPE(Object, iw_outline_model_get_type())) return {};
  IwOutlineModel* M = reinterpret_cast<IwOutlineModel*>(Object);
  if (!M->Rows) return {};
  const int Index = M->Rows->RowIndex(Topic);
  if (Index < 0) return {};
  GtkTreeIter Iter;
  if (!Fill(M, &Iter, const_cast<TMindMapNode*>(&Topic), Index)) return {};
  GtkTreePath* Path = GetPath(GTK_TREE_MODEL(M), &Iter);
  if (!Path) return {};
  // Passing false hands the path over to the wrapper, which frees it; a copy would leak the
  // original.
  return Gtk::TreeModel::Path(Path, false);
}

}  // namespace iw
