// The General, Snap Options and Fonts pages of the preferences dialog.
#include "shell/gui/OptionsPagesFrm.h"

#include <gtkmm/fontchooserdialog.h>
#include <gtkmm/sizegroup.h>

#include <algorithm>

#include "editor/gui/LayoutModeForm.h"
#include "foundation/CairoContext.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/UIStyleControllers.h"
#include "foundation/UrlRedirectors.h"
#include "foundation/gui/CondMsgDlg.h"
#include "foundation/gui/SuperHintWindows.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Appearance.h"
#include "platform/ImageLists.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "render/MapPaintSelections.h"
#include "shell/UpdateChecks.h"
#include "shell/gui/IWAboutFrm.h"
#include "shell/gui/MoreOptionPages.h"
#include "shell/gui/ProgramOptions.h"
#include "styles/StylingUtils.h"

namespace iw {

namespace {

// The layout dialog of the General page: radial offered, "from parent" not.
constexpr uint16_t NewMapLayoutDialogArgument = 513;

// A group box whose contents are stacked downward.
Gtk::Box& GroupBox(Gtk::Frame& Group) {
  // The managed box belongs to the group once added, so the returned reference is good for as long
  // as the group lives. A frame takes a single child, so call this once for each group.
  auto* B = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, ScaleToScreen(4));
  B->set_border_width(ScaleToScreen(8));
  Group.add(*B);
  return *B;
}

}  // namespace

// ---- Installing the pages

void InstallOptionsPages() {
  TOptionsRegistry& R = OptionsRegistry();
  R.Data.Caption = Translate("preferences_title", "Preferences");
  R.Data.AutoSizePages = true;
  // A function rather than a fixed pointer: the image module is looked up whenever the registry
  // asks, and its absence gives null instead of a stale list.
  R.Images = []() -> const TImageList* {
    TIWImagesDM* Images = IWImagesDM();
    return Images ? &Images->GetPreferencesImages() : nullptr;
  };
  R.RegisterPage(OptionsPageClassOf<TIWAboutForm>());
  R.RegisterPage(OptionsPageClassOf<TEditorOptionsForm>());
  R.RegisterPage(OptionsPageClassOf<TSnapOptionsForm>());
  RegisterOptionsPage(OptionsPageClassOf<TPrjVisualStyleForm>());
  RegisterMoreOptionPages();
}

// The pages are registered before the dialog is shown, since StartPageId can only be found among
// registered pages.
bool ShowProgramOptions(std::string_view StartPageId) {
  InstallOptionsPages();
  return OptionsRegistry().ShowOptions(StartPageId);
}

// ---- General

std::string TEditorOptionsForm::GetTitle() {
  return Translate("general_options_title", "General Options");
}

