// The note panel and the note editor dialog under a real display with real input: a note typed,
// a word made bold with Ctrl+B and a web address typed are stored as markup with one undo step
// when another topic is selected; the dialog stores on OK and nothing on Escape; the edit's popup
// menu; plain-text paste.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <cmath>
#include <string>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/NoteEditorForms.h"
#include "editor/gui/NotePanels.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/TB2Config.h"
#include "foundation/gui/ToolbarEditForm.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "gui/ToolbarDialogKit.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "platform/gui/GtkPlatform.h"

using namespace iw;
using namespace iwtest;

namespace {

// Puts the map and the note panel side by side in a real window and drives them with X input.
// Events only take effect while the main loop runs, so each input helper pumps it before
// returning.
class NotePanelWindow : public testing::Test {
 protected:
  // The window must be shown and the widget must have its width before the map is centred, since
  // the pixel positions to click depend on it. The history is reset after the topics are made, so
  // undo counts start at 0.
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    Window.set_default_size(900, 500);
    Box.pack_start(Widget, Gtk::PACK_EXPAND_WIDGET);
    Panel = std::make_unique<TNotePanel>(Widget.MindMap());
    Panel->set_size_request(300, -1);
    Box.pack_start(*Panel, Gtk::PACK_SHRINK);
    Window.add(Box);
    // What the editor form does once it made the panel.
    Map().SetModelessEditor(&Panel->ModelessEditor());
    Map().InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map().GetCentralTheme(0);
    Root->SetPosition({0, 0});
    Root->SetLayoutMode(TLayoutMode::lmFree);
    A = Map().NewNode(Root, {200, 0});
    A->SetText("A", tfPlain);
    A->SetPosition({200, 0});
    Map().UpdateLayout();
    Map().ResetHistory("");
    Box.show_all();
    ASSERT_TRUE(ShowAndFocus(Window));
    ASSERT_TRUE(PumpUntil([&] { return Widget.get_allocated_width() > 100; }));
    Widget.Editor().CenterOnMapPoint({100, 0}, TScrollMotion::smJump);
    PumpFor(50);
  }
  // The map is detached from the panel's editor before the panel is destroyed, and the panel goes
  // while the widget with its map still exists.
  void TearDown() override {
    Map().SetModelessEditor(nullptr);
    Panel.reset();
  }
  TMindMap& Map() { return Widget.MindMap(); }
  TRichEditEx& Memo() { return Panel->NoteMemo(); }
  TPoint At(const TFloatPoint& P) {
    const TFloatPoint C = Widget.Editor().Transform().MapToClient(P);
    return {static_cast<int>(std::lround(C.X)), static_cast<int>(std::lround(C.Y))};
  }
  // The pointer is placed relative to the top-level window, so the widget's coordinates are
  // translated first. If the move fails, no click is sent.
  bool ClickMap(TPoint P) {
    int X = 0, Y = 0;
    Widget.translate_coordinates(Window, P.X, P.Y, X, Y);
    const bool Ok = Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X), std::to_string(Y)}) &&
                    Xdotool({"click", "1"});
    PumpFor(150);
    return Ok;
  }
  bool ClickMemo(int Button = 1) {
    int X = 0, Y = 0;
    // Aims at the middle of the edit, 10 pixels above its bottom, which is below the text of a
    // short note.
    Memo().translate_coordinates(Window, Memo().get_allocated_width() / 2, Memo().get_allocated_height() - 10, X, Y);
    const bool Ok = Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X), std::to_string(Y)}) &&
                    Xdotool({"click", std::to_string(Button)});
    PumpFor(150);
    return Ok;
  }
  bool Keys(const std::vector<std::string>& K) {
    const bool Ok = PressKeys(K);
    PumpFor(150);
    return Ok;
  }
  bool Type(const std::string& Text) {
    const bool Ok = Xdotool({"type", "--delay", "20", Text});
    PumpFor(150);
    return Ok;
  }
  // Types a note with a bold word and a web address into the focused edit.
  void TypeFormattedNote() {
    // The caret is left at the end of the text, so Shift+Ctrl+Left on the next line selects
    // "world" alone.
    ASSERT_TRUE(Type("hello world"));
    ASSERT_TRUE(Keys({"shift+ctrl+Left"}));
    ASSERT_TRUE(Keys({"ctrl+b"}));
    // End drops the selection but leaves the caret right behind the bold word, where new text
    // would be bold too.
    ASSERT_TRUE(Keys({"End"}));
    ASSERT_TRUE(Keys({"ctrl+b"}));  // nothing selected: what is typed next is not bold
    ASSERT_TRUE(Type(" www.example.org"));
  }

  Gtk::Window Window;
  Gtk::Box Box;
  TMindMapEditorWidget Widget;
  std::unique_ptr<TNotePanel> Panel;
  TMindMapNode *Root = nullptr, *A = nullptr;
};

