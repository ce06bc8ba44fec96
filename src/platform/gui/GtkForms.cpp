// Forms, their host windows and the shortcut dispatch of key presses.
#include "platform/gui/GtkForms.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>

#include "platform/Actions.h"
#include "platform/ProgramHooks.h"
#include "platform/SysUtils.h"
#include "platform/gui/ShortCutKeys.h"

namespace iw {

namespace {

// The function's own static is built on first use, so installing a handler early in the program's
// start does not depend on initialization order. It stays empty until
// SetApplicationShortCutHandler assigns through the reference.
std::function<bool(TShortCut)>& AppShortCutHandler() {
  static std::function<bool(TShortCut)> H;
  return H;
}

// The window the current input event belongs to: for a popup menu, the window of the widget the
// menu is attached to. A command chosen from a menu runs while the menu still holds the keyboard,
// when no window counts as active.
Gtk::Window* EventWindow() {
  GdkEvent* Event = gtk_get_current_event();
  if (!Event) return nullptr;
  GtkWidget* W = gtk_get_event_widget(Event);
  gdk_event_free(Event);
  // Climbs out of nested menus: from an item in a submenu to the parent item it is attached to,
  // from there to whatever the parent menu is attached to, until no menu is around the widget. A
  // menu attached to nothing ends the search with null.
  while (W)
    if (GtkWidget* Menu = gtk_widget_get_ancestor(W, GTK_TYPE_MENU))
      W = gtk_menu_get_attach_widget(GTK_MENU(Menu));
    else
      break;
  GtkWidget* Top = W ? gtk_widget_get_toplevel(W) : nullptr;
  if (!Top || !GTK_IS_WINDOW(Top) || gtk_window_get_window_type(GTK_WINDOW(Top)) != GTK_WINDOW_TOPLEVEL) return nullptr;
  return Glib::wrap(GTK_WINDOW(Top));
}

}  // namespace

Gtk::Window* ActiveWindow(const Gtk::Window* Except) {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W != Except && W->get_visible() && W->is_active()) return W;
  Gtk::Window* W = EventWindow();
  return W && W != Except && W->get_visible() ? W : nullptr;
}

// Setting the same widget again keeps the one handler. Otherwise the old handler goes first, since
// it carries this object's address and must not outlive the reference.
void TWidgetRef::Set(Gtk::Widget* Widget) {
  if (Widget == FWidget) return;
  if (FObject && FHandler) g_signal_handler_disconnect(FObject, FHandler);
  FWidget = Widget;
  FObject = Widget ? Widget->gobj() : nullptr;
  FHandler = FObject ? g_signal_connect(FObject, "destroy", G_CALLBACK(&TWidgetRef::Destroyed), this) : 0;
}

void TWidgetRef::Destroyed(GtkWidget*, gpointer Self) {
  auto* R = static_cast<TWidgetRef*>(Self);
  // Runs before the fields are cleared, so Get still returns the widget. The host's focus callback
  // may re-enter Set(nullptr) from here; clearing the fields again then changes nothing.
  if (R->OnDestroy) R->OnDestroy();
  R->FWidget = nullptr;
  R->FObject = nullptr;
  R->FHandler = 0;
}

// The window of a form that is shown on its own.
class TFormHost : public Gtk::Window {
 public:
  explicit TFormHost(TForm& Form) : FForm(Form) {
    set_name(Form.ClassName() + "Host");
    add(Form);
    Form.show();
    // A focused or default control destroyed while the window is hidden would stay behind in
    // GTK's window as a dangling focus or default: the window lets go of it first.
    FFocus.OnDestroy = [this] { unset_focus(); };
    FDefault.OnDestroy = [this] { unset_default(); };
    signal_set_focus().connect([this](Gtk::Widget* Focus) { FFocus.Set(Focus); });
  }
  // Both references let go first, so their callbacks no longer act on a window being torn down.
  // The form is then taken out, because it belongs to its C++ owner and must survive its host.
  ~TFormHost() override {
    FFocus.Set(nullptr);
    FDefault.Set(nullptr);
    remove();
  }
  void SetDefault(Gtk::Widget& Widget) {
    set_default(Widget);
    FDefault.Set(&Widget);
  }
  TForm& FForm;
  // Set by the first ShowForm on this host, so hiding and showing again does not repeat the
  // placement. A new host starts over.
  bool FPlacedOnce = false;
  TWidgetRef FFocus, FDefault;

