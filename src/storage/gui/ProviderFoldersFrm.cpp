// The Copy / Move dialog and the copier's progress window over Gtk::Dialog.
#include "storage/gui/ProviderFoldersFrm.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>

#include "foundation/ClassEx.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/gui/GtkForms.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// Lets the user pick a provider and folder as the target for documents, then copies or moves them
// behind a progress window. CopyMoveDocuments runs both steps in turn. In the form, the tabs
// choose the provider and one tree below them is rebuilt by BuildTree at each change of tab. Each
// tree node stores an index into FPaths, from which SelectedFolder gets the path, so the two must
// always be rebuilt together. RunCopierWithProgress keeps its dialog running until the copier
// reports its end.
Gtk::Widget* TabLabel(const TMindMapProvider& Provider) {
  auto* Box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  if (TIWImagesDM* Images = IWImagesDM()) {
    const TImageList& List = Images->GetScreenToolImages();
    const int Index = Provider.GetImageIndex();
    if (Index >= 0 && Index < List.Count())
      Box->pack_start(*Gtk::make_managed<TImageListIcon>(&List, Index), Gtk::PACK_SHRINK);
  }
  Box->pack_start(*Gtk::make_managed<Gtk::Label>(Provider.Title), Gtk::PACK_SHRINK);
  Box->show_all();
  return Box;
}

}  // namespace

TProviderFoldersForm::TProviderFoldersForm(const TProviderCopyData& Data)
    : Gtk::Dialog(Translate("action_copy_move", "Copy / Move"), true), FSource(Data.Source) {
  set_name("TProviderFoldersForm");
  if (Gtk::Window* Parent = ActiveWindow()) set_transient_for(*Parent);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  set_size_request(301, 401);
  set_border_width(4);

  TabControl.set_name("TabControl");
  TabControl.set_scrollable(true);
  TreeView.set_name("TreeView");
  TreeView.AddColumn("");
  TreeView.SetReadOnly(true);
  TreeView.set_headers_visible(false);
  TreeView.set_enable_tree_lines(false);
  FScroller.add(TreeView);
  FScroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  FScroller.set_shadow_type(Gtk::SHADOW_IN);
  get_content_area()->pack_start(TabControl, Gtk::PACK_SHRINK);
  get_content_area()->pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);

  // The wider of the two captions decides OK's width, so that it does not jump.
  OKBtn = add_button(Translate("action_move", "Move"), Gtk::RESPONSE_OK);
  OKBtn->set_name("OKBtn");
  int Min = 0, MoveWidth = 0, CopyWidth = 0;
  OKBtn->get_preferred_width(Min, MoveWidth);
  OKBtn->set_label(Translate("action_copy", "Copy"));
  OKBtn->get_preferred_width(Min, CopyWidth);
  OKBtn->set_size_request(std::max(MoveWidth, CopyWidth) + 12, -1);
  CancelBtn = add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  CancelBtn->set_name("CancelBtn");
  set_default_response(Gtk::RESPONSE_OK);

  FFilling = true;
  FProviders = CopyTargetProviders(MindMapProviders());
  for (TMindMapProvider* P : FProviders) {
    // The pages are empty boxes, since a notebook needs a child for each tab; the tree stands
    // outside the notebook and serves all of them.
    auto* Page = Gtk::make_managed<Gtk::Box>();
    TabControl.append_page(*Page, *TabLabel(*P));
  }
  FFilling = false;
  // FPage is taken from the signal's argument, and the tree is listed again only when the user
  // changes the tab; under FFilling, SelectTab does the listing itself.
  TabControl.signal_switch_page().connect([this](Gtk::Widget*, guint Page) {
    FPage = static_cast<int>(Page);
    if (!FFilling) BuildTree();
  });
  TreeView.get_selection()->signal_changed().connect([this] { UpdateOK(); });
  // A notebook refuses to switch to a page whose child is not visible, so this must come before
  // SelectTab.
  show_all_children();

  // The first tab is used when the proposed target is not among the providers offered.
  int Initial = 0;
  for (size_t I = 0; I < FProviders.size(); ++I)
    if (FProviders[I] == Data.InitialTarget) Initial = static_cast<int>(I);
  SelectTab(Initial);
}

