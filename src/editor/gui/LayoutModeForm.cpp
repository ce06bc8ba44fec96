// The layout mode dialog's widgets over TLayoutModeChoice.
#include "editor/gui/LayoutModeForm.h"

#include <gdkmm/general.h>
#include <gtkmm/cellrendererpixbuf.h>

#include <algorithm>

#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "platform/ImageLists.h"
#include "platform/Screen.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// Runs a modal dialog whose widgets mirror one FChoice object: the list and the radio buttons
// write the user's picks into it, and ShowGroups reads it back to rebuild the radio buttons for
// the mode now selected. ShowLayoutModeDialog drives the whole sequence: it builds the form,
// presets it from the caller's options, runs it and copies the result out on OK. FFilling is
// raised while the code itself changes the list, so that such a change is not taken for the
// user's. List rows stand in the order of FChoice.Items(), so a row number serves as the item
// index in both directions.
Glib::RefPtr<Gdk::Pixbuf> PictureOf(int Index) {
  TIWImagesDM* Images = IWImagesDM();
  if (!Images) return {};
  const TImageList& List = Images->ScaledLayoutImages();
  if (Index < 0 || Index >= List.Count()) return {};
  const Cairo::RefPtr<Cairo::ImageSurface> S = RasterToSurface(List.Get(Index), 1);
  return Gdk::Pixbuf::create(S, 0, 0, S->get_width(), S->get_height());
}

}  // namespace

TLayoutModeForm::TLayoutModeForm(uint16_t Argument) : TFormEx("TLayoutModeForm"), FChoice(Argument) {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(FChoice.Caption());
  set_spacing(ScaleToScreen(4));
  set_border_width(static_cast<guint>(ScaleToScreen(4)));

  FStore = Gtk::ListStore::create(FColumns);
  ListView.set_model(FStore);
  ListView.set_pixbuf_column(FColumns.Picture);
  ListView.set_text_column(FColumns.Caption);
  ListView.set_selection_mode(Gtk::SELECTION_BROWSE);
  ListView.set_columns(3);
  // Captions wrap below their pictures.
  TIWImagesDM* Images = IWImagesDM();
  ListView.set_item_width(Images ? Images->ScaledLayoutImages().Width() : ScaleToScreen(128));
  ListView.set_item_orientation(Gtk::ORIENTATION_VERTICAL);
  FSelectionChanged = ListView.signal_selection_changed().connect([this] { ListSelectionChanged(); });
  ListView.signal_item_activated().connect([this](const Gtk::TreeModel::Path&) { SetModalResult(mrOk); });
  // At most nine modes: three columns by three rows of pictures, all in view.
  FScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_NEVER);
  FScroller.set_shadow_type(Gtk::SHADOW_IN);
  FScroller.add(ListView);
  pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);

  FGroups.set_homogeneous(true);
  FGroups.set_spacing(ScaleToScreen(12));
  DirectionRadios.add(FDirectionBox);
  FlowRadios.add(FFlowBox);
  FGroups.pack_start(DirectionRadios, Gtk::PACK_EXPAND_WIDGET);
  FGroups.pack_start(FlowRadios, Gtk::PACK_EXPAND_WIDGET);
  pack_start(FGroups, Gtk::PACK_SHRINK);

  SetUpOkCancelButtons(FButtons, OKBtn, CancelBtn);
  pack_start(FButtons, Gtk::PACK_SHRINK);

  FillList();
  show_all_children();
  // Must follow show_all_children, which would make a frame visible again that FillGroup has just
  // hidden for a group without choices to show.
  ShowGroups();
  SetActiveControl(&ListView);
}

TLayoutModeForm::~TLayoutModeForm() {
  // The list reports a last selection change while it is taken apart.
  FSelectionChanged.disconnect();
}

void TLayoutModeForm::FillList() {
  FFilling = true;
  for (const TLayoutModeItem& I : FChoice.Items()) {
    Gtk::TreeModel::Row Row = *FStore->append();
    Row[FColumns.Picture] = PictureOf(I.ImageIndex);
    Row[FColumns.Caption] = I.Caption;
  }
  FFilling = false;
  SelectListItem(FChoice.ItemIndex());
}

// A negative index leaves the list without a selection. With FFilling raised ListSelectionChanged
// returns at once, so neither FChoice nor the radio groups follow from here; the constructor and
// Preset call ShowGroups themselves.
void TLayoutModeForm::SelectListItem(int Index) {
  FFilling = true;
  ListView.unselect_all();
  if (Index >= 0) {
    const Gtk::TreeModel::Path Path(std::to_string(Index));
    ListView.select_path(Path);
    ListView.set_cursor(Path, false);
  }
  FFilling = false;
}

void TLayoutModeForm::ListSelectionChanged() {
  if (FFilling) return;
  const std::vector<Gtk::TreeModel::Path> Selected = ListView.get_selected_items();
  // The list is flat, so the first number of the path is the row: with the third picture selected
  // it is 2. An empty selection is passed on as -1.
  FChoice.SelectItem(Selected.empty() ? -1 : Selected.front()[0]);
  ShowGroups();
}

void TLayoutModeForm::Preset(const TLayoutOptions& Options) {
  FChoice.Preset(Options);
  SelectListItem(FChoice.ItemIndex());
  ShowGroups();
}

void TLayoutModeForm::ShowGroups() {
  FillGroup(DirectionRadios, FDirectionBox, FDirectionButtons, FChoice.DirectionGroup(), true);
  FillGroup(FlowRadios, FFlowBox, FFlowButtons, FChoice.FlowGroup(), false);
}

void TLayoutModeForm::FillGroup(Gtk::Frame& Frame, Gtk::Box& Box,
                                std::vector<std::unique_ptr<Gtk::RadioButton>>& Buttons,
                                const TLayoutChoiceGroup& Group, bool Directions) {
  // The buttons are taken out of the box while they still exist; clearing the vector then destroys
  // them.
  for (auto& B : Buttons) Box.remove(*B);
  Buttons.clear();
  Frame.set_label(Group.Caption);
  Frame.set_visible(Group.Visible());
  Gtk::RadioButton::Group RadioGroup;
  for (size_t I = 0; I < Group.Values.size(); ++I) {
    const std::string Caption = Directions ? GetLayoutDirectionCaption(static_cast<TLayoutDirection>(Group.Values[I]))
                                           : GetLayoutFlowCaption(static_cast<TLayoutFlow>(Group.Values[I]));
    auto B = std::make_unique<Gtk::RadioButton>(RadioGroup, Caption);
    // Set before the handler is connected, so presetting a button does not report its own index
    // back to FChoice.
    B->set_active(static_cast<int>(I) == Group.ItemIndex);
    B->signal_toggled().connect([this, Directions, I, Btn = B.get()] {
      // Choosing a radio button toggles two of them, the one released and the one pressed, and
      // just the pressed one may report. The same holds while the group is built: activating
      // button 2 releases button 0, whose handler is already connected.
      if (!Btn->get_active()) return;
      if (Directions)
        FChoice.SelectDirection(static_cast<int>(I));
      else
        FChoice.SelectFlow(static_cast<int>(I));
    });
    Box.pack_start(*B, Gtk::PACK_SHRINK);
    B->show();
    Buttons.push_back(std::move(B));
  }
}

bool TLayoutModeForm::ShowLayoutModeDialog(TLayoutOptions& Options, uint16_t Argument) {
  TLayoutModeForm Form(Argument);
  Form.Preset(Options);
  if (Form.ShowModal() != mrOk) return false;
  Options.Assign(Form.Choice().Result());
  return true;
}

}  // namespace iw