 protected:
  bool on_key_press_event(GdkEventKey* Event) override {
    RequestActionUpdate();
    if (DispatchShortCut(*this, *Event)) return true;
    if (Gtk::Window::on_key_press_event(Event)) return true;
    Gtk::Button* Cancel = FForm.CancelButton();
    if (Event->keyval == GDK_KEY_Escape && Cancel && Cancel->is_sensitive() && Cancel->get_visible()) {
      Cancel->clicked();
      return true;
    }
    return false;
  }
  bool on_delete_event(GdkEventAny*) override {
    // A refused close leaves the window up; the result is not needed, as the event counts as
    // handled either way.
    FForm.Close();
    return true;  // the form hides its window itself
  }
  bool on_window_state_event(GdkEventWindowState* Event) override {
    const auto S = Event->new_window_state;
    // Iconified is tested first: a maximized window that is then iconified carries both flags and
    // counts as minimized.
    FForm.FWindowState = S & GDK_WINDOW_STATE_ICONIFIED   ? TWindowState::wsMinimized
                         : S & GDK_WINDOW_STATE_MAXIMIZED ? TWindowState::wsMaximized
                                                          : TWindowState::wsNormal;
    return Gtk::Window::on_window_state_event(Event);
  }
  bool on_configure_event(GdkEventConfigure* Event) override {
    // Only a visible window in the normal state updates the bounds, so maximizing does not
    // overwrite the size to return to.
    if (FForm.FWindowState == TWindowState::wsNormal && get_visible()) {
      int X = 0, Y = 0, W = 0, H = 0;
      get_position(X, Y);
      get_size(W, H);
      FForm.FBounds = TRect::FromBounds(X, Y, W, H);
    }
    return Gtk::Window::on_configure_event(Event);
  }
};

// Lives on ShowModal's stack. The form only points to it, and that pointer being set is what makes
// the form modal.
struct TForm::TModalLoop {
  Glib::RefPtr<Glib::MainLoop> Loop = Glib::MainLoop::create();
};

TForm::TForm(std::string_view ClassName, TComponent* AOwner)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), TCustomForm(ClassName, AOwner) {
  set_name(std::string(ClassName));
}

TForm::~TForm() {
  if (FModalLoop) FModalLoop->Loop->quit();
  // The host goes while the form is still a whole widget, because the host's destructor removes
  // the form from itself. Hiding it can still run OnHide, but not a derived class's DoHide.
  if (FHost) {
    FHost->hide();
    FHost.reset();
  }
  // A managed form freed with its container has no GTK widget any more.
  if (FParent && gobj() && get_parent() == FParent) FParent->remove(*this);
}

Gtk::Window* TForm::HostWindow() const noexcept {
  return FParent ? nullptr : FHost.get();
}

// Caption and border style set earlier are kept in the form and applied here; bounds and window
// state wait for ShowForm. An embedded form gets no host.
void TForm::EnsureHost() {
  if (FHost || FParent) return;
  FHost = std::make_unique<TFormHost>(*this);
  FHost->set_title(FCaption);
  ApplyBorderStyle();
}

