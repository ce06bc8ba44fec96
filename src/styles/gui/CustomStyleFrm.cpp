/*
 * Runs a modal editor for a style sheet on a private copy, FSheet, while palette entries are
 * edited in FPalette and other values stay in the widgets until committed. LoadSheet fills both
 * from a sheet. Selecting a navigator row drives the rest: NavigatorChanged commits the page being
 * left into FSheet, then shows the next one. Saving commits the focused page first, writes a
 * timestamped copy to disk and hands it to the style manager. FLoading counts sections that set
 * widgets from code, during which Changed does not mark the sheet modified.
 */
#include "styles/gui/CustomStyleFrm.h"

#include <gtkmm/entry.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separatortoolitem.h>
#include <gtkmm/toolitem.h>

#include <ctime>

#include "foundation/ClassEx.h"
#include "foundation/Dictionaries.h"
#include "foundation/FileUtil.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/gui/CondMsgDlg.h"
#include "model/basics/HlsColors.h"
#include "model/filers/IWCustomStyles.h"
#include "model/format/IwdxFormat.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/gui/GtkForms.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// Key shared by the constructor, which reads the stored option, and CloseQuery, which writes it
// back. Under a different key, options stored earlier are no longer found.
constexpr const char* FormStateName = "TCustomStyleSheetForm";

// Toolbar pictures of the tool image list.
constexpr int SavePicture = 1, SaveAsPicture = 2, AddPicture = 11, DeletePicture = 12, DeleteEntryPicture = 169;

// Leaves the icon without a picture and records it with its picture number in Icons, so
// UpdateToolImages can fill it now and again whenever the image size changes. The button and icon
// are managed widgets owned by their containers, so the recorded pointers are good as long as the
// toolbar keeps the button.
Gtk::ToolButton* AddToolButton(Gtk::Toolbar& Bar, std::vector<std::pair<TImageListIcon*, int>>& Icons, int Picture,
                               const std::string& Caption) {
  auto* B = Gtk::make_managed<Gtk::ToolButton>(Caption);
  auto* Icon = Gtk::make_managed<TImageListIcon>();
  Icon->show();
  B->set_icon_widget(*Icon);
  B->set_tooltip_text(Caption);
  // With TOOLBAR_BOTH_HORIZ, GTK shows the caption beside the icon just for items marked
  // important.
  B->set_is_important(true);
  Icons.emplace_back(Icon, Picture);
  Bar.append(*B);
  return B;
}

// Red sits in the lowest byte and blue in the third: 0x0000FF gives (1, 0, 0) and 0xFF0000 gives
// (0, 0, 1). Higher bits are dropped, so callers must sort out clNone first, as PaintEntry does.
void SetSourceColor(const Cairo::RefPtr<Cairo::Context>& Cr, TColor C) {
  Cr->set_source_rgb((C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, ((C >> 16) & 0xFF) / 255.0);
}

// Puts a new grid into the frame and returns it for the caller to fill. A Gtk::Frame holds a
// single child, so call this once per frame and add nothing else to it.
Gtk::Grid& Rows(Gtk::Frame& Group) {
  auto* Grid = Gtk::make_managed<Gtk::Grid>();
  Grid->set_row_spacing(ScaleToScreen(6));
  Grid->set_column_spacing(ScaleToScreen(12));
  Grid->set_border_width(static_cast<guint>(ScaleToScreen(8)));
  Group.add(*Grid);
  return *Grid;
}

Gtk::Label& CaptionLabel(const std::string& Text) {
  auto* L = Gtk::make_managed<Gtk::Label>(Text);
  L->set_xalign(0);
  return *L;
}

}  // namespace

TCustomStyleSheetForm::TCustomStyleSheetForm(Gtk::Window* Owner)
    : Gtk::Dialog(Translate("action_edit_stylesheet", "Edit Style Sheet"), true),
      FSheet(std::make_unique<TCustomStyleSheet>()) {
  // A counter rather than a flag: FillNavigator and ShowPage raise and lower it too while this
  // outer section is still running, and must not end it early.
  ++FLoading;
  if (!Owner) Owner = ActiveWindow(this);
  if (Owner) set_transient_for(*Owner);
  set_position(Owner ? Gtk::WIN_POS_CENTER_ON_PARENT : Gtk::WIN_POS_CENTER);
  set_resizable(false);
  set_name("TCustomStyleSheetForm");
  BuildToolbars();
  BuildPalettePage();
  BuildGeneralPage();
  BuildStylePages();
  BuildNavigator();

  auto* Body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(8));
  auto* NavigatorScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  NavigatorScroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  NavigatorScroll->set_shadow_type(Gtk::SHADOW_IN);
  NavigatorScroll->add(Navigator);
  NavigatorScroll->set_size_request(ScaleToScreen(190), -1);
  Body->pack_start(*NavigatorScroll, Gtk::PACK_SHRINK);
  Body->pack_start(Pages, Gtk::PACK_EXPAND_WIDGET);
  Body->set_border_width(static_cast<guint>(ScaleToScreen(8)));
  Gtk::Box& Content = *get_content_area();
  Content.pack_start(MainToolbar, Gtk::PACK_SHRINK);
  Content.pack_start(*Body, Gtk::PACK_EXPAND_WIDGET);
  add_button(Translate("close_button_title", "Close"), Gtk::RESPONSE_CLOSE);

  // The handle is kept in FImageObserver because the callback captures this and has to live as
  // long as the form does. Without an image module there is nothing to observe, and
  // UpdateToolImages then passes the icons a null list.
  if (TIWImagesDM* Images = IWImagesDM())
    FImageObserver = Images->AddImageSizeObserver([this](TIWImagesDM&) { UpdateToolImages(); });
  UpdateToolImages();

  // Runs after BuildPalettePage, which ticks the box by default. The current state is the
  // fallback, so a missing entry leaves the box ticked.
  TDictionary State;
  if (FormStateStore().GetStateDictionary(FormStateName, State))
    AutoDeriveBox.set_active(State.GetBool(DeriveStrokeColorValue, AutoDeriveBox.get_active()));
  // SaveAs asks for the name through this public hook, so a caller can put another source of names
  // in its place. SaveAs treats an empty function like a cancelled box.
  AskName = [this] { return AskNameInBox(); };
  // Has to come before FocusNode: a Gtk::Stack switches just to a child that is itself visible.
  show_all_children();
  FillNavigator();
  FocusNode({TStyleEditorRoot::serPalette, -1});
  UpdateFileLabel();
  --FLoading;
}