TEST_F(NotePanelWindow, TypedNoteIsStoredAsMarkupWhenAnotherTopicIsSelected) {
  // Selecting the central topic first makes the click on A a real change of selection.
  ASSERT_TRUE(ClickMap(At(Root->Position())));
  EXPECT_TRUE(Memo().ReadOnly() == false);
  ASSERT_TRUE(ClickMap(At(A->Position())));
  ASSERT_EQ(Map().Selection().GetSelectedElement(), A);
  ASSERT_TRUE(ClickMemo());
  ASSERT_TRUE(PumpUntil([&] { return Memo().has_focus(); }));
  TypeFormattedNote();
  EXPECT_TRUE(Map().IsModified());
  // The map already counts as modified, but the typing is not a step until the note is stored.
  EXPECT_EQ(Map().GetUndoCount(), 0) << "no undo step while typing";
  ASSERT_EQ(Memo().Urls().size(), 1u) << "the address shows as a link";
  GrabWindow(Window)->save(ArtefactPath("note-panel.png"), "png");
  // Selecting another topic is what stores the note; nothing else in this test asks for it.
  ASSERT_TRUE(ClickMap(At(Root->Position())));
  EXPECT_EQ(Map().Selection().GetSelectedElement(), Root);
  TMindMapNode* Stored = FindTopic(Map(), "A");
  ASSERT_NE(Stored, nullptr);
  // In the stored markup a backslash and a star stand on both sides of the bold word, while the
  // address is kept as typed.
  EXPECT_EQ(Stored->GetNote(), "hello \\*world\\* www.example.org");
  EXPECT_EQ(Stored->GetNoteFormat(), tfRichText);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Note");
  EXPECT_EQ(Memo().GetUnicodeText(), "") << "the central topic has no note";
}

TEST_F(NotePanelWindow, ShiftEnterBreaksTheLineInsideTheParagraph) {
  ASSERT_TRUE(ClickMap(At(A->Position())));
  ASSERT_TRUE(ClickMemo());
  ASSERT_TRUE(Type("one"));
  ASSERT_TRUE(Keys({"shift+Return"}));
  ASSERT_TRUE(Type("two"));
  // The buffer holds the Unicode line separator, which does not end the paragraph; GetUnicodeText
  // returns it as a carriage return.
  EXPECT_EQ(Memo().get_buffer()->get_text().raw(), "one\u2028two");
  EXPECT_EQ(Memo().GetUnicodeText(), "one\rtwo");
  // The same mode keeps the text; the other one empties the edit.
  Memo().SetRichText(true);
  EXPECT_EQ(Memo().GetUnicodeText(), "one\rtwo");
  Memo().SetRichText(false);
  EXPECT_EQ(Memo().GetUnicodeText(), "");
}

