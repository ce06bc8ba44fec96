// The style panel: its sections and what each control does (StylePanelsSelection.cpp shows the
// selection).
#include "styles/gui/StylePanels.h"

#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/overlay.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/Dictionaries.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/gui/ImageSpeedButtons.h"
#include "foundation/gui/SegmentedControlWidgets.h"
#include "model/basics/HlsColors.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Screen.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/ImageListViews.h"
#include "styles/StylingUtils.h"
#include "styles/gui/MapStyleFrm.h"
#include "styles/gui/StylingCombos.h"

namespace iw {

namespace {

// The state name under which RestoreState and SaveState find this panel's values. Renaming it or
// one of the two value names makes stored settings fall back to their defaults.
constexpr const char* StateName = "TStylePanel";
constexpr const char* AutoDeriveEnabledValue = "AutoDeriveStrokeColor.Enabled";
constexpr const char* AutoDeriveMessagesValue = "AutoDeriveStrokeColor.Messages";

// The icon is managed, so it goes with the button. GTK may leave out the image of a button that
// also has a label, depending on the desktop settings; set_always_show_image keeps it visible for
// buttons such as Presets and Add, which have both.
void SetIcon(Gtk::Button& Button, const TImageList* Images, int Index) {
  auto* Icon = Gtk::make_managed<TImageListIcon>(Images, Index);
  Button.set_image(*Icon);
  Button.set_always_show_image(true);
}

// A titled hint of Title with an empty text.
void SetHint(Gtk::Widget& W, const std::string& Title) {
  ShowWidgetHint(W, MakeTitledHint(Title, ""), scNone);
}

// A square of the image size and a margin of 4 pixels (scaled) plus one.
void SizeImageButton(TImageSpeedButton& B, const TImageList* Images) {
  B.SetImages(Images);
  // Without an image list a width of 16 is assumed, so the button still gets a usable size. Where
  // ScaleToScreen(4) gives 4, images 16 pixels wide make a square of 16 + 4 + 1 = 21.
  const int Side = (Images ? Images->Width() : 16) + ScaleToScreen(4) + 1;
  B.set_size_request(Side, Side);
}

}  // namespace

// The order of the steps in the body matters. The images come first because the builders hand
// FImages to icons and segments; the size groups come before BuildSections because AddRow adds to
// them; ConnectCommands follows BuildSections because it uses the segment pointers and the Default
// buttons made there, and because the initial set_active calls of the combos must not send
// commands to the map. Map is kept by reference and has to outlive the panel.
TStylePanel::TStylePanel(TMindMap& Map)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      CopyStyleBtn(*Gtk::make_managed<TImageSpeedButton>()),
      PasteStyleBtn(*Gtk::make_managed<TImageSpeedButton>()),
      ClearBtn(*Gtk::make_managed<TImageSpeedButton>()),
      FMap(Map),
      FShapeValues(TopicShapeSegmentValues()),
      FLineStyleValues(LineStyleSegmentValues()),
      FSourceArrowValues(ArrowSegmentValues()),
      FTargetArrowValues(ArrowSegmentValues()),
      FBorderWidthItems(TopicBorderWidthItems()) {
  // IWImagesDM may return null, and the panel is then built without the screen's images; code that
  // reads FImages directly tests it first.
  if (TIWImagesDM* DM = IWImagesDM()) FImages = &DM->GetScreenToolImages();
  // The style rule below selects by this name, so the two must change together.
  set_name("StylePanel");
  // Narrow combos, so that the font row and its Default button fit the inspector's default width.
  static const bool CssInstalled = [] {
    // Runs once per process, however many panels are made, since the provider is added to the
    // screen and not to one widget. A second panel finds the static already set.
    auto Css = Gtk::CssProvider::create();
    Css->load_from_data("#StylePanel combobox button { padding-left: 4px; padding-right: 2px; }");
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), Css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return true;
  }();
  (void)CssInstalled;
  // AddRow picks one of these groups by section, with indexes 0 to 2. They have to exist before
  // the first row is added.
  for (auto& Column : FDefaultColumns) Column = Gtk::SizeGroup::create(Gtk::SIZE_GROUP_HORIZONTAL);
  BuildToolbar();
  BuildSections();
  // The observer keeps FImages and the icons already built in step when the image size changes
  // later.
  if (TIWImagesDM* DM = IWImagesDM())
    FImageObserver = DM->AddImageSizeObserver([this](TIWImagesDM&) { ApplyImageSize(); });
  ConnectCommands();
  RestoreState();
  // The toggled handler is already connected here, but it acts only if the button differs from
  // FAutoDerive. Setting the button to that same value therefore neither flips the setting nor
  // uses up a notice.
  AutoDeriveStrokeColorBtn.set_active(FAutoDerive);
  for (Gtk::Box* Section : {&FontPanel, &ShapePanel, &LabelPanel, &NodeGroupPanel, &ColorPanel, &MinSizePanel,
                            &ImagePanel, &RelationPanel, &MindMapPanel}) {
    // The first refresh shows the sections of the selection.
    Section->hide();
    // A later show_all on the panel or its window would otherwise reveal the sections that do not
    // fit the selection. It has to come after BuildSections, because show_all does nothing on a
    // widget with this flag and the contents of the sections would stay hidden.
    Section->set_no_show_all(true);
    pack_start(*Section, Gtk::PACK_SHRINK);
  }
}

TStylePanel::~TStylePanel() = default;

// A linear search by the name given to AddDefault. An unknown name gives null, so callers have to
// test the result.
TImageSpeedButton* TStylePanel::DefaultButton(std::string_view Name) const {
  for (const auto& [N, B] : FDefaults)
    if (N == Name) return B;
  return nullptr;
}

// ---- Construction

void TStylePanel::BuildToolbar() {
  // The bar is packed before the constructor packs the sections, which puts it at the top of the
  // panel.
  auto* Bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
  Bar->set_border_width(2);
  for (Gtk::Button* B : {&PresetsBtn, &AddPresetBtn}) {
    B->set_image_position(Gtk::POS_TOP);
    B->set_relief(Gtk::RELIEF_NONE);
    Bar->pack_start(*B, Gtk::PACK_SHRINK);
  }
  PresetsBtn.set_label(Translate("style_presets_condensed", "Presets"));
  SetIcon(PresetsBtn, FImages, ToolImageIndex(TToolImage::Presets));
  AddPresetBtn.set_label(Translate("action_add", "Add"));
  SetIcon(AddPresetBtn, FImages, ToolImageIndex(TToolImage::AddPreset));
  Bar->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  for (TImageSpeedButton* B : {&CopyStyleBtn, &PasteStyleBtn, &ClearBtn}) {
    // These three get their size and image list here but no image index, unlike the buttons from
    // MakeImageButton.
    SizeImageButton(*B, FImages);
    B->set_valign(Gtk::ALIGN_CENTER);
    Bar->pack_start(*B, Gtk::PACK_SHRINK);
  }
  // Shown or not as a whole: the editor form binds the buttons (and with them their visibility).
  Bar->show_all();
  pack_start(*Bar, Gtk::PACK_SHRINK);
}