// Defined here, not in the header, because the unique_ptr members need TCustomStyleSheet and
// TImageSizeObserver as complete types when they are destroyed.
TCustomStyleSheetForm::~TCustomStyleSheetForm() = default;

// Fills both toolbars and records their icons in the one list FToolIcons, so a single
// UpdateToolImages pass serves them. UpdateActions dereferences the buttons made here, so this
// must run before the first focus change.
void TCustomStyleSheetForm::BuildToolbars() {
  MainToolbar.set_toolbar_style(Gtk::TOOLBAR_BOTH_HORIZ);
  MainToolbar.set_icon_size(Gtk::ICON_SIZE_SMALL_TOOLBAR);
  SaveBtn = AddToolButton(MainToolbar, FToolIcons, SavePicture, Translate("action_save_document", "Save"));
  SaveAsBtn = AddToolButton(MainToolbar, FToolIcons, SaveAsPicture, Translate("action_save_document_as", "Save as…"));
  auto* LabelItem = Gtk::make_managed<Gtk::ToolItem>();
  FileLbl.set_margin_start(ScaleToScreen(8));
  FileLbl.set_margin_end(ScaleToScreen(8));
  FileLbl.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  FileLbl.set_name("FileLbl");
  LabelItem->add(FileLbl);
  MainToolbar.append(*LabelItem);
  MainToolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
  AddLevelBtn = AddToolButton(MainToolbar, FToolIcons, AddPicture, Translate("action_add_level", "Add Level"));
  DeleteLevelBtn = AddToolButton(MainToolbar, FToolIcons, DeletePicture, Translate("action_delete", "Delete"));
  SaveBtn->signal_clicked().connect([this] { Save(); });
  SaveAsBtn->signal_clicked().connect([this] { SaveAs(); });
  AddLevelBtn->signal_clicked().connect([this] { AddLevel(); });
  DeleteLevelBtn->signal_clicked().connect([this] { DeleteLevel(); });

  PaletteToolbar.set_toolbar_style(Gtk::TOOLBAR_BOTH_HORIZ);
  PaletteToolbar.set_icon_size(Gtk::ICON_SIZE_SMALL_TOOLBAR);
  AddColorEntryBtn =
      AddToolButton(PaletteToolbar, FToolIcons, AddPicture, Translate("add_palette_color", "Add Palette Color"));
  DeleteColorEntryBtn =
      AddToolButton(PaletteToolbar, FToolIcons, DeleteEntryPicture, Translate("action_delete", "Delete"));
  AddColorEntryBtn->signal_clicked().connect([this] { AddColorEntry(); });
  DeleteColorEntryBtn->signal_clicked().connect([this] { DeleteColorEntry(); });
}

