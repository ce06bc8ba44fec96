// The editor form's action table.
#include "shell/EditorActions.h"

#include <algorithm>
#include <iterator>

#include "foundation/Localization.h"
#include "foundation/ToolImages.h"
#include "platform/Actions.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// These helpers build a shortcut by or-ing modifier flags onto a key code. The cast is there
// because the or works on promoted integers, whose result must come back to TShortCut. Letters are
// given as upper-case characters, as in Ctrl('N'); a lower-case letter is a different code.
constexpr TShortCut Ctrl(uint8_t Key) {
  return static_cast<TShortCut>(scCtrl | Key);
}
constexpr TShortCut CtrlShift(uint8_t Key) {
  return static_cast<TShortCut>(scCtrl | scShift | Key);
}
constexpr TShortCut Shift(uint8_t Key) {
  return static_cast<TShortCut>(scShift | Key);
}
// Alt+Left and Alt+Right go back and forward while the bare arrows belong to the slide actions, so
// the modifier alone keeps those rows apart.
constexpr TShortCut Alt(uint8_t Key) {
  return static_cast<TShortCut>(scAlt | Key);
}
// CopyAsImageAction writes out the same expression by hand; CtrlAlt('I') gives the same value.
constexpr TShortCut CtrlAlt(uint8_t Key) {
  return static_cast<TShortCut>(scCtrl | scAlt | Key);
}
// The left arrow carries three depths: Shift for Collapse, Shift+Alt for Collapse children and
// Ctrl+Shift for Full collapse. The right arrow does the same for expanding.
constexpr TShortCut ShiftAlt(uint8_t Key) {
  return static_cast<TShortCut>(scShift | scAlt | Key);
}
// Function keys have consecutive codes, so key n is vkF1 + n - 1: F8 is vkF1 + 7 and F12 is vkF1 +
// 11. The preset rows count on the same run for F1 to F8.
constexpr uint8_t vkF2 = vkF1 + 1, vkF8 = vkF1 + 7, vkF11 = vkF1 + 10, vkF12 = vkF1 + 11;

// A translated pattern with one number; a translation whose directives do not fit the number
// falls back to the English pattern.
std::string FormatNumber(std::string_view Translated, std::string_view English, int Number) {
  // Only EConvertError, the formatter's complaint about the pattern, leads to the fallback; any
  // other exception leaves the function. A wrong translation thus costs one text its translation
  // instead of stopping the whole action table from being built.
  try {
    return Format(Translated, Number);
  } catch (const EConvertError&) {
    // This call stands outside the try block, so an English pattern that does not fit the number
    // would throw out through EditorActionRows. Callers therefore pass a literal with exactly one
    // %d.
    return Format(English, Number);
  }
}

// "Style Preset 1" to "Style Preset 8" on Ctrl+F1 to Ctrl+F8, each tagged with its number.
void AddNumberedPresetRows(std::vector<TEditorActionRow>& Rows) {
  // Entry N - 1 holds the name for preset N, so the order matters and the array needs as many
  // entries as the loop below has passes. The names are spelled out since they are fixed
  // identifiers, not translated text.
  static constexpr const char* Names[] = {"StylePreset1Action", "StylePreset2Action", "StylePreset3Action",
                                          "StylePreset4Action", "StylePreset5Action", "StylePreset6Action",
                                          "StylePreset7Action", "StylePreset8Action"};
  // Both patterns are looked up once, as they are the same for all eight rows. Each is then
  // formatted on its own, so a caption pattern that fails falls back to English while the hint may
  // stay translated.
  const std::string Caption = Translate("style_preset_number_fmt", "Style Preset %d");
  const std::string Hint = Translate("style_preset_number_hint_fmt", "Apply Style Preset %d to selected elements");
  // For N = 3 the row is named Names[2], "StylePreset3Action", reads "Style Preset 3" in English,
  // sits on Ctrl with vkF1 + 2, which is F3, and carries tag 3. The count starts at 1 because the
  // number is shown to the user; the name and the key take N - 1 to make up for it.
  for (int N = 1; N <= 8; ++N)
    Rows.push_back({.Name = Names[N - 1],
                    .Caption = FormatNumber(Caption, "Style Preset %d", N),
                    .ShortCut = Ctrl(static_cast<uint8_t>(vkF1 + N - 1)),
                    .HintText = FormatNumber(Hint, "Apply Style Preset %d to selected elements", N),
                    .Tag = N});
}

using enum TEditorActionCheck;
using enum TEditorActionForms;

// The window-level actions besides the File menu's items, which the host keeps working anywhere.
constexpr std::string_view WindowLevelNames[] = {
    // The File menu and its Share submenu.
    "NewMindMapAction", "AddMapFromSelectionAction", "LinkedMapFromSelectionAction", "OpenAction", "CommitAction",
    "DuplicateAction", "RestoreAction", "ShowInExplorerAction", "CloseDocumentAction", "PrintAction",
    "PrintOutlineAction", "ExportAction", "ExportOutlineAction", "ExportHtmlAction", "ExportToCalendarAction",
    "MailAction", "AddToTemplatesAction", "AddToFavoritesAction", "FavoritesAction", "SearchInDirectoriesAction",
    // History, modes, panels and focus.
    "ForwardAction", "BackwardAction", "PresentationModeAction", "SlideShowAction", "ToggleFullScreenAction",
    "ToggleExplorerAction", "HideInspectorAction", "ShowOutlinerAction", "ShowNoteAction", "ShowIconPickerAction",
    "ShowStyleSelectorAction", "ShowStylePanelAction", "ShowSlidesAction", "FocusEditorAction"};