TEST_F(NotePanelWindow, PopupMenuAndPlainPaste) {
  ASSERT_TRUE(ClickMap(At(A->Position())));
  ASSERT_TRUE(ClickMemo());
  TypeFormattedNote();
  // The bold word copied from the edit pastes as characters only.
  ASSERT_TRUE(Keys({"Home"}));
  // Ctrl+Right stops behind "hello", so the selection that follows is " world" with its leading
  // space. That is why the pasted line begins with a space.
  ASSERT_TRUE(Keys({"ctrl+Right", "shift+ctrl+Right"}));
  ASSERT_TRUE(Keys({"ctrl+c"}));
  ASSERT_TRUE(Keys({"ctrl+End"}));
  ASSERT_TRUE(Keys({"Return"}));
  ASSERT_TRUE(Keys({"ctrl+v"}));
  // The note has 27 characters and the new line makes 28, so only the six pasted ones, 34 in all,
  // can pass 30.
  ASSERT_TRUE(PumpUntil([&] { return Memo().GetUnicodeText().size() > 30; }));
  const TRichEditContent C = Memo().Content();
  EXPECT_EQ(C.Text(), "hello world www.example.org\r world");
  // Index 27 is the line break and 28 the first pasted character. Index 6 is the "w" of the
  // original word, which must still be bold.
  for (int I = 28; I < C.Length(); ++I) EXPECT_EQ(C.FormatAt(I).Styles, TFontStyles{}) << I;
  EXPECT_EQ(C.FormatAt(6).Styles, TFontStyle::fsBold);

  // Right-click with nothing selected: the program's menu, Cut and Copy disabled.
  ASSERT_TRUE(ClickMemo());
  ASSERT_TRUE(ClickMemo(3));
  TDefaultRichEditExPopupMenu& Menu = Panel->PopupMenu();
  ASSERT_TRUE(PumpUntil([&] { return Menu.get_mapped(); }));
  EXPECT_FALSE(Menu.CutItem->is_sensitive());
  EXPECT_FALSE(Menu.CopyItem->is_sensitive());
  EXPECT_TRUE(Menu.SelectAllItem->is_sensitive());
  EXPECT_TRUE(Menu.StyleItems[0]->get_visible());
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_FALSE(Menu.get_mapped());
}

// Acts on the note dialog from inside its modal loop; cancels it should the action leave it open.
class TNoteDialogDriver {
 public:
  // Has to exist before EditNote is called, because that call returns only when the dialog closes.
  // The poll waits until the memo has the focus, so typed keys arrive there. Returning false ends
  // it, so the action runs once, and GLib doesn't start the callback again while the action pumps
  // the loop.
  explicit TNoteDialogDriver(std::function<void(TNoteEditorForm&)> Action) {
    FPoll = Glib::signal_timeout().connect(
        [Action] {
          for (Gtk::Window* W : Gtk::Window::list_toplevels())
            if (auto* F = dynamic_cast<TNoteEditorForm*>(W); F && F->get_mapped() && F->DocMemo().has_focus()) {
              Action(*F);
              return false;
            }
          return true;
        },
        50);
    // After 90 seconds a dialog still open is reported and cancelled, so a failed action can't
    // block the test run for good.
    FRescue = Glib::signal_timeout().connect(
        [] {
          for (Gtk::Window* W : Gtk::Window::list_toplevels())
            if (auto* F = dynamic_cast<TNoteEditorForm*>(W); F && F->get_mapped()) {
              ADD_FAILURE() << "the dialog stayed open";
              F->response(Gtk::RESPONSE_CANCEL);
            }
          return false;
        },
        90000);
  }
  // The action refers to locals of the test, so no timer may outlive the driver.
  ~TNoteDialogDriver() {
    FPoll.disconnect();
    FRescue.disconnect();
  }

 private:
  sigc::connection FPoll, FRescue;
};