void TCustomStyleSheetForm::BuildPalettePage() {
  auto* Page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, ScaleToScreen(8));
  Page->pack_start(PaletteToolbar, Gtk::PACK_SHRINK);
  auto* Scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  Scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  Scroll->set_shadow_type(Gtk::SHADOW_IN);
  Scroll->set_size_request(-1, ScaleToScreen(180));
  Scroll->add(ColorsList);
  ColorsList.set_name("ColorsList");
  ColorsList.SetRowHeight(ScaleToScreen(36));
  ColorsList.SetLineWidth(0);
  ColorsList.SetKeyboardNavigation(true);
  ColorsList.SetDragEnabled(true);
  // The list stores no entries of its own: it asks FPalette for the count and paints through
  // PaintEntry. After entries are added or removed it therefore needs Relayout, while a mere
  // colour change needs just a redraw.
  ColorsList.CellCount = [this] { return FPalette.Count(); };
  ColorsList.PaintCell = [this](const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell) {
    PaintEntry(Cr, Index, Cell);
  };
  // Shared by mouse and keyboard. The highlight is read back from FPalette instead of taken from
  // Index, so the list shows the selection the palette really holds.
  auto Choose = [this](int Index) {
    FPalette.Select(Index);
    ColorsList.SetSelected(FPalette.Selected());
    ShowEntry();
  };
  ColorsList.OnCellClick = Choose;
  ColorsList.OnCellKeyFocus = Choose;
  ColorsList.CanMoveCell = [this](int From, int To) { return From != To && To >= 0 && To < FPalette.Count(); };
  // A move the palette refuses leaves the list and the modified state untouched. After a
  // successful one the selection is read again, because the entry order has changed.
  ColorsList.OnCellMove = [this](int From, int To) {
    if (!FPalette.Move(From, To)) return;
    ColorsList.SetSelected(FPalette.Selected());
    ColorsList.queue_draw();
    ShowEntry();
    Changed();
  };
  Page->pack_start(*Scroll, Gtk::PACK_EXPAND_WIDGET);

  TopicGroup.set_label(Translate("custom_style_editor_selected_palette_color", "Selected Palette Color"));
  Gtk::Grid& Entry = Rows(TopicGroup);
  FillColorBtn.SetCaption(Translate("node_style_fill_color", "Fill Color"));
  StrokeColorBtn.SetCaption(Translate("node_style_stroke_color", "Stroke Color"));
  MakeTransparentBtn.set_tooltip_text(Translate("node_style_transparent", "Transparent") + "\n" +
                                      Translate("color_make_transparent", "Make transparent"));
  AutoDeriveBox.set_label(
      Translate("custom_style_editor_derive_stroke_color", "Derive stroke color when selecting fill color."));
  AutoDeriveBox.set_active(true);
  auto* FillRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(4));
  FillRow->pack_start(FillColorBtn, Gtk::PACK_SHRINK);
  FillRow->pack_start(MakeTransparentBtn, Gtk::PACK_SHRINK);
  Entry.attach(*FillRow, 0, 0);
  Entry.attach(AutoDeriveBox, 0, 1);
  Entry.attach(StrokeColorBtn, 0, 2);
  Page->pack_start(TopicGroup, Gtk::PACK_SHRINK);
  // Both handlers write the button's colour straight into the selected palette entry; FSheet
  // receives it later, through CommitPalette.
  FillColorBtn.OnColorChange = [this] { EntryColorChanged(true); };
  StrokeColorBtn.OnColorChange = [this] { EntryColorChanged(false); };
  // Derives the stroke from the fill stored in the palette entry, not from the button, so it
  // relies on OnColorChange having stored the new fill by then. A fill of clNone has no darker
  // shade, and the stroke is then left as it is.
  FillColorBtn.OnColorSelected = [this] {
    if (FLoading || !AutoDeriveBox.get_active() || !FPalette.HasSelection()) return;
    TColorSchemeEntry& E = FPalette.At(FPalette.Selected());
    if (E.Fill == clNone) return;
    E.Stroke = DarkenColor(E.Fill);
    // The entry already has the new stroke. Raising FLoading keeps EntryColorChanged from handling
    // the button update as a choice by the user; the explicit Changed below, outside the section,
    // records the edit.
    ++FLoading;
    StrokeColorBtn.SetSelectedColor(E.Stroke);
    --FLoading;
    ColorsList.queue_draw();
    Changed();
  };
  // Sets the entry's fill directly and leaves its stroke alone, whatever the derive box says.
  MakeTransparentBtn.signal_clicked().connect([this] {
    if (!FPalette.HasSelection()) return;
    FPalette.At(FPalette.Selected()).Fill = clNone;
    ++FLoading;
    FillColorBtn.SetSelectedColor(clNone);
    --FLoading;
    ColorsList.queue_draw();
    Changed();
  });

  Gtk::Grid& General = Rows(PaletteGeneralGroup);
  ColorStyleLabel.set_text(Translate("map_style_palette_style", "Palette Style"));
  // The order is part of the logic: LoadSheet and CommitPalette take index 1 as level based and
  // index 0 as branch based.
  LevelBasedCombo.append(Translate("colors_branch_based", "Branch based colors"));
  LevelBasedCombo.append(Translate("colors_level_based", "Level based colors"));
  LevelBasedCombo.signal_changed().connect([this] { Changed(); });
  General.attach(ColorStyleLabel, 0, 0);
  General.attach(LevelBasedCombo, 1, 0);
  Page->pack_start(PaletteGeneralGroup, Gtk::PACK_SHRINK);
  Pages.add(*Page, "ColorsTab");
}

void TCustomStyleSheetForm::BuildGeneralPage() {
  auto* Page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, ScaleToScreen(8));
  MapGeneralGroup.set_label(Translate("general_options_tab_title", "General"));
  Gtk::Grid& G = Rows(MapGeneralGroup);
  const std::string AutoHint = "Auto\n" + Translate("color_make_auto_tinted", "Make auto tinted");
  // One row of the table that drives the loop below. Auto is null for colours that offer no
  // automatic choice; where it is set, its click selects clNone, which CommitPalette stores as an
  // unassigned attribute.
  struct TRow {
    const std::string Caption;
    THVColorSelectorButton& Button;
    Gtk::Button* Auto;
  };
  TRow RowsOf[] = {
      {Translate("map_style_background_color_section", "Background Color"), BkGndColorBtn, nullptr},
      {Translate("text_color_title", "Text Color"), FontColorBtn, nullptr},
      {Translate("map_style_checkbox_color_section", "Checkbox Color"), CheckboxColorBtn, &MakeCheckboxTintedBtn},
      {Translate("map_style_note_indicator_color_section", "Note Indicator Color"), NoteIndicatorColorBtn,
       &MakeNoteIndicatorTintedBtn},
  };
  int Row = 0;
  for (TRow& R : RowsOf) {
    G.attach(CaptionLabel(R.Caption), 0, Row);
    G.attach(R.Button, 1, Row);
    R.Button.OnColorChange = [this] { Changed(); };
    if (R.Auto) {
      R.Button.SetNoneLook(TNoneColorLook::ncAutoText);
      R.Auto->set_label("Auto");
      R.Auto->set_tooltip_text(AutoHint);
      G.attach(*R.Auto, 2, Row);
      // The capture binds to the form member that R.Button refers to, not to the local row, so it
      // stays valid after RowsOf has gone out of scope.
      R.Auto->signal_clicked().connect([&Button = R.Button] { Button.SetSelectedColor(clNone); });
    }
    ++Row;
  }
  Page->pack_start(MapGeneralGroup, Gtk::PACK_SHRINK);
  Pages.add(*Page, "MapTab");
}