// Each of these names is also a row of the table, none of those rows has a shortcut, and none is
// in WindowLevelNames. Being listed here is what sends an action to the Submenus list, which
// FindEditorAction does not search. The names must match the table's to the letter: a row renamed
// there without a change here would quietly become an ordinary editor action.
constexpr std::string_view SubmenuCarrierNames[] = {"ImageMenuRootAction", "LinkRootAction",    "CheckboxAction",
                                                    "AddRootAction",       "LargeImagesAction", "ShareAction",
                                                    "AutoFocusAction"};

}  // namespace

// Builds the table anew on each call: the fixed rows, then the eight preset rows, then the
// ellipses. Translate runs during the call, so captions and hints are the ones it gives at that
// moment. The rows only state facts; which list an action lands in and whether the form supports
// it are decided afterwards by EditorActionPlace and IsSupportedAction.
std::vector<TEditorActionRow> EditorActionRows() {
  // Designated initializers must follow the order of the fields in TEditorActionRow, and a field
  // left out takes its default there. The name is the key of a row: it has to be unique and to
  // match the name lists above, while captions may repeat, as "Add Image" does for
  // ImageMenuRootAction and AddUnlinkedImageAction. No key combination occurs twice, the presets
  // included, so a new row needs a free one. Tags number the members of a family, such as 1 to 5
  // for topics, images, labels, cross links and relations in the Select all actions.
  std::vector<TEditorActionRow> Rows{
      // ---- Document, history and sharing
      {.Name = "NewMindMapAction",
       .Caption = Translate("action_new_mindmap", "New Mind Map"),
       .ShortCut = Ctrl('N'),
       .Image = TToolImage::NewMindmap},
      {.Name = "OpenAction",
       .Caption = Translate("action_open_mind_map", "Open Mind Map"),
       .Ellipsis = true,
       .ShortCut = Ctrl('O'),
       .Image = TToolImage::Open},
      {.Name = "CommitAction",
       .Caption = Translate("action_save_document", "Save"),
       .ShortCut = Ctrl('S'),
       .Image = TToolImage::Save},
      {.Name = "RestoreAction",
       .Caption = Translate("action_revert_to_saved_document", "Revert to Saved"),
       .ShortCut = CtrlShift(vkBack)},
      {.Name = "DuplicateAction",
       .Caption = Translate("map_list_clone_map_condensed", "Duplicate"),
       .Category = catMindMap,
       .Image = TToolImage::Duplicate},
      {.Name = "ShowInExplorerAction",
       .Caption = Translate("action_show_in_file_explorer", "Show in File Explorer"),
       .Ellipsis = true,
       .Category = catMindMap},
      {.Name = "CloseDocumentAction",
       .Caption = Translate("close_button_title", "Close"),
       .Category = catMindMap,
       .Forms = eafSingleWindowOnly},
      {.Name = "AddMapFromSelectionAction",
       .Caption = Translate("editor_menu_map_from_selection", "New Map from selection")},
      {.Name = "LinkedMapFromSelectionAction",
       .Caption = Translate("editor_menu_linked_map_from_selection", "New Linked Map from selection")},
      {.Name = "BackwardAction",
       .Caption = Translate("editor_menu_history_condensed", "Back"),
       .ShortCut = Alt(vkLeft),
       .Image = TToolImage::Back,
       .Forms = eafSingleWindowOnly},
      {.Name = "ForwardAction",
       .Caption = Translate("editor_menu_history_navigate_forward", "Forward"),
       .ShortCut = Alt(vkRight),
       .Image = TToolImage::Forward,
       .Forms = eafSingleWindowOnly},
      {.Name = "ShareAction",
       .Caption = Translate("editor_menu_share_condensed", "Share"),
       .Category = "",
       .Image = TToolImage::Share},
      {.Name = "PrintAction",
       .Caption = Translate("editor_menu_print_mindmap", "Print Mind Map"),
       .Ellipsis = true,
       .ShortCut = Ctrl('P'),
       .Category = catMindMap,
       .Image = TToolImage::Print},
      {.Name = "PrintOutlineAction",
       .Caption = Translate("editor_menu_print_outline", "Print Outline"),
       .Ellipsis = true,
       .Category = catMindMap},
      {.Name = "ExportAction",
       .Caption = Translate("action_export_mindmap", "Export Mind Map"),
       .Ellipsis = true,
       .Category = catMindMap,
       .Image = TToolImage::Export},
      {.Name = "ExportHtmlAction",
       .Caption = Translate("action_export_as_website", "Export as Website"),
       .Ellipsis = true,
       .Category = catMindMap},
      {.Name = "ExportToCalendarAction",
       .Caption = Translate("action_export_to_calendar", "Export to Calendar"),
       .Ellipsis = true,
       .Category = catMindMap,
       .Image = TToolImage::Date},
      {.Name = "ExportOutlineAction",
       .Caption = Translate("action_export_outline", "Export Outline"),
       .Ellipsis = true,
       .Category = catMindMap},
      {.Name = "MailAction",
       .Caption = Translate("action_mail_mind_map", "Mail Mind Map"),
       .Ellipsis = true,
       .Category = catMindMap,
       .Image = TToolImage::Mail},
      {.Name = "AddToTemplatesAction",
       .Caption = Translate("action_add_to_templates", "Add to Templates"),
       .Category = catMindMap},
      {.Name = "AddToFavoritesAction",
       .Caption = Translate("action_add_to_favorites", "Add to Favorites"),
       .Category = catMindMap,
       .Image = TToolImage::AddPreset},
      {.Name = "FavoritesAction",
       .Caption = Translate("action_favorites", "Favorites"),
       .Ellipsis = true,
       .Image = TToolImage::Presets},
      {.Name = "SearchInDirectoriesAction",
       .Caption = Translate("action_search_in_directories", "Search in Directories"),
       .Ellipsis = true,
       .Image = TToolImage::Search},

      // ---- Edit, clipboard, selection and spelling
      {.Name = "UndoAction",
       .Caption = Translate("editor_menu_undo", "Undo"),
       .ShortCut = Ctrl('Z'),
       .Image = TToolImage::Undo},
      {.Name = "RedoAction",
       .Caption = Translate("editor_menu_redo", "Redo"),
       .ShortCut = CtrlShift('Z'),
       .Image = TToolImage::Redo},
      {.Name = "CutAction",
       .Caption = Translate("topic_menu_cut", "Cut"),
       .ShortCut = Ctrl('X'),
       .Image = TToolImage::Cut},
      {.Name = "CopyAction",
       .Caption = Translate("action_copy", "Copy"),
       .ShortCut = Ctrl('C'),
       .Image = TToolImage::Copy},
      {.Name = "PasteAction",
       .Caption = Translate("action_paste", "Paste"),
       .ShortCut = Ctrl('V'),
       .Image = TToolImage::Paste},
      {.Name = "PasteAsCTAction", .Caption = Translate("topic_menu_paste_as_central_theme", "Paste as Central Theme")},
      {.Name = "PasteTextAsListAction",
       .Caption = Translate("action_paste_text_as_list", "Paste Text as List"),
       .Category = catSelected,
       .HintText =
           Translate("action_paste_text_as_list_hint", "Paste text, creating a new child topic for each line of text")},
      {.Name = "CopyAsImageAction",
       .Caption = Translate("action_copy_as_image", "Copy as Image"),
       .ShortCut = static_cast<TShortCut>(scCtrl | scAlt | 'I'),
       .Category = catMindMap},
      {.Name = "CopyBranchImageAction",
       .Caption = Translate("action_copy_branch_as_image", "Copy Branch as Image"),
       .Category = catTopic},
      {.Name = "CopyAsOutlineAction",
       .Caption = Translate("editor_menu_copy_outline", "Copy as Outline"),
       .ShortCut = CtrlShift('C'),
       .Category = catMindMap},
      {.Name = "CopyBranchOutlineAction",
       .Caption = Translate("action_copy_branch_as_outline", "Copy Branch as Outline"),
       .Category = catTopic},
      {.Name = "CopyAsOpmlAction", .Caption = Translate("action_copy_as_opml", "Copy as Opml"), .Category = catTopic},
      {.Name = "CopySelectionAsOpmlAction",
       .Caption = Translate("action_copy_selection_as_opml", "Copy Branch as Opml"),
       .Category = catTopic},
      {.Name = "DeleteAction",
       .Caption = Translate("action_delete", "Delete"),
       .ShortCut = vkDelete,
       .Image = TToolImage::Delete},
      {.Name = "DeleteAltAction",
       .Caption = Translate("editor_menu_delete_single_topic", "Delete Single Topic"),
       .ShortCut = Alt(vkDelete),
       .Category = catSelected,
       .HintText =
           Translate("editor_menu_delete_single_topic_hint", "Delete topic without deleting it's child topics")},
      {.Name = "RenameAction",
       .Caption = Translate("undoable_op_edit_text", "Edit Text"),
       .ShortCut = vkF2,
       .Image = TToolImage::Rename},
      {.Name = "DefaultWrapAction",
       .Caption = Translate("action_default_word_wrap", "Default Word Wrap"),
       .ShortCut = Ctrl('W')},
      {.Name = "SelectAllTopicsAction",
       .Caption = Translate("action_select_all_topics", "Select all Topics"),
       .ShortCut = Ctrl('A'),
       .Category = catMindMap,
       .Tag = 1},
      {.Name = "SelectAllRelationsAction",
       .Caption = Translate("action_select_all_relations", "Select all Relations"),
       .Category = catMindMap,
       .Tag = 5},
      {.Name = "SelectAllCrossLinksAction",
       .Caption = Translate("action_select_all_cross_links", "Select all Cross Links"),
       .Category = catMindMap,
       .Tag = 4},
      {.Name = "SelectAllImagesAction",
       .Caption = Translate("action_select_all_images", "Select all Images"),
       .Category = catMindMap,
       .Tag = 2},
      {.Name = "SelectAllLabelsAction",
       .Caption = Translate("action_select_all_labels", "Select all Labels"),
       .Category = catMindMap,
       .Tag = 3},
      {.Name = "SelectSearchMatchesAction",
       .Caption = Translate("action_select_search_matches", "Select Search Matches"),
       .Category = catMindMap},
      {.Name = "SpellingAction",
       .Caption = Translate("action_check_spelling", "Check spelling"),
       .Ellipsis = true,
       .Image = TToolImage::Spelling},

      // ---- Topic structure
      {.Name = "AddChildAction", .Caption = Translate("action_add_topic", "Add Topic"), .ShortCut = vkTab},
      {.Name = "AddSiblingAction",
       .Caption = Translate("action_add_sibling_topic", "Add Sibling Topic"),
       .ShortCut = vkReturn},
      {.Name = "InsertSiblingAction",
       .Caption = Translate("insert_sibling_topic", "Insert Sibling Topic"),
       .ShortCut = Shift(vkReturn),
       .HintText = Translate("insert_sibling_topic_hint", "Inserts a child topic, ordered before the selected topic")},
      {.Name = "InsertNodeAction",
       .Caption = Translate("editor_menu_insert_node", "Insert Topic"),
       .HintText =
           Translate("editor_menu_insert_node_hint", "Inserts a topic in between the current topic and its parent")},
      {.Name = "AddCentralThemeAction",
       .Caption = Translate("action_add_central_theme", "Add Central Theme"),
       .ShortCut = CtrlShift('T'),
       .Category = catWritable},
      {.Name = "AddLabelAction",
       .Caption = Translate("topic_menu_add_label", "Add Label"),
       .ShortCut = Ctrl('T'),
       .Image = TToolImage::Label},
      {.Name = "AddNestedLabelAction", .Caption = Translate("action_add_label_in_topic", "Add Label in Topic")},
      {.Name = "AddCrossLinkAction",
       .Caption = Translate("action_add_cross_link", "Add Cross Link"),
       .ShortCut = CtrlShift('L'),
       .Category = catSelected,
       .Image = TToolImage::CrossLink},
      {.Name = "AddNodeGroupAction",
       .Caption = Translate("action_add_group_border", "Add Group Border"),
       .ShortCut = CtrlShift('G'),
       .Category = catSelected,
       .Image = TToolImage::NodeGroup},
      {.Name = "AddRootAction", .Caption = Translate("action_add", "Add"), .Category = "", .Image = TToolImage::Add},
      // ---- Links
      {.Name = "LinkRootAction",
       .Caption = Translate("link_options_dialog_title", "Link Topic"),
       .Category = "",
       .Image = TToolImage::Link},
      {.Name = "AddLinkAction",
       .Caption = Translate("hyperlink_link_mindmap", "Link to Mind Map"),
       .Ellipsis = true,
       .Category = catSelected},
      {.Name = "AddCloudLinkAction",
       .Caption = Translate("action_link_to_document", "Link to Document"),
       .Ellipsis = true},
      {.Name = "AddUrlLinkAction",
       .Caption = Translate("action_link_to_webpage", "Link to Web Page"),
       .Ellipsis = true,
       .Category = catSelected},
      {.Name = "CopyLinkAction",
       .Caption = Translate("hyperlink_link_copy_link", "Copy Link to Topic"),
       .Category = catSelected},
      {.Name = "PasteLinkAction",
       .Caption = Translate("hyperlink_link_paste_link", "Paste Link to Topic"),
       .Category = catSelected},
      {.Name = "RemoveLinkAction", .Caption = Translate("action_remove_link", "Remove Link")},
      {.Name = "NavigateAction",
       .Caption = Translate("hyperlink_navigate_to_linked_document", "Navigate"),
       .ShortCut = Ctrl('H'),
       .Category = catTopic,
       .HintText = Translate("hyperlink_navigate_to_linked_document_hint", "Navigate to the linked document")},
      // ---- Pictures
      {.Name = "ImageMenuRootAction",
       .Caption = Translate("action_add_image", "Add Image"),
       .Category = "",
       .Image = TToolImage::Image},
      {.Name = "AddUnlinkedImageAction",
       .Caption = Translate("action_add_image", "Add Image"),
       .Ellipsis = true,
       .Category = catSelected,
       .Image = TToolImage::Image},
      {.Name = "AddLinkedImageAction",
       .Caption = Translate("action_add_linked_image", "Add Linked Image"),
       .Ellipsis = true,
       .Category = catSelected},
      {.Name = "AddEmbeddedImageAction",
       .Caption = Translate("action_add_image_in_topic", "Add Image in Topic"),
       .Ellipsis = true,
       .Category = catSelected,
       .Image = TToolImage::Image},
      {.Name = "AddLinkedEmbeddedImageAction",
       .Caption = Translate("action_add_linked_image_in_topic", "Add Linked Image in Topic"),
       .Ellipsis = true,
       .Category = catSelected},
      {.Name = "AddImageAsTopicAction",
       .Caption = Translate("action_add_topic_with_image", "Add Topic with Image"),
       .Ellipsis = true},
      {.Name = "EditImageAction",
       .Caption = Translate("undoable_op_change_image", "Change Image"),
       .Ellipsis = true,
       .Image = TToolImage::Image},
      {.Name = "ClearEmbeddedImageAction",
       .Caption = Translate("action_clear_image_in_topic", "Clear Image in Topic"),
       .Category = catSelected},
      {.Name = "DetachEmbeddedImageAction",
       .Caption = Translate("action_move_image_outside_topic", "Move Image Outside Topic"),
       .Category = catSelected},
      {.Name = "EmbedImageAction",
       .Caption = Translate("action_move_image_inside_topic", "Move Image Inside Topic"),
       .Image = TToolImage::EmbedImage},
      {.Name = "LockPositionAction",
       .Caption = Translate("action_lock_position", "Lock Position"),
       .Image = TToolImage::Lock},
      // ---- Check boxes; the two that name a state are marked while it is the selection's.
      {.Name = "CheckboxAction",
       .Caption = Translate("topic_menu_topic_checkboxes", "Topic Check boxes"),
       .Category = "",
       .Image = TToolImage::Checkbox},
      {.Name = "ToggleCheckedAction",
       .Caption = Translate("action_toggle_checked_state", "Toggle Checked State"),
       .ShortCut = Ctrl(vkSpace),
       .Category = catSelected,
       .Tag = CheckboxTagToggle},
      {.Name = "RemoveCheckboxAction",
       .Caption = Translate("checkbox_mode_hidden", "No Checkbox"),
       .ShortCut = CtrlShift(vkSpace),
       .Category = catSelected,
       .Tag = CheckboxTagNone,
       .Check = eacRadio,
       .Group = CheckboxActionGroup},
      {.Name = "RollupProgressAction",
       .Caption = Translate("checkbox_mode_roll_up_progress", "Roll-Up Progress"),
       .Category = catSelected,
       .Tag = CheckboxTagRollUp,
       .Check = eacRadio,
       .Group = CheckboxActionGroup},
      {.Name = "SetDateAction",
       .Caption = Translate("action_set_date", "Set Date"),
       .Ellipsis = true,
       .ShortCut = CtrlShift('D'),
       .Category = catSelected,
       .Image = TToolImage::Date},
      {.Name = "CollapseAction", .Caption = Translate("undoable_op_collapse", "Collapse"), .ShortCut = Shift(vkLeft)},
      {.Name = "CollapseChildrenAction",
       .Caption = Translate("collapse_children", "Collapse children"),
       .ShortCut = ShiftAlt(vkLeft)},
      {.Name = "FullCollapseAction",
       .Caption = Translate("collapse_full", "Full collapse"),
       .ShortCut = CtrlShift(vkLeft),
       .Category = catTopic},
      {.Name = "ExpandAction", .Caption = Translate("undoable_op_expand", "Expand"), .ShortCut = Shift(vkRight)},
      {.Name = "ExpandChildrenAction",
       .Caption = Translate("expand_children", "Expand children"),
       .ShortCut = ShiftAlt(vkRight)},
      {.Name = "FullExpandAction",
       .Caption = Translate("expand_full", "Full expand"),
       .ShortCut = CtrlShift(vkRight),
       .Category = catTopic},
      {.Name = "HideAction", .Caption = Translate("action_hide", "Hide")},
      {.Name = "HideChildrenAction", .Caption = Translate("hide_children", "Hide children")},
      {.Name = "FullHideAction", .Caption = Translate("hide_full", "Full hide")},
      {.Name = "ShowAction", .Caption = Translate("action_show", "Show")},
      {.Name = "ShowChildrenAction", .Caption = Translate("show_children", "Show children")},
      {.Name = "FullShowAction", .Caption = Translate("show_full", "Full show")},
      {.Name = "Rotate90CWAction",
       .Caption = Translate("rotate_90_right", "Rotate 90 Right"),
       .Image = TToolImage::RotateRight},
      {.Name = "Rotate90CCWAction",
       .Caption = Translate("rotate_90_left", "Rotate 90 Left"),
       .Image = TToolImage::RotateLeft},
      {.Name = "Rotate180Action", .Caption = Translate("rotate_180", "Rotate 180")},
      {.Name = "FlipHorizontalAction",
       .Caption = Translate("flip_horizontal", "Flip Horizontal"),
       .Image = TToolImage::FlipHorizontal},
      {.Name = "FlipVerticalAction",
       .Caption = Translate("flip_vertical", "Flip Vertical"),
       .Image = TToolImage::FlipVertical},
      {.Name = "OrderForwardAction",
       .Caption = Translate("topic_menu_order_image_forward", "Order Forward"),
       .ShortCut = Ctrl(vkDown),
       .Image = TToolImage::BringForward},
      {.Name = "OrderBackwardAction",
       .Caption = Translate("topic_menu_order_image_backward", "Order Backward"),
       .ShortCut = Ctrl(vkUp),
       .Image = TToolImage::SendBackward},
      {.Name = "OrderUpAction",
       .Caption = Translate("action_order_up_in_hierarchy", "Order Up in Hierarchy"),
       .ShortCut = Ctrl(vkPrior)},
      {.Name = "OrderDownAction",
       .Caption = Translate("action_order_down_in_hierarchy", "Order Down in Hierarchy"),
       .ShortCut = Ctrl(vkNext)},
      {.Name = "SortChildrenAction",
       .Caption = Translate("action_sort_children", "Sort Children"),
       .Category = catSelected,
       .Image = TToolImage::Sort},
      {.Name = "LayoutRootAction",
       .Caption = Translate("action_layout", "Layout"),
       .Ellipsis = true,
       .Image = TToolImage::Layout},
      {.Name = "HullOptionsAction",
       .Caption = Translate("action_show_branch_border", "Show Branch Border"),
       .Image = TToolImage::BranchBorder},
      // ---- Style
      {.Name = "CopyStyleAction",
       .Caption = Translate("editor_menu_copy_style", "Copy Style"),
       .ShortCut = CtrlAlt('C'),
       .Image = TToolImage::CopyStyle},
      {.Name = "PasteStyleAction",
       .Caption = Translate("editor_menu_paste_style", "Paste Style"),
       .ShortCut = CtrlAlt('V'),
       .Image = TToolImage::PasteStyle},
      {.Name = "ClearCustomizationAction",
       .Caption = Translate("undoable_op_clear_customization", "Clear Customization"),
       .Image = TToolImage::Default},
      {.Name = "ClearCustomPathAction",
       .Caption = Translate("undoable_op_clear_path_customization", "Clear manually adjusted path"),
       .Image = TToolImage::ClearPath},
      {.Name = "ToggleCrossLinkStyledAsHierarchyAction",
       .Caption =
           Translate("action_toggle_cross_link_styled_as_hierarchy_relation", "Toggle Cross Link Styled as Hierarchy"),
       .ShortCut = CtrlAlt('L'),
       .Image = TToolImage::LinkAsHierarchy},
      {.Name = "BoldFontAction",
       .Caption = Translate("node_style_dialog_bold", "Bold"),
       .ShortCut = Ctrl('B'),
       .Image = TToolImage::Bold},
      {.Name = "ItalicFontAction",
       .Caption = Translate("node_style_dialog_italic", "Italic"),
       .ShortCut = Ctrl('I'),
       .Image = TToolImage::Italic},
      {.Name = "UnderlineAction",
       .Caption = Translate("node_style_dialog_underline", "Underline"),
       .ShortCut = Ctrl('U'),
       .Image = TToolImage::Underline},
      {.Name = "StrikeThroughAction",
       .Caption = Translate("node_style_dialog_strike_through", "Strike Through"),
       .Image = TToolImage::Strikeout},
      {.Name = "MindMapStyleAction",
       .Caption = Translate("map_style_dialog_title", "Mind Map Style"),
       .Category = catWritable},
      {.Name = "VisualStyleOptionsAction",
       .Caption = Translate("action_change_fonts", "Change Fonts"),
       .Ellipsis = true},

      // ---- View and zoom
      {.Name = "ZoomInAction",
       .Caption = Translate("editor_menu_zoom_in", "Zoom In"),
       .ShortCut = Ctrl(vkAdd),
       .Category = catMindMap},
      {.Name = "ZoomOutAction",
       .Caption = Translate("editor_menu_zoom_out", "Zoom Out"),
       .ShortCut = Ctrl(vkSubtract),
       .Category = catMindMap},
      {.Name = "Zoom100ActualSize",
       .Caption = Translate("editor_menu_zoom_actual", "Zoom 100%"),
       .Category = catMindMap},
      {.Name = "ZoomContentsAction",
       .Caption = Translate("editor_menu_zoom_contents", "Zoom Contents"),
       .ShortCut = Ctrl('9'),
       .Category = catMindMap},
      {.Name = "ScrollMapCenterAction",
       .Caption = Translate("action_center_mind_map", "Center Map"),
       .Category = catMindMap},
      {.Name = "CenterElementAction",
       .Caption = Translate("action_center_selected_element", "Center Selected Element")},
      {.Name = "AutoFocusAction",
       .Caption = Translate("editor_menu_auto_focus", "Auto Focus"),
       .Category = "",
       .Image = TToolImage::AutoFocus},
      {.Name = "AFDisableAction",
       .Caption = Translate("auto_focus_disabled", "Auto Focus Disabled"),
       .Category = catMindMap,
       .Tag = 0,
       .Check = eacRadio},
      {.Name = "AFSelectedAction",
       .Caption = Translate("auto_focus_selection", "Auto Focus Selection"),
       .Category = catMindMap,
       .Tag = 1,
       .Check = eacRadio},
      {.Name = "AFChildrenAction",
       .Caption = Translate("auto_focus_selection_plus_children", "Auto Focus Selection and Children"),
       .Category = catMindMap,
       .Tag = 2,
       .Check = eacRadio},
      {.Name = "AFBranchAction",
       .Caption = Translate("auto_focus_selected_branch", "Auto Focus Selected Branch"),
       .Category = catMindMap,
       .Tag = 3,
       .Check = eacRadio},
      {.Name = "AFLockSelectionAction",
       .Caption = Translate("auto_focus_lock_selected_branch", "Lock Auto Focus on Selected Branch"),
       .Category = catMindMap,
       .Tag = 4,
       .Check = eacRadio},
      {.Name = "AFIncludeCrossLinkedNodesAction",
       .Caption = Translate("auto_focus_include_cross_linked_topics", "Include Cross Linked Topics"),
       .Category = catMindMap,
       .Check = eacToggle},
      {.Name = "ZoomOverviewAction",
       .Caption = Translate("action_toggle_overview_panel", "Toggle Overview"),
       .Image = TToolImage::Overview},
      {.Name = "ToggleStatusbarAction", .Caption = Translate("action_toggle_statusbar", "Toggle Status bar")},
      {.Name = "LargeImagesAction",
       .Caption = Translate("general_options_use_large_images", "Use Large Images"),
       .Category = "",
       .Check = eacToggle},
      {.Name = "ToggleUIModeAction",
       .Caption = Translate("action_toggle_light_dark_ui_appearance", "Toggle Appearance"),
       .Image = TToolImage::MakeTransparent},
      {.Name = "ToggleSnapEnabledAction",
       .Caption = Translate("action_toggle_snap_options_enabled", "Toggle Snap Options"),
       .ShortCut = Ctrl('G')},
      {.Name = "SearchAction",
       .Caption = Translate("action_search_mind_map", "Search Mind Map"),
       .Ellipsis = true,
       .ShortCut = Ctrl('F'),
       .Category = catMindMap,
       .Image = TToolImage::Search},
      {.Name = "BrainstormAction",
       .Caption = Translate("action_show_brainstorm_bar", "Brainstorm"),
       .Ellipsis = true,
       .ShortCut = CtrlShift('B'),
       .Category = catWritable,
       .Image = TToolImage::Idea},
      // ---- Inspector pages; a page this form does not offer leaves its action unsupported.
      {.Name = "ShowOutlinerAction",
       .Caption = Translate("outliner_title", "Outline"),
       .ShortCut = Ctrl('1'),
       .Image = TToolImage::Hierarchy},
      {.Name = "ShowNoteAction",
       .Caption = Translate("note_title", "Note"),
       .ShortCut = Ctrl('2'),
       .Image = TToolImage::Note},
      {.Name = "ShowIconPickerAction",
       .Caption = Translate("icon_picker_tab_title", "Icon"),
       .ShortCut = Ctrl('3'),
       .Image = TToolImage::Icons},
      {.Name = "ShowStyleSelectorAction",
       .Caption = Translate("mindmap_style_sheet", "Style Sheet"),
       .ShortCut = Ctrl('4'),
       .Image = TToolImage::StyleSelector},
      {.Name = "ShowStylePanelAction",
       .Caption = Translate("style_title", "Style"),
       .ShortCut = Ctrl('5'),
       .Image = TToolImage::StylePanel},
      {.Name = "ShowSlidesAction",
       .Caption = Translate("slideshow_tab_title", "Slideshow"),
       .ShortCut = Ctrl('6'),
       .Image = TToolImage::Slides},
      {.Name = "HideInspectorAction",
       .Caption = Translate("action_hide_inspector", "Hide Inspector"),
       .ShortCut = Ctrl('0'),
       .Image = TToolImage::HideInspector},
      {.Name = "FocusEditorAction",
       .Caption = Translate("action_focus_editor", "Focus Editor"),
       .ShortCut = CtrlShift('0')},
      {.Name = "ToggleExplorerAction",
       .Caption = Translate("action_toggle_mindmap_explorer", "Toggle Mind Map Explorer"),
       .ShortCut = vkF8,
       .Image = TToolImage::Explorer,
       .Forms = eafSingleWindowOnly},
      {.Name = "ToggleFullScreenAction",
       .Caption = Translate("editor_menu_full_screen_edit_mode", "Full Screen Editing"),
       .ShortCut = vkF12,
       .Image = TToolImage::FullScreen},
      {.Name = "PresentationModeAction",
       .Caption = Translate("editor_menu_full_screen_read_only", "Full Screen Read Only"),
       .ShortCut = vkF11},
      {.Name = "SlideShowAction",
       .Caption = Translate("action_start_slideshow", "Start Slideshow"),
       .ShortCut = Ctrl(vkF11),
       .Image = TToolImage::StartSlideshow},
      // The arrows reach the map in every other mode: these take them only in a slide show.
      {.Name = "NextSlideAction", .Caption = Translate("action_next_slide", "Next Slide"), .ShortCut = vkRight},
      {.Name = "PreviousSlideAction",
       .Caption = Translate("action_previous_slide", "Previous Slide"),
       .ShortCut = vkLeft},
      {.Name = "NormalEditingAction", .Caption = Translate("editor_menu_normal_edit_mode", "Normal Editing")},

      // ---- Style presets
      {.Name = "StylePresetsAction",
       .Caption = Translate("style_presets", "Style Presets"),
       .Ellipsis = true,
       .Image = TToolImage::Presets},
      {.Name = "AddPresetAction",
       .Caption = Translate("presets_browser_add_preset", "Add Preset"),
       .Image = TToolImage::AddPreset,
       .HintTitle = Translate("style_preset_add_as_preset", "Add as Style Preset.")},
  };
  // The presets join before the ellipsis pass, so that one loop covers the finished table. Being
  // appended, they come last, after StylePresetsAction and AddPresetAction, and
  // CreateEditorActions adds the actions in this order.
  AddNumberedPresetRows(Rows);
  // The ellipsis is added after translation, so one translation can serve with and without it:
  // "action_add_image" gives "Add Image" to ImageMenuRootAction and the same text with an ellipsis
  // to AddUnlinkedImageAction. The loop takes the rows by reference because it changes them in
  // place. The lengthened caption is also what CreateEditorActions uses as the hint's title when a
  // row names none.
  for (TEditorActionRow& R : Rows)
    if (R.Ellipsis) R.Caption = AppendEllipsis(R.Caption);
  return Rows;
}

