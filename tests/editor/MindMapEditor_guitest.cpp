// The editing control under a real display with real input: F2, typing and Enter, Escape, Tab and
// Escape, the style keys and their markup, live spelling with a suggestion chosen from its menu,
// the rich-text warning, dragging the add-child handle, and a file dropped from another window.
#include <glibmm/convert.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <cmath>
#include <string>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/SpellCheckers.h"
#include "editor/gui/ActionBars.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/TextViewSpelling.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"
#include "model/filers/IWFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ImageSources.h"
#include "platform/Pictures.h"
#include "platform/gui/GtkPlatform.h"

using namespace iw;
using namespace iwtest;

namespace {

// Every test starts from a fresh window holding one map control, with Root at the origin and its
// child A at (300, 0). Input goes out through xdotool to the X server and returns as GTK events,
// so Click, Keys and Type run the main loop for a while before the test looks at the model, the
// undo history or the widgets. Root and A are plain pointers into the map that Widget holds; a
// test whose step may replace the topics looks them up again by text.
class EditorWindow : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    Window.set_default_size(800, 600);
    Window.add(Widget);
    Map().InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map().GetCentralTheme(0);
    Root->SetPosition({0, 0});
    Root->SetLayoutMode(TLayoutMode::lmFree);
    A = Map().NewNode(Root, {300, 0});
    A->SetText("A", tfPlain);
    A->SetPosition({300, 0});
    Map().UpdateLayout();
    // Building the map must not count as history: the tests expect an undo count of exactly 1
    // after their own single edit.
    Map().ResetHistory("");
    Widget.show();
    ASSERT_TRUE(ShowAndFocus(Window));
    // A GTK widget reports a width of 1 until its first size allocation, and centering or mapping
    // points before that would give useless coordinates.
    ASSERT_TRUE(PumpUntil([&] { return Widget.get_allocated_width() > 100; }));
    // Halfway between Root at 0 and A at 300, so both topics are in view and can be clicked.
    Editor().CenterOnMapPoint({150, 0}, TScrollMotion::smJump);
    PumpFor(50);
  }
  TMindMap& Map() { return Widget.MindMap(); }
  TStorageMindMapEditor& Editor() { return Widget.Editor(); }
  // A map point in the window's coordinates, wherever the control sits in it.
  TPoint At(const TFloatPoint& P) {
    const TFloatPoint C = Editor().Transform().MapToClient(P);
    int X = 0, Y = 0;
    // GTK translates whole pixels only, so the point is rounded first. The result is relative to
    // the window, which is what MoveTo hands to xdotool.
    Widget.Canvas().translate_coordinates(Window, static_cast<int>(std::lround(C.X)),
                                          static_cast<int>(std::lround(C.Y)), X, Y);
    return {X, Y};
  }
  // Does not run the main loop, so a caller that needs GTK to see the motion has to pump
  // afterwards.
  bool MoveTo(TPoint P) { return Xdotool({"mousemove", "--window", Id(), std::to_string(P.X), std::to_string(P.Y)}); }
  bool Click(TPoint P) {
    // The click is skipped when the pointer could not be moved, so that it does not land wherever
    // the pointer happened to be.
    const bool Ok = MoveTo(P) && Xdotool({"click", "1"});
    PumpFor(100);
    return Ok;
  }
  bool Keys(const std::vector<std::string>& K) {
    const bool Ok = PressKeys(K);
    PumpFor(150);
    return Ok;
  }
  std::string Id() { return XWindowId(Window); }
  // F2 on A with its text selected, ready for typing.
  void StartEditingA() {
    // A regular topic, so that the formats typed are the only ones.
    Map().Selection().SelectElement(A);
    Map().StyleCommands().SetFontStyles({});
    // Drops whatever the style reset recorded, so that the test counts only its own edit.
    Map().ResetHistory("");
    ASSERT_TRUE(Click(At(A->Position())));
    ASSERT_TRUE(Keys({"F2"}));
    // Both conditions matter: keys sent while the edit is visible but not yet focused would go to
    // another widget.
    ASSERT_TRUE(PumpUntil([&] { return Widget.TextEdit().is_visible() && Widget.TextEdit().has_focus(); }));
    // With everything selected, the first typed character replaces the old "A" instead of being
    // added to it.
    ASSERT_TRUE(Keys({"ctrl+a"}));
  }
  bool Type(const std::string& Text) {
    const bool Ok = Xdotool({"type", "--delay", "30", Text});
    PumpFor(150);
    return Ok;
  }
  // Drags File from a window of another program and drops it at Target (client pixels of the map).
  void DragFileOnto(const std::string& File, TPoint Target) {
    // Source is a second top-level window of this same process, but the file still travels through
    // GTK's drag and drop as a URI list. It is local, so it disappears when the helper returns.
    Gtk::Window Source;
    Gtk::Button Handle("drag me");
    Source.add(Handle);
    Source.set_default_size(120, 60);
    Source.move(0, 0);
    Handle.drag_source_set({Gtk::TargetEntry("text/uri-list")}, Gdk::BUTTON1_MASK, Gdk::ACTION_COPY | Gdk::ACTION_LINK);
    // GTK asks for the data only when the target requests it, which happens while this helper
    // pumps the loop, so capturing File by reference holds.
    Handle.signal_drag_data_get().connect([&](const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& Data, guint,
                                              guint) { Data.set_uris({Glib::filename_to_uri(File)}); });
    Handle.show();
    Source.show();
    PumpFor(200);
    // Moves the map clear of the 120 by 60 source in the screen's corner, so neither window covers
    // the other. Target stays valid because it is relative to the map's window.
    Window.move(200, 100);
    PumpFor(200);
    const std::string SourceId = XWindowId(Source);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", SourceId, "60", "30"}));
    PumpFor(50);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    // GTK starts a drag only after the pointer has travelled past its threshold with the button
    // held. Ten steps of 3 pixels go from (63, 33) to (90, 60), and each pump lets GTK see the
    // motion.
    for (int I = 1; I <= 10; ++I) {
      ASSERT_TRUE(Xdotool({"mousemove", "--window", SourceId, std::to_string(60 + I * 3), std::to_string(30 + I * 3)}));
      PumpFor(30);
    }
    // Several motions over the target let it answer that it accepts the drop before the button
    // goes up. The last one is at Target.X + 4, which is therefore where the file lands.
    for (int I = 0; I < 5; ++I) {
      ASSERT_TRUE(MoveTo({Target.X + I, Target.Y}));
      PumpFor(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpFor(100);
  }
  // The character at Offset of the edit has the tag.
  bool HasTag(int Offset, const char* Tag) {
    // Offset counts characters from 0, not bytes: in "abcd" the "b" is at offset 1.
    auto Buffer = Widget.TextEdit().get_buffer();
    return Buffer->get_iter_at_offset(Offset).has_tag(Buffer->get_tag_table()->lookup(Tag));
  }

  Gtk::Window Window;
  // Declared after Window and so destroyed before it, which takes the control out of a container
  // that still exists.
  TMindMapEditorWidget Widget;
  TMindMapNode *Root = nullptr, *A = nullptr;
};

TEST_F(EditorWindow, TypingAndEnterIsOneEditTextStepAndEscapeLeavesNone) {
  ASSERT_TRUE(Click(At(A->Position())));
  ASSERT_EQ(Map().Selection().GetSelectedNode(), A);
  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(PumpUntil([&] { return Widget.TextEdit().is_visible() && Widget.TextEdit().has_focus(); }));
  ASSERT_TRUE(Keys({"ctrl+a"}));
  // The "ö" may be missing from the keyboard layout, in which case xdotool binds it to a spare key
  // for the moment; the longer delay gives the window time to notice the changed mapping.
  ASSERT_TRUE(Xdotool({"type", "--delay", "120", "Hello wörld"}));
  PumpFor(200);
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_FALSE(Widget.TextEdit().is_visible());
  EXPECT_NE(FindTopic(Map(), "Hello wörld"), nullptr) << DumpTopics(Map());
  // Eleven typed characters make one step, because the topic changes when the edit is accepted and
  // not with each key.
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Text");
  GrabWindow(Window)->save(std::string(IW_BINARY_DIR) + "/editor-after-edit.png", "png");

  // No click is needed here, since the topic is still selected after Return.
  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "xyz"}));
  PumpFor(100);
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_NE(FindTopic(Map(), "Hello wörld"), nullptr);

  // Tab adds a child and opens its text at once. Escape in that first edit takes the child away
  // again, and the history stays at the one earlier step.
  ASSERT_TRUE(Keys({"Tab"}));
  ASSERT_TRUE(PumpUntil([&] { return Widget.TextEdit().is_visible(); }));
  EXPECT_EQ(FindTopic(Map(), "Hello wörld")->GetChildCount(), 1);
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(FindTopic(Map(), "Hello wörld")->GetChildCount(), 0);
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(EditorWindow, StyleKeysGiveTheBackslashMarkup) {
  // The option is shared by the whole process, so it is set back at the end. With the warning on,
  // a dialog would take the keys that follow ctrl+b.
  EditorOptions().SetShowRichTextWarning(false);
  StartEditingA();
  // "b" selected and made bold; then italic for what is typed at the end.
  ASSERT_TRUE(Type("abc"));
  // After "abc" the caret is at 3; Left puts it at 2 and shift+Left selects characters 1 to 2, the
  // "b".
  ASSERT_TRUE(Keys({"Left", "shift+Left", "ctrl+b"}));
  EXPECT_TRUE(HasTag(1, "iw-bold"));
  EXPECT_FALSE(HasTag(0, "iw-bold"));
  // End drops the selection and goes behind the "c", so ctrl+i has no text to change and sets the
  // format of what is typed next.
  ASSERT_TRUE(Keys({"End", "ctrl+i"}));
  ASSERT_TRUE(Type("d"));
  EXPECT_TRUE(HasTag(3, "iw-italic"));
  EXPECT_FALSE(HasTag(2, "iw-italic"));
  GrabWindow(Window)->save(std::string(IW_BINARY_DIR) + "/editor-rich-edit.png", "png");
  ASSERT_TRUE(Keys({"Return"}));
  TMindMapNode* N = Map().Selection().GetSelectedNode();
  ASSERT_NE(N, nullptr);
  // The same marker opens and closes a style: \* around the bold "b", \/ around the italic "d". A
  // style that runs to the end of the text is closed as well.
  EXPECT_EQ(N->GetText(), "a\\*b\\*c\\/d\\/");
  EXPECT_EQ(N->GetTextFormat(), tfRichText);
  EXPECT_EQ(Map().GetUndoCount(), 1);

  // Opened again, the text shows its formats; an untouched edit records nothing.
  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(PumpUntil([&] { return Widget.TextEdit().is_visible(); }));
  // The markers have become tags again and are not part of the buffer, so the offsets match those
  // of the first edit.
  EXPECT_EQ(Widget.TextEdit().get_buffer()->get_text(), "abcd");
  EXPECT_TRUE(HasTag(1, "iw-bold"));
  EXPECT_TRUE(HasTag(3, "iw-italic"));
  ASSERT_TRUE(Keys({"Tab"}));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EditorOptions().SetShowRichTextWarning(true);
}