// One node frame and one relation frame serve all levels in turn, reloaded by ShowPage. The names
// given to Pages.add are the keys ShowPage looks up, so change them in both places together.
void TCustomStyleSheetForm::BuildStylePages() {
  // Every value is part of the sheet: the frames show labels in place of the override boxes.
  NodeStyleFrame.HideLevelOnlyFields();
  ParentRelationStyleFrame.HideLevelOnlyFields();
  CrossLinkFrame.HideLevelOnlyFields();
  TextStyleFrame.HideLevelOnlyFields();
  NodeStyleFrame.OnChange = [this](TNodeStyleFrame&) { Changed(); };
  ParentRelationStyleFrame.OnChange = [this](TRelationStyleFrame&) { Changed(); };
  CrossLinkFrame.OnChange = [this](TRelationStyleFrame&) { Changed(); };
  TextStyleFrame.OnChange = [this](TTextStyleFrame&) { Changed(); };
  Pages.add(NodeStyleFrame, "NodeTab");

  auto* RelationPage = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, ScaleToScreen(8));
  RelationGroup.set_label(Translate("style_title", "Style"));
  RelationGroup.add(ParentRelationStyleFrame);
  ParentRelationStyleFrame.set_border_width(static_cast<guint>(ScaleToScreen(8)));
  RelationPage->pack_start(RelationGroup, Gtk::PACK_SHRINK);
  Gtk::Grid& Connections = Rows(ConnectionsGroup);
  ConnectionsLabel.set_text(Translate("map_style_connections_condensed", "Connections"));
  // The entries must follow the numeric order of TMapConnectionStyle, because LoadSheet and
  // CommitConnectionStyle cast between the index and the enum.
  ConnectionStyleCombo.append(Translate("relations_center_connected", "Center connected"));
  ConnectionStyleCombo.append(Translate("relations_baseline_connected", "Base line connected"));
  ConnectionStyleCombo.append(Translate("relations_left_right_connected", "Left-Right connected"));
  ConnectionStyleCombo.signal_changed().connect([this] { Changed(); });
  Connections.attach(ConnectionsLabel, 0, 0);
  Connections.attach(ConnectionStyleCombo, 1, 0);
  RelationPage->pack_start(ConnectionsGroup, Gtk::PACK_SHRINK);
  Pages.add(*RelationPage, "RelationTab");

  auto* CrossLinkPage = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  CrossLinkGroup.set_label(Translate("style_title", "Style"));
  CrossLinkGroup.add(CrossLinkFrame);
  CrossLinkFrame.set_border_width(static_cast<guint>(ScaleToScreen(8)));
  CrossLinkPage->pack_start(CrossLinkGroup, Gtk::PACK_SHRINK);
  Pages.add(*CrossLinkPage, "CrossLinkTab");
  Pages.add(TextStyleFrame, "LabelTab");
  // Shown when the Topics or Relations root itself is focused, as there is no single level to edit
  // then.
  Pages.add(*Gtk::make_managed<Gtk::Box>(), "EmptyTab");
}

void TCustomStyleSheetForm::BuildNavigator() {
  FNavigatorStore = Gtk::TreeStore::create(FColumns);
  Navigator.set_model(FNavigatorStore);
  Navigator.append_column("", FColumns.Caption);
  Navigator.set_headers_visible(false);
  Navigator.set_name("Navigator");
  // Page changes hang on this signal: FocusNode just moves the cursor, and NavigatorChanged does
  // the commit and the switch for clicks and code alike.
  Navigator.get_selection()->signal_changed().connect([this] { NavigatorChanged(); });
  // The level roots stay open.
  Navigator.signal_test_collapse_row().connect(
      [](const Gtk::TreeModel::iterator&, const Gtk::TreeModel::Path&) { return true; }, false);
}

// Roots other than Topics and Relations keep a count of 0 and give an empty list, so FillNavigator
// adds no children under them.
std::vector<std::string> TCustomStyleSheetForm::LevelCaptions(TStyleEditorRoot Root) const {
  int Count = 0;
  if (Root == TStyleEditorRoot::serTopics) Count = FSheet->GetNodeStyle().GetLevelCount();
  if (Root == TStyleEditorRoot::serRelations) Count = FSheet->GetRelationStyle().GetLevelCount();
  std::vector<std::string> Captions;
  for (int I = 0; I < Count; ++I) Captions.push_back(StyleEditorLevelCaption(Root, I, Count));
  return Captions;
}

// Rebuilds all rows from the current level counts. Clearing the store can change the selection and
// so reach NavigatorChanged, which FLoading does not hold back; FFocused is therefore saved and
// put back. Callers that changed the levels reset FFocused first and then call FocusNode to select
// a row.
void TCustomStyleSheetForm::FillNavigator() {
  ++FLoading;
  const std::optional<TNode> Keep = FFocused;
  FNavigatorStore->clear();
  for (int R = 0; R < StyleEditorRootCount; ++R) {
    const auto Root = static_cast<TStyleEditorRoot>(R);
    Gtk::TreeModel::Row Row = *FNavigatorStore->append();
    Row[FColumns.Caption] = StyleEditorRootCaption(Root);
    Row[FColumns.Root] = R;
    // NavigatorChanged rebuilds its TNode from the Root and Level columns, where -1 marks a root
    // row.
    Row[FColumns.Level] = -1;
    int Level = 0;
    for (const std::string& Caption : LevelCaptions(Root)) {
      Gtk::TreeModel::Row Child = *FNavigatorStore->append(Row.children());
      Child[FColumns.Caption] = Caption;
      Child[FColumns.Root] = R;
      Child[FColumns.Level] = Level++;
    }
  }
  Navigator.expand_all();
  FFocused = Keep;
  --FLoading;
}