// Builds the widget tree in two columns, then sets the texts, then connects the signals. No option
// is read here: LoadOptions fills the controls from FValues, and ApplyOptions collects them again.
TEditorOptionsForm::TEditorOptionsForm(TComponent* AOwner) : TOptionsForm("TEditorOptionsForm", AOwner) {
  auto* Columns = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(12));
  pack_start(*Columns, Gtk::PACK_SHRINK);
  auto* Left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, ScaleToScreen(8));
  auto* Right = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, ScaleToScreen(8));
  Columns->pack_start(*Left, Gtk::PACK_SHRINK);
  Columns->pack_start(*Right, Gtk::PACK_SHRINK);

  Gtk::Box& General = GroupBox(GeneralGroup);
  for (Gtk::CheckButton* C : {&ShowHintsCheck, &EditorHintCheckBox, &LineFeedHintCheckbox, &AutomaticUpdatesBox,
                              &LargeImagesCheckbox, &AutoSaveCheck})
    General.pack_start(*C, Gtk::PACK_SHRINK);
  // The indent shows that these two boxes depend on ShowHintsCheck, which enables and disables
  // them in ShowHintsCheckClick.
  EditorHintCheckBox.set_margin_start(ScaleToScreen(16));
  LineFeedHintCheckbox.set_margin_start(ScaleToScreen(16));
  Left->pack_start(GeneralGroup, Gtk::PACK_SHRINK);

  Gtk::Box& Wheel = GroupBox(ScrollWheelGroup);
  for (Gtk::Widget* W :
       std::initializer_list<Gtk::Widget*>{&ScrollDirectionLbl, &ScrollWheelCombo, &CtrlWheelLabel, &CtrlScrollCombo})
    Wheel.pack_start(*W, Gtk::PACK_SHRINK);
  ScrollDirectionLbl.set_xalign(0);
  CtrlWheelLabel.set_xalign(0);
  Left->pack_start(ScrollWheelGroup, Gtk::PACK_SHRINK);

  Gtk::Box& AppStyle = GroupBox(AppStyleGroup);
  auto* AppStyleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(8));
  AppStyleRow->pack_start(AppStyleImage, Gtk::PACK_SHRINK);
  AppStyleRow->pack_start(AppStyleHelpBtn, Gtk::PACK_SHRINK);
  AppStyleHelpBtn.set_valign(Gtk::ALIGN_END);
  AppStyle.pack_start(*AppStyleRow, Gtk::PACK_SHRINK);
  // Joining makes the two radios exclude each other, so LoadOptions need only switch one on and
  // ApplyOptions need only ask SingleWindowRadio.
  SingleWindowRadio.join_group(MultiWindowRadio);
  AppStyle.pack_start(MultiWindowRadio, Gtk::PACK_SHRINK);
  AppStyle.pack_start(SingleWindowRadio, Gtk::PACK_SHRINK);
  Left->pack_start(AppStyleGroup, Gtk::PACK_SHRINK);

  Gtk::Box& Appearance = GroupBox(AppearanceGroup);
  Appearance.pack_start(AppearanceImage, Gtk::PACK_SHRINK);
  // The same pairing as for the application style: DarkModeRadio alone tells the mode.
  DarkModeRadio.join_group(LightModeRadio);
  Appearance.pack_start(LightModeRadio, Gtk::PACK_SHRINK);
  Appearance.pack_start(DarkModeRadio, Gtk::PACK_SHRINK);
  Right->pack_start(AppearanceGroup, Gtk::PACK_SHRINK);

  Gtk::Box& Layout = GroupBox(LayoutGroup);
  // The icon is no member, but the button's box owns it, so the handlers below can hold the plain
  // pointer for as long as the button exists.
  auto* LayoutIcon = Gtk::make_managed<TImageListImage>();
  LayoutIcon->set_name("LayoutIcon");
  auto* LayoutBtnBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, ScaleToScreen(2));
  LayoutBtnBox->pack_start(*LayoutIcon, Gtk::PACK_SHRINK);
  LayoutBtnBox->pack_start(LayoutLabel, Gtk::PACK_SHRINK);
  LayoutBtn.add(*LayoutBtnBox);
  LayoutBtn.set_size_request(ScaleToScreen(157), -1);
  Layout.pack_start(LayoutBtn, Gtk::PACK_SHRINK);
  Layout.pack_start(DirFlowLabel, Gtk::PACK_SHRINK);
  Right->pack_start(LayoutGroup, Gtk::PACK_SHRINK);

  Gtk::Box& Language = GroupBox(LanguageGroup);
  Language.pack_start(LanguageCombo, Gtk::PACK_SHRINK);
  Right->pack_start(LanguageGroup, Gtk::PACK_SHRINK);

  // The pictures of the layout button and of the two radio groups.
  if (TIWImagesDM* Images = IWImagesDM()) {
    // The lists are passed by address and stay with the image module. Without the module the
    // images have no list, and the size loop below falls back to 64 by 44 scaled pixels.
    LayoutIcon->SetImages(&Images->ScaledLayoutImages());
    AppearanceImage.SetImages(&Images->GetUIModeImages());
    AppStyleImage.SetImages(&Images->GetUIModeImages());
  }
  // The appearance and application-style pictures are shown whole.
  for (TImageListImage* I : {&AppearanceImage, &AppStyleImage})
    if (const TImageList* Pictures = I->Images())
      I->set_size_request(Pictures->Width(), Pictures->Height());
    else
      I->set_size_request(ScaleToScreen(64), ScaleToScreen(44));
  LayoutIcon->set_size_request(ScaleToScreen(48), ScaleToScreen(48));
  // Pango counts font sizes in 1/1024 of a point, so 8 points are passed as 8 * 1024 = 8192. The
  // attribute changes the size alone and leaves the label's font family as the theme sets it.
  Pango::AttrList Small;
  auto Size = Pango::Attribute::create_attr_size(8 * PANGO_SCALE);
  Small.insert(Size);
  DirFlowLabel.set_attributes(Small);

  // A row's number is the TUILanguage value itself; LoadOptions and ApplyOptions cast between the
  // two, so the rows must stay in enum order without gaps.
  for (int L = 0; L < UILanguageCount; ++L) LanguageCombo.append(GetUILanguageName(static_cast<TUILanguage>(L)));
  TranslateTexts();
  // Without an update checker that can check, there is nothing to switch.
  AutomaticUpdatesBox.set_sensitive(UpdateCheckerClass().IsSupported());

  // GTK emits toggled only when a state really changes, so LoadOptions also calls these handlers'
  // methods directly to bring the dependent controls in line.
  ShowHintsCheck.signal_toggled().connect([this] { ShowHintsCheckClick(); });
  // A switch between two joined radios toggles both, so the method runs for the one switched off
  // as well. It reads the current state instead of relying on which button sent the signal.
  MultiWindowRadio.signal_toggled().connect([this] { AppStyleChange(); });
  SingleWindowRadio.signal_toggled().connect([this] { AppStyleChange(); });
  LightModeRadio.signal_toggled().connect([this] { UIModeChange(); });
  DarkModeRadio.signal_toggled().connect([this] { UIModeChange(); });
  AppStyleHelpBtn.signal_clicked().connect([] { UrlRedirector().OpenUrl("use-mindmap-explorer"); });
  // The dialog works on FValues.Layout, so a confirmed choice waits there until ApplyOptions
  // copies FValues. A cancelled dialog leaves the caption and the picture as they were.
  LayoutBtn.signal_clicked().connect([this, LayoutIcon] {
    if (!TLayoutModeForm::ShowLayoutModeDialog(FValues.Layout, NewMapLayoutDialogArgument)) return;
    UpdateLayoutButton();
    LayoutIcon->SetImageIndex(static_cast<int>(ShownNewMapLayout(FValues.Layout).Mode));
  });
  LayoutBtn.signal_show().connect(
      [this, LayoutIcon] { LayoutIcon->SetImageIndex(static_cast<int>(ShownNewMapLayout(FValues.Layout).Mode)); });
  show_all_children();
}