TEST_F(EditorWindow, ClickingAButtonOfTheWindowKeepsTheTypedText) {
  // A tool button that runs a command on the map, beside the map control.
  Gtk::Box Box(Gtk::ORIENTATION_VERTICAL);
  Gtk::Button AddChild("Add Child");
  // A click then leaves the keyboard focus in the text edit, so no loss of focus ends the edit;
  // the typed text has to be stored on the way to running the command.
  AddChild.set_can_focus(false);
  AddChild.signal_clicked().connect([&] { Editor().EditNewText(Map().StructureCommands().AddChild()); });
  // A GTK widget can have only one parent, so the control leaves the window before it is packed
  // into the box.
  Window.remove();
  Box.pack_start(AddChild, Gtk::PACK_SHRINK);
  Box.pack_start(Widget, Gtk::PACK_EXPAND_WIDGET);
  Window.add(Box);
  Box.show_all();
  PumpFor(200);
  StartEditingA();
  ASSERT_TRUE(Type("kept"));
  int X = 0, Y = 0;
  ASSERT_TRUE(AddChild.translate_coordinates(Window, 10, 10, X, Y));
  ASSERT_TRUE(Click({X, Y}));
  ASSERT_TRUE(PumpUntil([&] { return FindTopic(Map(), "kept") != nullptr; })) << DumpTopics(Map());
  // The child already exists, yet the newest step is still the text edit: adding the child is not
  // on the history while its own text is open.
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Text");
  EXPECT_EQ(FindTopic(Map(), "kept")->GetChildCount(), 1) << "then the command ran";
  // Box and AddChild are locals and die before the fixture's Widget, so the control goes back into
  // Window first.
  Window.remove();
  Box.remove(Widget);
  Window.add(Widget);
}