void TForm::ApplyBorderStyle() {
  if (!FHost) return;
  using B = TFormBorderStyle;
  FHost->set_decorated(FBorderStyle != B::bsNone);
  // GTK keeps a window that is not resizable at its requested size, so the borderless style stays
  // resizable in order to take the form's bounds.
  FHost->set_resizable(IsSizeableBorder(FBorderStyle) || FBorderStyle == B::bsNone);
  switch (FBorderStyle) {
    case B::bsDialog:
      FHost->set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
      break;
    case B::bsToolWindow:
    case B::bsSizeToolWin:
      FHost->set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
      break;
    case B::bsNone:
    case B::bsSingle:
    case B::bsSizeable:
      FHost->set_type_hint(Gdk::WINDOW_TYPE_HINT_NORMAL);
      break;
  }
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  FBorderStyle = Value;
  ApplyBorderStyle();
}

void TForm::SetCaption(std::string_view Value) {
  FCaption = Value;
  if (FHost) FHost->set_title(FCaption);
}

TRect TForm::BoundsRect() const {
  TRect R = FBounds;
  // A form never given a size and not on screen answers with its natural size: with Left 10 and a
  // natural width of 300, Right becomes 310.
  if (!FSized && !(FHost && FHost->get_visible())) {
    Gtk::Requisition Min, Natural;
    const_cast<TForm*>(this)->get_preferred_size(Min, Natural);
    R.Right = R.Left + Natural.width;
    R.Bottom = R.Top + Natural.height;
  }
  return R;
}

void TForm::SetBounds(int Left, int Top, int Width, int Height) {
  // GTK accepts only positive window sizes, so a width of 0 is stored as 1.
  FBounds = TRect::FromBounds(Left, Top, std::max(1, Width), std::max(1, Height));
  FPlaced = FSized = true;
  if (FHost) {
    FHost->resize(FBounds.Width(), FBounds.Height());
    if (FHost->get_visible()) FHost->move(Left, Top);
  }
}

TWindowState TForm::WindowState() const {
  return FWindowState;
}

void TForm::SetWindowState(TWindowState Value) {
  // Without a visible host the state is only remembered, for the first ShowForm to apply. With
  // one, the window is asked to change and FWindowState follows when on_window_state_event reports
  // it.
  if (!FHost || !FHost->get_visible()) {
    FWindowState = Value;
    return;
  }
  switch (Value) {
    case TWindowState::wsNormal:
      FHost->deiconify();
      FHost->unmaximize();
      break;
    case TWindowState::wsMinimized:
      FHost->iconify();
      break;
    case TWindowState::wsMaximized:
      FHost->deiconify();
      FHost->maximize();
      break;
  }
}

void TForm::MakeFullyVisible() {
  const TRect R = BoundsRect();
  // The form's centre picks the monitor: Left 100 and width 400 look up X = 300.
  const TRect Area = GetMonitorWorkArea({R.Left + R.Width() / 2, R.Top + R.Height() / 2});
  if (Area.IsEmpty()) return;
  const TRect F = FitRectInto(R, Area);
  // Bounds that already fit are left alone, since SetBounds would also mark the form as placed and
  // sized and so end the use of its natural size.
  if (F != R) SetBounds(F.Left, F.Top, F.Width(), F.Height());
}

void TForm::SetParentContainer(Gtk::Container* Parent) {
  if (Parent == FParent) return;
  // A GTK widget has one parent at a time, so the form leaves its old container or host before it
  // is added to the new one.
  if (FParent) FParent->remove(*this);
  if (FHost) {
    FHost->hide();
    FHost.reset();
  }
  FParent = Parent;
  if (FParent) {
    set_hexpand(true);
    set_vexpand(true);
    FParent->add(*this);
  }
}

