// Widgets bound to actions.
#include "platform/gui/ActionWidgets.h"

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/toggletoolbutton.h>

#include <memory>
#include <string>

#include "platform/ImageLists.h"
#include "platform/Notices.h"
#include "platform/ProgramHooks.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// A local static is built on first use, so the hook can be set whatever the order in which static
// objects are initialised.
TWidgetHintFunction& WidgetHintFunction() {
  static TWidgetHintFunction F;
  return F;
}

// What a widget keeps of its action; freed with the widget.
struct TBinding {
  std::unique_ptr<TActionLink> Link;
  // True while the action's state is being put on the widget. GTK's set_active emits the same
  // signals as a click, and Run ignores them while this is set; otherwise showing a check mark
  // would execute the action.
  bool Refreshing = false;
  // Shared so that Run can keep a copy that outlives the binding and learn from it that the
  // binding was deleted.
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
  ~TBinding() { *Alive = false; }
  TAction* Action() const noexcept { return Link ? Link->Action() : nullptr; }
};

const char* const BindingKey = "iw-action-binding";

// Gives the widget a binding and fills it by Refresh. The widget's data owns the binding, so both
// go together, and Refresh may hold plain pointers to the widget and its children.
void Attach(Gtk::Widget& Widget, TAction& Action, std::function<void(TAction&)> Refresh) {
  auto* B = new TBinding;
  Widget.set_data(BindingKey, B, [](void* P) { delete static_cast<TBinding*>(P); });
  auto Show = [B, Refresh = std::move(Refresh)](TAction& A) {
    if (B->Refreshing) return;
    B->Refreshing = true;
    Refresh(A);
    B->Refreshing = false;
  };
  B->Link = std::make_unique<TActionLink>(Action, Show);
  // The first fill, without waiting for a change of the action.
  Show(Action);
}

// The one handler behind the click, toggle and activate signals connected below.
void Run(Gtk::Widget& Widget) {
  auto* B = static_cast<TBinding*>(Widget.get_data(BindingKey));
  if (!B || B->Refreshing || !B->Action()) return;
  TAction& A = *B->Action();
  // Copied before Execute, because the action may destroy the widget and B with it.
  const std::shared_ptr<bool> Alive = B->Alive;
  // A click is a user action of its own: its failure is shown to the user.
  try {
    A.Execute();
  } catch (...) {
    HandleException(std::current_exception());
  }
  // The check mark follows the action, whatever the widget did on its own; the widget may be gone
  // when the action closed its window.
  if (*Alive && B->Action() == &A) A.Change();
}

// Asked when the widget is made, to pick its class. A later change of AutoCheck or GroupIndex does
// not turn a plain widget into one with a check mark.
bool IsCheckAction(const TAction& A) {
  return A.AutoCheck() || A.GroupIndex() > 0;
}

const char* const LayoutHiddenKey = "iw-layout-hidden";

void ShowCommon(Gtk::Widget& W, TAction& A) {
  W.set_sensitive(A.Enabled());
  // Both must agree, so a change of the action cannot bring back a widget that the layout has
  // hidden.
  W.set_visible(A.Visible() && !LayoutHidden(W));
  ShowWidgetHint(W, A.Hint(), A.ShortCut());
}

}  // namespace

void SetWidgetHintFunction(TWidgetHintFunction Function) {
  NoteHookInstalled("SetWidgetHintFunction", static_cast<bool>(Function));
  WidgetHintFunction() = std::move(Function);
}

void ShowWidgetHint(Gtk::Widget& Widget, std::string_view Hint, TShortCut ShortCut) {
  // An installed function replaces the tooltip code entirely. It alone receives ShortCut; the
  // plain tooltip shows no keys.
  if (WidgetHintFunction()) return WidgetHintFunction()(Widget, Hint, ShortCut);
  const std::string Markup = PlainHintMarkup(Hint);
  if (Markup.empty())
    Widget.set_has_tooltip(false);
  else
    Widget.set_tooltip_markup(Markup);
}

std::string PlainHintMarkup(std::string_view Hint) {
  // Without a bar, find gives npos and the whole hint is taken. "@Save|Saves the file" ends up as
  // "Save".
  std::string_view Short = Hint.substr(0, Hint.find('|'));
  if (!Short.empty() && Short.front() == '@') Short.remove_prefix(1);
  // The result is set as markup, where a raw ampersand or angle bracket in the hint would be taken
  // for syntax.
  return Glib::Markup::escape_text(std::string(Short));
}

TAction* BoundAction(Gtk::Widget& Widget) {
  auto* B = static_cast<TBinding*>(Widget.get_data(BindingKey));
  return B ? B->Action() : nullptr;
}

void SetLayoutHidden(Gtk::Widget& Widget, bool Hidden) {
  // The widget's address serves only as a non-null mark; LayoutHidden never follows it, and
  // nothing has to be freed.
  Widget.set_data(LayoutHiddenKey, Hidden ? &Widget : nullptr);
  // Keeps a show_all on a parent from revealing the widget again.
  Widget.set_no_show_all(Hidden);
  const TAction* A = BoundAction(Widget);
  Widget.set_visible(!Hidden && (!A || A->Visible()));
}

