// The preset dialogs on a real display, driven with real input (xdotool): a topic preset's title,
// shape, font and fill changed by keyboard and mouse and kept on OK, the same changes dropped on
// Cancel, and the label and relation dialogs writing what their frames show.
#include "styles/gui/PresetForms.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/colorchooserdialog.h>
#include <gtkmm/window.h>

#include <functional>

#include "foundation/ColorSelectors.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "gui/DialogDrivers.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"

using namespace iw;
using namespace iwtest;

namespace {

// Gives W the keyboard focus (a list's focus lies on a widget inside it).
bool Focus(Gtk::Widget& W) {
  W.grab_focus();
  // A widget that is in no window has itself as its toplevel, so the cast gives null and the
  // result is false.
  auto* Top = dynamic_cast<Gtk::Window*>(W.get_toplevel());
  // The focus is waited for while events are handled, as keys sent earlier could land in another
  // widget.
  return Top && PumpUntil([&] {
           Gtk::Widget* F = Top->get_focus();
           return F && (F == &W || F->is_ancestor(W));
         });
}

// Picks the colour right of the first one in the open colour dialog of Button, by keyboard.
bool PickColourByKeyboard(THVColorSelectorButton& Button) {
  if (!Focus(Button) || !PressKeys({"space"})) return false;
  // The dialog must be mapped and focused before keys are sent, otherwise they would go to the
  // window behind it.
  if (!PumpUntil([&] { return Button.ColorDialog() && Button.ColorDialog()->get_mapped(); })) return false;
  if (!ShowAndFocus(*Button.ColorDialog())) return false;
  // The pick counts as done when ColorDialog() is null again, so the caller reads the button's
  // colour after the dialog has closed.
  return PressKeys({"Right", "Return", "Return"}) && PumpUntil([&] { return !Button.ColorDialog(); });
}

// A topic preset with a blue fill and the default shape (drop shadow round rectangle).
void MakeTopicPreset(TNodeStylePreset& Preset) {
  Preset.Title = "Plain";
  TNodeStyle& S = Preset.GetStyle();
  // The fill is the one attribute the preset assigns itself, so any further flag found later comes
  // from the dialog. The high byte of a colour is blue, which makes 0xFF0000 blue.
  S.SetAssignedFlags(TNodeStyleAttr::nsaFillColor);
  S.SetFillColor(0xFF0000);
}

// Edits the open topic dialog: title typed, shape one down by keyboard, bold by keyboard, italic
// by mouse, the fill picked in the colour dialog by keyboard.
void EditTopicDialog(TNodePresetForm& D) {
  TNodeStyleFrame& F = D.Frame;
  EXPECT_EQ(D.TitleEdit.get_text(), "Plain");
  EXPECT_TRUE(F.CheckBox(TNodeStyleAttr::nsaFillColor).get_active());
  EXPECT_FALSE(F.CheckBox(TNodeStyleAttr::nsaShape).get_active());
  EXPECT_EQ(F.FillColorBtn.SelectedColor(), 0xFF0000u);

  // A failing ASSERT leaves this function but not the caller, which goes on to press its closing
  // button, so the dialog does not stay open. Ctrl+A selects the old title, so the typed letters
  // replace it.
  ASSERT_TRUE(Focus(D.TitleEdit));
  ASSERT_TRUE(PressKeys({"ctrl+a", "B", "o", "x"}));
  ASSERT_TRUE(Focus(F.BorderStyleCombo));
  // One row down from the drop shadow round rectangle is the ellipse. The selection also ticks the
  // shape's check box, which was clear when the dialog opened.
  ASSERT_TRUE(PressKeys({"Down"}));
  EXPECT_EQ(F.BorderStyleCombo.ItemIndex(), sbsEllipse);
  EXPECT_TRUE(F.CheckBox(TNodeStyleAttr::nsaShape).get_active()) << "a chosen shape is the preset's own";
  ASSERT_TRUE(Focus(F.Font.BoldCheck));
  ASSERT_TRUE(PressKeys({"space"}));
  ASSERT_TRUE(ClickWidget(F.Font.ItalicCheck));
  // The click arrives as an event, so its effect is waited for before the font's check box is
  // read.
  EXPECT_TRUE(PumpUntil([&] { return F.Font.ItalicCheck.get_active(); }));
  EXPECT_TRUE(F.CheckBox(TNodeStyleAttr::nsaFont).get_active());
  ASSERT_TRUE(PickColourByKeyboard(F.FillColorBtn));
  // Which colour lies to the right is up to the colour dialog, so the test asks only for a
  // different one; the caller reads the actual value.
  EXPECT_NE(F.FillColorBtn.SelectedColor(), 0xFF0000u);
}

// The program's images, so the lists and the transparency button show their icons.
class PresetFormsGui : public testing::Test {
 protected:
  TIWImagesDM Images;
};

}  // namespace