// Finds the row and moves the cursor there; the selection signal then switches the page. A node
// with no matching row, such as level 5 of a sheet with three, leaves the focus unchanged.
void TCustomStyleSheetForm::FocusNode(TNode Node) {
  for (const Gtk::TreeModel::Row& Row : FNavigatorStore->children()) {
    if (Row[FColumns.Root] != static_cast<int>(Node.Root)) continue;
    if (Node.Level < 0) {
      Navigator.set_cursor(FNavigatorStore->get_path(Row));
      return;
    }
    for (const Gtk::TreeModel::Row& Child : Row.children())
      if (Child[FColumns.Level] == Node.Level) {
        Navigator.set_cursor(FNavigatorStore->get_path(Child));
        return;
      }
  }
}

void TCustomStyleSheetForm::NavigatorChanged() {
  const Gtk::TreeModel::iterator It = Navigator.get_selection()->get_selected();
  // No row is selected while the store is being emptied; the focus then stays as it was.
  if (!It) return;
  const TNode Node{static_cast<TStyleEditorRoot>(static_cast<int>((*It)[FColumns.Root])),
                   static_cast<int>((*It)[FColumns.Level])};
  if (FFocused && *FFocused == Node) return;
  // The page the focus leaves keeps what the user set on it.
  if (FFocused) CommitPage(*FFocused);
  // Set after the commit, which needs the old node, and before UpdateActions, which reads the new
  // one through CanChangeLevels and CanDeleteLevel.
  FFocused = Node;
  ShowPage(Node);
  UpdateActions();
}

// Loads just the two level frames, since they are shared between levels; the widgets of the other
// pages keep the values LoadSheet gave them or the user set. Levels are not range-checked here,
// because nodes come from rows that FillNavigator made from the current counts.
void TCustomStyleSheetForm::ShowPage(TNode Node) {
  ++FLoading;
  switch (Node.Root) {
    case TStyleEditorRoot::serPalette:
      Pages.set_visible_child("ColorsTab");
      break;
    case TStyleEditorRoot::serGeneral:
      Pages.set_visible_child("MapTab");
      break;
    case TStyleEditorRoot::serTopics:
      if (Node.Level < 0) {
        Pages.set_visible_child("EmptyTab");
        break;
      }
      NodeStyleFrame.LoadFromStyle(FSheet->GetNodeStyle().GetLevelStyle(Node.Level));
      Pages.set_visible_child("NodeTab");
      break;
    case TStyleEditorRoot::serRelations:
      if (Node.Level < 0) {
        Pages.set_visible_child("EmptyTab");
        break;
      }
      ParentRelationStyleFrame.LoadFromStyle(FSheet->GetRelationStyle().GetLevelStyle(Node.Level));
      // The connection style belongs to the whole sheet, so it is offered on the first level's
      // page alone, matching the level 0 test in CommitPage.
      ConnectionsGroup.set_visible(Node.Level == 0);
      Pages.set_visible_child("RelationTab");
      break;
    case TStyleEditorRoot::serCrossLinks:
      Pages.set_visible_child("CrossLinkTab");
      break;
    case TStyleEditorRoot::serLabels:
      Pages.set_visible_child("LabelTab");
      break;
  }
  --FLoading;
}

// Writes the widgets of one page into FSheet without touching FModified. Node must be the page the
// widgets currently show: the level frames hold one level's values, and another level number would
// overwrite that level with them. Levels outside the current count are skipped.
void TCustomStyleSheetForm::CommitPage(TNode Node) {
  switch (Node.Root) {
    case TStyleEditorRoot::serPalette:
    case TStyleEditorRoot::serGeneral:
      CommitPalette();
      break;
    case TStyleEditorRoot::serTopics:
      if (Node.Level >= 0 && Node.Level < FSheet->GetNodeStyle().GetLevelCount())
        NodeStyleFrame.SaveToStyle(FSheet->GetNodeStyle().GetLevelStyle(Node.Level));
      break;
    case TStyleEditorRoot::serRelations:
      if (Node.Level >= 0 && Node.Level < FSheet->GetRelationStyle().GetLevelCount())
        ParentRelationStyleFrame.SaveToStyle(FSheet->GetRelationStyle().GetLevelStyle(Node.Level));
      // The first level's page also shows the sheet's connection style.
      if (Node.Level == 0) CommitConnectionStyle();
      break;
    case TStyleEditorRoot::serCrossLinks:
      CrossLinkFrame.SaveToStyle(FSheet->GetCrossLinkStyle());
      break;
    case TStyleEditorRoot::serLabels:
      TextStyleFrame.SaveToStyle(FSheet->GetTextStyle());
      break;
  }
}

// With no active entry the combo reports -1, which max turns into 0, the first connection style.
// The attribute is marked assigned in either case.
void TCustomStyleSheetForm::CommitConnectionStyle() {
  const int Connection = std::max(ConnectionStyleCombo.get_active_row_number(), 0);
  FSheet->SetConnectionStyle(static_cast<TMapConnectionStyle>(Connection));
  FSheet->SetAssigned(TMapStyleAttrs{TMapStyleAttr::msaConnectionStyle}, true);
}