// Answers from the name alone: it looks neither at the table nor at the form, so "BackwardAction"
// counts as window-level even where a multi-window editor does not support it. A name that is in
// no list gives false, the same answer as for an editor action.
bool IsWindowLevelAction(std::string_view Name) {
  // A linear search over string views, which compares the text exactly, case included. Reaching
  // the end of the array means the name is not listed.
  return std::ranges::find(WindowLevelNames, Name) != std::end(WindowLevelNames);
}

bool IsSubmenuCarrier(std::string_view Name) {
  return std::ranges::find(SubmenuCarrierNames, Name) != std::end(SubmenuCarrierNames);
}

// Turns a name into one of three places by asking the two name lists and taking the editor for
// whatever is left. "ShareAction" goes to the submenus, "OpenAction" to the window and
// "UndoAction" to the editor, where a misspelled or unknown name ends up as well. Support plays no
// part: an unsupported action has a place too, which CreateEditorActions does not ask for.
TEditorActionPlace EditorActionPlace(std::string_view Name) {
  // The two lists share no name, so the order of the tests does not matter as they stand; were a
  // name put in both, it would count as a submenu carrier.
  if (IsSubmenuCarrier(Name)) return TEditorActionPlace::eapSubmenu;
  if (IsWindowLevelAction(Name)) return TEditorActionPlace::eapWindow;
  // This default makes a new row an editor action until its name is added to one of the lists
  // above.
  return TEditorActionPlace::eapEditor;
}