// Called from the constructor before any option is loaded, because the combo rows must exist
// before LoadOptions can select one of them.
void TEditorOptionsForm::TranslateTexts() {
  GeneralGroup.set_label(Translate("general_options_tab_title", "General"));
  ShowHintsCheck.set_label(Translate("general_options_show_app_tooltips", "Show Tooltips"));
  EditorHintCheckBox.set_label(Translate("general_options_show_tooltips_in_mindmap", "Show Tooltips in Mind Map"));
  LineFeedHintCheckbox.set_label(Translate("general_options_line_break_tooltip", "Show Line break tooltip in editor"));
  AutomaticUpdatesBox.set_label(Translate("general_options_check_for_updates", "Automatically check for updates"));
  AutoSaveCheck.set_label(Translate("general_options_auto_save", "Auto save Mind Maps"));
  LargeImagesCheckbox.set_label(Translate("general_options_use_large_images", "Use Large Images"));
  AppearanceGroup.set_label(Translate("app_appearance_title", "Appearance"));
  LightModeRadio.set_label(Translate("app_appearance_light", "Light Mode"));
  DarkModeRadio.set_label(Translate("app_appearance_dark", "Dark Mode"));
  AppStyleGroup.set_label(Translate("app_style_title", "Application style"));
  MultiWindowRadio.set_label(Translate("app_style_multiple_windows", "Multiple windows"));
  SingleWindowRadio.set_label(Translate("app_style_single_window_with_explorer", "Single window with Explorer"));
  AppStyleHelpBtn.set_label(Translate("action_more_info", "More Info…"));
  ScrollWheelGroup.set_label(Translate("scroll_wheel_options_title", "Scroll wheel"));
  ScrollDirectionLbl.set_text(Translate("scroll_wheel_zoom_direction", "Scroll wheel zoom direction"));
  // Rows are appended, not replaced, so a second call would list them twice. Their order is part
  // of the contract: row 0 is "up zooms in" and row 1 "up zooms out", as ApplyOptions reads them.
  ScrollWheelCombo.append(Translate("scroll_wheel_up_zooms_in", "Scroll-up zooms in"));
  ScrollWheelCombo.append(Translate("scroll_wheel_up_zooms_out", "Scroll-up zooms out"));
  CtrlWheelLabel.set_text(Translate("scroll_wheel_scroll_or_zoom_with_ctrl_key", "Scroll or Zoom with Ctrl-key"));
  // Each entry holds a line break; the combo shows both lines.
  CtrlScrollCombo.append(Translate("windows_scroll_wheel_ctrl_zooms", "Wheel: scrolls\\nCtrl + wheel: zooms"));
  CtrlScrollCombo.append(Translate("windows_scroll_wheel_ctrl_scrolls", "Wheel: zooms\\nCtrl + wheel: scrolls"));
  LayoutGroup.set_label(Translate("layout_default_layout_mode", "Layout for new Mind Maps"));
  LanguageGroup.set_label(Translate("general_options_ui_language", "Language"));
}

// Copies the stored options into FValues and from there into the controls. FLoading is set
// meanwhile, so that UIModeChange does not warn about a dark mode that was chosen earlier and is
// merely being displayed.
void TEditorOptionsForm::LoadOptions() {
  FLoading = true;
  FValues = ReadGeneralPage();
  UpdateLayoutButton();
  ShowHintsCheck.set_active(FValues.ShowHints);
  EditorHintCheckBox.set_active(FValues.ShowEditorHint);
  LineFeedHintCheckbox.set_active(FValues.ShowLinefeedHint);
  // If the box already had the loaded state, no signal came, so the dependent boxes are enabled or
  // disabled here.
  ShowHintsCheckClick();
  // The enum value serves as the row number here and for the next combo, so the enums and the rows
  // added in TranslateTexts must keep the same order.
  ScrollWheelCombo.set_active(static_cast<int>(FValues.WheelZoom));
  CtrlScrollCombo.set_active(static_cast<int>(FValues.CtrlWheel));
  AutoSaveCheck.set_active(FValues.AutoSave);
  (FValues.SingleWindowApp ? SingleWindowRadio : MultiWindowRadio).set_active(true);
  AppStyleChange();
  LanguageCombo.set_active(static_cast<int>(FValues.Language));
  // Where no update options exist, the box is shown ticked; ApplyOptions then has nowhere to store
  // it and skips it.
  AutomaticUpdatesBox.set_active(!UpdatesCheckOptions() || UpdatesCheckOptions()->AutoCheck());
  LargeImagesCheckbox.set_active(FValues.LargeImages);
  (FValues.DarkMode ? DarkModeRadio : LightModeRadio).set_active(true);
  // Has to run before FLoading is cleared, or opening the page with dark mode stored could bring
  // up the warning.
  UIModeChange();
  FLoading = false;
}

