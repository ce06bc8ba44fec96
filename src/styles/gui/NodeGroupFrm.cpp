// The group border dialog, the group preset dialog and the group border style's editor.
#include "styles/gui/NodeGroupFrm.h"

#include <cairomm/surface.h>
#include <gdkmm/general.h>

#include <algorithm>

#include "foundation/CairoSurfaces.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/gui/GtkForms.h"
#include "styles/PresetPainters.h"

namespace iw {

namespace {

// The preset pictures, at 96 dpi.
constexpr int PresetImageWidth = 48;
constexpr int PresetImageHeight = 32;
// The list's room beyond its designed width, and below the frame.
constexpr int ExtraWidth = 32;
constexpr int ListRows = 4;

// The preset's picture on a transparent ground, so that the list's background shows through.
Glib::RefPtr<Gdk::Pixbuf> PresetPicture(const TNodeGroupStylePreset& Preset, int Width, int Height) {
  // A new ARGB32 image surface starts fully transparent, so what the preset does not paint stays
  // clear.
  const Cairo::RefPtr<Cairo::ImageSurface> Surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, Width, Height);
  {
    // The drawing wrapper lives in this inner block, so it is gone before the pixels are read back
    // through Surface.
    const TImageSurface Bitmap(Surface->cobj(), TAddRef{});
    TIWImagesDM* Images = IWImagesDM();
    // Width and Height come in already scaled, so the painter needs the matching factor: 144
    // pixels per inch gives 144 / 96.0 = 1.5. Without the image module the painter gets a null
    // image list.
    Preset.PaintPreview({Bitmap, ScreenPixelsPerInch() / 96.0, Images ? &Images->GetScreenToolImages() : nullptr},
                        nullptr);
  }
  Surface->mark_dirty();
  // The pixbuf gets its own copy of the pixels, so it does not depend on Surface after the return.
  return Gdk::Pixbuf::create(Surface, 0, 0, Width, Height);
}

}  // namespace

// ---- TNodeGroupForm

TNodeGroupForm::TNodeGroupForm() : TFormEx("TNodeGroupForm") {
  // A counter and not a flag, because BuildPresetList raises and lowers it too: it goes 1, 2, 1
  // there, and selections stay ignored until the constructor's own decrement.
  ++FCreating;
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("action_edit_group_border", "Edit Group Border"));
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(8)));

  GroupStyleFrame.set_halign(Gtk::ALIGN_CENTER);
  pack_start(GroupStyleFrame, Gtk::PACK_SHRINK);

  PresetsLbl.set_text(Translate("style_presets", "Style Presets"));
  PresetsLbl.set_xalign(0);
  PresetsLbl.set_mnemonic_widget(PresetsList);
  pack_start(PresetsLbl, Gtk::PACK_SHRINK);

  Gtk::TreeViewColumn& Column = PresetsList.AddColumn("");
  Column.pack_start(FPictureRenderer, false);
  // Moves the picture to the front of the column, ahead of what AddColumn put there.
  Column.reorder(FPictureRenderer, 0);
  // Finds the picture by the row's position, so FPresetImages must keep the order of the rows. The
  // range check covers a row drawn while there is no picture for it; the renderer is then cleared,
  // as it would otherwise repeat the picture of the row drawn before.
  Column.set_cell_data_func(FPictureRenderer, [this](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& It) {
    const auto Index = static_cast<size_t>(PresetsList.get_model()->get_path(It)[0]);
    FPictureRenderer.property_pixbuf() =
        Index < FPresetImages.size() ? FPresetImages[Index] : Glib::RefPtr<Gdk::Pixbuf>();
  });
  FPictureRenderer.set_fixed_size(ScaleToScreen(PresetImageWidth) + ScaleToScreen(4),
                                  ScaleToScreen(PresetImageHeight) + ScaleToScreen(4));
  PresetsList.SetReadOnly(true);
  PresetsList.set_headers_visible(false);
  PresetsList.SetEmptyListText(Translate("presets_browser_empty_list", "No Presets available (all deleted)"));
  // The connection is kept so that the destructor can cut it.
  FSelectionChanged = PresetsList.get_selection()->signal_changed().connect([this] { PresetSelectionChanged(); });
  FScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  FScroller.set_shadow_type(Gtk::SHADOW_IN);
  // Sets the least height of the list; the width of -1 leaves that to GTK. With a scale of 1 this
  // is 4 * (32 + 6) = 152 pixels, and longer lists scroll.
  FScroller.set_size_request(-1, ListRows * (ScaleToScreen(PresetImageHeight) + ScaleToScreen(6)));
  FScroller.add(PresetsList);
  pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);

  SetUpOkCancelButtons(FButtons, OKBtn, CancelBtn);
  pack_start(FButtons, Gtk::PACK_SHRINK);
  OnCloseQuery = [this] { return CloseQuery(); };

  show_all_children();
  // Measured after show_all_children, since hidden widgets ask for no room, and before the presets
  // are added, so their titles do not count. The measured size is used if no stored bounds could
  // be restored.
  int Minimum = 0, Natural = 0;
  get_preferred_width(Minimum, Natural);
  if (!FormStateStore().RestoreFormBounds(*this)) {
    int MinHeight = 0, NaturalHeight = 0;
    get_preferred_height(MinHeight, NaturalHeight);
    SetSize(Natural + ScaleToScreen(ExtraWidth), NaturalHeight);
  }
  BuildPresetList();
  // A drop-down list takes the focus through its button, which GTK hands on.
  OnShow = [this] { GroupStyleFrame.BorderStyleCombo.grab_focus(); };
  --FCreating;
}