// Two things can rule an action out: a row meant for the single-window form in another form, and
// spelling without a spell checker. The test reads neither the document nor the selection, so it
// tells what the form offers at all, not what can be done at the moment.
bool IsSupportedAction(const TEditorActionRow& Row, const TEditorFeatures& Features) {
  // This concerns CloseDocumentAction, BackwardAction, ForwardAction and ToggleExplorerAction, the
  // rows that ask for the single-window form. Rows with another value of Forms pass in either
  // form.
  if (Row.Forms == eafSingleWindowOnly && Features.Form != TEditorWindowForm::ewfSingleWindow) return false;
  // The string_view makes this a comparison of the text and not of addresses. The action is picked
  // out by its name, so renaming the row means changing this literal as well.
  if (std::string_view(Row.Name) == "SpellingAction" && !Features.SpellChecker) return false;
  return true;
}

// Makes one action for each row and puts it in exactly one of four lists. Unsupported rows get an
// action too, but a hidden one without a shortcut, in a list of its own. Lists is const and its
// lists still change, because its members refer to lists that live elsewhere. Nothing is cleared
// first, so a second call on the same lists runs AddAction for every row again. Handlers, enabled
// states and check marks are not set here.
void CreateEditorActions(const TEditorActionLists& Lists, const TEditorFeatures& Features) {
  // The vector returned here is a temporary that the range-based for keeps alive until the loop
  // ends, so no reference to Row may be kept beyond it.
  for (const TEditorActionRow& Row : EditorActionRows()) {
    // Worked out once and used for three things that must agree: the list, the shortcut and the
    // visibility.
    const bool Supported = IsSupportedAction(Row, Features);
    // Starting from Unsupported means that an unsupported row skips the switch and needs no case
    // of its own.
    TActionList* List = &Lists.Unsupported;
    // The three cases are all that EditorActionPlace returns, and there is no default. A fourth
    // place added there without a case here would leave its actions in Unsupported although they
    // are visible and keep their shortcuts.
    if (Supported) switch (EditorActionPlace(Row.Name)) {
        case TEditorActionPlace::eapEditor:
          List = &Lists.Editor;
          break;
        case TEditorActionPlace::eapWindow:
          List = &Lists.Window;
          break;
        // Kept apart from the two lists that FindEditorAction searches, so a submenu carrier is
        // not found by name there.
        case TEditorActionPlace::eapSubmenu:
          List = &Lists.Submenus;
          break;
      }
    // The list creates the action and hands back a reference, so the setters below change the
    // action in the list and not a copy. The name is the key that FindEditorAction later looks
    // for.
    TAction& A = List->AddAction(Row.Name);
    A.SetCaption(Row.Caption);
    // The title falls back to the caption, and only AddPresetAction sets one of its own: its
    // caption is "Add Preset", its hint is titled "Add as Style Preset." NavigateAction has no
    // HintTitle and pairs "Navigate" with its longer text. A row without HintText passes on the
    // field's default.
    A.SetHint(MakeTitledHint(Row.HintTitle.empty() ? Row.Caption : Row.HintTitle, Row.HintText));
    A.SetCategory(Row.Category);
    // Image is optional: the test asks whether the row names a picture, not which one, so an
    // enumerator with the value 0 counts as a picture as well. -1 is the customary image index for
    // none.
    A.SetImageIndex(Row.Image ? ToolImageIndex(*Row.Image) : -1);
    // Tags are only unique within a family of actions: 1 is on SelectAllTopicsAction,
    // AFSelectedAction and the first preset alike. Code that reads a tag has to know from which
    // family the action comes.
    A.SetTag(Row.Tag);
    // True for the rows marked eacToggle, which are LargeImagesAction and
    // AFIncludeCrossLinkedNodesAction. Radio rows get false here and a group index below instead.
    A.SetAutoCheck(Row.Check == TEditorActionCheck::eacToggle);
    // Just the radio rows set the group index; other actions keep what a new action has. The two
    // check box rows name CheckboxActionGroup, while the five auto focus modes name no group and
    // so share the default of the row.
    if (Row.Check == TEditorActionCheck::eacRadio) A.SetGroupIndex(Row.Group);
    // An unsupported action must not hold on to its keys: in a multi-window form BackwardAction
    // gets scNone instead of Alt+Left, which leaves that combination free. A supported row that
    // names no shortcut passes on the field's default.
    A.SetShortCut(Supported ? Row.ShortCut : scNone);
    A.SetVisible(Supported);
  }
}

// Looks in the editor list, then in the window list. Submenu carriers and unsupported actions are
// left out, so null can also mean that the action exists but is not offered: once
// CreateEditorActions has filled the lists, "ShareAction" is not found at all, and
// "BackwardAction" only in a single-window editor. Callers have to test the result before using
// it. The pointer leads to the action in the list itself, so changes made through it are seen by
// whoever uses that list.
TAction* FindEditorAction(const TEditorActionLists& Lists, std::string_view Name) {
  // CreateEditorActions puts each row in one list only, so the order of the two searches does not
  // change the result.
  if (TAction* A = Lists.Editor.FindAction(Name)) return A;
  return Lists.Window.FindAction(Name);
}

}  // namespace iw