TEST_F(NotePanelWindow, NoteDialogStoresOnOkAndNothingOnEscape) {
  ASSERT_TRUE(ClickMap(At(A->Position())));
  std::string Caption;
  {
    TNoteDialogDriver Driver([&](TNoteEditorForm& F) {
      Caption = F.get_title();
      TypeFormattedNote();
      ASSERT_TRUE(Keys({"Escape"}));
    });
    // The modal loop runs inside this call and the driver acts from there; false means that
    // nothing was accepted.
    EXPECT_FALSE(TNoteEditorForm::EditNote(A, false, &Window));
  }
  EXPECT_EQ(Caption, "Edit Note - A");
  EXPECT_EQ(A->GetNote(), "");
  EXPECT_EQ(Map().GetUndoCount(), 0);
  {
    TNoteDialogDriver Driver([&](TNoteEditorForm& F) {
      TypeFormattedNote();
      GrabWindow(F)->save(ArtefactPath("note-editor-dialog.png"), "png");
      // The button's centre is translated to the dialog's own window, so OK is pressed by a real
      // click and not by a call.
      int X = 0, Y = 0;
      F.OKBtn().translate_coordinates(F, F.OKBtn().get_allocated_width() / 2, F.OKBtn().get_allocated_height() / 2, X,
                                      Y);
      EXPECT_TRUE(Xdotool({"mousemove", "--window", XWindowId(F), std::to_string(X), std::to_string(Y)}));
      EXPECT_TRUE(Xdotool({"click", "1"}));
    });
    EXPECT_TRUE(TNoteEditorForm::EditNote(A, false, &Window));
  }
  TMindMapNode* Stored = FindTopic(Map(), "A");
  ASSERT_NE(Stored, nullptr);
  EXPECT_EQ(Stored->GetNote(), "hello \\*world\\* www.example.org");
  EXPECT_EQ(Stored->GetNoteFormat(), tfRichText);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Note");
  EXPECT_EQ(Memo().GetUnicodeText(), "hello world www.example.org") << "the panel shows the stored note";
  // No driver is active here, so a dialog opened for a null topic would keep the test waiting.
  EXPECT_FALSE(TNoteEditorForm::EditNote(nullptr, false, &Window));
}

TEST_F(NotePanelWindow, TheNoteDialogOpensWithTheNoteTypedIntoThePanel) {
  ASSERT_TRUE(ClickMap(At(A->Position())));
  ASSERT_TRUE(ClickMemo());
  ASSERT_TRUE(PumpUntil([&] { return Memo().has_focus(); }));
  // The text is still only in the panel at this point. The dialog can show it only if the panel's
  // edit is stored before it opens.
  ASSERT_TRUE(Type("typed in the panel"));
  std::string Shown;
  {
    TNoteDialogDriver Driver([&](TNoteEditorForm& F) {
      Shown = F.DocMemo().GetUnicodeText();
      ASSERT_TRUE(Keys({"Escape"}));
    });
    EXPECT_FALSE(TNoteEditorForm::EditNote(A, false, &Window));
  }
  EXPECT_EQ(Shown, "typed in the panel");
  // Escape drops what was done in the dialog, not the panel's text, which became its own step
  // beforehand.
  EXPECT_EQ(A->GetNote(), "typed in the panel");
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Note");
  EXPECT_EQ(Memo().GetUnicodeText(), "typed in the panel");
}

TEST_F(NotePanelWindow, ReadOnlyNoteDialogChangesNothing) {
  A->SetNote("kept", tfPlain);
  Map().ResetHistory("");
  // Starts with the value that fails the test, so a driver that didn't act would be noticed.
  bool OkEnabled = true;
  std::string Shown;
  TNoteDialogDriver Driver([&](TNoteEditorForm& F) {
    OkEnabled = F.OKBtn().is_sensitive();
    ASSERT_TRUE(Type("more"));
    Shown = F.DocMemo().GetUnicodeText();
    ASSERT_TRUE(Keys({"Escape"}));
  });
  EXPECT_FALSE(TNoteEditorForm::EditNote(A, true, &Window));
  EXPECT_FALSE(OkEnabled);
  EXPECT_EQ(Shown, "kept");
  EXPECT_EQ(A->GetNote(), "kept");
  EXPECT_EQ(Map().GetUndoCount(), 0);
}