TEST_F(PresetFormsGui, TopicPresetTakesWhatTheUserChangedOnOk) {
  TNodeStylePreset Preset;
  MakeTopicPreset(Preset);
  TColor Picked = 0;
  // The driver is set up before Execute, because Execute returns only after the dialog has closed
  // and the steps must run in between.
  TDialogDriver<TNodePresetForm> Driver([&](TNodePresetForm& D) {
    GrabWindow(D)->save(IW_BINARY_DIR "/NodePresetForm.png", "png");
    EditTopicDialog(D);
    // The colour is read while the dialog is open, to be compared with the preset after Execute.
    Picked = D.Frame.FillColorBtn.SelectedColor();
    EXPECT_EQ(D.get_title(), "Topic Style Preset");
    ASSERT_TRUE(ClickWidget(*D.OKBtn));
  });
  EXPECT_TRUE(TNodePresetForm::Execute(Preset));
  // Shows that the steps really ran, as the expectations inside them would otherwise go unchecked
  // without notice.
  EXPECT_TRUE(Driver.Acted());

  const TNodeStyle& S = Preset.GetStyle();
  EXPECT_EQ(Preset.Title, "Box");
  // The flags are compared as a whole: attributes the frame displays but the user left alone must
  // not become the preset's own.
  EXPECT_EQ(S.GetAssignedFlags(), TNodeStyleAttr::nsaFillColor | TNodeStyleAttr::nsaShape | TNodeStyleAttr::nsaFont);
  EXPECT_EQ(S.GetBorderStyle(), sbsEllipse);
  EXPECT_EQ(S.GetFontStyles(), TFontStyle::fsBold | TFontStyle::fsItalic);
  EXPECT_EQ(S.GetFillColor(), Picked);
  EXPECT_NE(FormStateStore().FindState(nullptr, "TNodePresetForm"), nullptr) << "the dialog keeps its place";
}

