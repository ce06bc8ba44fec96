// What the extended list and tree views share: the grey text of an empty view, the guard that
// keeps the click focusing the view from opening the label editor, the label-edit events, the
// event after a double click, and the events around realizing and unrealizing the view.
#pragma once

#include <gtkmm/cellrenderertext.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <string>
#include <string_view>

#include "foundation/ViewsExRules.h"

namespace iw {

class TViewExBase : public Gtk::TreeView {
 public:
  using TNotifyEvent = std::function<void(TViewExBase& Sender)>;

  TViewExBase();
  ~TViewExBase() override;

  // ControlEditState: the first click after the view got the focus never starts label editing.
  bool ControlEditState() const noexcept { return FGuard.Enabled; }
  void SetControlEditState(bool Value) noexcept { FGuard.Enabled = Value; }
  void ResetEditState() noexcept { FGuard.Reset(); }
  TLabelEditState EditState() const noexcept { return FGuard.State(); }
  bool IsEditing() const noexcept { return FEditable != nullptr; }
  // Starts editing the label of the row at Path, whatever the guard says.
  void EditLabel(const Gtk::TreeModel::Path& Path);
  // Ends a running label edit, discarding it.
  void CancelLabelEdit();

  TNotifyEvent OnCancelEdit;
  TNotifyEvent OnCreateWnd;
  TNotifyEvent OnDestroyWnd;
  TNotifyEvent OnDblClicked;
  TNotifyEvent OnStartLabelEdit;
  // After the view scrolled.
  TNotifyEvent OnHScroll;
  TNotifyEvent OnVScroll;
  // May change the text the label editor starts with (the row's caption).
  std::function<void(TViewExBase& Sender, const Gtk::TreeModel::Path& Item, std::string& Text)> OnChangeEditText;
  // The tooltip of the row under the pointer: offered its caption; an empty text shows none.
  std::function<void(TViewExBase& Sender, const Gtk::TreeModel::Path& Item, std::string& Text)> OnInfoTip;
  // A label edit ended with a new text.
  std::function<void(TViewExBase& Sender, const Gtk::TreeModel::Path& Item, const std::string& Text)> OnEdited;

 protected:
  // The column whose text renderer edits labels; its text comes from Caption. Editable unless
  // ReadOnly.
  Gtk::TreeViewColumn& AppendLabelColumn(std::string_view Title, const Gtk::TreeModelColumn<Glib::ustring>& Caption);
  void SetLabelsReadOnly(bool Value);
  const std::string& EmptyText() const noexcept { return FEmptyText; }
  void SetEmptyText(std::string_view Text);
  bool HasRows() const;
  // Pixels above the rows (the column header), 0 without headers.
  int HeaderHeight() const;

  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;
  bool on_key_press_event(GdkEventKey* Event) override;
  bool on_focus_in_event(GdkEventFocus* Event) override;
  bool on_focus_out_event(GdkEventFocus* Event) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  void on_size_allocate(Gtk::Allocation& Allocation) override;
  void on_realize() override;
  void on_unrealize() override;

  // Around a double click's own handling.
  virtual void DoubleClickBegins() {}
  virtual void DoubleClickEnded(const Gtk::TreeModel::Path& Path) { (void)Path; }
  // After realizing, before OnCreateWnd; before unrealizing, after OnDestroyWnd.
  virtual void WindowCreated() {}
  virtual void WindowDestroying() {}

 private:
  void EditingStarted(Gtk::CellEditable* Editable, const Glib::ustring& Path);
  void EditingEnded();
  void StartLabelEditNotified(Gtk::TreeModel::Path Path);
  std::string RowCaption(const Gtk::TreeModel::Path& Path);
  bool QueryInfoTip(int X, int Y, bool KeyboardTooltip, const Glib::RefPtr<Gtk::Tooltip>& Tooltip);
  void DblClicked();
  // Labels are editable again after the click that must not edit.
  void EndEditRefusal();
  // The scroll events follow the adjustments the view's scrolled window gives it.
  void FollowAdjustments();

  TLabelEditGuard FGuard;
  std::string FEmptyText;
  Gtk::CellRendererText FLabelRenderer;
  Gtk::TreeViewColumn* FLabelColumn = nullptr;
  int FCaptionColumn = 0;
  bool FReadOnly = false;
  bool FEditRefused = false;
  // Set while GTK handles a button press.
  bool FPressing = false;
  Gtk::CellEditable* FEditable = nullptr;
  sigc::connection FHScrolled, FVScrolled, FHAdjustmentSet, FVAdjustmentSet;
};

}  // namespace iw
