// The preset dialogs.
#include "styles/gui/PresetForms.h"

#include <algorithm>

#include "foundation/FormStates.h"
#include "foundation/Localization.h"
#include "platform/Forms.h"
#include "platform/Screen.h"
#include "platform/gui/GtkForms.h"

namespace iw {

namespace {

// Runs the modal dialogs that edit the title and style of a topic, label or relation preset. Each
// Execute builds its form and hands it to RunPresetForm, which loads the preset, waits for the
// answer and writes back on OK. The base form makes the title row and the buttons, and each
// derived constructor then embeds its own style frame. The topic dialog alone keeps its place
// between runs, through an adapter that presents the GTK window to the form-state store as a
// TCustomForm.
constexpr std::string_view NodePresetFormName = "TNodePresetForm";

// The topic dialog's place as the form-state store keeps it.
class TPresetFormBounds : public TCustomForm {
 public:
  // Holds the window by reference, so an adapter must not outlive it; the callers make one on the
  // stack for a single call.
  explicit TPresetFormBounds(Gtk::Window& Window) : TCustomForm(NodePresetFormName, nullptr), FWindow(Window) {}
  TRect BoundsRect() const override {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    FWindow.get_position(Left, Top);
    FWindow.get_size(Width, Height);
    return TRect::FromBounds(Left, Top, Width, Height);
  }
  // The stored width and height are ignored because the dialog is not resizable and takes its size
  // from its content. The centring rule is cleared first, so that it does not compete with the
  // move.
  void SetBounds(int Left, int Top, int, int) override {
    FWindow.set_position(Gtk::WIN_POS_NONE);
    FWindow.move(Left, Top);
  }
  TFormBorderStyle BorderStyle() const override { return TFormBorderStyle::bsDialog; }
  TPosition Position() const override { return TPosition::poDesigned; }
  TWindowState WindowState() const override { return TWindowState::wsNormal; }
  void MakeFullyVisible() override {}

 private:
  Gtk::Window& FWindow;
};

// Works for a form with TitleEdit and Frame members and a preset with Title and GetStyle, where
// the frame must accept that style type. On any answer but OK the preset is left as it was.
template <class TForm, class TPreset>
bool RunPresetForm(TForm& Form, TPreset& Preset) {
  Form.TitleEdit.set_text(Preset.Title);
  Form.Frame.LoadFromStyle(Preset.GetStyle());
  Form.TitleEdit.grab_focus();
  const bool Ok = RunModalDialog(Form) == Gtk::RESPONSE_OK;
  if (Ok) {
    Preset.Title = Form.TitleEdit.get_text();
    Form.Frame.SaveToStyle(Preset.GetStyle());
  }
  return Ok;
}

}  // namespace

TStylePresetForm::TStylePresetForm(const std::string& Caption, Gtk::Window* Owner) : Gtk::Dialog(Caption, true) {
  // Without a given owner the active window is used. If there is none either, the dialog has no
  // parent to centre on and goes to the middle of the screen.
  if (!Owner) Owner = ActiveWindow(this);
  if (Owner) set_transient_for(*Owner);
  set_position(Owner ? Gtk::WIN_POS_CENTER_ON_PARENT : Gtk::WIN_POS_CENTER);
  set_resizable(false);
  set_border_width(static_cast<guint>(ScaleToScreen(8)));

  TitleLabel.set_text(Translate("title_title", "Title"));
  TitleLabel.set_mnemonic_widget(TitleEdit);
  TitleEdit.set_placeholder_text(Translate("title_title", "Title"));
  // Enter in the title field presses the default button, which set_default_response below makes
  // OK.
  TitleEdit.set_activates_default(true);
  TitleEdit.set_hexpand(true);
  TitleEdit.set_width_chars(20);
  FTitleRow.set_spacing(ScaleToScreen(8));
  FTitleRow.pack_start(TitleLabel, Gtk::PACK_SHRINK);
  FTitleRow.pack_start(TitleEdit, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Box& Content = *get_content_area();
  Content.set_spacing(ScaleToScreen(8));
  Content.pack_start(FTitleRow, Gtk::PACK_SHRINK);

  OKBtn = add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
  CancelBtn = add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  set_default_response(Gtk::RESPONSE_OK);
}

// To be called from the derived constructor's body, once its frame exists. The frame goes below
// the title row, and the final call shows both.
void TStylePresetForm::Embed(Gtk::Widget& Frame) {
  get_content_area()->pack_start(Frame, Gtk::PACK_SHRINK);
  show_all_children();
}

TNodePresetForm::TNodePresetForm(Gtk::Window* Owner)
    : TStylePresetForm(Translate("node_style_preset", "Topic Style Preset"), Owner) {
  Embed(Frame);
  // Back where the user left it; the first time centred on the screen.
  set_position(Gtk::WIN_POS_CENTER);
  // Restoring comes after set_position, because SetBounds clears the centring rule; in the other
  // order the rule would be set again over the restored place.
  TPresetFormBounds Bounds(*this);
  FormStateStore().RestoreFormBounds(Bounds);
}

void TNodePresetForm::SaveBounds() {
  TPresetFormBounds Bounds(*this);
  FormStateStore().SaveFormBounds(Bounds);
}

bool TNodePresetForm::Execute(TNodeStylePreset& Preset, Gtk::Window* Owner) {
  TNodePresetForm Form(Owner);
  const bool Ok = RunPresetForm(Form, Preset);
  // Stores the place after Cancel as well as OK, while the window still exists.
  Form.SaveBounds();
  return Ok;
}

TTextPresetForm::TTextPresetForm(Gtk::Window* Owner)
    : TStylePresetForm(Translate("label_style_preset", "Label Style Preset"), Owner) {
  Embed(Frame);
}

bool TTextPresetForm::Execute(TTextStylePreset& Preset, Gtk::Window* Owner) {
  TTextPresetForm Form(Owner);
  return RunPresetForm(Form, Preset);
}

TRelationPresetForm::TRelationPresetForm(Gtk::Window* Owner)
    : TStylePresetForm(Translate("relation_style_preset", "Relation Style Preset"), Owner) {
  Embed(Frame);
}

// Like the label dialog, this one stores no place, so each run starts where the base constructor
// puts it.
bool TRelationPresetForm::Execute(TRelationStylePreset& Preset, Gtk::Window* Owner) {
  TRelationPresetForm Form(Owner);
  return RunPresetForm(Form, Preset);
}

}  // namespace iw