bool LayoutHidden(Gtk::Widget& Widget) {
  return Widget.get_data(LayoutHiddenKey) != nullptr;
}

Gtk::MenuItem* MakeActionMenuItem(TAction& Action, std::string_view Caption) {
  Gtk::MenuItem* Item =
      IsCheckAction(Action) ? Gtk::make_managed<Gtk::CheckMenuItem>() : Gtk::make_managed<Gtk::MenuItem>();
  auto* Box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* Icon = Gtk::make_managed<TImageListIcon>();
  auto* Label = Gtk::make_managed<Gtk::Label>();
  auto* Keys = Gtk::make_managed<Gtk::Label>();
  Label->set_xalign(0);
  Label->set_hexpand(true);
  // The label sits in a box inside the item, so its mnemonic must be pointed at the item
  // explicitly.
  Label->set_mnemonic_widget(*Item);
  Keys->get_style_context()->add_class("accelerator");
  Box->pack_start(*Icon, Gtk::PACK_SHRINK);
  Box->pack_start(*Label, Gtk::PACK_EXPAND_WIDGET);
  Box->pack_end(*Keys, Gtk::PACK_SHRINK);
  Item->add(*Box);
  // Has to come before Attach: the refresh hides the icon when the action list has no images, and
  // a later show_all would bring it back.
  Box->show_all();
  // Own is a copy because Caption is only a view, while the refresh runs again long after this
  // call. When not empty it wins over the action's caption each time.
  Attach(*Item, Action, [Item, Icon, Label, Keys, Own = std::string(Caption)](TAction& A) {
    ShowCommon(*Item, A);
    Label->set_text_with_mnemonic(CaptionToMnemonic(Own.empty() ? A.Caption() : Own));
    Keys->set_text(ShortCutToMenuText(A.ShortCut()));
    const TImageList* Images = A.ActionList().Images();
    Icon->SetImage(Images, A.ImageIndex());
    Icon->set_visible(Images != nullptr);
    if (auto* Check = dynamic_cast<Gtk::CheckMenuItem*>(Item)) {
      Check->set_draw_as_radio(A.GroupIndex() > 0);
      Check->set_active(A.Checked());
    }
  });
  Item->signal_activate().connect([Item] { Run(*Item); });
  return Item;
}

// Shows the action on Button: icon, caption, state and, for a toggle button, the check mark.
void BindToolButton(Gtk::ToolButton& Button, TAction& Action) {
  auto* Icon = Gtk::make_managed<TImageListIcon>();
  Button.set_icon_widget(*Icon);
  Icon->show();
  Gtk::ToolButton* B = &Button;
  Attach(Button, Action, [B, Icon](TAction& A) {
    ShowCommon(*B, A);
    // GTK announces every label it is given as a change, also the one the button has.
    if (std::string Label = StripHotkey(A.Caption()); B->get_label() != Label) B->set_label(Label);
    Icon->SetImage(A.ActionList().Images(), A.ImageIndex());
    if (auto* Toggle = dynamic_cast<Gtk::ToggleToolButton*>(B)) Toggle->set_active(A.Checked());
  });
  // Just one signal is connected, so that a click runs the action once. For a toggle button it is
  // the one that set_active emits too, which Run drops during a refresh.
  if (auto* Toggle = dynamic_cast<Gtk::ToggleToolButton*>(B))
    Toggle->signal_toggled().connect([B] { Run(*B); });
  else
    B->signal_clicked().connect([B] { Run(*B); });
}

Gtk::ToolButton* MakeActionToolButton(TAction& Action) {
  Gtk::ToolButton* Button =
      IsCheckAction(Action) ? Gtk::make_managed<Gtk::ToggleToolButton>() : Gtk::make_managed<Gtk::ToolButton>();
  BindToolButton(*Button, Action);
  return Button;
}

Gtk::MenuToolButton* MakeActionMenuToolButton(TAction& Action) {
  // Not a toggle button, so BindToolButton takes the clicked signal and shows no check mark, even
  // for a check action.
  auto* Button = Gtk::make_managed<Gtk::MenuToolButton>();
  BindToolButton(*Button, Action);
  return Button;
}

void BindAction(Gtk::Button& Button, TAction& Action) {
  Attach(Button, Action, [&Button](TAction& A) {
    ShowCommon(Button, A);
    // Needed because the caption keeps its mnemonic here, whereas BindToolButton strips it.
    Button.set_use_underline(true);
    // The same for a button.
    if (std::string Label = CaptionToMnemonic(A.Caption()); Button.get_label() != Label) Button.set_label(Label);
    if (auto* Toggle = dynamic_cast<Gtk::ToggleButton*>(&Button)) Toggle->set_active(A.Checked());
  });
  if (auto* Toggle = dynamic_cast<Gtk::ToggleButton*>(&Button))
    Toggle->signal_toggled().connect([&Button] { Run(Button); });
  else
    Button.signal_clicked().connect([&Button] { Run(Button); });
}

}  // namespace iw