// Serves the palette and general pages together, so leaving either stores the values of both,
// along with the connection style.
void TCustomStyleSheetForm::CommitPalette() {
  TCustomStyleSheet& S = *FSheet;
  FPalette.Commit(S);
  S.SetFontColor(FontColorBtn.SelectedColor());
  S.SetBackgroundColor(BkGndColorBtn.SelectedColor());
  S.SetLevelBased(LevelBasedCombo.get_active_row_number() == 1);
  CommitConnectionStyle();
  const TColor Checkbox = CheckboxColorBtn.SelectedColor(), Note = NoteIndicatorColorBtn.SelectedColor();
  S.SetCheckboxColor(Checkbox);
  // Choosing Auto gives clNone, which clears the assigned mark; a real colour sets it. LoadSheet
  // goes the other way and shows clNone when the sheet uses its default.
  S.SetAssigned(TMapStyleAttrs{TMapStyleAttr::msaCheckboxColor}, Checkbox != clNone);
  S.SetNoteIndicatorColor(Note);
  S.SetAssigned(TMapStyleAttrs{TMapStyleAttr::msaNoteIndicatorColor}, Note != clNone);
}

// Replaces all edited content, dropping uncommitted changes. The palette is loaded before the list
// is laid out, since the list takes its count from it. Level 0 of both level styles is read here,
// so a sheet needs at least one level of each.
void TCustomStyleSheetForm::LoadSheet(const TStyleSheet& Sheet) {
  ++FLoading;
  FSheet->Assign(Sheet);
  FPalette.Load(*FSheet);
  ColorsList.Relayout();
  ColorsList.SetSelected(FPalette.Selected());
  ShowEntry();
  BkGndColorBtn.SetSelectedColor(FSheet->GetBackgroundColor());
  FontColorBtn.SetSelectedColor(FSheet->GetFontColor());
  LevelBasedCombo.set_active(FSheet->IsLevelBased() ? 1 : 0);
  ConnectionStyleCombo.set_active(static_cast<int>(FSheet->GetConnectionStyle()));
  CheckboxColorBtn.SetSelectedColor(FSheet->UsesDefaultCheckboxColor() ? clNone : FSheet->GetCheckboxColor());
  NoteIndicatorColorBtn.SetSelectedColor(FSheet->UsesDefaultNoteIndicatorColor() ? clNone
                                                                                 : FSheet->GetNoteIndicatorColor());
  NodeStyleFrame.LoadFromStyle(FSheet->GetNodeStyle().GetLevelStyle(0));
  ParentRelationStyleFrame.LoadFromStyle(FSheet->GetRelationStyle().GetLevelStyle(0));
  CrossLinkFrame.LoadFromStyle(FSheet->GetCrossLinkStyle());
  TextStyleFrame.LoadFromStyle(FSheet->GetTextStyle());
  FFileName = FSheet->GetFileName();
  UpdateFileLabel();
  // Without this, FocusNode would first commit the formerly focused page into the new sheet. If
  // Topics level 2 had been focused, the frame, by now holding level 0 of the new sheet, would be
  // stored over its level 2.
  FFocused.reset();
  FillNavigator();
  FocusNode({TStyleEditorRoot::serPalette, -1});
  FModified = false;
  UpdateActions();
  --FLoading;
}

// Sets the target of the next Save and the label; the name kept inside FSheet changes in
// SaveToFile.
void TCustomStyleSheetForm::SetFileName(const std::string& FileName) {
  FFileName = FileName;
  UpdateFileLabel();
}

void TCustomStyleSheetForm::UpdateFileLabel() {
  if (FFileName.empty()) {
    FileLbl.set_text("«" + Translate("custom_style_editor_unnamed_style", "unnamed custom style") + "»");
    return;
  }
  std::string Name = ExtractFileName(FFileName);
  // Cuts at the last dot: "Warm.old.abc" is shown as "Warm.old". A dot in first place is kept, so
  // ".abc" does not become an empty label.
  if (const auto Dot = Name.rfind('.'); Dot != std::string::npos && Dot > 0) Name.erase(Dot);
  FileLbl.set_text(Name);
}

// Repeatable: runs once from the constructor and again from the image size observer, setting each
// recorded icon anew from the current list.
void TCustomStyleSheetForm::UpdateToolImages() {
  TIWImagesDM* Images = IWImagesDM();
  const TImageList* List = Images ? &Images->GetToolImages() : nullptr;
  for (auto& [Icon, Picture] : FToolIcons) Icon->SetImage(List, Picture);
}

// The one place that sets FModified. Handlers may call it freely, as it does nothing while
// FLoading is above zero.
void TCustomStyleSheetForm::Changed() {
  if (FLoading) return;
  FModified = true;
}

// Holds for the Topics and Relations roots as well as for their levels, so a level can be added
// with the root row focused.
bool TCustomStyleSheetForm::CanChangeLevels() const noexcept {
  return FFocused &&
         (FFocused->Root == TStyleEditorRoot::serTopics || FFocused->Root == TStyleEditorRoot::serRelations);
}

// Needs a focused level row and a second level beside it. Keeping at least one level matters
// elsewhere: AddLevel copies the last one and LoadSheet reads level 0.
bool TCustomStyleSheetForm::CanDeleteLevel() const noexcept {
  if (!CanChangeLevels() || FFocused->Level < 0) return false;
  const int Count = FFocused->Root == TStyleEditorRoot::serTopics ? FSheet->GetNodeStyle().GetLevelCount()
                                                                  : FSheet->GetRelationStyle().GetLevelCount();
  return Count > 1;
}

// Depends on FFocused, the level counts and the palette selection, so it has to be called after
// any of these changes.
void TCustomStyleSheetForm::UpdateActions() {
  AddLevelBtn->set_sensitive(CanChangeLevels());
  DeleteLevelBtn->set_sensitive(CanDeleteLevel());
  DeleteColorEntryBtn->set_sensitive(FPalette.CanDelete());
  FillColorBtn.set_sensitive(FPalette.HasSelection());
  StrokeColorBtn.set_sensitive(FPalette.HasSelection());
  MakeTransparentBtn.set_sensitive(FPalette.HasSelection());
}