// The label belongs to the caller and is only configured and packed here; the same reference comes
// back. Text goes in as plain text, so captions need no escaping.
Gtk::Label& TStylePanel::AddLabel(Gtk::Box& Section, Gtk::Label& Label, const std::string& Text) {
  // No label shows "&" as an access key.
  Label.set_text(Text);
  Label.set_use_underline(false);
  Label.set_xalign(0);
  Label.set_margin_top(8);
  Label.set_margin_start(6);
  Section.pack_start(Label, Gtk::PACK_SHRINK);
  Label.show();
  return Label;
}

// Builds two nested boxes: an outer row in the section and an inner box for the controls, which
// starts with First. The inner box is returned, so whatever a caller packs into it counts towards
// the common width, while AddDefault climbs to the outer box and puts its button after that width.
// Packing a Default button into the returned box instead would break the alignment.
Gtk::Box& TStylePanel::AddRow(Gtk::Box& Section, Gtk::Widget& First) {
  auto* Row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  Row->set_margin_start(6);
  Row->set_margin_top(4);
  auto* Controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
  Controls->pack_start(First, Gtk::PACK_SHRINK);
  Row->pack_start(*Controls, Gtk::PACK_SHRINK);
  Section.pack_start(*Row, Gtk::PACK_SHRINK);
  // The section is recognised by its address: relations use group 1, the map's options group 2 and
  // the remaining sections share group 0. Wide controls in one group thus do not push the Default
  // buttons of another outwards.
  const int Column = &Section == &RelationPanel ? 1 : &Section == &MindMapPanel ? 2 : 0;
  FDefaultColumns[Column]->add_widget(*Controls);
  return *Controls;
}

// Returns the overlay that now holds Button, and this is what must go into the row; Button itself
// already has a parent after this call.
Gtk::Widget& TStylePanel::MarkedColorButton(THVColorSelectorButton& Button, int Marker) {
  auto* Marked = Gtk::make_managed<Gtk::Overlay>();
  Marked->add(Button);
  auto* Icon = Gtk::make_managed<TImageListIcon>(FImages, Marker);
  Icon->set_halign(Gtk::ALIGN_END);
  Icon->set_valign(Gtk::ALIGN_CENTER);
  Icon->set_margin_end(8);
  Marked->add_overlay(*Icon);
  // Clicks on the marker reach the button.
  Marked->set_overlay_pass_through(*Icon, true);
  return *Marked;
}

// The combo uses the same cell renderers for its open list and for its closed field, so the icon
// is packed once and the cell function decides at drawing time whether it shows. The function
// reads FImages on each call and so picks up a new image list without being connected again. Combo
// and the panel are captured by reference and pointer and must outlive the connection.
void TStylePanel::ShowIconInField(Gtk::ComboBoxText& Combo, int Image) {
  auto* Renderer = Gtk::make_managed<Gtk::CellRendererPixbuf>();
  Combo.pack_start(*Renderer, false);
  // pack_start places the renderer behind the text renderer that the combo already has; position 0
  // moves the icon in front of the text.
  Combo.reorder(*Renderer, 0);
  Combo.set_cell_data_func(*Renderer, [this, &Combo, Renderer, Image](const Gtk::TreeModel::const_iterator&) {
    // While the list is open its items are drawn; the field alone is drawn while it is closed.
    const bool InField = !Combo.property_popup_shown().get_value();
    // Hiding the renderer, rather than giving it an empty image, keeps the list items from
    // reserving room for the icon.
    Renderer->property_visible() = InField && FImages;
    if (InField && FImages) Renderer->property_surface() = RasterToSurface(FImages->Get(Image), FImages->DeviceScale());
  });
  // The icon's visibility depends on whether the list is open, which changes the width of the
  // cells, so the combo has to be measured again on both opening and closing.
  Combo.property_popup_shown().signal_changed().connect([&Combo] { Combo.queue_resize(); });
}

// Called when the image size changes. It fetches the new list and walks the widget tree, handing
// the list to each icon and image button it meets; they keep their own image index, so nothing has
// to know which picture belongs where.
void TStylePanel::ApplyImageSize() {
  TIWImagesDM* DM = IWImagesDM();
  if (!DM) return;
  FImages = &DM->GetScreenToolImages();
  // Buttons, segments, markers and icons of every section, whether they show or not.
  std::function<void(GtkWidget*)> Retake = [&](GtkWidget* W) {
    // Glib::wrap gives the C++ object of a widget, which lets dynamic_cast tell the panel's own
    // classes from plain GTK widgets. A widget of neither class is passed over, but its children
    // are still visited.
    Gtk::Widget* Widget = Glib::wrap(W);
    if (auto* Icon = dynamic_cast<TImageListIcon*>(Widget)) Icon->SetImage(FImages, Icon->Index());
    if (auto* Button = dynamic_cast<TImageSpeedButton*>(Widget)) Button->SetImages(FImages);
    // forall also visits the internal children of a container, which foreach would leave out. The
    // callback is a plain C function, so the recursive function object travels through the data
    // pointer; that is sound because forall returns before Retake goes out of scope.
    if (GTK_IS_CONTAINER(W))
      gtk_container_forall(
          GTK_CONTAINER(W), [](GtkWidget* Child, gpointer Data) { (*static_cast<decltype(Retake)*>(Data))(Child); },
          &Retake);
  };
  Retake(GTK_WIDGET(gobj()));
  for (Gtk::Box* Section : {&FontPanel, &ShapePanel, &LabelPanel, &NodeGroupPanel, &ColorPanel, &MinSizePanel,
                            &ImagePanel, &RelationPanel, &MindMapPanel})
    Retake(GTK_WIDGET(Section->gobj()));
  // The icons in these fields are painted by a cell function and are not widgets, so the walk
  // above cannot reach them. A new measurement makes the combos draw them from the new list.
  for (Gtk::ComboBoxText* Combo : {&BorderWidthCombo, &LineWidthCombo, &PaddingCombo}) Combo->queue_resize();
}

// The segmented control is created on a Fixed container, which serves as its place in the row.
TSegmentedControl& TStylePanel::AddSegments(Gtk::Box& Row, int Count) {
  auto* Place = Gtk::make_managed<Gtk::Fixed>();
  Row.pack_start(*Place, Gtk::PACK_SHRINK);
  return TSegmentedControl::CreateOnPanel(*Place, Count, FImages);
}