TEST_F(EditorWindow, RichTextWarningShowsUntilTheUserOptsOut) {
  EditorOptions().SetShowRichTextWarning(true);
  StartEditingA();
  ASSERT_TRUE(Type("ab"));
  ASSERT_TRUE(Keys({"shift+Left"}));
  bool Seen = false;
  // The poll has to run before ctrl+b is sent, because the dialog may hold the test in a main loop
  // of its own until it is answered. Timeouts fire in such a loop too.
  sigc::connection Poll = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* D = dynamic_cast<Gtk::MessageDialog*>(W); D && D->get_mapped()) {
            Seen = true;
            // Ticking the check box before responding is the opt-out that the option is checked
            // for below.
            for (Gtk::Widget* C : D->get_message_area()->get_children())
              if (auto* Box = dynamic_cast<Gtk::CheckButton*>(C)) Box->set_active(true);
            D->response(Gtk::RESPONSE_OK);
            return false;
          }
        return true;
      },
      50);
  ASSERT_TRUE(Keys({"ctrl+b"}));
  ASSERT_TRUE(PumpUntil([&] { return Seen; }));
  // The handler refers to the local Seen, so it must not outlive this test.
  Poll.disconnect();
  EXPECT_FALSE(EditorOptions().ShowRichTextWarning());
  // The edit stays open with its format, and takes the keyboard again.
  ASSERT_TRUE(PumpUntil([&] { return Widget.TextEdit().has_focus(); }));
  EXPECT_TRUE(Editor().InplaceEditor().Editing());
  // A click elsewhere ends the edit and keeps the change.
  ASSERT_TRUE(Click(At({150, 250})));
  EXPECT_FALSE(Editor().InplaceEditor().Editing());
  EXPECT_EQ(FindTopic(Map(), "a\\*b\\*")->GetTextFormat(), tfRichText);
  EditorOptions().SetShowRichTextWarning(true);
}