// Gathers the controls into one set of values, has ApplyGeneralPage store it, and only then tells
// the user which changes wait for a restart. Both messages can appear, one after the other.
void TEditorOptionsForm::ApplyOptions() {
  // Starting from the loaded values carries over what no control holds, above all the layout
  // chosen through LayoutBtn.
  TGeneralPageValues V = FValues;
  V.ShowHints = ShowHintsCheck.get_active();
  V.ShowEditorHint = EditorHintCheckBox.get_active();
  V.ShowLinefeedHint = LineFeedHintCheckbox.get_active();
  // Only row 1 means "up zooms out"; row 0 and the -1 of an empty selection both give "up zooms
  // in".
  V.WheelZoom = ScrollWheelCombo.get_active_row_number() == 1 ? TWheelZoomDirection::wzdUpZoomsOut
                                                              : TWheelZoomDirection::wzdUpZoomsIn;
  V.CtrlWheel =
      CtrlScrollCombo.get_active_row_number() == 0 ? TCtrlWheelMode::cwmCtrlZooms : TCtrlWheelMode::cwmCtrlScrolls;
  V.AutoSave = AutoSaveCheck.get_active();
  V.SingleWindowApp = SingleWindowRadio.get_active();
  // With no row selected the number is -1, and the language loaded into FValues stays in force.
  if (const int L = LanguageCombo.get_active_row_number(); L >= 0 && L < UILanguageCount)
    V.Language = static_cast<TUILanguage>(L);
  V.LargeImages = LargeImagesCheckbox.get_active();
  V.DarkMode = DarkModeRadio.get_active();
  // The notices come from the call that stores the values, so the messages below report changes
  // already applied.
  const TGeneralPageNotices Notices = ApplyGeneralPage(V);
  // Stored at once (when it changed).
  if (TUpdatesCheckOptions* Updates = UpdatesCheckOptions()) Updates->SetAutoCheck(AutomaticUpdatesBox.get_active());
  if (Notices.AppStyleChanged)
    LocalizedMessageDlg(
        Translate("app_style_change_message", "Application style change is effective after restarting Ideaweave"),
        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
  if (Notices.LanguageChanged)
    LocalizedMessageDlg(
        Translate("windows_language_change_message", "Language change is effective after restarting Ideaweave"),
        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// The mode caption comes from the layout as ShownNewMapLayout presents it, while the line below it
// is worked out from the unconverted value in FValues.
void TEditorOptionsForm::UpdateLayoutButton() {
  const TLayoutOptions Shown = ShownNewMapLayout(FValues.Layout);
  LayoutLabel.set_text(GetLayoutKindCaption(Shown.Mode));
  DirFlowLabel.set_text(NewMapLayoutDirFlowCaption(FValues.Layout));
}

// Only greys the two boxes out and leaves their ticks alone, so ApplyOptions still stores them
// while tooltips are off and they return unchanged when tooltips are switched on again.
void TEditorOptionsForm::ShowHintsCheckClick() {
  EditorHintCheckBox.set_sensitive(ShowHintsCheck.get_active());
  LineFeedHintCheckbox.set_sensitive(ShowHintsCheck.get_active());
}

void TEditorOptionsForm::AppStyleChange() {
  // Both preview images draw from one list: pictures 0 and 1 are light and dark mode, 2 and 3 are
  // multiple windows and single window.
  AppStyleImage.SetImageIndex(SingleWindowRadio.get_active() ? 3 : 2);
}

// Serves the radio signals and LoadOptions alike. The picture always follows the radio; the
// warning needs three things at once: no loading in progress, dark mode chosen, and a display for
// which DarkModeSupported says no. It does not undo the choice.
void TEditorOptionsForm::UIModeChange() {
  AppearanceImage.SetImageIndex(DarkModeRadio.get_active() ? 1 : 0);
  if (!FLoading && DarkModeRadio.get_active() && !TUIStyleController::DarkModeSupported())
    LocalizedMessageDlg(
        Translate("dark_mode_on_hdpi_monitor_warning", "Dark Mode does not display well on high densitiy monitors"),
        TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
}

// ---- Snap Options

std::string TSnapOptionsForm::GetTitle() {
  return Translate("snap_options_title", "Snap Options");
}

// Lays out the page from top to bottom: the master switch with its hint, the two guide groups side
// by side, then the grid with its size. As on the General page, the values arrive later through
// LoadOptions.
TSnapOptionsForm::TSnapOptionsForm(TComponent* AOwner) : TOptionsForm("TSnapOptionsForm", AOwner) {
  set_spacing(ScaleToScreen(8));
  set_border_width(ScaleToScreen(8));
  auto* Top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  Top->pack_start(SnapEnabledCheck, Gtk::PACK_SHRINK);
  Top->pack_start(SnapHintImage, Gtk::PACK_SHRINK);
  SnapHintImage.set_valign(Gtk::ALIGN_CENTER);
  pack_start(*Top, Gtk::PACK_SHRINK);
  SnapToGuidesLabel.set_xalign(0);
  pack_start(SnapToGuidesLabel, Gtk::PACK_SHRINK);
  auto* Groups = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(12));
  Gtk::Box& H = GroupBox(HGuideGroup);
  for (Gtk::CheckButton* C : {&GuideLeftCheck, &GuideCenterXCheck, &GuideRightCheck})
    H.pack_start(*C, Gtk::PACK_SHRINK);
  Gtk::Box& V = GroupBox(VGuideGroup);
  for (Gtk::CheckButton* C : {&GuideTopCheck, &GuideCenterYCheck, &GuideBottomCheck})
    V.pack_start(*C, Gtk::PACK_SHRINK);
  Groups->pack_start(HGuideGroup, Gtk::PACK_SHRINK);
  Groups->pack_start(VGuideGroup, Gtk::PACK_SHRINK);
  // Both groups one width.
  auto Same = Gtk::SizeGroup::create(Gtk::SIZE_GROUP_HORIZONTAL);
  // Each widget in a size group keeps a reference to it, so the group outlives the local variable.
  Same->add_widget(HGuideGroup);
  Same->add_widget(VGuideGroup);
  pack_start(*Groups, Gtk::PACK_SHRINK);
  pack_start(GridCheck, Gtk::PACK_SHRINK);
  auto* GridRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(8));
  GridRow->pack_start(GridSizeLabel, Gtk::PACK_SHRINK);
  GridRow->pack_start(GridEdit, Gtk::PACK_SHRINK);
  pack_start(*GridRow, Gtk::PACK_SHRINK);
  GridEdit.set_name("GridEdit");
  // The value 20 only stands until LoadOptions runs. The arrows move by SnapGridStep and the page
  // keys by five steps; the page size of 0 lets the value reach SnapGridMax itself.
  GridEdit.set_adjustment(Gtk::Adjustment::create(20, SnapGridMin, SnapGridMax, SnapGridStep, SnapGridStep * 5, 0));
  GridEdit.set_numeric(true);
  GridEdit.set_digits(0);
  GridCheck.signal_toggled().connect([this] { GridCheckClick(); });
  TranslateTexts();
  show_all_children();
}

void TSnapOptionsForm::TranslateTexts() {
  SnapEnabledCheck.set_label(Translate("snap_enabled_title", "Enable Snap Options"));
  // The hint takes its title from the check box, so the label has to be set first.
  SetWidgetHint(SnapHintImage,
                MakeTitledHint(SnapEnabledCheck.get_label().raw(),
                               Translate("snap_enabled_hint_windows",
                                         "Only when enabled, snap to guide lines and snap to grid are active.\\n"
                                         "Use the command \\\"Toggle Snap Enabled\\\" to switch this option.\\n"
                                         "Default keyboard shortcut Ctrl+G\\n"
                                         "Additionally, pressing Ctrl while dragging a topic, temporarily toggles "
                                         "the state of this option.")));
  SnapToGuidesLabel.set_text(Translate("snap_to_guide_lines", "Snap to guide lines"));
  HGuideGroup.set_label(Translate("snap_horizontal_guides", "Horizontal"));
  GuideLeftCheck.set_label(Translate("snap_guide_left", "Left edge"));
  GuideCenterXCheck.set_label(Translate("snap_guide_center_x", "Center horizontal"));
  GuideRightCheck.set_label(Translate("snap_guide_right", "Right edge"));
  VGuideGroup.set_label(Translate("snap_vertical_guides", "Vertical"));
  GuideTopCheck.set_label(Translate("snap_guide_top", "Top edge"));
  GuideCenterYCheck.set_label(Translate("snap_guide_center_y", "Center vertical"));
  GuideBottomCheck.set_label(Translate("snap_guide_bottom", "Bottom edge"));
  GridCheck.set_label(Translate("snap_to_grid", "Snap to Grid"));
  GridSizeLabel.set_text(Translate("snap_grid_size", "Grid size"));
}

// LoadOptions and ApplyOptions both cast the array index to TGuideLine, so this order alone ties a
// box to its guide. Index 3, for example, is the top edge in both directions; a swapped pair would
// show and store the wrong guide.
std::array<Gtk::CheckButton*, 6> TSnapOptionsForm::GuideChecks() {
  // In the order of TGuideLine.
  return {&GuideLeftCheck, &GuideCenterXCheck, &GuideRightCheck, &GuideTopCheck, &GuideCenterYCheck, &GuideBottomCheck};
}

void TSnapOptionsForm::LoadOptions() {
  const TSnapPageValues V = ReadSnapPage(SnapEngineOptions());
  SnapEnabledCheck.set_active(V.SnapEnabled);
  const auto Checks = GuideChecks();
  for (std::size_t I = 0; I < Checks.size(); ++I) Checks[I]->set_active(V.Guides.Contains(static_cast<TGuideLine>(I)));
  GridCheck.set_active(V.SnapToGrid);
  // The spin button clamps to its range, so a stored size outside SnapGridMin to SnapGridMax
  // appears as the nearest limit, and that limit is what ApplyOptions would store.
  GridEdit.set_value(V.GridSize);
  // Needed because setting GridCheck to the state it already has emits no signal.
  GridCheckClick();
}

// Builds the values from the controls alone, with no copy of the loaded ones. Guides are only ever
// included, never removed, so the loop counts on V.Guides starting out empty.
void TSnapOptionsForm::ApplyOptions() {
  TSnapPageValues V;
  V.SnapEnabled = SnapEnabledCheck.get_active();
  const auto Checks = GuideChecks();
  for (std::size_t I = 0; I < Checks.size(); ++I)
    if (Checks[I]->get_active()) V.Guides.Include(static_cast<TGuideLine>(I));
  V.SnapToGrid = GridCheck.get_active();
  // A number typed but not yet confirmed counts.
  GridEdit.update();
  // The size is stored even when the grid is off, so it is still there when the grid is switched
  // on again.
  V.GridSize = GridEdit.get_value_as_int();
  ApplySnapPage(V, SnapEngineOptions());
}

// Greys out the size field only; its number is kept.
void TSnapOptionsForm::GridCheckClick() {
  GridEdit.set_sensitive(GridCheck.get_active());
}

// ---- Preview shapes

TMindMapPreviewShape::TMindMapPreviewShape() {
  // GTK delivers button events only to widgets that ask for them; without this mask
  // on_button_release_event would not be called for clicks on the shape.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  FFont.Color = clWindowText;
}

// This setter and the six after it only store a value and request a redraw; on_draw reads the
// fields later. GTK merges the requests, so setting several properties in a row costs one repaint.
void TMindMapPreviewShape::SetBackgroundColor(TColor Value) {
  FBackgroundColor = Value;
  queue_draw();
}
void TMindMapPreviewShape::SetShapeKind(TNodeBorderStyle Value) {
  FShapeKind = Value;
  queue_draw();
}
void TMindMapPreviewShape::SetPenWidth(double Value) {
  FPenWidth = Value;
  queue_draw();
}
void TMindMapPreviewShape::SetText(const std::string& Value) {
  FText = Value;
  queue_draw();
}
void TMindMapPreviewShape::SetBrushColor(TColor Value) {
  FBrushColor = Value;
  queue_draw();
}
void TMindMapPreviewShape::SetPenColor(TColor Value) {
  FPenColor = Value;
  queue_draw();
}
void TMindMapPreviewShape::SetFont(const TFont& Value) {
  FFont = Value;
  queue_draw();
}

namespace {

// System colours such as clWindow are first resolved to real RGB values, since the packed form has
// no way to express them.
uint32_t Argb(TColor C) {
  return ColorToArgb(ColorToRGB(C));
}

// Turns a font into Pango's form, for drawing and for the font chooser. Pango sizes are 1/1024
// points, so 11 points become 11264. Only family, size, bold and italic are carried over.
Pango::FontDescription FontDescriptionOf(const TFont& Font) {
  Pango::FontDescription D;
  D.set_family(Font.Name);
  D.set_size(Font.Size * PANGO_SCALE);
  D.set_weight((Font.Style & FontStyleBold) ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL);
  D.set_style((Font.Style & FontStyleItalic) ? Pango::STYLE_ITALIC : Pango::STYLE_NORMAL);
  return D;
}

// The way back from the chooser: a size of 12288 becomes 12288 / 1024 = 12 points, rounded to
// whole points. A weight of semibold (600) or more counts as bold, while medium (500) does not,
// and oblique counts as italic. Old is passed along because the description has no colour.
TFont FontOf(const Pango::FontDescription& D, const TFont& Old) {
  return ChosenFont(Old, D.get_family(), Round(double(D.get_size()) / PANGO_SCALE),
                    D.get_weight() >= Pango::WEIGHT_SEMIBOLD, D.get_style() != Pango::STYLE_NORMAL);
}

}  // namespace

// Paints in layers: background, filled shape, outline, then the text on top. The switch only
// builds a path; filling and stroking follow in one place for every shape.
bool TMindMapPreviewShape::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const double W = get_allocated_width(), H = get_allocated_height();
  // The wrapper takes a reference of its own, so that it and Cr can each release one. Both drive
  // the same cairo context, so the text drawn through Cr lands on the same surface.
  TCairoContext C(Cr->cobj(), TAddRef{});
  C.SetSourceColor(Argb(FBackgroundColor));
  C.Paint();
  // An inset of 4 on each side keeps the outline from being cut off at the edge: 200 by 40 gives
  // left 4, top 4, width 192, height 32. In a control only 6 wide the inset shrinks to 3 and the
  // width to 0, so it cannot turn negative.
  const TFloatRect R{std::min(4.0, W / 2), std::min(4.0, H / 2), W - 2 * std::min(4.0, W / 2),
                     H - 2 * std::min(4.0, H / 2)};
  C.NewPath();
  switch (FShapeKind) {
    case sbsRoundRect:
      AddRoundRectPath(C, R, 7);
      break;
    case sbsHalfRound:
      // A radius of half the height turns the ends into half circles where the shape is wider than
      // high: 16 for a height of 32.
      AddRoundRectPath(C, R, R.Height / 2);
      break;
    case sbsDropRoundRect:
      AddHalfRoundRectPath(C, R, 7);
      break;
    case sbsEllipse:
      AddEllipsePath(C, R);
      break;
    case sbsCircle: {
      // The largest circle that fits, centred: for a rectangle of 192 by 32 at left 4, S is 32 and
      // the circle starts at 4 + (192 - 32) / 2 = 84.
      const double S = std::min(R.Width, R.Height);
      AddEllipsePath(C, {R.Left + (R.Width - S) / 2, R.Top + (R.Height - S) / 2, S, S});
      break;
    }
    case sbsDiamond:
      AddDiamondPath(C, R);
      break;
    case sbsCloud:
      AddCloudPath(C, R);
      // Set for the stroke further down: where the cloud's arcs meet, mitred joins would stick out
      // as spikes.
      C.SetLineJoin(CAIRO_LINE_JOIN_ROUND);
      break;
    case sbsRightArrow:
      AddRightArrowPath(C, R, R.Height / 4);
      break;
    case sbsLeftArrow:
      AddLeftArrowPath(C, R, R.Height / 4);
      break;
    case sbsParallelogram:
      AddParallelogramPath(C, R, R.Height / 4);
      break;
    // Both use the plain rectangle, but sbsNone is only filled below and gets no outline.
    case sbsRectangle:
    case sbsNone:
      AddRectanglePath(C, R);
      break;
  }
  // An ARGB value of 0 has no opacity, so with clNone the fill leaves the background showing.
  C.SetSourceColor(FBrushColor == clNone ? 0 : Argb(FBrushColor));
  // A plain fill consumes the path, which is fine here because nothing strokes it afterwards.
  if (FShapeKind == sbsNone) {
    C.Fill();
  } else {
    // The path has to survive the fill for the stroke. Stroking last also keeps the inner half of
    // the line, which runs along the path's centre, from being painted over.
    C.FillPreserve();
    C.SetLineWidth(FPenWidth);
    C.SetSourceColor(Argb(FPenColor));
    C.Stroke();
  }
  // The text on one line, centred, cut with an ellipsis, 3 px inside the control.
  auto Layout = create_pango_layout(FText);
  Layout->set_font_description(FontDescriptionOf(FFont));
  // For a width of 200 the text gets 194 pixels, passed as 194 * 1024. The lower limit of 0
  // matters because Pango takes a negative width as "no limit", which would switch off centring
  // and the ellipsis in a very narrow control.
  Layout->set_width(std::max(0, static_cast<int>(W) - 6) * PANGO_SCALE);
  Layout->set_ellipsize(Pango::ELLIPSIZE_END);
  Layout->set_alignment(Pango::ALIGN_CENTER);
  // The height is known only once font, width and ellipsis are set, so it is measured here, after
  // them.
  int TW = 0, TH = 0;
  Layout->get_pixel_size(TW, TH);
  Cr->set_source_rgb(GetRValue(ColorToRGB(FPenColor)) / 255.0, GetGValue(ColorToRGB(FPenColor)) / 255.0,
                     GetBValue(ColorToRGB(FPenColor)) / 255.0);
  // Pango centres the text within the width set above, so x is just the left margin. Vertically it
  // is centred by hand: a height of 40 and a text height of 16 give y = 12.
  Cr->move_to(3, (H - TH) / 2);
  Layout->show_in_cairo_context(Cr);
  return true;
}

// Acts on the release of the left button, and only if a handler is assigned. Returning true ends
// the handling of the other buttons' releases too.
bool TMindMapPreviewShape::on_button_release_event(GdkEventButton* Event) {
  if (Event->button == 1 && OnClick) OnClick();
  return true;
}

// ---- Fonts

std::string TPrjVisualStyleForm::GetTitle() {
  return Translate("global_fonts_tab_title", "Fonts");
}

// Builds the samples, the restore button and the scale row from top to bottom. The trackbar starts
// at position 100 with steps of 1 and pages of 10; LoadOptions then sets the stored position.
TPrjVisualStyleForm::TPrjVisualStyleForm(TComponent* AOwner)
    : TOptionsForm("TPrjVisualStyleForm", AOwner),
      ScaleTrackbar(Gtk::Adjustment::create(100, 0, ScaleTrackbarMax, 1, 10, 0)) {
  set_spacing(ScaleToScreen(6));
  set_border_width(ScaleToScreen(8));
  auto* Head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(4));
  Head->pack_start(FontsLabel, Gtk::PACK_SHRINK);
  Head->pack_start(FontsHintImage, Gtk::PACK_SHRINK);
  pack_start(*Head, Gtk::PACK_SHRINK);
  // Read once for the outline colour of the samples, so a later change of mode does not reach a
  // page that is already built.
  const bool Dark = UIStyleController().DarkMode();
  for (std::size_t I = 0; I < Samples.size(); ++I) {
    TMindMapPreviewShape& S = Samples[I];
    S.set_name("Sample" + std::to_string(I));
    S.SetBrushColor(clWindow);
    S.SetBackgroundColor(clWindow);
    S.SetPenColor(Dark ? 0xDFDFDF : 0x9B5701);
    S.SetPenWidth(1);
    // The first three samples stand for map topics and get the half-rounded shape; labels and
    // outline export, at 3 and 4, get plain rectangles.
    S.SetShapeKind(I < 3 ? sbsDropRoundRect : sbsRectangle);
    S.set_size_request(ScaleToScreen(200), ScaleToScreen(I == 0 ? 40 : 32));
    S.set_halign(Gtk::ALIGN_START);
    // The index is captured by value because the loop variable is gone by the time of a click; it
    // selects both the sample and its font in ShapeClick.
    S.OnClick = [this, I] { ShapeClick(static_cast<int>(I)); };
    // The hint about the outline font belongs right above the last sample, so it is packed just
    // before it.
    if (I == 4) pack_start(OutlineHintLabel, Gtk::PACK_SHRINK);
    pack_start(S, Gtk::PACK_SHRINK);
  }
  signal_realize().connect([this] {
    for (TMindMapPreviewShape& S : Samples)
      if (auto W = S.get_window()) W->set_cursor(Gdk::Cursor::create(get_display(), Gdk::HAND2));
  });
  OutlineHintLabel.set_xalign(0);
  RestoreDefaultsButton.set_halign(Gtk::ALIGN_START);
  pack_start(RestoreDefaultsButton, Gtk::PACK_SHRINK);
  EditorScaleHintLabel.set_line_wrap(true);
  EditorScaleHintLabel.set_xalign(0);
  EditorScaleHintLabel.set_max_width_chars(50);
  pack_start(EditorScaleHintLabel, Gtk::PACK_SHRINK);
  auto* ScaleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(8));
  ScaleRow->pack_start(EditorScaleLabel, Gtk::PACK_SHRINK);
  ScaleRow->pack_start(ScaleLabel, Gtk::PACK_SHRINK);
  pack_start(*ScaleRow, Gtk::PACK_SHRINK);
  ScaleTrackbar.set_name("ScaleTrackbar");
  ScaleTrackbar.set_draw_value(false);
  // Keeps the thumb on whole positions; readers of the value still round it, as GTK hands it over
  // as a double.
  ScaleTrackbar.set_round_digits(0);
  ScaleTrackbar.set_size_request(ScaleToScreen(300), -1);
  ScaleTrackbar.set_halign(Gtk::ALIGN_START);
  // A mark every 10 positions, with text at three of them. Positions are not percentages: 0 stands
  // for 50%, 100 for 100% and 200 for 200%, so a step is worth more above the middle than below
  // it.
  for (int Tick = 0; Tick <= ScaleTrackbarMax; Tick += 10) {
    const char* Mark = Tick == 0 ? "50%" : Tick == 100 ? "100%" : Tick == 200 ? "200%" : nullptr;
    ScaleTrackbar.add_mark(Tick, Gtk::POS_BOTTOM, Mark ? Mark : "");
  }
  pack_start(ScaleTrackbar, Gtk::PACK_SHRINK);
  TranslateTexts();
  RestoreDefaultsButton.signal_clicked().connect([this] { RestoreDefaultsButtonClick(); });
  // While LoadOptions sets the thumb, FLoading keeps that from being passed to MoveScale as a move
  // by the user. The caption is updated in both cases.
  ScaleTrackbar.signal_value_changed().connect([this] {
    if (!FLoading) FValues.MoveScale(Round(ScaleTrackbar.get_value()));
    ScaleTrackbarChange();
  });
  show_all_children();
}