// The button is managed and belongs to the container it is packed into, so the caller has to pack
// it.
TImageSpeedButton& TStylePanel::MakeImageButton(int ImageIndex) {
  auto* B = Gtk::make_managed<TImageSpeedButton>();
  SizeImageButton(*B, FImages);
  B->SetImageIndex(ImageIndex);
  B->set_valign(Gtk::ALIGN_CENTER);
  return *B;
}

// Row has to be the inner box returned by AddRow. Name does double duty: it is the widget name,
// and ConnectCommands looks it up in the table of Default buttons to learn which values to clear.
// A name without an entry in that table leaves the button without a click action.
TImageSpeedButton& TStylePanel::AddDefault(Gtk::Box& Row, const char* Name) {
  TImageSpeedButton& B = MakeImageButton(ToolImageIndex(TToolImage::Default));
  B.set_name(Name);
  SetHint(B, Translate("default_button_title", "Default"));
  // Beside the row's controls, in the section's column.
  auto* Outer = dynamic_cast<Gtk::Box*>(Row.get_parent());
  B.set_margin_start(8);
  (Outer ? Outer : &Row)->pack_start(B, Gtk::PACK_SHRINK);
  FDefaults.emplace_back(Name, &B);
  return B;
}

// Clears the combo first, so it can be filled again without doubling the items. The rows keep the
// order of Items; the change handlers rely on this when they use the active row number as an index
// into the same list.
void TStylePanel::FillWidthCombo(Gtk::ComboBoxText& Combo, std::span<const int> Items) {
  Combo.remove_all();
  for (int V : Items) Combo.append(WidthItemText(V));
}