TEST_F(EditorWindow, MisspelledWordIsUnderlinedAndASuggestionReplacesIt) {
  TTempDir Dir;
  // Of the words typed below only "tset" is missing from this list.
  TIWSpellChecker Checker(WriteTestDictionary(Dir.Path(), {"a", "test", "is", "this"}));
  StartEditingA();
  ASSERT_TRUE(Type("this is a tset"));
  ASSERT_NE(Widget.InplaceEditor().Spelling(), nullptr);
  using TR = TTextViewSpelling::TCharRange;
  // "this is a " is 10 characters long and "tset" has 4, hence the range {10, 4}. The underline
  // may come some time after the typing, so it is waited for.
  ASSERT_TRUE(PumpUntil([&] { return Widget.InplaceEditor().Spelling()->Underlined() == std::vector<TR>{{10, 4}}; }));
  EXPECT_TRUE(HasTag(11, "iw-misspelled"));
  EXPECT_FALSE(HasTag(8, "iw-misspelled"));
  GrabWindow(Window)->save(std::string(IW_BINARY_DIR) + "/editor-spelling.png", "png");

  Gtk::TextView& View = Widget.TextEdit();
  // A text that fits is shown from its top, also when the view scrolled to the caret while the
  // text wrapped at the edit's old width.
  const Glib::RefPtr<Gtk::Adjustment> Scroll = View.get_vadjustment();
  ASSERT_TRUE(PumpUntil([&] { return Scroll->get_upper() <= Scroll->get_page_size(); }));
  // An adjustment limits its value to the upper bound less the page size. When the text fits, that
  // leaves only 0, so 11 is refused.
  Scroll->set_value(11);
  EXPECT_EQ(Scroll->get_value(), 0);
  Gdk::Rectangle R;
  // The place of the "s" in "tset" is taken from buffer to widget to window coordinates, at half
  // the line's height, so the right click falls inside the word.
  View.get_iter_location(View.get_buffer()->get_iter_at_offset(11), R);
  int X = 0, Y = 0, WX = 0, WY = 0;
  View.buffer_to_window_coords(Gtk::TEXT_WINDOW_WIDGET, R.get_x(), R.get_y() + R.get_height() / 2, X, Y);
  View.translate_coordinates(Window, X, Y, WX, WY);
  ASSERT_TRUE(MoveTo({WX, WY}));
  ASSERT_TRUE(Xdotool({"click", "3"}));
  ASSERT_TRUE(PumpUntil([&] {
    TTextViewSpelling* S = Widget.InplaceEditor().Spelling();
    return S && S->Menu() && S->Menu()->get_mapped();
  }));
  EXPECT_TRUE(Editor().InplaceEditor().Editing()) << "the menu does not end the edit";
  // Down picks the menu's first entry, which is expected to be "test".
  ASSERT_TRUE(PressKeys({"Down", "Return"}));
  ASSERT_TRUE(PumpUntil([&] { return View.get_buffer()->get_text() == "this is a test"; }))
      << View.get_buffer()->get_text();
  // Return must reach the text edit and not the closing menu, so the focus has to be back first.
  ASSERT_TRUE(PumpUntil([&] { return View.has_focus(); }));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_FALSE(Editor().InplaceEditor().Editing());
  EXPECT_NE(FindTopic(Map(), "this is a test"), nullptr);
}