// The members are destroyed after this body. Cutting the connection first keeps a selection change
// during the list's destruction from calling into a form that is partly gone.
TNodeGroupForm::~TNodeGroupForm() {
  FSelectionChanged.disconnect();
}

void TNodeGroupForm::BuildPresetList() {
  ++FCreating;
  const TNodeGroupStylePresets& Presets = NodeGroupStylePresets();
  FPresetImages.clear();
  PresetsList.Clear();
  const int Width = ScaleToScreen(PresetImageWidth), Height = ScaleToScreen(PresetImageHeight);
  for (int I = 0; I < Presets.GetCount(); ++I) {
    const TNodeGroupStylePreset& Preset = Presets.GetPresetOf(I);
    FPresetImages.push_back(PresetPicture(Preset, Width, Height));
    PresetsList.AddItem(Preset.Title, {}, I);
  }
  --FCreating;
}

// The signal also comes when the selection is cleared; the index is then negative and nothing is
// loaded.
void TNodeGroupForm::PresetSelectionChanged() {
  if (FCreating > 0) return;
  const int Index = PresetsList.ItemIndex();
  if (Index >= 0) ChoosePreset(Index);
}

// An index outside the presets is ignored: with five presets, 0 to 4 load a style, while -1 and 5
// return at once. Loading replaces all the values in the panel, including edits the user has made
// there.
void TNodeGroupForm::ChoosePreset(int Index) {
  const TNodeGroupStylePresets& Presets = NodeGroupStylePresets();
  if (Index < 0 || Index >= Presets.GetCount()) return;
  GroupStyleFrame.LoadFromStyle(Presets.GetPresetOf(Index).GetStyle());
  // unselect_all sends the same signal that led here from a click, so the handler is held off
  // while it runs.
  ++FCreating;
  PresetsList.get_selection()->unselect_all();
  --FCreating;
}

// Stores the size and place whether the dialog closes by OK or Cancel, and never refuses the
// close.
bool TNodeGroupForm::CloseQuery() {
  FormStateStore().SaveFormBounds(*this);
  return true;
}

// The panel works on its own values, so Editable is not touched before OK. The caller learns from
// the result whether its style was written.
bool TNodeGroupForm::Execute(TNodeGroupStyleEditable& Editable) {
  TNodeGroupForm Form;
  Form.GroupStyleFrame.LoadFromStyle(Editable.GetStyle());
  if (Form.ShowModal() != mrOk) return false;
  Form.GroupStyleFrame.SaveToStyle(Editable.GetStyle());
  return true;
}

// ---- TNodeGroupPresetForm

TNodeGroupPresetForm::TNodeGroupPresetForm(Gtk::Window* Owner)
    : TStylePresetForm(Translate("group_border_style_preset", "Group Border Style Preset"), Owner) {
  // Frame is a member of this class and does not exist yet while the base constructor runs, so it
  // is embedded from here.
  Embed(Frame);
}

// Title and style are loaded before the dialog runs and written back after OK. Any other response,
// closing the window included, returns before the first write.
bool TNodeGroupPresetForm::Execute(TNodeGroupStylePreset& Preset, Gtk::Window* Owner) {
  TNodeGroupPresetForm Form(Owner);
  Form.TitleEdit.set_text(Preset.Title);
  Form.Frame.LoadFromStyle(Preset.GetStyle());
  Form.TitleEdit.grab_focus();
  if (RunModalDialog(Form) != Gtk::RESPONSE_OK) return false;
  Preset.Title = Form.TitleEdit.get_text();
  Form.Frame.SaveToStyle(Preset.GetStyle());
  return true;
}

// ---- The editor of group border styles

TNodeGroupStyleEditableEditor::TNodeGroupStyleEditableEditor(TEditable& Element)
    : THVEditor(Element), FElement([&Element]() -> TNodeGroupStyleEditable& {
        auto* Editable = dynamic_cast<TNodeGroupStyleEditable*>(&Element);
        // FElement is a reference and must be bound in the initializer list, so the check sits in
        // a lambda called on the spot. The pointer form of the cast gives null on a wrong type,
        // which lets this throw EInvalidOperation in place of std::bad_cast.
        if (!Editable) throw EInvalidOperation("Invalid class typecast");
        return *Editable;
      }()) {}

bool TNodeGroupStyleEditableEditor::Execute() {
  return TNodeGroupForm::Execute(FElement);
}

namespace {
// The local static is built on the first call and keeps one address until the program ends.
// Registering and unregistering therefore pass the same pointer, and the factory can hold it in
// between.
const TEditorClass& NodeGroupEditorClass() {
  static const TEditorClass Class{
      TNodeGroupStyleEditableEditor::EditorKind,
      [](TEditable& Element) { return std::make_unique<TNodeGroupStyleEditableEditor>(Element); },
      "TNodeGroupStyleEditableEditor"};
  return Class;
}
}  // namespace

void InstallNodeGroupEditor() {
  EditorFactory().RegisterEditor(&NodeGroupEditorClass());
}

void UninstallNodeGroupEditor() {
  EditorFactory().UnregisterEditor(&NodeGroupEditorClass());
}

}  // namespace iw