// Each section follows one pattern: a label, rows made with AddRow, Default buttons from
// AddDefault, and a show_all on the section at the end. The rows of segments pass an empty box as
// the first widget because AddRow needs one. No command is connected yet, so filling combos and
// setting their active rows here leaves the map alone.
void TStylePanel::BuildSections() {
  using enum TSegmentSelectionMode;
  // Font: the style toggles, size and alignment.
  AddLabel(FontPanel, FontLbl, Translate("text_style_font", "Font"));
  auto* FontRowStart = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Box& FontRow = AddRow(FontPanel, *FontRowStart);
  FontStyleSegments = &AddSegments(FontRow, 4);
  FontStyleSegments->SetSelectionMode(smToggles);
  for (int I = 0; I < 4; ++I) {
    FontStyleSegments->SetSegmentImageIndex(I, ToolImageIndex(TToolImage::Bold) + I);
    FontStyleSegments->SetSegmentHint(I, MakeTitledHint(GetFontStyleCaption(I), ""));
  }
  FillFontSizeCombo(FontSizeCombo);
  SetHint(FontSizeCombo, Translate("font_size_title", "Font size"));
  FontRow.pack_start(FontSizeCombo, Gtk::PACK_SHRINK);
  AddDefault(FontRow, "DefaultFontBtn");
  auto* AlignStart = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Box& AlignRow = AddRow(FontPanel, *AlignStart);
  AlignSegments = &AddSegments(AlignRow, 4);
  AlignSegments->SetSelectionMode(smSingle);
  for (int I = 0; I < 4; ++I) {
    // The position of a segment is not used as the alignment value; AlignOfSegment translates it.
    // The OnChange handler uses the same function, so picture and command agree.
    const int Align = AlignOfSegment(I);
    AlignSegments->SetSegmentImageIndex(I, GetTextAlignImageIndex(Align));
    AlignSegments->SetSegmentHint(I, MakeTitledHint(GetTextAlignCaption(Align), ""));
  }
  AddDefault(AlignRow, "DefaultAlignmentBtn");
  FontPanel.show_all();

  // Shape: the recent shapes, dash style and border width.
  AddLabel(ShapePanel, ShapeLbl, Translate("mindmap_topic", "Topic"));
  auto* ShapeStart = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Box& ShapeRow = AddRow(ShapePanel, *ShapeStart);
  // The four segments get no pictures here; RelabelShapes is called for that at the end of this
  // section, since they depend on the type of the selected element.
  ShapeSegments = &AddSegments(ShapeRow, 4);
  ShapeSegments->SetSelectionMode(smSingle);
  SetIcon(BorderStyleDropDown, FImages, ToolImageIndex(TToolImage::BorderStyle));
  BorderStyleDropDown.set_relief(Gtk::RELIEF_NONE);
  ShapeRow.pack_start(BorderStyleDropDown, Gtk::PACK_SHRINK);
  AddDefault(ShapeRow, "DefaultBorderStyleBtn");
  auto* DashStart = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Box& DashRow = AddRow(ShapePanel, *DashStart);
  DashSegments = &AddSegments(DashRow, 4);
  DashSegments->SetSelectionMode(smSingle);
  for (int I = 0; I < 4; ++I) {
    DashSegments->SetSegmentImageIndex(I, GetStrokeStyleImageIndex(I));
    DashSegments->SetSegmentHint(I, MakeTitledHint(GetStrokeStyleCaption(I), ""));
  }
  AddDefault(DashRow, "DefaultStrokeStyleBtn");
  FillWidthCombo(BorderWidthCombo, TopicBorderWidthItems());
  BorderWidthCombo.set_active(0);
  SetHint(BorderWidthCombo, Translate("node_style_border_width", "Border Width"));
  ShowIconInField(BorderWidthCombo, 91);
  Gtk::Box& WidthRow = AddRow(ShapePanel, BorderWidthCombo);
  AddDefault(WidthRow, "DefaultBorderWidthBtn");
  ShapePanel.show_all();
  RelabelShapes(etNode);

  // Call-out of free texts.
  AddLabel(LabelPanel, CallOutLbl, Translate("text_style_callout_style", "Call-out style"));
  auto* CallOutStart = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Box& CallOutRow = AddRow(LabelPanel, *CallOutStart);
  CallOutSegments = &AddSegments(CallOutRow, 3);
  CallOutSegments->SetSelectionMode(smSingle);
  for (int I = 0; I < 3; ++I) {
    // Works like the font styles: the images of the call-out styles must follow CalloutNone
    // without a gap, in the order of the style values that the handler casts from the segment
    // index.
    CallOutSegments->SetSegmentImageIndex(I, ToolImageIndex(TToolImage::CalloutNone) + I);
    CallOutSegments->SetSegmentHint(I, MakeTitledHint(GetCalloutCaption(I), ""));
  }
  AddDefault(CallOutRow, "DefaultCallOutBtn");
  LabelPanel.show_all();

  // Group border margin.
  for (int V : PaddingItems()) PaddingCombo.append(std::to_string(V));
  SetHint(PaddingCombo, Translate("group_border_style_margin", "Margin"));
  ShowIconInField(PaddingCombo, ToolImageIndex(TToolImage::Padding));
  AddRow(NodeGroupPanel, PaddingCombo);
  NodeGroupPanel.show_all();

  // Colours.
  AddLabel(ColorPanel, ColorLabel, Translate("relation_style_color", "Color"));
  for (THVColorSelectorButton* B : {&FillColorBtn, &StrokeColorBtn, &TextColorBtn}) B->set_size_request(90, -1);
  // The overlay goes into the row, not the button, since MarkedColorButton has already made the
  // button a child of the overlay.
  Gtk::Box& FillRow = AddRow(ColorPanel, MarkedColorButton(FillColorBtn, ToolImageIndex(TToolImage::FillMarker)));
  SetHint(FillColorBtn, Translate("node_style_fill_color", "Fill Color"));
  SetIcon(MakeTransparentBtn, FImages, ToolImageIndex(TToolImage::MakeTransparent));
  SetHint(MakeTransparentBtn, Translate("color_make_transparent", "Make transparent"));
  SetIcon(PaletteColorBtn, FImages, ToolImageIndex(TToolImage::PaletteColor));
  SetHint(PaletteColorBtn, Translate("undoable_op_apply_palette_color", "Apply Palette Color"));
  FillRow.pack_start(MakeTransparentBtn, Gtk::PACK_SHRINK);
  FillRow.pack_start(PaletteColorBtn, Gtk::PACK_SHRINK);
  AddDefault(FillRow, "DefaultFillColorBtn");
  FStrokeRow = &AddRow(ColorPanel, MarkedColorButton(StrokeColorBtn, ToolImageIndex(TToolImage::LineMarker)));
  SetHint(StrokeColorBtn, Translate("node_style_stroke_color", "Stroke Color"));
  AutoDeriveStrokeColorBtn.set_image(
      *Gtk::make_managed<TImageListIcon>(FImages, ToolImageIndex(TToolImage::AutoDerive)));
  SetHint(AutoDeriveStrokeColorBtn,
          Translate("custom_style_editor_derive_stroke_color", "Derive stroke color when selecting fill color."));
  FStrokeRow->pack_start(AutoDeriveStrokeColorBtn, Gtk::PACK_SHRINK);
  AddDefault(*FStrokeRow, "DefaultStrokeColorBtn");
  FTextRow = &AddRow(ColorPanel, MarkedColorButton(TextColorBtn, ToolImageIndex(TToolImage::TextMarker)));
  SetHint(TextColorBtn, Translate("text_color_title", "Text Color"));
  AddDefault(*FTextRow, "DefaultTextColorBtn");
  ColorPanel.show_all();

  // Minimum size.
  AddLabel(MinSizePanel, SizeLbl, Translate("node_style_minimum_size", "Minimum Size"));
  // Holds references to the panel's own widgets, so that width and height go through the same loop
  // and get identical rows. They differ in picture, hint and Default button.
  struct TSizeRow {
    Gtk::Entry& Edit;
    Gtk::Button& Down;
    Gtk::Button& Up;
    int Image;
    std::string Hint;
    const char* Default;
  };
  for (const TSizeRow& R :
       {TSizeRow{MinWidthEdit, MinWidthDown, MinWidthUp, 157, Translate("node_style_minimum_width", "Minimum Width"),
                 "DefaultMinWidthBtn"},
        TSizeRow{MinHeightEdit, MinHeightDown, MinHeightUp, 158,
                 Translate("node_style_minimum_height", "Minimum Height"), "DefaultMinHeightBtn"}}) {
    auto* Pic = Gtk::make_managed<TImageListIcon>(FImages, R.Image);
    Gtk::Box& Row = AddRow(MinSizePanel, *Pic);
    // At most four characters can be typed, so the largest entry is 9999. The digits purpose is
    // merely a hint to input methods and rejects nothing; the text is parsed in MinSizeChanged.
    R.Edit.set_max_length(4);
    R.Edit.set_width_chars(5);
    R.Edit.set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
    SetHint(R.Edit, R.Hint);
    R.Down.set_image_from_icon_name("pan-start-symbolic");
    R.Up.set_image_from_icon_name("pan-end-symbolic");
    Row.pack_start(R.Edit, Gtk::PACK_SHRINK);
    Row.pack_start(R.Down, Gtk::PACK_SHRINK);
    Row.pack_start(R.Up, Gtk::PACK_SHRINK);
    AddDefault(Row, R.Default);
  }
  MinSizePanel.show_all();

  // Clipping of pictures.
  AddLabel(ImagePanel, ImageLabel, Translate("image_crop_to_shape_title", "Crop Image to Shape"));
  auto* ClipStart = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Box& ClipRow = AddRow(ImagePanel, *ClipStart);
  ClipSegments = &AddSegments(ClipRow, 6);
  ClipSegments->SetSelectionMode(smSingle);
  for (int I = 0; I < 6; ++I) {
    ClipSegments->SetSegmentImageIndex(I, GetImageClipImageIndex(I));
    ClipSegments->SetSegmentHint(I, MakeTitledHint(GetImageClipCaption(I), ""));
  }
  ImagePanel.show_all();

  // Relations.
  AddLabel(RelationPanel, RelationLabel, Translate("relation_style_dialog_default_title", "Relation Style"));
  auto* PathStart = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Box& PathRow = AddRow(RelationPanel, *PathStart);
  PathStyleSegments = &AddSegments(PathRow, 4);
  PathStyleSegments->SetSelectionMode(smSingle);
  for (int I = 0; I < 4; ++I) {
    PathStyleSegments->SetSegmentImageIndex(I, GetPathStyleImageIndex(I));
    PathStyleSegments->SetSegmentHint(I, MakeTitledHint(GetPathStyleCaption(I), ""));
  }
  AddDefault(PathRow, "DefaultPathStyleBtn");
  // Segments is a reference to the member pointer, so the assignment in the loop fills
  // LineStyleSegments, SourceArrowSegments or TargetArrowSegments. Those pointers have to be set
  // before ConnectCommands uses them.
  struct TRecentRow {
    TSegmentedControl*& Segments;
    Gtk::Button& Dropdown;
    TRecentSegments& Values;
    int (*Icon)(int);
    std::string (*Caption)(int);
    const char* Default;
  };
  for (const TRecentRow& R : {TRecentRow{LineStyleSegments, LineStyleDropdown, FLineStyleValues, GetLineStyleImageIndex,
                                         GetLineStyleCaption, "DefaultLineStyleBtn"},
                              TRecentRow{SourceArrowSegments, SourceArrowDropdown, FSourceArrowValues,
                                         GetSourceArrowImageIndex, GetArrowStyleCaption, "DefaultSourceArrowBtn"},
                              TRecentRow{TargetArrowSegments, TargetArrowDropdown, FTargetArrowValues,
                                         GetTargetArrowImageIndex, GetArrowStyleCaption, "DefaultTargetArrowBtn"}}) {
    auto* Start = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    Gtk::Box& Row = AddRow(RelationPanel, *Start);
    R.Segments = &AddSegments(Row, R.Values.Count());
    R.Segments->SetSelectionMode(smSingle);
    for (int I = 0; I < R.Values.Count(); ++I) {
      R.Segments->SetSegmentImageIndex(I, R.Icon(R.Values.Value(I)));
      R.Segments->SetSegmentHint(I, MakeTitledHint(R.Caption(R.Values.Value(I)), ""));
    }
    SetIcon(R.Dropdown, FImages, ToolImageIndex(TToolImage::BorderStyle));
    R.Dropdown.set_relief(Gtk::RELIEF_NONE);
    Row.pack_start(R.Dropdown, Gtk::PACK_SHRINK);
    AddDefault(Row, R.Default);
    // Comparing as string_view compares the characters and not the addresses of the two literals.
    // The branch puts the line width row directly below the line style row and above the arrows.
    if (R.Default == std::string_view("DefaultLineStyleBtn")) {
      FillWidthCombo(LineWidthCombo, RelationLineWidthItems());
      SetHint(LineWidthCombo, Translate("relation_style_line_width", "Line Width"));
      ShowIconInField(LineWidthCombo, 91);
      Gtk::Box& LineWidthRow = AddRow(RelationPanel, LineWidthCombo);
      AddDefault(LineWidthRow, "DefaultLineWidthBtn");
    }
  }
  SetHint(RelationColorBtn, Translate("relation_style_color", "Color"));
  RelationColorBtn.set_size_request(90, -1);
  Gtk::Box& LineColorRow = AddRow(RelationPanel, RelationColorBtn);
  AddDefault(LineColorRow, "DefaultLineColorBtn");
  RelationPanel.show_all();

  // The map's own options.
  AddLabel(MindMapPanel, MindMapStyleLbl, Translate("map_style_dialog_title", "Mind Map Style"));
  AddLabel(MindMapPanel, AutoNumberingLbl, Translate("global_style_options_auto_number_style", "Auto Numbering Style"));
  // The order of these three items is the order of the TAutoNumberingStyle values, because the
  // handler casts the row number to that type. A new item has to go where its value stands.
  AutoNumberingCombo.append(Translate("auto_number_style_disabled_condensed", "None"));
  AutoNumberingCombo.append(Translate("auto_number_style_inside_condensed", "Inside Topic"));
  AutoNumberingCombo.append(Translate("auto_number_style_below_condensed", "Below Topic"));
  AutoNumberingCombo.set_active(0);
  AddRow(MindMapPanel, AutoNumberingCombo);
  AddLabel(MindMapPanel, ConnectionStyleLbl, Translate("map_style_connections_condensed", "Connections"));
  // As with the numbering, the row number is cast directly, here to TMapConnectionStyle.
  ConnectionStyleCombo.append(Translate("relations_center_connected_condensed", "Center"));
  ConnectionStyleCombo.append(Translate("relations_baseline_connected_condensed", "Base line"));
  ConnectionStyleCombo.append(Translate("relations_left_right_connected_condensed", "Left-Right"));
  ConnectionStyleCombo.set_active(0);
  AddDefault(AddRow(MindMapPanel, ConnectionStyleCombo), "DefaultConnectionStyleBtn");
  AddLabel(MindMapPanel, BackGndColorLbl, Translate("map_style_background_color_section", "Background Color"));
  AddDefault(AddRow(MindMapPanel, BackgroundColorBtn), "DefaultBkGndColorBtn");
  const std::string AutoHint = MakeTitledHint("Auto", Translate("color_make_auto_tinted", "Make auto tinted"));
  AddLabel(MindMapPanel, CheckboxColorLbl, Translate("map_style_checkbox_color_section", "Checkbox Color"));
  Gtk::Box& CheckboxRow = AddRow(MindMapPanel, CheckboxColorButton);
  MakeCheckboxTintedBtn.set_label("Auto");
  ShowWidgetHint(MakeCheckboxTintedBtn, AutoHint, scNone);
  CheckboxRow.pack_start(MakeCheckboxTintedBtn, Gtk::PACK_SHRINK);
  AddDefault(CheckboxRow, "DefaultCheckboxColorBtn");
  AddLabel(MindMapPanel, NoteIndicatorColorLbl,
           Translate("map_style_note_indicator_color_section", "Note Indicator Color"));
  Gtk::Box& NoteRow = AddRow(MindMapPanel, NoteIndicatorColorButton);
  MakeNoteIndicatorTintedBtn.set_label("Auto");
  ShowWidgetHint(MakeNoteIndicatorTintedBtn, AutoHint, scNone);
  NoteRow.pack_start(MakeNoteIndicatorTintedBtn, Gtk::PACK_SHRINK);
  AddDefault(NoteRow, "DefaultNoteIndicatorColorBtn");
  for (THVColorSelectorButton* B : {&BackgroundColorBtn, &CheckboxColorButton, &NoteIndicatorColorButton})
    B->set_size_request(90, -1);
  // The Auto buttons beside these two colours send clNone, so no colour means automatic here, and
  // the buttons show it in their own way instead of as an ordinary missing colour.
  CheckboxColorButton.SetNoneLook(TNoneColorLook::ncAutoText);
  NoteIndicatorColorButton.SetNoneLook(TNoneColorLook::ncAutoText);
  MindMapStyleBtn.set_label(Translate("more_button_title", "More"));
  MindMapStyleBtn.set_margin_top(12);
  AddRow(MindMapPanel, MindMapStyleBtn);
  MindMapPanel.show_all();
}