// Appends at the end, whichever level is focused. The page is committed first so that the copied
// level includes edits still in the widgets. With three levels, NewLast is 3, the count becomes 4,
// level 3 copies level 2 and then gets the focus.
void TCustomStyleSheetForm::AddLevel() {
  if (!CanChangeLevels()) return;
  CommitPage(*FFocused);
  const TStyleEditorRoot Root = FFocused->Root;
  int NewLast = 0;
  if (Root == TStyleEditorRoot::serTopics) {
    TLeveledNodeStyle& Style = FSheet->GetNodeStyle();
    NewLast = Style.GetLevelCount();
    Style.SetLevelCount(NewLast + 1);
    Style.GetLevelStyle(NewLast).Assign(Style.GetLevelStyle(NewLast - 1));
  } else {
    TLeveledRelationStyle& Style = FSheet->GetRelationStyle();
    NewLast = Style.GetLevelCount();
    Style.SetLevelCount(NewLast + 1);
    Style.GetLevelStyle(NewLast).Assign(Style.GetLevelStyle(NewLast - 1));
  }
  FFocused.reset();
  FillNavigator();
  FocusNode({Root, NewLast});
  Changed();
}

void TCustomStyleSheetForm::DeleteLevel() {
  if (!CanDeleteLevel()) return;
  // Still worthwhile for a level about to go: on Relations level 0 it also stores the connection
  // style, which belongs to the sheet and outlives the level.
  CommitPage(*FFocused);
  const TNode Node = *FFocused;
  int Count = 0;
  bool Deleted = false;
  if (Node.Root == TStyleEditorRoot::serTopics) {
    Deleted = FSheet->GetNodeStyle().DeleteLevel(Node.Level);
    Count = FSheet->GetNodeStyle().GetLevelCount();
  } else {
    Deleted = FSheet->GetRelationStyle().DeleteLevel(Node.Level);
    Count = FSheet->GetRelationStyle().GetLevelCount();
  }
  if (!Deleted) return;
  // The page shown belongs to a level that is gone. Were FFocused kept, the next focus change
  // would commit its values to the level now under that number.
  FFocused.reset();
  FillNavigator();
  // Keeps the same number where possible, otherwise takes the last level. Deleting level 2 of
  // three leaves a count of 2 and focuses min(2, 1) = 1; deleting level 0 focuses the new level 0.
  FocusNode({Node.Root, std::min(Node.Level, Count - 1)});
  Changed();
}

// Relayout comes before SetSelected so that the list already knows the larger count when the new
// cell is highlighted.
void TCustomStyleSheetForm::AddColorEntry() {
  FPalette.Add();
  ColorsList.Relayout();
  ColorsList.SetSelected(FPalette.Selected());
  ShowEntry();
  Changed();
  UpdateActions();
}

// A missing selection is an error and throws, while a refusal by the palette returns quietly with
// nothing marked as changed.
void TCustomStyleSheetForm::DeleteColorEntry() {
  if (!FPalette.HasSelection())
    throw ZADIzuzaVevudurov(Translate("palette_color_dialog_no_color_selected_error", "No palette color selected"));
  if (!FPalette.DeleteSelected()) return;
  ColorsList.Relayout();
  ColorsList.SetSelected(FPalette.Selected());
  ShowEntry();
  Changed();
  UpdateActions();
}

// Copies the selected entry into the colour buttons under FLoading, so this is not taken for an
// edit. With no selection the buttons keep their last colours and UpdateActions disables them.
void TCustomStyleSheetForm::ShowEntry() {
  ++FLoading;
  if (FPalette.HasSelection()) {
    const TColorSchemeEntry& E = FPalette.At(FPalette.Selected());
    FillColorBtn.SetSelectedColor(E.Fill);
    StrokeColorBtn.SetSelectedColor(E.Stroke);
  }
  --FLoading;
  UpdateActions();
}

void TCustomStyleSheetForm::EntryColorChanged(bool Fill) {
  if (FLoading || !FPalette.HasSelection()) return;
  TColorSchemeEntry& E = FPalette.At(FPalette.Selected());
  (Fill ? E.Fill : E.Stroke) = (Fill ? FillColorBtn : StrokeColorBtn).SelectedColor();
  ColorsList.queue_draw();
  Changed();
}

// Called back by the list for one cell. An index outside the palette paints nothing, which covers
// a list not yet laid out again after a deletion.
void TCustomStyleSheetForm::PaintEntry(const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell) {
  if (Index < 0 || Index >= FPalette.Count()) return;
  const TColorSchemeEntry& E = FPalette.Entries()[static_cast<size_t>(Index)];
  const double W = ScaleToScreen(54), H = ScaleToScreen(32), Inset = ScaleToScreen(2);
  // Centres a 54 by 32 box in the cell and insets it by 2, half the stroke width, because Cairo
  // centres a stroke on its path. Unscaled, in a cell 36 high, the path starts at (36 - 32) / 2 +
  // 2 = 4 and is 28 high; the 4 wide stroke then covers 2 to 34, exactly the box.
  const double X = Cell.get_x() + (Cell.get_width() - W) / 2 + Inset;
  const double Y = Cell.get_y() + (Cell.get_height() - H) / 2 + Inset;
  const double SW = W - 2 * Inset, SH = H - 2 * Inset;
  if (E.Fill == clNone) {
    // No fill: white with a black triangle over its upper-left half.
    Cr->set_source_rgb(1, 1, 1);
    Cr->rectangle(X, Y, SW, SH);
    Cr->fill();
    Cr->set_source_rgb(0, 0, 0);
    Cr->move_to(X, Y);
    Cr->line_to(X + SW, Y);
    Cr->line_to(X, Y + SH);
    Cr->close_path();
    Cr->fill();
  } else {
    SetSourceColor(Cr, E.Fill);
    Cr->rectangle(X, Y, SW, SH);
    Cr->fill();
  }
  if (E.Stroke != clNone) {
    SetSourceColor(Cr, E.Stroke);
    Cr->set_line_width(ScaleToScreen(4));
    Cr->rectangle(X, Y, SW, SH);
    Cr->stroke();
  }
}

