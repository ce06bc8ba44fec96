// Forms on GTK: a form is a vertical box holding the form's controls. Shown on its own it lives in a
// host window made for it (a Gtk::Window with the border, position, state and modal behaviour of
// the form's settings); embedded it fills a container such as a tab page. The host hands every key
// press to the shortcut search of the forms around the focused control, innermost first, then to
// the program's handler, and only then to GTK (mnemonics, the focused control, key bindings).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Forms.h"
#include "platform/ModalWindows.h"
#include "platform/MsgDlgTypes.h"

namespace iw {

class TFormHost;

// A widget pointer that turns null when the widget is destroyed (OnDestroy runs then, while the
// widget still exists).
class TWidgetRef {
 public:
  TWidgetRef() = default;
  ~TWidgetRef() { Set(nullptr); }
  TWidgetRef(const TWidgetRef&) = delete;
  TWidgetRef& operator=(const TWidgetRef&) = delete;
  void Set(Gtk::Widget* Widget);
  Gtk::Widget* Get() const noexcept { return FWidget; }
  std::function<void()> OnDestroy;

 private:
  static void Destroyed(GtkWidget* Widget, gpointer Self);
  Gtk::Widget* FWidget = nullptr;
  GtkWidget* FObject = nullptr;
  gulong FHandler = 0;
};

class TForm : public Gtk::Box, public TCustomForm {
 public:
  // ClassName names the form's stored state; AOwner the component that owns it (in the component
  // sense: memory stays with the C++ owner).
  explicit TForm(std::string_view ClassName, TComponent* AOwner = nullptr);
  ~TForm() override;

  TRect BoundsRect() const override;
  void SetBounds(int Left, int Top, int Width, int Height) override;
  TFormBorderStyle BorderStyle() const override { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TPosition Position() const override { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TWindowState WindowState() const override;
  void SetWindowState(TWindowState Value);
  void MakeFullyVisible() override;

  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(std::string_view Value);

  // Embeds the form in Parent (it fills it, without border); nullptr takes it out again.
  void SetParentContainer(Gtk::Container* Parent);
  Gtk::Container* ParentContainer() const noexcept { return FParent; }
  bool Embedded() const noexcept { return FParent != nullptr; }
  // The window that hosts the form on its own: made at the first Show; nullptr before and while
  // the form is embedded.
  Gtk::Window* HostWindow() const noexcept;

  // Shows the form (its host, or itself when embedded) and raises it.
  void ShowForm();
  void HideForm();
  bool Showing() const;
  // Asks OnCloseQuery; when it agrees, the form is hidden (a modal form ends with mrCancel unless
  // a result was set) and OnClose runs. False when the close was refused.
  bool Close();
  // Shows the form modally over the active window and returns its modal result: the result set
  // with SetModalResult, or mrCancel when the window was closed.
  TModalResult ShowModal();
  TModalResult ModalResult() const noexcept { return FModalResult; }
  // A result other than mrNone ends a modal showing (when OnCloseQuery agrees).
  void SetModalResult(TModalResult Value);
  bool IsModal() const noexcept { return FModalLoop != nullptr; }
  // Whether a document change ends the modal showing as Cancel (platform/ModalWindows.h): a form
  // that only asks a question keeps waiting for its answer.
  TModalWindowKind ModalKind() const noexcept { return FModalKind; }
  void SetModalKind(TModalWindowKind Value) { FModalKind = Value; }

  // The control that has or gets the focus when the form is shown.
  Gtk::Widget* ActiveControl() const;
  void SetActiveControl(Gtk::Widget* Control);
  // Enter presses the default button (through GTK's default widget); Escape presses the cancel
  // button when the key was not used otherwise.
  void SetDefaultButton(Gtk::Button* Button);
  void SetCancelButton(Gtk::Button* Button) { FCancelButton.Set(Button); }
  Gtk::Button* CancelButton() const noexcept { return static_cast<Gtk::Button*>(FCancelButton.Get()); }

  // True when the form may close.
  std::function<bool()> OnCloseQuery;
  std::function<void()> OnClose;
  std::function<void()> OnShow;
  std::function<void()> OnHide;

  // Actions below the form are updated while it is on screen.
  bool ReceivesActionUpdates() const override;

 protected:
  // After the form came on screen (OnShow runs first).
  virtual void DoShow();
  virtual void DoHide();
  void on_map() override;
  void on_unmap() override;

 private:
  friend class TFormHost;
  void EnsureHost();
  void ApplyBorderStyle();
  bool CloseQuery();
  std::string FCaption;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  TPosition FPosition = TPosition::poDefaultPosOnly;
  TWindowState FWindowState = TWindowState::wsNormal;
  TRect FBounds;         // the normal bounds
  bool FPlaced = false;  // Left and Top were set
  bool FSized = false;   // Width and Height were set
  std::unique_ptr<TFormHost> FHost;
  Gtk::Container* FParent = nullptr;
  TWidgetRef FActiveControl;
  TWidgetRef FCancelButton;
  TModalResult FModalResult = mrNone;
  TModalWindowKind FModalKind = TModalWindowKind::mwkDialog;
  struct TModalLoop;
  TModalLoop* FModalLoop = nullptr;
};

// Runs Dialog modally (Gtk::Dialog::run) as a window that a document change ends: it is then
// hidden and the answer is Gtk::RESPONSE_CANCEL. Message boxes run on their own.
int RunModalDialog(Gtk::Dialog& Dialog);

// The window the user works in now, other than Except: the active one, else the window of the
// current input event (a command chosen from a menu runs while the menu holds the keyboard, when no
// window counts as active). nullptr for none. Dialogs stay in front of it.
Gtk::Window* ActiveWindow(const Gtk::Window* Except = nullptr);

// The forms around Widget, innermost first (the form that holds it, then the forms that hold
// that one).
std::vector<TForm*> FormsAround(Gtk::Widget* Widget);
// The form a host window shows; nullptr for other windows.
TForm* HostedForm(Gtk::Window& Window);

// The shortcut search of a key press in Window: the forms around the focused control (or the
// hosted form), innermost first, then the program's handler. True when the key was used.
bool DispatchShortCut(Gtk::Window& Window, const GdkEventKey& Event);
// The program's handler, asked after the forms (the global actions); nullptr for none.
void SetApplicationShortCutHandler(std::function<bool(TShortCut ShortCut)> Handler);

}  // namespace iw