// Runs Command unless the panel is being updated. FUpdating is a count, so nested updates stay
// guarded until the last one ends. Without this check, showing a selection would set controls
// whose change signals write the shown values back to the map.
template <class F>
void TStylePanel::Unless(F Command) {
  if (FUpdating > 0) return;
  Command();
}

// Connects the controls to the map's commands. Segments and combos also signal when the panel sets
// them, so their handlers go through Unless. The handlers keep a reference to the style commands
// of FMap, which must therefore stay valid as long as the controls do.
void TStylePanel::ConnectCommands() {
  TMapStyleCommands& S = FMap.StyleCommands();
  FontStyleSegments->OnChange = [this, &S] {
    // The complete set is read from the four toggles on each change, not just the one clicked.
    // With segments 0 and 2 down, the command gets the styles numbered 0 and 2, and the other two
    // are turned off.
    TFontStyles Styles;
    for (int I = 0; I < 4; ++I)
      if (FontStyleSegments->GetSegmentDown(I)) Styles |= static_cast<TFontStyle>(I);
    Unless([&] { S.SetFontStyles(Styles); });
  };
  FontSizeCombo.signal_changed().connect(
      [this, &S] { Unless([&] { S.SetFontSize(GetComboFontSize(FontSizeCombo)); }); });
  AlignSegments->OnChange = [this, &S] {
    Unless([&] { S.SetAlign(AlignOfSegment(AlignSegments->GetSelectedIndex())); });
  };
  ShapeSegments->OnChange = [this, &S] {
    const int Segment = ShapeSegments->GetSelectedIndex();
    // A negative index means that no segment is selected; there is then no value to look up, so
    // nothing is sent.
    if (Segment < 0) return;
    const int Value = FShapeValues.Value(Segment);
    Unless([&] {
      // The same four segments serve topics and groups. FShownType tells which of the two
      // enumerations the number belongs to, and so which command takes it.
      if (FShownType == etNode)
        S.SetBorderStyle(static_cast<TNodeBorderStyle>(Value));
      else
        S.SetGroupBorderStyle(static_cast<TNodeGroupBorderStyle>(Value));
    });
  };
  BorderStyleDropDown.signal_clicked().connect([this] { OpenDropdown(BorderStyleDropDown, TDropdownKind::dkShape); });
  DashSegments->OnChange = [this, &S] {
    // With no segment selected the index is negative; std::max turns it into 0, so the command
    // gets the first style and not an invalid value.
    Unless([&] { S.SetStrokeStyle(static_cast<TBorderStrokeStyle>(std::max(DashSegments->GetSelectedIndex(), 0))); });
  };
  BorderWidthCombo.signal_changed().connect([this, &S] {
    const int I = BorderWidthCombo.get_active_row_number();
    // The items count half units: an item of 3 gives a width of 1.5. Dividing by 2.0 keeps the
    // half that an integer division would drop. With no active row the width is 0.
    Unless([&] { S.SetBorderWidth(I < 0 ? 0.0 : FBorderWidthItems[static_cast<size_t>(I)] / 2.0); });
  });
  PaddingCombo.signal_changed().connect([this, &S] {
    const int I = PaddingCombo.get_active_row_number();
    // With no active row there is nothing to index, and a padding of 4 is sent.
    Unless([&] { S.SetGroupPadding(I < 0 ? 4 : PaddingItems()[static_cast<size_t>(I)]); });
  });
  CallOutSegments->OnChange = [this, &S] {
    Unless([&] { S.SetCallout(static_cast<TTextCalloutStyle>(std::max(CallOutSegments->GetSelectedIndex(), 0))); });
  };
  FillColorBtn.OnColorSelected = [this] { FillColorChosen(FillColorBtn.SelectedColor()); };
  // Goes directly to the command and not through FillColorChosen, so making a fill transparent
  // does not derive a stroke colour.
  MakeTransparentBtn.signal_clicked().connect([&S] { S.SetFillColor(clNone); });
  PaletteColorBtn.signal_clicked().connect([this] { OpenPalette(); });
  StrokeColorBtn.OnColorSelected = [this, &S] { S.SetStrokeColor(StrokeColorBtn.SelectedColor()); };
  TextColorBtn.OnColorSelected = [this, &S] { S.SetTextColor(TextColorBtn.SelectedColor()); };
  AutoDeriveStrokeColorBtn.signal_toggled().connect([this] {
    // Both tests keep changes made by the program apart from clicks: nothing happens during an
    // update, or when the button merely takes on the value FAutoDerive already has.
    if (FUpdating == 0 && AutoDeriveStrokeColorBtn.get_active() != FAutoDerive) ToggleAutoDerive();
  });
  MinWidthEdit.signal_changed().connect([this] { MinSizeChanged(true); });
  MinHeightEdit.signal_changed().connect([this] { MinSizeChanged(false); });
  MinWidthUp.signal_clicked().connect([this] { MinSizeUp(true); });
  MinHeightUp.signal_clicked().connect([this] { MinSizeUp(false); });
  MinWidthDown.signal_clicked().connect([this] { MinSizeDown(true); });
  MinHeightDown.signal_clicked().connect([this] { MinSizeDown(false); });
  ClipSegments->OnChange = [this] {
    Unless([&] {
      FMap.ContentCommands().SetImageClip(static_cast<TImageClipShape>(std::max(ClipSegments->GetSelectedIndex(), 0)));
    });
  };
  PathStyleSegments->OnChange = [this, &S] {
    Unless([&] {
      S.SetRelationPathStyle(static_cast<TRelationPathStyle>(std::max(PathStyleSegments->GetSelectedIndex(), 0)));
    });
  };
  LineStyleSegments->OnChange = [this, &S] {
    const int Segment = LineStyleSegments->GetSelectedIndex();
    if (Segment >= 0)
      Unless([&] { S.SetRelationLineStyle(static_cast<TRelationLineStyle>(FLineStyleValues.Value(Segment))); });
  };
  LineStyleDropdown.signal_clicked().connect([this] { OpenDropdown(LineStyleDropdown, TDropdownKind::dkLineStyle); });
  LineWidthCombo.signal_changed().connect([this, &S] {
    const int I = LineWidthCombo.get_active_row_number();
    Unless([&] {
      // The cast to float comes before the division, so an item of 3 gives 1.5 and not 1.
      S.SetRelationLineWidth(I < 0 ? 0.0f : static_cast<float>(RelationLineWidthItems()[static_cast<size_t>(I)]) / 2);
    });
  });
  SourceArrowSegments->OnChange = [this, &S] {
    const int Segment = SourceArrowSegments->GetSelectedIndex();
    if (Segment >= 0)
      Unless([&] { S.SetSourceArrow(static_cast<TRelationArrowStyle>(FSourceArrowValues.Value(Segment))); });
  };
  SourceArrowDropdown.signal_clicked().connect(
      [this] { OpenDropdown(SourceArrowDropdown, TDropdownKind::dkSourceArrow); });
  TargetArrowSegments->OnChange = [this, &S] {
    const int Segment = TargetArrowSegments->GetSelectedIndex();
    if (Segment >= 0)
      Unless([&] { S.SetTargetArrow(static_cast<TRelationArrowStyle>(FTargetArrowValues.Value(Segment))); });
  };
  TargetArrowDropdown.signal_clicked().connect(
      [this] { OpenDropdown(TargetArrowDropdown, TDropdownKind::dkTargetArrow); });
  RelationColorBtn.OnColorSelected = [this, &S] {
    Unless([&] { S.SetStrokeColor(RelationColorBtn.SelectedColor()); });
  };
  AutoNumberingCombo.signal_changed().connect([this] {
    const int I = AutoNumberingCombo.get_active_row_number();
    if (I >= 0) Unless([&] { FMap.ContentCommands().SetAutoNumbering(static_cast<TAutoNumberingStyle>(I)); });
  });
  ConnectionStyleCombo.signal_changed().connect([this, &S] {
    const int I = ConnectionStyleCombo.get_active_row_number();
    if (I >= 0) Unless([&] { S.SetConnectionStyle(static_cast<TMapConnectionStyle>(I)); });
  });
  BackgroundColorBtn.OnColorSelected = [this, &S] { S.SetBackgroundColor(BackgroundColorBtn.SelectedColor()); };
  CheckboxColorButton.OnColorSelected = [this, &S] { S.SetCheckboxColor(CheckboxColorButton.SelectedColor()); };
  MakeCheckboxTintedBtn.signal_clicked().connect([&S] { S.SetCheckboxColor(clNone); });
  NoteIndicatorColorButton.OnColorSelected = [this, &S] {
    S.SetNoteIndicatorColor(NoteIndicatorColorButton.SelectedColor());
  };
  MakeNoteIndicatorTintedBtn.signal_clicked().connect([&S] { S.SetNoteIndicatorColor(clNone); });
  MindMapStyleBtn.signal_clicked().connect(
      [this] { TMindMapStyleForm::Execute(FMap, dynamic_cast<Gtk::Window*>(get_toplevel())); });
  // Every Default button passes its values; each selected element clears those of its kind.
  for (const auto& [Name, Button] : FDefaults) {
    // The table row is looked up once and its address kept in the click handler, so the table
    // entries have to live as long as the buttons.
    const TStyleDefaultButton* Row = FindStyleDefaultButton(Name);
    if (!Row) continue;
    Button->OnClick = [&S, Row] {
      // The map's options belong to the map and are cleared there; the other rows clear style
      // values of the selected elements.
      if (Row->Target == TStyleDefaultTarget::dtMapStyleOptions)
        S.ClearMapStyleOptions(Row->Map);
      else
        S.ClearStyleValues(Row->Element);
    };
  }
}