// Enter in the entry triggers OK. The text is returned as typed, even when empty, because SaveAs
// does the checking; any other way of leaving the box gives nullopt.
std::optional<std::string> TCustomStyleSheetForm::AskNameInBox() {
  Gtk::Dialog Box(Translate("title_title", "Title"), *this, true);
  Gtk::Entry Name;
  Name.set_activates_default(true);
  Name.set_width_chars(30);
  Box.get_content_area()->pack_start(Name, Gtk::PACK_SHRINK);
  Box.get_content_area()->set_border_width(static_cast<guint>(ScaleToScreen(8)));
  Box.add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
  Box.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Box.set_default_response(Gtk::RESPONSE_OK);
  Box.show_all_children();
  if (Box.run() != Gtk::RESPONSE_OK) return std::nullopt;
  return Name.get_text().raw();
}

// Asks until a name passes or the user cancels. A replacement for AskName must therefore return
// nullopt at some point if its names are refused. A missing folder and errors while writing leave
// as exceptions, not as false.
bool TCustomStyleSheetForm::SaveAs() {
  const std::string Folder = CustomStyleFolder();
  if (Folder.empty())
    throw ZADIzuzaVevudurov(Translate("custom_style_no_folder_error", "There is no folder for style sheets."));
  for (;;) {
    const std::optional<std::string> Typed = AskName ? AskName() : std::nullopt;
    if (!Typed) return false;
    std::string FileName;
    // An empty result means the name is accepted and FileName holds the full target; otherwise the
    // result is the message to show before asking again.
    const std::string Error = CheckStyleSheetName(*Typed, IncludeTrailingPathDelimiter(Folder), FileName);
    if (Error.empty()) {
      SaveToFile(FileName);
      return true;
    }
    LocalizedMessageDlg(Error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
  }
}

bool TCustomStyleSheetForm::Save() {
  if (FFileName.empty()) return SaveAs();
  SaveToFile(FFileName);
  return true;
}

// The order protects the modified state: FModified is cleared last, so an exception from any
// earlier step leaves the sheet marked as unsaved, which CloseQuery relies on.
void TCustomStyleSheetForm::SaveToFile(const std::string& FileName) {
  if (FFocused) CommitPage(*FFocused);
  // The style manager may take ownership of the sheet written, so it gets a separate object and
  // FSheet stays with the form for further editing. The new timestamp goes to this copy alone.
  auto Copy = std::make_unique<TCustomStyleSheet>();
  Copy->Assign(*FSheet);
  Copy->SetTimestamp(LocalDateTime(std::time(nullptr)));
  Copy->SetFileName(FileName);
  // Must come before ReloadCustomStyleSheet, which is given just the file name and so depends on
  // the new content being on disk.
  Copy->SaveToFile(FileName);
  // A registered sheet of this file takes the new content; otherwise the copy is a new sheet.
  if (!ReloadCustomStyleSheet(FileName)) StyleManager().AddStyleSheet(std::move(Copy));
  FSheet->SetFileName(FileName);
  SetFileName(FileName);
  FModified = false;
}

// Yes saves, No drops the changes, and Cancel or any other result keeps the dialog open. The
// option is stored just when closing goes ahead.
bool TCustomStyleSheetForm::CloseQuery() {
  if (FModified) {
    const TModalResult R =
        LocalizedMessageDlg(Translate("map_style_close_query_message", "Custom style has changed. Save changes?"),
                            TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
    if (R == mrYes) {
      // An error is reported here instead of escaping. The outcome is then judged by FModified,
      // not by the result of Save, so a cancelled name and a failed write both keep the dialog
      // open.
      try {
        Save();
      } catch (...) {
        HandleException(std::current_exception());
      }
      if (FModified) return false;
    } else if (R != mrNo) {
      return false;
    }
  }
  TDictionary State;
  // Reads the stored dictionary before changing one value in it, so that other values under this
  // form's name survive the write. The constructor reads the text back with GetBool.
  FormStateStore().GetStateDictionary(FormStateName, State);
  State.SetValue(DeriveStrokeColorValue, AutoDeriveBox.get_active() ? "True" : "False");
  FormStateStore().SetStateDictionary(FormStateName, State);
  return true;
}

// Any response ends run(), so when CloseQuery refuses, the same dialog is run again with its edits
// intact.
void TCustomStyleSheetForm::RunModal() {
  for (;;) {
    run();
    if (CloseQuery()) break;
  }
}

// SetFileName has to follow LoadSheet, which takes the name from the sheet itself. Passing "" thus
// makes Save ask for a name even if the source sheet has a file. The form lives on the stack and
// is gone when this returns.
void TCustomStyleSheetForm::Execute(const TStyleSheet& Sheet, const std::string& FileName, Gtk::Window* Owner) {
  TCustomStyleSheetForm Form(Owner);
  Form.LoadSheet(Sheet);
  Form.SetFileName(FileName);
  Form.RunModal();
}

}  // namespace iw