void TPrjVisualStyleForm::TranslateTexts() {
  FontsLabel.set_text(Translate("global_fonts_tab_title", "Fonts"));
  SetWidgetHint(FontsHintImage, MakeTitledHint(Translate("global_fonts_message", "Global Fonts for all Mind Maps"),
                                               Translate("global_fonts_message_hint", "Click sample to change font")));
  const std::array<std::string, FontSampleCount> Captions{
      Translate("mindmap_central_themes", "Central Themes"), Translate("mindmap_main_branches", "Main Branches"),
      Translate("mindmap_sub_branches", "Sub Branches"), Translate("map_style_labels_style", "Labels"),
      Translate("node_style_dialog_outline", "Outline Export")};
  // Captions, samples and FValues.Fonts share one index, so their order must stay the same;
  // otherwise a click would change a font other than the one named.
  for (std::size_t I = 0; I < Samples.size(); ++I) Samples[I].SetText(Captions[I]);
  OutlineHintLabel.set_text(Translate("outline_export_font_message", "Font for Outline Export and Print"));
  RestoreDefaultsButton.set_label(Translate("global_style_options_restore_defaults", "Restore defaults"));
  EditorScaleHintLabel.set_text(
      Translate("global_style_editor_scale_message", "Rather than adjusting fonts you may scale the editor display"));
  EditorScaleLabel.set_text(Translate("global_style_editor_scale", "Editor Scale Factor"));
}