TProviderFoldersForm::~TProviderFoldersForm() {
  // The tabs go after the tree's model: their removal switches pages, which must not list again.
  FFilling = true;
  TreeView.Clear();
}

void TProviderFoldersForm::SelectTab(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FProviders.size())) {
    // With no provider at all there is no tree to build, but OK must still be disabled.
    UpdateOK();
    return;
  }
  FFilling = true;
  TabControl.set_current_page(Index);
  FFilling = false;
  // Set by hand, because the notebook sends no signal when the page is already the current one.
  // BuildTree is called directly for the same reason, and the flag keeps a real switch from
  // listing twice.
  FPage = Index;
  BuildTree();
}

TMindMapProvider* TProviderFoldersForm::SelectedProvider() const {
  const int Page = FPage;
  // The range check answers nullptr when there is no tab, and the callers treat that as no target.
  return Page >= 0 && Page < static_cast<int>(FProviders.size()) ? FProviders[static_cast<size_t>(Page)] : nullptr;
}

std::string TProviderFoldersForm::SelectedFolder() const {
  const Gtk::TreeModel::iterator Node = TreeView.SelectedNode();
  // An empty string stands for no selection. The node's number must fit FPaths, otherwise at()
  // throws.
  return Node ? FPaths.at(static_cast<size_t>(TreeView.Data(Node))) : std::string();
}

void TProviderFoldersForm::BuildTree() {
  // There is no window until the dialog is realized, as in the first listing from the constructor;
  // the waiting cursor is then left out.
  auto Window = get_window();
  if (Window) Window->set_cursor(Gdk::Cursor::create(get_display(), Gdk::WATCH));
  // The tree is emptied before the paths. Removing rows can change the selection, and UpdateOK
  // then still looks up a path by a node's number.
  TreeView.Clear();
  FPaths.clear();
  // The root only holds the provider's top folders and gets no row itself. Without a provider it
  // stays empty, and so does the tree.
  FRoot = std::make_unique<TStorageFolder>(std::string());
  if (TMindMapProvider* P = SelectedProvider()) P->BuildFolderTree(*FRoot);
  // Iterative: a folder tree may be deep.
  std::vector<std::pair<const TStorageFolder*, Gtk::TreeModel::iterator>> Pending;
  auto Add = [this](const Gtk::TreeModel::iterator& Parent, const TStorageFolder& F) {
    // The path is stored first and its position becomes the node's number: the first folder gets
    // 0, the next 1.
    FPaths.push_back(F.GetPath());
    const intptr_t Index = static_cast<intptr_t>(FPaths.size()) - 1;
    return TreeView.AddNode(Parent, F.Title, Index);
  };
  for (int I = 0; I < FRoot->GetCount(); ++I) {
    const TStorageFolder* F = FRoot->GetItem(I);
    Pending.emplace_back(F, Add({}, *F));
  }
  while (!Pending.empty()) {
    // Both values are copied out before the entry is removed, since the vector may move its
    // contents while children are added.
    auto [Folder, Parent] = Pending.back();
    Pending.pop_back();
    // All children of a folder are added in one go, so siblings keep their order although the
    // folders themselves are taken from the end of the list.
    for (int I = 0; I < Folder->GetCount(); ++I) {
      const TStorageFolder* F = Folder->GetItem(I);
      Pending.emplace_back(F, Add(Parent, *F));
    }
  }
  const Glib::RefPtr<Gtk::TreeStore> Store = TreeView.Store();
  TreeView.collapse_all();
  // Opens only the first top folder, by one level; the check is needed because an empty tree has
  // no first row.
  if (!Store->children().empty()) TreeView.expand_row(Store->get_path(Store->children().begin()), false);
  if (Window) Window->set_cursor();
  UpdateOK();
}

// Answers false when no node has the path, and leaves the current selection alone. When several
// nodes share a path, the first one in the tree is taken.
bool TProviderFoldersForm::SelectFolder(const std::string& Path) {
  bool Found = false;
  const Glib::RefPtr<Gtk::TreeStore> Store = TreeView.Store();
  Store->foreach_iter([&](const Gtk::TreeModel::iterator& It) {
    if (FPaths.at(static_cast<size_t>(TreeView.Data(It))) != Path) return false;
    // The parents are opened first, because a row inside a collapsed parent cannot be selected.
    TreeView.expand_to_path(Store->get_path(It));
    TreeView.get_selection()->select(It);
    Found = true;
    // Returning true ends the walk through the tree.
    return true;
  });
  UpdateOK();
  return Found;
}