TEST_F(EditorWindow, TheActionBarOfAControlOutsideAnEditorFormIsEmpty) {
  Map().Selection().SelectElement(A);
  PumpFor(50);
  Editor().ShowActionBar();
  TElementActionBar* Bar = Widget.ActionBar(TActionBarKind::abkTopic);
  ASSERT_NE(Bar, nullptr);
  EXPECT_EQ(Bar->Host(), nullptr) << "no form around the control";
  EXPECT_TRUE(Bar->ShownItems().empty());
  // Closes the popover before the fixture takes down the control it belongs to.
  Bar->popdown();
  PumpFor(50);
}

TEST_F(EditorWindow, DraggingHandleZeroAddsAChildAtTheDropPoint) {
  ASSERT_TRUE(Click(At(A->Position())));
  ASSERT_TRUE(Editor().Tools().GetTool(nctAddChild).Visible);
  // Read only after the click, because the handle sits beside the selected topic.
  const TPoint From = At(Editor().Tools().GetToolPosition(nctAddChild));
  const TFloatPoint Goal{550, 180};
  const TPoint To = At(Goal);
  ASSERT_TRUE(MoveTo(From));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  for (int I = 1; I <= 6; ++I) {
    // Multiplying before dividing makes the sixth step land exactly on To, whatever the integer
    // division loses in between.
    ASSERT_TRUE(MoveTo({From.X + (To.X - From.X) * I / 6, From.Y + (To.Y - From.Y) * I / 6}));
    PumpFor(20);
  }
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  PumpFor(100);
  // The drag may have replaced the topic objects, so the old pointer is not used again.
  A = FindTopic(Map(), "A");
  ASSERT_EQ(A->GetChildCount(), 1);
  // Map points are rounded to whole pixels on the way to the pointer, so the position is compared
  // with some tolerance.
  EXPECT_NEAR(A->GetChild(0)->Position().X, Goal.X, 3);
  EXPECT_NEAR(A->GetChild(0)->Position().Y, Goal.Y, 3);
  // The new child opens with its text in edit; only after Return is the step on the history
  // checked.
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_EQ(Map().GetUndoCaption(), "Add Topic");
}

TEST_F(EditorWindow, FileDroppedFromAnotherWindowBecomesALinkedTopic) {
  TTempDir Dir;
  const std::string File = Dir.File("Notes.txt");
  WriteFile(File, "x");
  // A failed ASSERT inside a helper leaves only the helper; this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(DragFileOnto(File, At({150, 250})));
  ASSERT_TRUE(PumpUntil([&] { return FindTopic(Map(), "Notes.txt") != nullptr; }));
  TMindMapNode* N = FindTopic(Map(), "Notes.txt");
  EXPECT_TRUE(N->HasLink());
  // The drag helper releases 4 pixels right of its target, and at zoom 1 that makes 150 + 4 = 154.
  EXPECT_NEAR(N->Position().X, 154, 3);
}

TEST_F(EditorWindow, PictureFileDroppedOnATopicOffersItsMenu) {
  TTempDir Dir;
  SetImageSourceCache(std::make_unique<TImageSourceCache>(Dir.File("sources")));
  TFileBasedImageStore Store(Dir.File("images"));
  // The map keeps a pointer to the local Store, and the map outlives this test, so the pointer is
  // replaced before the end.
  Map().SetImageCache(&Store);
  const std::string File = Dir.File("photo.png");
  TPngImage::FromRaster(TRasterImage(48, 32, 0xFF3366CC), true).SaveToFile(File);
  ASSERT_NO_FATAL_FAILURE(DragFileOnto(File, At(A->Position())));
  ASSERT_TRUE(PumpUntil([&] { return Widget.ImageDropMenu() && Widget.ImageDropMenu()->get_mapped(); }));
  std::vector<std::string> Captions;
  // Entries without a label, such as separators, are left out of the comparison.
  for (Gtk::Widget* W : Widget.ImageDropMenu()->get_children())
    if (auto* Item = dynamic_cast<Gtk::MenuItem*>(W); Item && !Item->get_label().empty())
      Captions.push_back(Item->get_label());
  EXPECT_EQ(Captions, (std::vector<std::string>{"Add Image in Topic", "Add Image", "Add Icon", "Link to Image File",
                                                "Link Child to Image File"}));
  // Down and Return choose the first entry, "Add Image in Topic", which gives A an embedded image
  // key.
  ASSERT_TRUE(Keys({"Down", "Return"}));
  ASSERT_TRUE(PumpUntil([&] { return !FindTopic(Map(), "A")->GetEmbeddedImageKey().empty(); }));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  Map().SetImageCache(&NullImageStore());
  SetImageSourceCache(nullptr);
}

}  // namespace