TEST_F(NotePanelWindow, TheNoteDialogOpensAtTheSizeItWasLeftWith) {
  TNoteDialogDriver Grow([&](TNoteEditorForm& F) {
    F.resize(700, 450);
    // The new size arrives only after the window manager has answered, so the loop is pumped until
    // it shows, with 10 pixels of tolerance.
    EXPECT_TRUE(PumpUntil([&] { return F.get_allocated_width() >= 690; }));
    ASSERT_TRUE(Keys({"Escape"}));
  });
  EXPECT_FALSE(TNoteEditorForm::EditNote(A, false, &Window));
  int Width = 0, Height = 0;
  // The first driver is still alive, but its poll ended after one action, so it can't resize this
  // dialog too.
  TNoteDialogDriver Measure([&](TNoteEditorForm& F) {
    F.get_size(Width, Height);
    ASSERT_TRUE(Keys({"Escape"}));
  });
  EXPECT_FALSE(TNoteEditorForm::EditNote(A, false, &Window));
  EXPECT_EQ(Width, 700);
  EXPECT_EQ(Height, 450);
}

// The toolbar item of that name; nullptr for none.
Gtk::ToolItem* ToolbarItem(Gtk::Toolbar& Bar, const std::string& Name) {
  for (int I = 0; I < Bar.get_n_items(); ++I)
    if (Bar.get_nth_item(I)->get_name() == Name) return Bar.get_nth_item(I);
  return nullptr;
}

TEST_F(NotePanelWindow, TheNoteDialogsToolbarIsCustomisedApartFromThePanels) {
  // Clears the stored layouts on every way out, a failed assertion included, so later tests get
  // the standard toolbars.
  const TScopeExit Designed([] { ToolbarConfigStore().Clear(); });
  TNoteDialogDriver Driver([&](TNoteEditorForm& F) {
    Gtk::Menu& Popup = F.View().CustomizePopup();
    EXPECT_EQ(Popup.get_children().size(), 1u) << "the dialog's menu offers no large images";
    Gtk::MenuItem* Item = ItemLabeled(Popup, AppendEllipsis(Translate("action_customize", "Customize")));
    ASSERT_NE(Item, nullptr);
    Gtk::ToolItem* Bold = ToolbarItem(F.View().Toolbar(), "BoldBtn");
    ASSERT_TRUE(Bold && Bold->get_visible());
    // This driver is set up before the menu item is activated, so that it is ready when the
    // customise form appears.
    TFormDriver<TToolbarEditForm> Customise([](TToolbarEditForm& E) { return E.SelectedList.get_mapped(); },
                                            [](TToolbarEditForm& E) { RemoveToolbarButton(E, "BoldBtn"); });
    Item->activate();
    // Three things must hold: the button was removed, the form has closed, and the open dialog's
    // toolbar already shows the result.
    EXPECT_TRUE(PumpUntil([&] { return Customise.Acted() && !ShownForm<TToolbarEditForm>() && !Bold->get_visible(); }));
    F.response(Gtk::RESPONSE_CANCEL);
  });
  EXPECT_FALSE(TNoteEditorForm::EditNote(A, false, &Window));
  // The dialog was cancelled, yet the layout is stored: customising does not depend on how the
  // note edit ends.
  const TTBToolBarState* State = ToolbarConfigStore().FindState(NoteEditorDialogToolbarSignature);
  ASSERT_NE(State, nullptr);
  EXPECT_TRUE(State->Customized());

  // The next dialog is built with the layout; the panel keeps its own.
  bool BoldShown = true, ItalicShown = false;
  TNoteDialogDriver Again([&](TNoteEditorForm& F) {
    Gtk::ToolItem* Bold = ToolbarItem(F.View().Toolbar(), "BoldBtn");
    Gtk::ToolItem* Italic = ToolbarItem(F.View().Toolbar(), "ItalicBtn");
    BoldShown = !Bold || Bold->get_visible();
    ItalicShown = Italic && Italic->get_visible();
    F.response(Gtk::RESPONSE_CANCEL);
  });
  EXPECT_FALSE(TNoteEditorForm::EditNote(A, false, &Window));
  EXPECT_FALSE(BoldShown);
  EXPECT_TRUE(ItalicShown);
  // The panel's toolbar has the same button name but is not touched by the dialog's layout.
  Gtk::ToolItem* PanelBold = ToolbarItem(Panel->Toolbar(), "BoldBtn");
  EXPECT_TRUE(PanelBold && PanelBold->get_visible());
}

}  // namespace
