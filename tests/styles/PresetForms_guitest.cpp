// The preset dialogs on a real display, driven with real input (xdotool): a topic preset's title,
// shape, font and fill changed by keyboard and mouse and kept on OK, the same changes dropped on
// Cancel, and the label and relation dialogs writing what their frames show.
#include "styles/gui/PresetForms.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/colorchooserdialog.h>

#include <functional>

#include "foundation/ColorSelectors.h"
#include "foundation/FormStates.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"

using namespace iw;
using namespace iwtest;

namespace {

template <class TD>
TD* ShownDialog() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped())
      if (auto* D = dynamic_cast<TD*>(W)) return D;
  return nullptr;
}

// Runs Action on the dialog of type TD once it is on screen and focused, from inside its modal
// loop; cancels it after a while should the action leave it open, so a failing test cannot hang.
template <class TD>
class TPresetDialogDriver {
 public:
  explicit TPresetDialogDriver(std::function<void(TD&)> Action) {
    FPoll = Glib::signal_timeout().connect(
        [this, Action] {
          TD* D = ShownDialog<TD>();
          if (!D || FActed) return !FActed;
          FActed = true;
          if (!ShowAndFocus(*D)) ADD_FAILURE() << "the dialog did not take the focus";
          Action(*D);
          return false;
        },
        50);
    FRescue = Glib::signal_timeout().connect(
        [] {
          if (TD* D = ShownDialog<TD>()) {
            ADD_FAILURE() << "the dialog stayed open";
            D->response(Gtk::RESPONSE_CANCEL);
          }
          return false;
        },
        20000);
  }
  ~TPresetDialogDriver() {
    FPoll.disconnect();
    FRescue.disconnect();
  }
  TPresetDialogDriver(const TPresetDialogDriver&) = delete;
  TPresetDialogDriver& operator=(const TPresetDialogDriver&) = delete;
  bool Acted() const noexcept { return FActed; }

 private:
  sigc::connection FPoll, FRescue;
  bool FActed = false;
};

bool Focus(Gtk::Widget& W) {
  W.grab_focus();
  return PumpUntil([&] { return W.has_focus(); });
}

// Picks the colour right of the first one in the open colour dialog of Button, by keyboard.
bool PickColourByKeyboard(THVColorSelectorButton& Button) {
  if (!Focus(Button) || !PressKeys({"space"})) return false;
  if (!PumpUntil([&] { return Button.ColorDialog() && Button.ColorDialog()->get_mapped(); })) return false;
  if (!ShowAndFocus(*Button.ColorDialog())) return false;
  return PressKeys({"Right", "Return", "Return"}) && PumpUntil([&] { return !Button.ColorDialog(); });
}

// A topic preset with a blue fill and the default shape (drop shadow round rectangle).
void MakeTopicPreset(TNodeStylePreset& Preset) {
  Preset.Title = "Plain";
  TNodeStyle& S = Preset.GetStyle();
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

  ASSERT_TRUE(Focus(D.TitleEdit));
  ASSERT_TRUE(PressKeys({"ctrl+a", "B", "o", "x"}));
  ASSERT_TRUE(Focus(F.BorderStyleCombo));
  ASSERT_TRUE(PressKeys({"Down"}));
  EXPECT_EQ(F.BorderStyleCombo.ItemIndex(), sbsEllipse);
  EXPECT_TRUE(F.CheckBox(TNodeStyleAttr::nsaShape).get_active()) << "a chosen shape is the preset's own";
  ASSERT_TRUE(Focus(F.Font.BoldCheck));
  ASSERT_TRUE(PressKeys({"space"}));
  ASSERT_TRUE(ClickWidget(F.Font.ItalicCheck));
  EXPECT_TRUE(PumpUntil([&] { return F.Font.ItalicCheck.get_active(); }));
  EXPECT_TRUE(F.CheckBox(TNodeStyleAttr::nsaFont).get_active());
  ASSERT_TRUE(PickColourByKeyboard(F.FillColorBtn));
  EXPECT_NE(F.FillColorBtn.SelectedColor(), 0xFF0000u);
}

}  // namespace