TEST_F(PresetFormsGui, CancelLeavesThePresetAsItWas) {
  TNodeStylePreset Preset;
  MakeTopicPreset(Preset);
  TDialogDriver<TNodePresetForm> Driver([&](TNodePresetForm& D) {
    EditTopicDialog(D);
    // The transparency button replaces the colour just picked with clNone, one more change for
    // Cancel to drop.
    ASSERT_TRUE(ClickWidget(D.Frame.MakeTransparentBtn));
    EXPECT_EQ(D.Frame.FillColorBtn.SelectedColor(), clNone);
    ASSERT_TRUE(ClickWidget(*D.CancelBtn));
  });
  EXPECT_FALSE(TNodePresetForm::Execute(Preset));
  EXPECT_TRUE(Driver.Acted());

  const TNodeStyle& S = Preset.GetStyle();
  EXPECT_EQ(Preset.Title, "Plain");
  EXPECT_EQ(S.GetAssignedFlags(), TNodeStyleAttrs(TNodeStyleAttr::nsaFillColor));
  EXPECT_EQ(S.GetFillColor(), 0xFF0000u);
  // The values are checked besides the flags, so a shape or font written without its flag would be
  // noticed too.
  EXPECT_EQ(S.RawBorderStyle(), sbsDropRoundRect);
  EXPECT_EQ(S.RawFontStyles(), TFontStyles{});

  // Escape cancels as well; the dialog opens where it was left.
  TFormState& Place = FormStateStore().FindOrAddState(nullptr, "TNodePresetForm");
  // The stored place is changed before the dialog is made, which then has to open at 140, 90.
  Place.Left = 140;
  Place.Top = 90;
  TDialogDriver<TNodePresetForm> Escape([&](TNodePresetForm& D) {
    int X = 0, Y = 0;
    D.get_position(X, Y);
    EXPECT_EQ(X, 140);
    EXPECT_EQ(Y, 90);
    ASSERT_TRUE(Focus(D.Frame.BorderStyleCombo));
    // Down changes the shape first, so Escape has a change to discard.
    ASSERT_TRUE(PressKeys({"Down", "Escape"}));
  });
  EXPECT_FALSE(TNodePresetForm::Execute(Preset));
  EXPECT_EQ(S.GetAssignedFlags(), TNodeStyleAttrs(TNodeStyleAttr::nsaFillColor));
}