void TForm::ShowForm() {
  if (FParent) {
    show();
    return;
  }
  EnsureHost();
  if (!FHost->FPlacedOnce) {
    FHost->FPlacedOnce = true;
    if (FSized) FHost->resize(FBounds.Width(), FBounds.Height());
    // pmAuto: over the window the user works in.
    if (!FHost->get_transient_for())
      if (Gtk::Window* Active = ActiveWindow(FHost.get())) FHost->set_transient_for(*Active);
    switch (FPosition) {
      case TPosition::poDesigned:
      case TPosition::poDefaultSizeOnly:
        if (FPlaced) FHost->move(FBounds.Left, FBounds.Top);
        break;
      case TPosition::poScreenCenter:
      case TPosition::poDesktopCenter:
        FHost->set_position(Gtk::WIN_POS_CENTER);
        break;
      case TPosition::poMainFormCenter:
      case TPosition::poOwnerFormCenter:
        // Centring on the parent needs a transient parent; without one the form is centred on the
        // screen.
        FHost->set_position(FHost->get_transient_for() ? Gtk::WIN_POS_CENTER_ON_PARENT : Gtk::WIN_POS_CENTER);
        break;
      case TPosition::poDefault:
      case TPosition::poDefaultPosOnly:
        break;
    }
    if (FWindowState == TWindowState::wsMaximized) FHost->maximize();
    if (FWindowState == TWindowState::wsMinimized) FHost->iconify();
  }
  // The focus is chosen before the window is presented, so the form comes up with it in place.
  if (Gtk::Widget* Active = FActiveControl.Get()) FHost->set_focus(*Active);
  FHost->present();
}

void TForm::HideForm() {
  if (FParent)
    hide();
  else if (FHost)
    FHost->hide();
}

bool TForm::Showing() const {
  // An embedded form on a tab page that is not selected is unmapped and does not count as showing.
  if (FParent) return get_mapped();
  return FHost && FHost->get_visible();
}

bool TForm::CloseQuery() {
  return !OnCloseQuery || OnCloseQuery();
}

bool TForm::Close() {
  if (FModalLoop) {
    // SetModalResult asks the close query and puts mrNone back on refusal, which the next line
    // reports as false. OnClose is left to ShowModal.
    SetModalResult(FModalResult == mrNone ? mrCancel : FModalResult);
    return FModalResult != mrNone;
  }
  if (!CloseQuery()) return false;
  HideForm();
  if (OnClose) OnClose();
  return true;
}

void TForm::SetModalResult(TModalResult Value) {
  FModalResult = Value;
  if (!FModalLoop || Value == mrNone) return;
  if (!CloseQuery()) {
    // Forgetting the refused result keeps the form open and lets a later attempt start afresh.
    FModalResult = mrNone;
    return;
  }
  FModalLoop->Loop->quit();
}

TModalResult TForm::ShowModal() {
  if (FModalLoop || FParent || Showing()) throw EInvalidOperation("Cannot make a visible window modal");
  EnsureHost();
  FModalResult = mrNone;
  if (Gtk::Window* Active = ActiveWindow(FHost.get())) FHost->set_transient_for(*Active);
  FHost->set_modal(true);
  TModalLoop Loop;
  // Set before ShowForm, so that a show handler can already end the form through SetModalResult.
  FModalLoop = &Loop;
  // Ended from outside like the user's Cancel: through the close query, which a form in the
  // middle of a job may refuse.
  TModalWindowScope Scope(FModalKind, [this] {
    if (!FModalLoop) return false;
    SetModalResult(mrCancel);
    // A refused query has reset the result to mrNone, so the form reports that it stays open.
    if (FModalResult != mrCancel) return false;
    if (FHost) FHost->hide();
    return true;
  });
  // The destructor cleans up on a normal return and on an exception alike. It runs after the
  // result has been copied for the caller and before Scope ends.
  struct TEnd {
    TForm& F;
    ~TEnd() {
      F.FModalLoop = nullptr;
      if (F.FHost) {
        F.FHost->set_modal(false);
        F.FHost->hide();
        // The window the dialog was over takes the keyboard back, also where no window manager
        // hands it on.
        if (Gtk::Window* Owner = F.FHost->get_transient_for(); Owner && Owner->get_visible()) Owner->present();
      }
    }
  } End{*this};
  ShowForm();
  // A form's show handlers may run the loop that ends it: a loop told to quit before it runs would
  // run on.
  if (!Scope.Cancelled() && FModalResult == mrNone) Loop.Loop->run();
  if (Scope.Cancelled()) FModalResult = mrCancel;
  // Unlike in Close, the form is still on screen and IsModal still true here; End hides it
  // afterwards.
  if (OnClose) OnClose();
  return FModalResult;
}