TEST(PresetFormsGui, TopicPresetTakesWhatTheUserChangedOnOk) {
  TNodeStylePreset Preset;
  MakeTopicPreset(Preset);
  TColor Picked = 0;
  TPresetDialogDriver<TNodePresetForm> Driver([&](TNodePresetForm& D) {
    EditTopicDialog(D);
    Picked = D.Frame.FillColorBtn.SelectedColor();
    EXPECT_EQ(D.get_title(), "Topic Style Preset");
    ASSERT_TRUE(ClickWidget(*D.OKBtn));
  });
  EXPECT_TRUE(TNodePresetForm::Execute(Preset));
  EXPECT_TRUE(Driver.Acted());

  const TNodeStyle& S = Preset.GetStyle();
  EXPECT_EQ(Preset.Title, "Box");
  EXPECT_EQ(S.GetAssignedFlags(), TNodeStyleAttr::nsaFillColor | TNodeStyleAttr::nsaShape | TNodeStyleAttr::nsaFont);
  EXPECT_EQ(S.GetBorderStyle(), sbsEllipse);
  EXPECT_EQ(S.GetFontStyles(), fsBold | fsItalic);
  EXPECT_EQ(S.GetFillColor(), Picked);
  EXPECT_NE(FormStateStore().FindState(nullptr, "TNodePresetForm"), nullptr) << "the dialog keeps its place";
}

TEST(PresetFormsGui, CancelLeavesThePresetAsItWas) {
  TNodeStylePreset Preset;
  MakeTopicPreset(Preset);
  TPresetDialogDriver<TNodePresetForm> Driver([&](TNodePresetForm& D) {
    EditTopicDialog(D);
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
  EXPECT_EQ(S.RawBorderStyle(), sbsDropRoundRect);
  EXPECT_EQ(S.RawFontStyles(), 0);

  // Escape cancels as well.
  TPresetDialogDriver<TNodePresetForm> Escape([&](TNodePresetForm& D) {
    ASSERT_TRUE(Focus(D.Frame.BorderStyleCombo));
    ASSERT_TRUE(PressKeys({"Down", "Escape"}));
  });
  EXPECT_FALSE(TNodePresetForm::Execute(Preset));
  EXPECT_EQ(S.GetAssignedFlags(), TNodeStyleAttrs(TNodeStyleAttr::nsaFillColor));
}

TEST(PresetFormsGui, LabelAndRelationDialogsSaveTheirFrames) {
  TTextStylePreset Label;
  Label.Title = "Note";
  TPresetDialogDriver<TTextPresetForm> TextDriver([&](TTextPresetForm& D) {
    EXPECT_EQ(D.get_title(), "Label Style Preset");
    EXPECT_EQ(D.Frame.FillColorBtn.SelectedColor(), clWhite) << "the default fill shows white";
    ASSERT_TRUE(ClickWidget(D.Frame.MakeTransparentBtn));
    ASSERT_TRUE(Focus(D.Frame.CallOutCombo));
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
  TPresetDialogDriver<TRelationPresetForm> RelationDriver([&](TRelationPresetForm& D) {
    EXPECT_EQ(D.get_title(), "Relation Style Preset");
    ASSERT_TRUE(Focus(D.Frame.LineWidthTracker));
    ASSERT_TRUE(PressKeys({"Right", "Right"}));
    EXPECT_TRUE(D.Frame.CheckBox(TRelationStyleAttr::rsaLineWidth).get_active());
    ASSERT_TRUE(Focus(D.Frame.CheckBox(TRelationStyleAttr::rsaPathStyle)));
    ASSERT_TRUE(PressKeys({"space"}));
    ASSERT_TRUE(ClickWidget(*D.OKBtn));
  });
  const int Start = LineWidthToPosition(Relation.GetStyle().GetLineWidth());
  EXPECT_TRUE(TRelationPresetForm::Execute(Relation));
  const TRelationStyle& R = Relation.GetStyle();
  EXPECT_EQ(R.GetAssignedFlags(), TRelationStyleAttr::rsaLineWidth | TRelationStyleAttr::rsaPathStyle);
  EXPECT_FLOAT_EQ(R.GetLineWidth(), static_cast<float>(PositionToLineWidth(Start + 2)));
  EXPECT_EQ(Relation.Title, "");
}
