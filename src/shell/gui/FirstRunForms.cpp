// The dialogs of the first start, laid out in 96-dpi pixels scaled to the screen.
#include "shell/gui/FirstRunForms.h"

#include <algorithm>

#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/UIStyleControllers.h"
#include "foundation/UrlRedirectors.h"
#include "foundation/VersRes.h"
#include "foundation/gui/ControlSizing.h"
#include "platform/ImageLists.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "shell/FirstRunQuestions.h"
#include "shell/IWStartup.h"

namespace iw {

namespace {

// The pictures of both dialogs: 0 light, 1 dark, 2 multiple windows, 3 single window.
constexpr int LightImage = 0, DarkImage = 1, MultiWindowImageIndex = 2, SingleWindowImageIndex = 3;
// The "More Info" picture among the tool images.
constexpr int HelpToolImage = ToolImageIndex(TToolImage::Help);
// The colour of the description texts ($424242).
constexpr const char* DescriptionColor = "#424242";

// Asks for the height at a fixed width because a wrapping label has no single height: the narrower
// it is, the more lines it takes.
int HeightForWidth(Gtk::Widget& W, int Width) {
  int Min = 0, Nat = 0;
  W.get_preferred_height_for_width(Width, Min, Nat);
  return Nat;
}

// Only moves W, so W must already be a child of Client; PutAll has to run before the first call.
void Place(Gtk::Fixed& Client, Gtk::Widget& W, int X, int Y, int Width, int Height) {
  W.set_size_request(Width, Height);
  Client.move(W, X, Y);
}

// Puts the widgets into the client area in drawing order (a group box before what it holds); they
// are measured there, with the dialog's style, and then placed.
void PutAll(Gtk::Fixed& Client, std::initializer_list<Gtk::Widget*> Widgets) {
  for (Gtk::Widget* W : Widgets) Client.put(*W, 0, 0);
}

const TImageList* UIModeImages() {
  TIWImagesDM* Images = IWImagesDM();
  return Images ? &Images->GetUIModeImages() : nullptr;
}

// The size of the appearance pictures on screen.
Gdk::Rectangle PictureSize() {
  // Without the image list the pictures' room is still kept, 189 by 82 pixels scaled to the
  // screen, so the layout does not collapse.
  const TImageList* Images = UIModeImages();
  return Images ? Gdk::Rectangle(0, 0, Images->Width(), Images->Height())
                : Gdk::Rectangle(0, 0, ScaleToScreen(189), ScaleToScreen(82));
}

// The widget that takes the keyboard for W: W itself, or the first of its inner widgets that can
// (a drop-down list hands the focus to its button).
GtkWidget* FocusTarget(GtkWidget* W) {
  if (gtk_widget_get_can_focus(W)) return W;
  GtkWidget* Found = nullptr;
  // The forall call also visits a container's internal children, which a foreach would pass over;
  // the button inside a drop-down list is one of those.
  if (GTK_IS_CONTAINER(W))
    gtk_container_forall(
        GTK_CONTAINER(W),
        [](GtkWidget* Child, gpointer Data) {
          auto* Result = static_cast<GtkWidget**>(Data);
          // The walk cannot be stopped early, so later children are skipped here once a target is
          // found; this keeps the first one.
          if (!*Result) *Result = FocusTarget(Child);
        },
        &Found);
  return Found;
}

// The height a frame takes above its content (its caption, or its top border without one).
int FrameTop(Gtk::Frame& Group) {
  // The radio buttons and pictures are siblings of the group in the client area, not its children,
  // so the empty frame measures as just its caption and borders. Arrange reads this before it
  // gives the group a size request.
  return NaturalHeight(Group);
}

}  // namespace

// A size request normally only raises a widget's minimum. Returning it as both minimum and natural
// width also stops the children from making the area wider. Until Arrange has set a request the
// width is -1 and the normal measuring applies.
void TPlacedArea::get_preferred_width_vfunc(int& Minimum, int& Natural) const {
  int Width = -1, Height = -1;
  get_size_request(Width, Height);
  if (Width >= 0)
    Minimum = Natural = Width;
  else
    Gtk::Fixed::get_preferred_width_vfunc(Minimum, Natural);
}

// The same rule for the height, tested on its own: a request may set one dimension and leave the
// other at -1.
void TPlacedArea::get_preferred_height_vfunc(int& Minimum, int& Natural) const {
  int Width = -1, Height = -1;
  get_size_request(Width, Height);
  if (Height >= 0)
    Minimum = Natural = Height;
  else
    Gtk::Fixed::get_preferred_height_vfunc(Minimum, Natural);
}

// ---- Language and appearance

TLanguageSelectionForm::TLanguageSelectionForm() : TFormEx("TLanguageSelectionForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetCaption(VersionRes().GetFileDescription());

  // Not translated: the user may not read the language the program starts in.
  LanLbl.set_text("Select your Language");
  // Rows are added in enum order, so a row number is the language's enum value. The preselection
  // below and the reading of the choice in ShowLanguageSelection both depend on that.
  for (int I = 0; I < UILanguageCount; ++I) LanguageCombo.append(GetUILanguageName(static_cast<TUILanguage>(I)));
  LanguageCombo.set_active(static_cast<int>(TranslationManager().Language()));
  AppearanceGroup.set_label(Translate("app_appearance_title", "Appearance"));
  DefaultUIModeRadio.set_label(Translate("app_appearance_light", "Light Mode"));
  DarkUIModeRadio.set_label(Translate("app_appearance_dark", "Dark Mode"));
  DarkUIModeRadio.join_group(DefaultUIModeRadio);
  // SetDark reads this sensitivity to decide whether dark may be preselected, so it has to be set
  // before SetDark is called.
  DarkUIModeRadio.set_sensitive(TUIStyleController::DarkModeSupported());
  AppearanceImage.SetImages(UIModeImages());
  AppearanceImage.SetClickEvents(false);
  OKBtn.set_label(Translate("ok_button_title", "OK"));
  OKBtn.signal_clicked().connect([this] { SetModalResult(mrOk); });
  // Switching modes toggles both buttons, one off and one on, so the handler runs twice; it only
  // reads the current state, so the last run leaves the right picture.
  DefaultUIModeRadio.signal_toggled().connect([this] { UIModeChange(); });
  DarkUIModeRadio.signal_toggled().connect([this] { UIModeChange(); });

  PutAll(FClient,
         {&AppearanceGroup, &LanLbl, &LanguageCombo, &DefaultUIModeRadio, &DarkUIModeRadio, &AppearanceImage, &OKBtn});
  pack_start(FClient, Gtk::PACK_EXPAND_WIDGET);
  SetDefaultButton(&OKBtn);
  show_all_children();
  // Arrange measures the widgets, so it comes after their texts and images are set and they are in
  // the client area and shown.
  Arrange();
  // The combo box may not take the focus itself, so its inner button is looked up; when nothing in
  // it can, no active control is set.
  if (GtkWidget* Focus = FocusTarget(GTK_WIDGET(LanguageCombo.gobj()))) SetActiveControl(Glib::wrap(Focus));
  // Gives the dialog a valid start state with a picture; ShowLanguageSelection then sets the
  // caller's choice over it.
  SetDark(false);
}

void TLanguageSelectionForm::Arrange() {
  const int Margin = ScaleToScreen(8), RadioLeft = ScaleToScreen(8);
  const Gdk::Rectangle Picture = PictureSize();
  const int RadioWidth = std::max(NaturalWidth(DefaultUIModeRadio), NaturalWidth(DarkUIModeRadio));
  // The group fits its widest content plus padding on both sides, or its caption if that is wider.
  // Unscaled, a 189-pixel picture over narrower radio buttons gives 189 + 16 = 205.
  const int GroupWidth =
      std::max(std::max(Picture.get_width(), RadioWidth) + 2 * RadioLeft, NaturalWidth(AppearanceGroup));
  const int LabelWidth = NaturalWidth(LanLbl), LabelHeight = NaturalHeight(LanLbl);
  // At least as wide as the inside of the group, so the list lines up with the picture: 205 - 16 =
  // 189 in the same example. A long language name can widen it, and the dialog with it.
  const int ComboWidth = std::max(NaturalWidth(LanguageCombo), GroupWidth - 2 * RadioLeft);
  const int ComboHeight = NaturalHeight(LanguageCombo);
  const int ClientWidth = std::max({GroupWidth, ComboWidth, LabelWidth}) + 2 * Margin;

  int Y = Margin;
  Place(FClient, LanLbl, (ClientWidth - LabelWidth) / 2, Y, LabelWidth, LabelHeight);
  Y += LabelHeight + ScaleToScreen(4);
  Place(FClient, LanguageCombo, (ClientWidth - ComboWidth) / 2, Y, ComboWidth, ComboHeight);
  Y += ComboHeight + Margin;

  // The group's height is known only after its contents are placed, so its top is kept here and
  // the frame is sized and moved afterwards.
  const int GroupTop = Y;
  Y += FrameTop(AppearanceGroup);
  for (Gtk::RadioButton* Radio : {&DefaultUIModeRadio, &DarkUIModeRadio}) {
    const int H = NaturalHeight(*Radio);
    Place(FClient, *Radio, Margin + RadioLeft, Y, NaturalWidth(*Radio), H);
    Y += H;
  }
  Y += ScaleToScreen(4);
  Place(FClient, AppearanceImage, Margin + RadioLeft, Y, Picture.get_width(), Picture.get_height());
  Y += Picture.get_height() + RadioLeft;
  AppearanceGroup.set_size_request(GroupWidth, Y - GroupTop);
  FClient.move(AppearanceGroup, Margin, GroupTop);

  Y += ScaleToScreen(12);
  const int OKWidth = std::max(NaturalWidth(OKBtn), ScaleToScreen(75)), OKHeight = NaturalHeight(OKBtn);
  Place(FClient, OKBtn, (ClientWidth - OKWidth) / 2, Y, OKWidth, OKHeight);
  // TPlacedArea reports exactly this request as its size, so it must include the right and bottom
  // margins; in the example the width is 205 + 16 = 221.
  FClient.set_size_request(ClientWidth, Y + OKHeight + Margin);
}

void TLanguageSelectionForm::SetDark(bool Dark) {
  // Dark cannot be chosen where it is not offered.
  (Dark && DarkUIModeRadio.get_sensitive() ? DarkUIModeRadio : DefaultUIModeRadio).set_active(true);
  // Called directly because activating a button that is already active emits no toggled signal. On
  // the constructor's first call the light button is already checked, and the picture would
  // otherwise stay unset.
  UIModeChange();
}

void TLanguageSelectionForm::UIModeChange() {
  AppearanceImage.SetImageIndex(DarkUIModeRadio.get_active() ? DarkImage : LightImage);
}

// ---- Application form

TApplicationStyleForm::TApplicationStyleForm() : TFormEx("TApplicationStyleForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetCaption(VersionRes().GetFileDescription());

  HintLabel.set_text(
      Translate("message_how_to_work_with_mindmap_files", "How would you like to work with Mind Map files?"));
  HintLabel.set_justify(Gtk::JUSTIFY_CENTER);
  MultiWindowRadio.set_label(Translate("app_style_multiple_windows", "Multiple windows"));
  MultiWindowLabel.set_text(Translate("app_style_multiple_windows_hint", "Open each Mind Map in its own window."));
  SingleWindowRadio.set_label(Translate("app_style_single_window_with_explorer", "Single window with Explorer"));
  SingleWindowLabel.set_text(
      Translate("app_style_single_window_hint",
                "Use the Mind Map Explorer (navigator) and open each Mind Map in the same window."));
  SingleWindowRadio.join_group(MultiWindowRadio);
  for (Gtk::Label* L : {&MultiWindowLabel, &SingleWindowLabel}) {
    L->override_color(Gdk::RGBA(DescriptionColor));
    // Descriptions get the full wrapping width, and a label centres a shorter text by default;
    // this keeps it at the left, under its radio button.
    L->set_xalign(0);
  }
  MultiWindowImage.SetImages(UIModeImages());
  MultiWindowImage.SetImageIndex(MultiWindowImageIndex);
  SingleWindowImage.SetImages(UIModeImages());
  SingleWindowImage.SetImageIndex(SingleWindowImageIndex);
  for (TImageListImage* I : {&MultiWindowImage, &SingleWindowImage}) I->SetClickEvents(false);
  OKBtn.set_label(Translate("ok_button_title", "OK"));
  HelpBtn.set_label(Translate("action_more_info", "More Info…"));
  TIWImagesDM* Images = IWImagesDM();
  FHelpIcon.SetImage(Images ? &Images->GetScreenToolImages() : nullptr, HelpToolImage);
  HelpBtn.set_image(FHelpIcon);
  // The desktop's settings can hide pictures on buttons that also have a text; this shows the icon
  // regardless.
  HelpBtn.set_always_show_image(true);
  OKBtn.signal_clicked().connect([this] { SetModalResult(mrOk); });
  // The page opens in the browser; the question stays.
  HelpBtn.signal_clicked().connect([] { UrlRedirector().OpenUrl("use-mindmap-explorer"); });

  PutAll(FClient, {&AppStyleGroup, &HintLabel, &MultiWindowRadio, &MultiWindowLabel, &MultiWindowImage,
                   &SingleWindowRadio, &SingleWindowLabel, &SingleWindowImage, &OKBtn, &HelpBtn});
  pack_start(FClient, Gtk::PACK_EXPAND_WIDGET);
  SetDefaultButton(&OKBtn);
  show_all_children();
  Arrange();
  SetActiveControl(&MultiWindowRadio);
  SetMultiWindow(true);
}

// Meant to run once, from the constructor: it measures the descriptions on one line and then turns
// wrapping on, so a second run would start from their wrapped widths.
void TApplicationStyleForm::Arrange() {
  const int Margin = ScaleToScreen(8), RadioLeft = ScaleToScreen(8);
  const Gdk::Rectangle Picture = PictureSize();
  const int MinButton = ScaleToScreen(81);
  const int OKWidth = std::max(NaturalWidth(OKBtn), MinButton), OKHeight = NaturalHeight(OKBtn);
  const int HelpWidth = std::max(NaturalWidth(HelpBtn), MinButton), HelpHeight = NaturalHeight(HelpBtn);
  const int RadioWidth = std::max(NaturalWidth(MultiWindowRadio), NaturalWidth(SingleWindowRadio));
  // Measured on one line, before the descriptions wrap.
  const int DescriptionWidth = std::max(NaturalWidth(MultiWindowLabel), NaturalWidth(SingleWindowLabel));
  // Descriptions count for at most 300 scaled pixels and wrap beyond that, while the picture, the
  // radio buttons and the button row count in full. Unscaled, a 520-pixel description with
  // everything else narrower gives 300, and one of 250 gives 250.
  const int WrapWidth = std::max({std::max(Picture.get_width(), RadioWidth),
                                  std::min(DescriptionWidth, ScaleToScreen(300)), HelpWidth + OKWidth + Margin});
  // Wrapped at the width they are given: their one-line width no longer widens the dialog.
  for (Gtk::Label* L : {&MultiWindowLabel, &SingleWindowLabel, &HintLabel}) {
    L->set_line_wrap(true);
    L->set_max_width_chars(1);
  }
  const int GroupWidth = WrapWidth + 2 * RadioLeft;

  int Y = Margin;
  // The question stands above the group, not inside it, so it wraps at the group's full width and
  // not at WrapWidth.
  const int HintHeight = HeightForWidth(HintLabel, GroupWidth);
  Place(FClient, HintLabel, Margin, Y, GroupWidth, HintHeight);
  Y += HintHeight + ScaleToScreen(8);

  const int GroupTop = Y;
  Y += FrameTop(AppStyleGroup);
  const int X = Margin + RadioLeft;
  bool First = true;
  // The first entry spells out the tuple type so that the second can be written as plain braces.
  for (auto [Radio, Description, Image] : {std::tuple<Gtk::RadioButton*, Gtk::Label*, TImageListImage*>{
                                               &MultiWindowRadio, &MultiWindowLabel, &MultiWindowImage},
                                           {&SingleWindowRadio, &SingleWindowLabel, &SingleWindowImage}}) {
    // The gap separates the two choices, so there is none before the first.
    if (!First) Y += ScaleToScreen(16);
    First = false;
    const int RadioHeight = NaturalHeight(*Radio);
    Place(FClient, *Radio, X, Y, NaturalWidth(*Radio), RadioHeight);
    Y += RadioHeight;
    // The picture goes below the wrapped text, so the height is taken at the same width the label
    // is then given.
    const int DescriptionHeight = HeightForWidth(*Description, WrapWidth);
    Place(FClient, *Description, X, Y, WrapWidth, DescriptionHeight);
    Y += DescriptionHeight + ScaleToScreen(4);
    Place(FClient, *Image, X, Y, Picture.get_width(), Picture.get_height());
    Y += Picture.get_height();
  }
  Y += RadioLeft;
  AppStyleGroup.set_size_request(GroupWidth, Y - GroupTop);
  FClient.move(AppStyleGroup, Margin, GroupTop);

  Y += ScaleToScreen(12);
  // OK ends at the group's right edge and the help button starts at its left. They cannot overlap,
  // as WrapWidth holds both plus a margin. With a group of 316 and buttons of 81, OK starts at 8 +
  // 316 - 81 = 243 and the help button ends at 89.
  Place(FClient, OKBtn, Margin + GroupWidth - OKWidth, Y, OKWidth, OKHeight);
  Place(FClient, HelpBtn, Margin, Y, HelpWidth, HelpHeight);
  // The taller of the two buttons decides the bottom, since they share one row.
  FClient.set_size_request(Margin + GroupWidth + Margin, Y + std::max(OKHeight, HelpHeight) + Margin);
}

// Activating one button clears the other through their shared group. Both pictures are on show
// throughout, so none has to be switched.
void TApplicationStyleForm::SetMultiWindow(bool MultiWindow) {
  (MultiWindow ? MultiWindowRadio : SingleWindowRadio).set_active(true);
}

// ---- The questions

std::optional<bool> ShowLanguageSelection(bool Dark) {
  TLanguageSelectionForm Form;
  // Where dark mode is not supported SetDark checks light instead, so the answer on OK is then
  // false even if Dark was passed.
  Form.SetDark(Dark);
  // Closing the dialog any other way gives no answer and returns before the language is touched.
  if (Form.ShowModal() != mrOk) return std::nullopt;
  // With no active row the number is -1; the current language then stays, and the appearance is
  // still answered.
  if (const int Index = Form.LanguageCombo.get_active_row_number(); Index >= 0 && Index < UILanguageCount)
    TranslationManager().SetLanguage(static_cast<TUILanguage>(Index));
  return Form.DarkUIModeRadio.get_active();
}

std::optional<bool> ShowApplicationStyleQuestion(bool MultiWindow) {
  TApplicationStyleForm Form;
  Form.SetMultiWindow(MultiWindow);
  if (Form.ShowModal() != mrOk) return std::nullopt;
  return Form.MultiWindowRadio.get_active();
}

// The hooks capture nothing and fetch the translation manager and the registry when they run, not
// when they are installed. The dialogs are handed over as functions, so the code deciding whether
// to ask gets only an optional answer back.
void InstallFirstRunQuestions(TStartupHooks& Hooks) {
  Hooks.SelectLanguageAndAppearance = [](const std::string& Root) {
    SelectLanguageAndAppearance(TranslationManager(), UserRegistry(), Root, ShowLanguageSelection);
  };
  Hooks.ConfirmApplicationStyle = [](const std::string& Root) {
    ConfirmApplicationStyle(UserRegistry(), Root, ShowApplicationStyleQuestion);
  };
}

}  // namespace iw
