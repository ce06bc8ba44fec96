// Menu items, tool buttons and buttons that show an action: caption (with its access key), hint
// as tooltip, icon from the action list's images, shortcut text, checked, enabled and visible
// state; activating the widget executes the action. The binding lives as long as the widget and
// lets go of an action that is freed first.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/toolbutton.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/Actions.h"

namespace iw {

// A new managed menu item for the action: a check item when the action checks itself (AutoCheck)
// or belongs to a group. A Caption given is shown in place of the action's own.
Gtk::MenuItem* MakeActionMenuItem(TAction& Action, std::string_view Caption = {});
// A new managed tool button for the action: a toggle button when the action checks itself or
// belongs to a group.
Gtk::ToolButton* MakeActionToolButton(TAction& Action);
// A new managed tool button that runs the action, with an arrow beside it that opens its menu.
Gtk::MenuToolButton* MakeActionMenuToolButton(TAction& Action);
// Binds an existing tool button that shows no action yet.
void BindToolButton(Gtk::ToolButton& Button, TAction& Action);
// Binds an existing button (a toggle button follows Checked).
void BindAction(Gtk::Button& Button, TAction& Action);

// The tooltip markup of a hint's first part, escaped: for "@Title|Text" the title, for
// "Short|Long" the short text.
std::string PlainHintMarkup(std::string_view Hint);

// Shows Hint as the widget's tooltip, ShortCut being the shortcut of the command the widget runs
// (scNone for none). By default the tooltip markup of PlainHintMarkup; the foundation installs its
// super hints here. Every action widget's hint goes through it.
using TWidgetHintFunction = std::function<void(Gtk::Widget& Widget, std::string_view Hint, TShortCut ShortCut)>;
void SetWidgetHintFunction(TWidgetHintFunction Function);
void ShowWidgetHint(Gtk::Widget& Widget, std::string_view Hint, TShortCut ShortCut);

// The action a widget shows; nullptr for none (or when the action was freed).
TAction* BoundAction(Gtk::Widget& Widget);

// A toolbar item the user's toolbar layout leaves out: hidden whatever its action says, also
// through a show_all of its window; shown again (when its action is visible) on false.
void SetLayoutHidden(Gtk::Widget& Widget, bool Hidden);
bool LayoutHidden(Gtk::Widget& Widget);

}  // namespace iw