void TPrjVisualStyleForm::LoadOptions() {
  FLoading = true;
  FValues = ReadVisualStylePage();
  ShowSamples();
  ScaleTrackbar.set_value(FValues.ScalePosition);
  // Setting the position the trackbar already has, such as its initial 100, emits no signal, so
  // the percentage is written here.
  ScaleTrackbarChange();
  FLoading = false;
}

// Brings fonts and pen widths from FValues to the screen, after loading and after the defaults are
// restored; it replaces the pen width of 1 set in the constructor.
void TPrjVisualStyleForm::ShowSamples() {
  for (std::size_t I = 0; I < Samples.size(); ++I) {
    Samples[I].SetFont(FValues.Fonts[I]);
    Samples[I].SetPenWidth(FValues.PenWidths[I]);
  }
}

void TPrjVisualStyleForm::ScaleTrackbarChange() {
  // Only the percentage follows the thumb; the editors change when the dialog is confirmed.
  ScaleLabel.set_text(ScaleFactorCaption(ScaleFactorOfPosition(Round(ScaleTrackbar.get_value()))));
}

// Lets the user pick a font for one sample. The result goes into FValues and the preview only;
// ApplyOptions stores it, so cancelling the chooser changes nothing at all.
void TPrjVisualStyleForm::ShapeClick(int Index) {
  const auto I = static_cast<std::size_t>(Index);
  Gtk::FontChooserDialog Dialog(Translate("text_style_font", "Font"));
  if (Gtk::Window* Active = ActiveWindow()) Dialog.set_transient_for(*Active);
  Dialog.set_modal(true);
  Dialog.set_font_desc(FontDescriptionOf(FValues.Fonts[I]));
  if (Dialog.run() != Gtk::RESPONSE_OK) return;
  // The previous font is passed too, as the base for what the chooser does not return.
  FValues.Fonts[I] = FontOf(Dialog.get_font_desc(), FValues.Fonts[I]);
  Samples[I].SetFont(FValues.Fonts[I]);
}

// Resets the page's own values, not the stored ones: the defaults take effect only through
// ApplyOptions, and until then the samples show what would be stored.
void TPrjVisualStyleForm::RestoreDefaultsButtonClick() {
  RestoreDefaultFonts(FValues);
  ShowSamples();
}

// Nothing has to be gathered from the controls, because font clicks, the restore button and
// trackbar moves each write to FValues as they happen.
void TPrjVisualStyleForm::ApplyOptions() {
  ApplyVisualStylePage(FValues);
}

}  // namespace iw