// ---- Commands that take more than a value

void TStylePanel::FillColorChosen(TColor Color) {
  // The fill is set first; then, if deriving is on and suits the type of element shown, a darker
  // shade of the same colour is set as the stroke. This overwrites a stroke colour chosen earlier.
  TMapStyleCommands& S = FMap.StyleCommands();
  S.SetFillColor(Color);
  if (DerivesStrokeColor(static_cast<TMindMapElementType>(FShownType), FAutoDerive))
    S.SetStrokeColor(DarkenColor(Color));
}

void TStylePanel::ToggleAutoDerive() {
  FAutoDerive = !FAutoDerive;
  // The notice explains the button and is shown a limited number of times. The count is saved with
  // the setting, so it carries on when the panel is next created. SaveState runs in either case,
  // since the setting itself has changed.
  if (FAutoDeriveNotices < MaxAutoDeriveNotices) {
    ++FAutoDeriveNotices;
    FeedbackCenter().ShowFeedback(
        Translate("node_style_stroke_color", "Stroke Color"),
        Translate("custom_style_editor_derive_stroke_color", "Derive stroke color when selecting fill color."),
        TFeedbackKind::fkInformation, 2500);
  }
  SaveState();
}

// Fills the one shared popup anew for the button that was clicked. Clearing the vector destroys
// the old items, which also takes them out of the menu; without it the lists of different buttons
// would pile up.
void TStylePanel::OpenDropdown(Gtk::Button& Button, TDropdownKind Kind) {
  FDropdownItems.clear();
  TStyleEnum Enum = TStyleEnum::seLineStyle;
  switch (Kind) {
    case TDropdownKind::dkShape:
      Enum = FShownType == etNode ? TStyleEnum::seBorderStyle : TStyleEnum::seGroupBorderStyle;
      break;
    case TDropdownKind::dkLineStyle:
      Enum = TStyleEnum::seLineStyle;
      break;
    case TDropdownKind::dkSourceArrow:
      Enum = TStyleEnum::seSourceArrow;
      break;
    case TDropdownKind::dkTargetArrow:
      Enum = TStyleEnum::seTargetArrow;
      break;
  }
  const std::vector<TStyleChoice> Choices = StyleChoices(Enum);
  // Taken when the menu opens and captured by the items, so that a click sends the command that
  // fits the list shown, even if FShownType has changed in the meantime.
  const bool Topic = FShownType == etNode;
  for (size_t I = 0; I < Choices.size(); ++I) {
    // The items are held by unique_ptr, so this pointer stays valid while the vector grows. The
    // boxes, icons and labels inside are managed and go with their item.
    Gtk::MenuItem* Item = FDropdownItems.emplace_back(std::make_unique<Gtk::MenuItem>()).get();
    auto* Box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    Box->pack_start(*Gtk::make_managed<TImageListIcon>(FImages, Choices[I].ImageIndex), Gtk::PACK_SHRINK);
    Box->pack_start(*Gtk::make_managed<Gtk::Label>(Choices[I].Caption), Gtk::PACK_SHRINK);
    Item->add(*Box);
    // The position in the list is cast to the style enumeration, so StyleChoices has to return its
    // choices in the order of the enumeration values, without gaps.
    const int Value = static_cast<int>(I);
    Item->signal_activate().connect([this, Kind, Value, Topic] {
      TMapStyleCommands& S = FMap.StyleCommands();
      switch (Kind) {
        case TDropdownKind::dkShape:
          if (Topic)
            S.SetBorderStyle(static_cast<TNodeBorderStyle>(Value));
          else
            S.SetGroupBorderStyle(static_cast<TNodeGroupBorderStyle>(Value));
          break;
        case TDropdownKind::dkLineStyle:
          S.SetRelationLineStyle(static_cast<TRelationLineStyle>(Value));
          break;
        case TDropdownKind::dkSourceArrow:
          S.SetSourceArrow(static_cast<TRelationArrowStyle>(Value));
          break;
        case TDropdownKind::dkTargetArrow:
          S.SetTargetArrow(static_cast<TRelationArrowStyle>(Value));
          break;
      }
    });
    DropdownPopup.append(*Item);
  }
  DropdownPopup.show_all();
  // The null event makes GTK use the current one, which is the click being handled. The menu's top
  // left corner is placed at the button's bottom left corner.
  DropdownPopup.popup_at_widget(&Button, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
}

namespace {

// A square swatch of a palette entry: its fill (white for none) outlined in its stroke colour.
Glib::RefPtr<Gdk::Pixbuf> PaletteSwatch(TColor Fill, TColor Stroke, int Size) {
  auto Surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, Size, Size);
  auto Cr = Cairo::Context::create(Surface);
  // Margin and outline grow with the size. For 16 pixels the inset is 1 and the pen 2; for 24 they
  // are 2 and 3. The pen is never thinner than one pixel.
  const double Inset = std::ceil(Size / 16.0), Pen = std::max(1.0, std::nearbyint(Size / 8.0));
  auto Rgb = [](TColor C) {
    // The lowest byte of a colour is red, then come green and blue, so 0x0000FF gives (1, 0, 0).
    // Each byte is scaled to the range 0 to 1 that Cairo expects.
    return std::array<double, 3>{(C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, ((C >> 16) & 0xFF) / 255.0};
  };
  const auto F = Rgb(Fill == clNone ? clWhite : Fill);
  // Cairo centres a stroke on its path, so the rectangle is moved in by half the pen. At 16 pixels
  // it starts at 2 with a side of 12, the stroke covers 1 to 3 and 13 to 15, and a margin of one
  // pixel stays free on each side.
  Cr->rectangle(Inset + Pen / 2, Inset + Pen / 2, Size - 2 * Inset - Pen, Size - 2 * Inset - Pen);
  Cr->set_source_rgb(F[0], F[1], F[2]);
  // Keeps the path, so that the stroke below can outline the same rectangle.
  Cr->fill_preserve();
  const auto S = Rgb(Stroke == clNone ? Fill : Stroke);
  Cr->set_source_rgb(S[0], S[1], S[2]);
  Cr->set_line_width(Pen);
  Cr->stroke();
  return Gdk::Pixbuf::create(Surface, 0, 0, Size, Size);
}

}  // namespace

// Rebuilds the menu from the map's current colour scheme each time it opens, since the scheme can
// change between clicks. If the scheme has no usable palette, the menu stays without items.
void TStylePanel::OpenPalette() {
  FPaletteItems.clear();
  const TColorScheme* Scheme = SchemeOf(FMap);
  if (PaletteUsable(Scheme)) {
    // A cast to a reference throws if the type does not fit, so this line relies on PaletteUsable
    // accepting palettized schemes only.
    const auto& Palette = dynamic_cast<const TPalettizedColorScheme&>(*Scheme);
    const int Size = FImages ? FImages->Width() : 16;
    for (int I = 0; I < Palette.GetPaletteCount(); ++I) {
      Gtk::MenuItem* Item = FPaletteItems.emplace_back(std::make_unique<Gtk::MenuItem>()).get();
      auto* Box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      // The stroke palette can be shorter than the fill palette. Entries beyond its end get
      // clNone, and PaletteSwatch then outlines them in the fill colour.
      const TColor Stroke = I < Palette.GetStrokePalette().Count() ? Palette.GetStrokeColor(I) : clNone;
      Box->pack_start(*Gtk::make_managed<Gtk::Image>(PaletteSwatch(Palette.GetFillColor(I), Stroke, Size)),
                      Gtk::PACK_SHRINK);
      Box->pack_start(*Gtk::make_managed<Gtk::Label>(PaletteItemCaption(I)), Gtk::PACK_SHRINK);
      Item->add(*Box);
      Item->signal_activate().connect([this, I] {
        // The sheet may have changed while the menu was open.
        if (PaletteUsable(SchemeOf(FMap))) FMap.StyleCommands().ApplyPaletteColor(I);
      });
      PaletteColorPopup.append(*Item);
    }
  }
  PaletteColorPopup.show_all();
  PaletteColorPopup.popup_at_widget(&PaletteColorBtn, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
}

// Runs on each change of the text, whether typed or set by the Up and Down buttons, which reach
// the map this way. Text that ParseMinSize does not accept, as can happen halfway through typing,
// sends nothing and leaves the map's value as it was.
void TStylePanel::MinSizeChanged(bool Width) {
  if (FUpdating > 0) return;
  const std::optional<int> Value = ParseMinSize((Width ? MinWidthEdit : MinHeightEdit).get_text().raw());
  if (!Value) return;
  if (Width)
    FMap.StyleCommands().SetMinWidth(*Value);
  else
    FMap.StyleCommands().SetMinHeight(*Value);
}

void TStylePanel::MinSizeUp(bool Width) {
  const TMapSelection& Sel = FMap.Selection();
  // With several elements selected there is no single natural size to start from, so Node is null
  // and the step works on the number in the field.
  TMindMapNode* Node = Sel.HasMultiSelection() ? nullptr : Sel.GetSelectedNode();
  const TNodeStyleAttr Attr = Width ? TNodeStyleAttr::nsaMinWidth : TNodeStyleAttr::nsaMinHeight;
  // A single topic without a minimum of its own starts from its natural size: the first step sets
  // a minimum derived from it by MinSizeAbove, through the command and not through the field. Once
  // the value is assigned, later clicks take the path below.
  if (Node && !Node->GetStyle().IsAssigned(Attr)) {
    const double Natural = Width ? Node->GetNaturalSize().X : Node->GetNaturalSize().Y;
    if (Width)
      FMap.StyleCommands().SetMinWidth(MinSizeAbove(Natural));
    else
      FMap.StyleCommands().SetMinHeight(MinSizeAbove(Natural));
    return;
  }
  Gtk::Entry& Edit = Width ? MinWidthEdit : MinHeightEdit;
  const int Value = ParseMinSize(Edit.get_text().raw()).value_or(0);
  // Writing the text triggers MinSizeChanged, which sends the value to the map. A field that
  // cannot be parsed counts as 0, so the step starts from there; std::min keeps the result at or
  // below MaxMinSize.
  Edit.set_text(std::to_string(std::min(Value + MinSizeIncrement, MaxMinSize)));
}

void TStylePanel::MinSizeDown(bool Width) {
  Gtk::Entry& Edit = Width ? MinWidthEdit : MinHeightEdit;
  const int Value = ParseMinSize(Edit.get_text().raw()).value_or(0);
  // Unlike MinSizeUp, this does not look at the natural size. The result stops at 0: a value
  // smaller than the increment gives 0 and not a negative number.
  Edit.set_text(std::to_string(std::max(Value - MinSizeIncrement, 0)));
}

// ---- Form state

void TStylePanel::RestoreState() {
  TDictionary Values;
  // Without a stored state both members keep the values they already have. If the state exists but
  // lacks a value, deriving counts as on and the number of notices as 0.
  if (!FormStateStore().GetStateDictionary(StateName, Values)) return;
  FAutoDerive = Values.GetBool(AutoDeriveEnabledValue, true);
  FAutoDeriveNotices = Values.GetInteger(AutoDeriveMessagesValue, 0);
}

void TStylePanel::SaveState() {
  TDictionary Values;
  // Reads the stored dictionary first and changes two values in it, so that others kept under the
  // same name survive the write. The result is not tested, as a missing state just means starting
  // from an empty dictionary.
  FormStateStore().GetStateDictionary(StateName, Values);
  // Written as text; RestoreState reads it back with GetBool, so the spelling has to remain one
  // that GetBool understands.
  Values.SetValue(AutoDeriveEnabledValue, FAutoDerive ? "True" : "False");
  Values.SetValue(AutoDeriveMessagesValue, std::to_string(FAutoDeriveNotices));
  FormStateStore().SetStateDictionary(StateName, Values);
}

}  // namespace iw