TEST_F(PresetFormsGui, LabelAndRelationDialogsSaveTheirFrames) {
  TTextStylePreset Label;
  Label.Title = "Note";
  TDialogDriver<TTextPresetForm> TextDriver([&](TTextPresetForm& D) {
    EXPECT_EQ(D.get_title(), "Label Style Preset");
    EXPECT_EQ(D.Frame.FillColorBtn.SelectedColor(), clWhite) << "the default fill shows white";
    // Clicking the button also assigns the fill colour, as the flags after OK show, although the
    // preset began with the default fill.
    ASSERT_TRUE(ClickWidget(D.Frame.MakeTransparentBtn));
    ASSERT_TRUE(Focus(D.Frame.CallOutCombo));
    // End chooses the last callout in the list, which is tcsLine.
    ASSERT_TRUE(PressKeys({"End"}));
    // Enter in the title presses OK.
    ASSERT_TRUE(Focus(D.TitleEdit));
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_TRUE(TTextPresetForm::Execute(Label));
  EXPECT_EQ(Label.GetStyle().GetAssignedFlags(), TTextStyleAttr::tsaFillColor | TTextStyleAttr::tsaCallout);
  EXPECT_EQ(Label.GetStyle().GetFillColor(), clNone);
  EXPECT_EQ(Label.GetStyle().GetCallout(), tcsLine);

  TRelationStylePreset Relation;
  TDialogDriver<TRelationPresetForm> RelationDriver([&](TRelationPresetForm& D) {
    EXPECT_EQ(D.get_title(), "Relation Style Preset");
    ASSERT_TRUE(Focus(D.Frame.LineWidthTracker));
    // Each key press moves the tracker one position, and the movement ticks the width's check box.
    ASSERT_TRUE(PressKeys({"Right", "Right"}));
    EXPECT_TRUE(D.Frame.CheckBox(TRelationStyleAttr::rsaLineWidth).get_active());
    // Ticking the box alone assigns the path style, without a new value being chosen.
    ASSERT_TRUE(Focus(D.Frame.CheckBox(TRelationStyleAttr::rsaPathStyle)));
    ASSERT_TRUE(PressKeys({"space"}));
    ASSERT_TRUE(ClickWidget(*D.OKBtn));
  });
  // The starting position is read before Execute, because OK overwrites the width. The tracker
  // counts in positions, so the expected width is that of the start plus two, converted back.
  const int Start = LineWidthToPosition(Relation.GetStyle().GetLineWidth());
  EXPECT_TRUE(TRelationPresetForm::Execute(Relation));
  const TRelationStyle& R = Relation.GetStyle();
  EXPECT_EQ(R.GetAssignedFlags(), TRelationStyleAttr::rsaLineWidth | TRelationStyleAttr::rsaPathStyle);
  EXPECT_FLOAT_EQ(R.GetLineWidth(), static_cast<float>(PositionToLineWidth(Start + 2)));
  // OK accepts a preset without a title and leaves the title empty.
  EXPECT_EQ(Relation.Title, "");
}

TEST_F(PresetFormsGui, LevelOnlyFramesShowLabelsInPlaceOfTheirForcedChecks) {
  Gtk::Window Window;
  Gtk::Box Box{Gtk::ORIENTATION_HORIZONTAL};
  TNodeStyleFrame Node;
  TRelationStyleFrame Relation;
  Box.pack_start(Node);
  Box.pack_start(Relation);
  Window.add(Box);
  Node.HideLevelOnlyFields();
  // The second call is deliberate: hiding twice must give the same result as hiding once.
  Node.HideLevelOnlyFields();
  Node.HideFontGroup();
  Relation.HideLevelOnlyFields();
  // show_all would bring hidden children back unless they are exempt from it, so it is called
  // after the Hide calls to prove that they stay hidden.
  Window.show_all();
  ASSERT_TRUE(ShowAndFocus(Window));
  GrabWindow(Window)->save(IW_BINARY_DIR "/LevelOnlyStyleFrames.png", "png");

  EXPECT_FALSE(Node.FontGroup.get_visible());
  for (TNodeStyleAttr A : {TNodeStyleAttr::nsaAlign, TNodeStyleAttr::nsaShape, TNodeStyleAttr::nsaStrokeStyle}) {
    EXPECT_FALSE(Node.CheckBox(A).get_visible());
    EXPECT_TRUE(Node.LevelOnlyLabel(A).get_mapped());
  }
  EXPECT_EQ(Node.LevelOnlyLabel(TNodeStyleAttr::nsaShape).get_text(), "Border Style");
  // The border width can still be chosen on a level, so it keeps its check box and its label stays
  // hidden.
  EXPECT_TRUE(Node.CheckBox(TNodeStyleAttr::nsaBorderWidth).get_mapped());
  EXPECT_FALSE(Node.LevelOnlyLabel(TNodeStyleAttr::nsaBorderWidth).get_visible());
  EXPECT_EQ(Relation.LevelOnlyLabel(TRelationStyleAttr::rsaTargetArrow).get_text(), "Target Arrow");
  EXPECT_FALSE(Relation.CheckBox(TRelationStyleAttr::rsaPathStyle).get_visible());
  EXPECT_TRUE(Relation.CheckBox(TRelationStyleAttr::rsaColor).get_mapped());

  // Whatever the user touches, a level style keeps its forced values.
  int Changes = 0;
  // The handler counts the reports: loading a style must give none, and one click on a check box
  // exactly one.
  Relation.OnChange = [&](TRelationStyleFrame& Sender) {
    EXPECT_EQ(&Sender, &Relation);
    ++Changes;
  };
  TRelationStyle Level;
  Relation.LoadFromStyle(Level);
  EXPECT_EQ(Changes, 0) << "loading reports nothing";
  ASSERT_TRUE(ClickWidget(Relation.CheckBox(TRelationStyleAttr::rsaColor)));
  EXPECT_TRUE(PumpUntil([&] { return Changes == 1; }));
  Relation.SaveToStyle(Level);
  // The colour flag comes from the click. The line style, path style and both arrows were not
  // touched, yet they are assigned on saving, because the frame forces them for a level.
  EXPECT_EQ(Level.GetAssignedFlags(), TRelationStyleAttr::rsaLineStyle | TRelationStyleAttr::rsaPathStyle |
                                          TRelationStyleAttr::rsaSourceArrow | TRelationStyleAttr::rsaTargetArrow |
                                          TRelationStyleAttr::rsaColor);
}