int RunModalDialog(Gtk::Dialog& Dialog) {
  // Hidden, the dialog ends its loop without emitting a response its handlers would act on.
  TModalWindowScope Scope(TModalWindowKind::mwkDialog, [&Dialog] {
    Dialog.hide();
    return true;
  });
  const int Response = Dialog.run();
  return Scope.Cancelled() ? Gtk::RESPONSE_CANCEL : Response;
}

Gtk::Widget* TForm::ActiveControl() const {
  // While the host is visible its live focus wins; otherwise the control stored by
  // SetActiveControl is the answer.
  if (FHost && FHost->get_visible())
    if (Gtk::Widget* W = FHost->get_focus()) return W;
  return FActiveControl.Get();
}

void TForm::SetActiveControl(Gtk::Widget* Control) {
  FActiveControl.Set(Control);
  if (Control && FHost && FHost->get_visible())
    FHost->set_focus(*Control);
  else if (Control && FParent && get_mapped())
    Control->grab_focus();
}

void TForm::SetDefaultButton(Gtk::Button* Button) {
  if (!Button) return;
  // GTK requires this flag before a widget can become a window's default. The host may be made
  // here, ahead of the first show; an embedded form has none and sets no default.
  Button->set_can_default(true);
  EnsureHost();
  if (FHost) FHost->SetDefault(*Button);
}

bool TForm::ReceivesActionUpdates() const {
  return get_mapped();
}

void TForm::DoShow() {
  if (OnShow) OnShow();
}

void TForm::DoHide() {
  if (OnHide) OnHide();
}

void TForm::on_map() {
  // GTK's own mapping comes first, so OnShow finds the form mapped. It runs at each mapping, such
  // as a return to its tab page, and not just after ShowForm.
  Gtk::Box::on_map();
  DoShow();
}

void TForm::on_unmap() {
  Gtk::Box::on_unmap();
  DoHide();
}

std::vector<TForm*> FormsAround(Gtk::Widget* Widget) {
  std::vector<TForm*> R;
  for (Gtk::Widget* W = Widget; W; W = W->get_parent())
    if (auto* F = dynamic_cast<TForm*>(W)) R.push_back(F);
  return R;
}

TForm* HostedForm(Gtk::Window& Window) {
  auto* H = dynamic_cast<TFormHost*>(&Window);
  return H ? &H->FForm : nullptr;
}

bool DispatchShortCut(Gtk::Window& Window, const GdkEventKey& Event) {
  const std::vector<TShortCut> Codes = ShortCutsOfKeyEvent(Event);
  if (Codes.empty()) return false;
  std::vector<TForm*> Forms = FormsAround(Window.get_focus());
  // With no focused control, or one outside the hosted form, the list lacks that form; it is added
  // last, and never twice.
  if (TForm* Hosted = HostedForm(Window); Hosted && std::find(Forms.begin(), Forms.end(), Hosted) == Forms.end())
    Forms.push_back(Hosted);
  // Forms are the outer loop: with codes A and B, the inner form is asked for A and B before the
  // outer form sees A.
  for (TForm* F : Forms)
    for (TShortCut Code : Codes)
      if (F->IsShortCut(Code)) return true;
  // The program's own shortcuts wait while a modal window is up.
  if (const auto& App = AppShortCutHandler(); App && !Window.get_modal())
    for (TShortCut Code : Codes)
      if (App(Code)) return true;
  return false;
}

void SetApplicationShortCutHandler(std::function<bool(TShortCut)> Handler) {
  // Noted before the move, which would leave Handler's state unspecified.
  NoteHookInstalled("SetApplicationShortCutHandler", static_cast<bool>(Handler));
  AppShortCutHandler() = std::move(Handler);
}

}  // namespace iw