void TProviderFoldersForm::UpdateOK() {
  TMindMapProvider* P = SelectedProvider();
  // A target within the source provider is a move, one in another provider a copy; the caption
  // follows the chosen tab.
  OKBtn->set_label(P && P == FSource ? Translate("action_move", "Move") : Translate("action_copy", "Copy"));
  OKBtn->set_sensitive(P && !SelectedFolder().empty());
}

bool TProviderFoldersForm::Execute(TProviderCopyData& Data) {
  TProviderFoldersForm Form(Data);
  for (;;) {
    if (Form.run() != Gtk::RESPONSE_OK) return false;
    // Checks again after OK, although UpdateOK disables the button without a selection. The
    // message is shown and the same form runs on.
    if (!Form.SelectedProvider() || Form.SelectedFolder().empty()) {
      HandleException(std::make_exception_ptr(ZADIzuzaVevudurov("No target folder selected")));
      continue;
    }
    // Data receives the target only on this path, so a cancelled dialog leaves the caller's data
    // as it was.
    Data.Target = Form.SelectedProvider();
    Data.Folder = Form.SelectedFolder();
    return true;
  }
}

void RunCopierWithProgress(const TProviderCopyData& Data, std::vector<std::string> Files) {
  if (!Data.IsComplete()) return;
  Gtk::Dialog Progress(
      CopyModeOf(Data) == TCopyMode::cmMove ? Translate("action_move", "Move") : Translate("action_copy", "Copy"),
      true);
  Progress.set_name("CopyProgressForm");
  if (Gtk::Window* Parent = ActiveWindow()) Progress.set_transient_for(*Parent);
  Progress.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  Progress.set_resizable(false);
  Gtk::Label Current;
  Current.set_name("CurrentLabel");
  Current.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  Current.set_width_chars(48);
  Current.set_xalign(0);
  Gtk::ProgressBar Bar;
  Bar.set_name("ProgressBar");
  Gtk::Box& Area = *Progress.get_content_area();
  Area.set_spacing(6);
  Area.set_border_width(8);
  Area.pack_start(Current, Gtk::PACK_SHRINK);
  Area.pack_start(Bar, Gtk::PACK_SHRINK);
  Gtk::Button* Cancel = Progress.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Cancel->set_name("CancelBtn");
  Area.show_all();

  TMindMapCopier Copier;
  TCopyReport Report;
  bool Done = false;
  Copier.OnProgress = [&](const TCopyProgress& P) {
    Current.set_text(P.Current);
    // Three of four files give 0.75. With no files in total the bar shows full, which also avoids
    // a division by zero.
    Bar.set_fraction(P.Total > 0 ? static_cast<double>(P.Done) / P.Total : 1.0);
  };
  Copier.OnDone = [&](const TCopyReport& R) {
    Report = R;
    // Done is set before the response, so the loop ends even if the copier finishes before the
    // dialog runs. The callbacks refer to local variables, so this function must not return while
    // the copier is still at work.
    Done = true;
    Progress.response(Gtk::RESPONSE_OK);
  };
  Copier.Start(Data, std::move(Files));
  // Cancel (or closing the window) stops after the current file; the window stays until the end.
  while (!Done) {
    // The check of Done keeps a Cancel that arrives together with the end from stopping a finished
    // run.
    if (Progress.run() != Gtk::RESPONSE_OK && !Done) {
      Copier.Cancel();
      Cancel->set_sensitive(false);
    }
  }
  Progress.hide();
  // The report is passed on after the progress window is hidden, and also when the run was
  // cancelled.
  FinishCopyRun(Data.Target, Report);
}

void CopyMoveDocuments(TMindMapProvider* Source, std::vector<std::string> Files) {
  if (Files.empty()) return;
  TProviderCopyData Data;
  Data.Init(Source, Source);
  // Cancelling the folder dialog ends here, before any file is touched.
  if (!TProviderFoldersForm::Execute(Data)) return;
  RunCopierWithProgress(Data, std::move(Files));
}

}  // namespace iw
