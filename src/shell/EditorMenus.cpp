// The editor form's menu, popup and toolbar tables.
#include "shell/EditorMenus.h"

#include "foundation/Localization.h"
#include "platform/SysUtils.h"
#include "shell/EditorActions.h"

namespace iw {

namespace {

using TItems = std::vector<TMenuEntry>;

// The action's name goes into the entry's Name, and the Action field stays empty: PruneMenu tests
// Name for an action entry and reads Action only on submenus. An empty Caption means the table
// supplies no text of its own; StyleItems passes one for ShowStylePanelAction.
TMenuEntry A(const char* Action, std::string Caption = {}) {
  return {TMenuEntryKind::mekAction, Action, std::move(Caption), {}, {}, {}};
}
// A separator carries neither name nor action, so PruneMenu can judge it only by its position
// among the entries it has kept.
TMenuEntry Sep() {
  return {TMenuEntryKind::mekSeparator, {}, {}, {}, {}, {}};
}
// Action is left empty, which makes PruneMenu skip the carrier test: such a submenu stays as long
// as at least one of its items does.
TMenuEntry Sub(const char* Name, std::string Caption, TItems Items) {
  return {TMenuEntryKind::mekSubmenu, Name, std::move(Caption), {}, std::move(Items), {}};
}
// A submenu that shows its carrier action.
TMenuEntry ActionSub(const char* Name, const char* Action, TItems Items) {
  // The caption stays empty and the carrier's name goes into Action. If the carrier does not
  // exist, PruneMenu drops the whole submenu, even when actions inside it do exist.
  return {TMenuEntryKind::mekSubmenu, Name, {}, Action, std::move(Items), {}};
}
// Name is the name of the menu item, not of an action. PruneMenu therefore asks HasItem about it
// instead of Exists, and MenuActionNames leaves it out.
TMenuEntry Item(const char* Name, std::string Caption) {
  return {TMenuEntryKind::mekNamedItem, Name, std::move(Caption), {}, {}, {}};
}
// An item of a menu that marks the current state, standing for the state Tag.
TMenuEntry Tagged(TMenuEntry Entry, int Tag) {
  // Entry is the function's own copy, so this can wrap the result of either A or Item without
  // changing anything the caller holds.
  Entry.Tag = Tag;
  return Entry;
}

// Joins the parts in the order given and puts nothing between them, so a caller that wants a
// separator passes it as part of a list, as MainImageItems does. The elements of an initializer
// list are const, hence the entries are copied rather than moved.
TItems Concat(std::initializer_list<TItems> Parts) {
  TItems All;
  for (const TItems& P : Parts) All.insert(All.end(), P.begin(), P.end());
  return All;
}

// Serves both the File menu's Share submenu and the toolbar's ShareBtn, so a change here shows in
// both.
TItems ShareItems() {
  return {A("PrintAction"),         A("PrintOutlineAction"),     Sep(), A("ExportAction"), A("ExportOutlineAction"),
          A("ExportHtmlAction"),    A("ExportToCalendarAction"), Sep(), A("MailAction"),   A("AddToTemplatesAction"),
          A("AddToFavoritesAction")};
}

// Used by the Edit menu's Add submenu and the toolbar's AddRootButton. The diagram popup does not
// use it: EditorPopupMenus spells out its own list with two image commands added, so a new add
// command has to be entered there as well.
TItems AddItems() {
  return {A("AddChildAction"),       A("AddSiblingAction"),      A("InsertSiblingAction"),
          A("InsertNodeAction"),     A("AddCentralThemeAction"), A("AddLabelAction"),
          A("AddNestedLabelAction"), A("AddCrossLinkAction"),    A("AddNodeGroupAction")};
}

TItems CopyItems() {
  return {A("CopyAction"),
          Sep(),
          A("CopyAsImageAction"),
          A("CopyAsOutlineAction"),
          A("CopyAsOpmlAction"),
          Sep(),
          A("CopyBranchImageAction"),
          A("CopyBranchOutlineAction"),
          A("CopySelectionAsOpmlAction")};
}

// The Edit menu from Undo to the main central theme submenu, whose item is named CTItem.
TItems EditItems(const char* CTItem) {
  // Only the last item's name varies between the two users of this list, MainCTItem in the Edit
  // menu and PopupCTItem in the diagram popup. The submenu names, such as CopyItem and PasteItem,
  // occur in both menus and do not identify one entry across them. The list ends without a
  // separator, so what a caller appends joins the last group.
  return {A("UndoAction"),
          A("RedoAction"),
          Sep(),
          A("CutAction"),
          Sub("CopyItem", Translate("action_copy", "Copy"), CopyItems()),
          Sub("PasteItem", Translate("action_paste", "Paste"),
              {A("PasteAction"), A("PasteAsCTAction"), A("PasteTextAsListAction")}),
          Sub("DeleteItem", Translate("action_delete", "Delete"), {A("DeleteAction"), A("DeleteAltAction")}),
          Sep(),
          A("RenameAction"),
          A("DefaultWrapAction"),
          Sep(),
          Sub("ReorderItem", Translate("undoable_op_reorder_element", "Reorder"),
              {A("OrderBackwardAction"), A("OrderForwardAction"), Sep(), A("OrderUpAction"), A("OrderDownAction")}),
          Sep(),
          A("SearchAction"),
          A("BrainstormAction"),
          Sep(),
          Item(CTItem, Translate("action_set_main_central_theme", "Make Main Central Theme"))};
}

// The full set of six, used in the Topic menu. CollapseExpandPopup and the presentation popup list
// their own shorter selections and do not follow a change made here.
TItems CollapseExpandItems() {
  return {A("CollapseAction"), A("CollapseChildrenAction"), A("FullCollapseAction"),
          A("ExpandAction"),   A("ExpandChildrenAction"),   A("FullExpandAction")};
}

TItems HideShowItems() {
  return {A("HideAction"), A("HideChildrenAction"), A("FullHideAction"), Sep(),
          A("ShowAction"), A("ShowChildrenAction"), A("FullShowAction")};
}

TItems RotateFlipItems() {
  return {A("Rotate90CWAction"),     A("Rotate90CCWAction"), A("Rotate180Action"), Sep(),
          A("FlipHorizontalAction"), A("FlipVerticalAction")};
}

// Shared by three places: the submenu in ZoomItems, AutoFocusPopup and the toolbar's AutoFocusBtn.
TItems AutoFocusItems() {
  return {A("AFDisableAction"),
          A("AFSelectedAction"),
          A("AFChildrenAction"),
          A("AFBranchAction"),
          A("AFLockSelectionAction"),
          Sep(),
          A("AFIncludeCrossLinkedNodesAction")};
}

// The toolbar's LinkBtn shows just these entries; TopicItems appends a separator and
// NavigateAction for the menu.
TItems LinkItems() {
  return {A("AddLinkAction"),
          A("AddCloudLinkAction"),
          A("AddUrlLinkAction"),
          Sep(),
          A("CopyLinkAction"),
          A("PasteLinkAction"),
          Sep(),
          A("RemoveLinkAction")};
}

// The picture commands of the toolbar's image button; the Topic menu adds the commands on a
// selected picture.
TItems ImageItems() {
  return {A("AddEmbeddedImageAction"),
          A("AddLinkedEmbeddedImageAction"),
          A("DetachEmbeddedImageAction"),
          A("ClearEmbeddedImageAction"),
          Sep(),
          A("AddUnlinkedImageAction"),
          A("AddLinkedImageAction"),
          Sep(),
          A("AddImageAsTopicAction")};
}

TItems MainImageItems() {
  return Concat({ImageItems(), {Sep(), A("EmbedImageAction"), A("LockPositionAction")}});
}

// The check-box menu: each item stands for the state whose topics it marks.
TItems CheckboxItems() {
  // The tag tells which state an item stands for, whether the item is an action or a named item.
  // Separators need none and are added untagged.
  TItems Items{
      Tagged(A("RemoveCheckboxAction"), CheckboxTagNone),
      Tagged(A("ToggleCheckedAction"), CheckboxTagToggle),
      Sep(),
      Tagged(Item("CheckboxUncheckedItem", Translate("checkbox_mode_checkbox_unchecked", "Checkbox - Unchecked")),
             CheckboxTagUnchecked),
      Tagged(Item("CheckboxCheckedItem", Translate("checkbox_mode_checkbox_checked", "Checkbox - Checked")),
             CheckboxTagChecked),
      Sep()};
  // The pattern is looked up once, before the loop. A translation must keep the %d for the number
  // and the doubled percent sign, which prints as one.
  const std::string Pattern = Translate("checkbox_mode_progress_bar_fmt", "Progress bar: %d%%");
  // Both ends are included, so this makes eleven items, 0 to 100 in steps of 10. Each is tagged
  // with its own percentage, which means these values are already taken for the other tags of this
  // menu.
  for (int Percent = 0; Percent <= 100; Percent += 10) {
    TMenuEntry Progress = Item("", Format(Pattern, Percent));
    // The name is built from the number, not from the translated caption, so it is the same in
    // every language: 30 gives the name Progress30Item and, with the default pattern, the caption
    // "Progress bar: 30%".
    Progress.Name = "Progress" + std::to_string(Percent) + "Item";
    Items.push_back(Tagged(std::move(Progress), Percent));
  }
  Items.push_back(Sep());
  Items.push_back(Tagged(A("RollupProgressAction"), CheckboxTagRollUp));
  Items.push_back(Sep());
  Items.push_back(
      Tagged(Item("CheckboxResetItem", Translate("checkbox_reset_state", "Reset State")), CheckboxTagReset));
  return Items;
}

// The Topic menu and the diagram popup's PopupTopicItem both call this, so the two get the same
// entries, item names included.
TItems TopicItems() {
  return {ActionSub("LinkItem", "LinkRootAction", Concat({LinkItems(), {Sep(), A("NavigateAction")}})),
          Sep(),
          ActionSub("MainImageItem", "ImageMenuRootAction", MainImageItems()),
          ActionSub("CheckboxMainItem", "CheckboxAction", CheckboxItems()),
          A("SetDateAction"),
          A("HullOptionsAction"),
          Sep(),
          Sub("CollapseExpandItem", Translate("collapse_menu_title", "Collapse / Expand"), CollapseExpandItems()),
          Sub("HideShowItem", Translate("hide_show_menu_title", "Hide / Show"), HideShowItems()),
          A("LayoutRootAction"),
          Sub("RotateFlipItem", Translate("rotate_flip_title", "Rotate / Flip"), RotateFlipItems()),
          A("SortChildrenAction")};
}

TItems StyleItems() {
  return {A("ShowStyleSelectorAction"),
          A("ShowStylePanelAction", Translate("element_style_single", "Element Style")),
          A("MindMapStyleAction"),
          Sep(),
          A("ClearCustomPathAction"),
          A("ToggleCrossLinkStyledAsHierarchyAction"),
          Sep(),
          A("VisualStyleOptionsAction")};
}

TItems SelectItems() {
  return {A("SelectAllTopicsAction"), A("SelectAllRelationsAction"), A("SelectAllCrossLinksAction"),
          A("SelectAllImagesAction"), A("SelectAllLabelsAction"),    A("SelectSearchMatchesAction")};
}

// Where actions are missing, whole groups here may vanish; PruneMenu then also removes the
// separators that would be left doubled or at an end.
TItems ViewItems() {
  return {
      A("ToggleFullScreenAction"),  A("PresentationModeAction"), A("SlideShowAction"),       Sep(),
      A("ToggleExplorerAction"),    A("ZoomOverviewAction"),     A("ToggleStatusbarAction"), Sep(),
      A("HideInspectorAction"),     A("ShowOutlinerAction"),     A("ShowNoteAction"),        A("ShowIconPickerAction"),
      A("ShowStyleSelectorAction"), A("ShowStylePanelAction"),   A("ShowSlidesAction"),      Sep(),
      A("FocusEditorAction"),       A("ToggleUIModeAction")};
}

// Also used by the presentation popup, so whatever is added here can be reached while presenting
// too. Zoom100ActualSize lacks the usual Action ending; the names are lookup keys and have to be
// written exactly as they are.
TItems ZoomItems() {
  return {A("ZoomInAction"),
          A("ZoomOutAction"),
          A("Zoom100ActualSize"),
          A("ZoomContentsAction"),
          A("ScrollMapCenterAction"),
          A("CenterElementAction"),
          Sep(),
          ActionSub("AutoFocusItem", "AutoFocusAction", AutoFocusItems())};
}

// These caption functions let a main menu and the matching popup submenu show the same text. They
// are functions rather than constants so that Translate runs each time the tables are built.
std::string AddCaption() {
  return Translate("action_add", "Add");
}
std::string EditCaption() {
  return Translate("editor_menu_edit_group", "Edit");
}
std::string TopicCaption() {
  return Translate("mindmap_topic", "Topic");
}
std::string StyleCaption() {
  return Translate("style_title", "Style");
}
std::string SelectCaption() {
  return Translate("action_select", "Select");
}
std::string ViewCaption() {
  return Translate("menu_title_view", "View");
}
std::string ZoomMenuCaption() {
  return Translate("editor_menu_zoom", "Zoom");
}
// Used by the presentation popup. TopicItems looks up the same key itself, so a changed key or
// default text must be changed in both places.
std::string CollapseCaption() {
  return Translate("collapse_menu_title", "Collapse / Expand");
}

}  // namespace

// Builds a new set of tables on every call; nothing is cached, so callers own the result and may
// change it. Each row holds the menu's name, its caption and its items.
std::vector<TMenuTable> EditorMainMenus() {
  TItems File{A("NewMindMapAction"),
              A("AddMapFromSelectionAction"),
              A("LinkedMapFromSelectionAction"),
              A("OpenAction"),
              Item("ReopenItem", Translate("menu_open_recent_mindmap", "Open Recent")),
              Sep(),
              A("CommitAction"),
              A("DuplicateAction"),
              A("RestoreAction"),
              A("ShowInExplorerAction"),
              A("CloseDocumentAction"),
              Sep(),
              ActionSub("ShareItem", "ShareAction", ShareItems()),
              A("FavoritesAction"),
              A("SearchInDirectoriesAction"),
              Sep(),
              Item("CloseAppItem", Translate("menu_exit_ideaweave_app", "Exit Ideaweave"))};
  // The Add submenu is put before the shared edit list here, whereas the diagram popup has Add as
  // an entry of its own beside Edit.
  TItems Edit =
      Concat({{Sub("AddItem", AddCaption(), AddItems()), Sep()},
              EditItems("MainCTItem"),
              {A("SpellingAction"),
               Item("CharMapItem", AppendEllipsis(Translate("action_windows_character_map", "Character Map")))}});
  return {{"FileMenu", Translate("menu_file", "File"), std::move(File)},
          {"EditMenu", EditCaption(), std::move(Edit)},
          {"TopicMenu", TopicCaption(), TopicItems()},
          {"StyleMenu", StyleCaption(), StyleItems()},
          {"SelectMenu", SelectCaption(), SelectItems()},
          {"ViewMenu", ViewCaption(), ViewItems()},
          {"ZoomMenu", ZoomMenuCaption(), ZoomItems()},
          {"IdeaweaveMenu",
           Translate("app_name", "Ideaweave"),
           {Item("AboutItem", AppendEllipsis(Translate("menu_about", "About Ideaweave…"))),
            Item("HelpItem", AppendEllipsis(Translate("editor_menu_help", "Help"))),
            Item("HomeItem", AppendEllipsis(Translate("menu_home_page", "Home page"))),
            Item("YouTubeItem", AppendEllipsis(Translate("help_button_youtube_channel", "YouTube Channel"))),
            Item("MailItem", AppendEllipsis(Translate("editor_menu_feedback", "Send Feedback"))),
            Item("UpdatesItem", AppendEllipsis(Translate("check_for_updates_title", "Check for Updates…"))), Sep(),
            Item("OptionsItem", AppendEllipsis(Translate("preferences_title", "Preferences")))}}};
}

std::vector<TMenuTable> EditorPopupMenus() {
  // Kept apart from AddItems because it also offers AddUnlinkedImageAction and
  // AddImageAsTopicAction.
  TItems PopupAdd{A("AddChildAction"),        A("AddSiblingAction"),      A("InsertSiblingAction"),
                  A("InsertNodeAction"),      A("AddCentralThemeAction"), A("AddUnlinkedImageAction"),
                  A("AddImageAsTopicAction"), A("AddLabelAction"),        A("AddNestedLabelAction"),
                  A("AddCrossLinkAction"),    A("AddNodeGroupAction")};
  // Not the Style menu's list: it adds the presets, copying and pasting of a style and the font
  // submenu, and leaves out the entries that show the style pages.
  TItems PopupStyle{
      Sub("StylePresetsItem", Translate("style_presets", "Style Presets"),
          {A("StylePreset1Action"), A("StylePreset2Action"), A("StylePreset3Action"), A("StylePreset4Action"),
           A("StylePreset5Action"), A("StylePreset6Action"), A("StylePreset7Action"), A("StylePreset8Action")}),
      A("ClearCustomPathAction"),
      A("ToggleCrossLinkStyledAsHierarchyAction"),
      Sep(),
      A("CopyStyleAction"),
      A("PasteStyleAction"),
      Sep(),
      A("VisualStyleOptionsAction"),
      Sub("FontItem", Translate("text_style_font", "Font"),
          {A("BoldFontAction"), A("ItalicFontAction"), A("UnderlineAction"), A("StrikeThroughAction")}),
      Sep(),
      A("MindMapStyleAction")};
  // The submenus at this level have names beginning with Popup, which FindNamedSubmenu can find.
  // Those nested deeper, such as CopyItem inside PopupEditItem, are beyond its reach.
  TItems Diagram{Sub("PopupAddItem", AddCaption(), std::move(PopupAdd)),
                 Sep(),
                 Sub("PopupEditItem", EditCaption(),
                     Concat({EditItems("PopupCTItem"), {A("ToggleSnapEnabledAction"), A("SpellingAction")}})),
                 Sub("PopupTopicItem", TopicCaption(), TopicItems()),
                 Sub("PopupStyleItem", StyleCaption(), std::move(PopupStyle)),
                 Sep(),
                 Sub("PopupSelectItem", SelectCaption(), SelectItems()),
                 Sub("PopupViewItem", ViewCaption(), ViewItems()),
                 Sub("PopupZoomItem", ZoomMenuCaption(), ZoomItems())};
  TItems Presentation{A("PresentationModeAction"),
                      Sep(),
                      A("SearchAction"),
                      Sep(),
                      Sub("PresentationCollapseItem", CollapseCaption(),
                          {A("CollapseAction"), A("CollapseChildrenAction"), A("ExpandAction"),
                           A("ExpandChildrenAction"), A("FullExpandAction")}),
                      Sub("PresentationZoomItem", ZoomMenuCaption(), ZoomItems())};
  // The tables' captions are empty, as these menus are picked by name. AddLabelPopup wraps its two
  // actions in a submenu carried by AddLabelAction, so FindNamedSubmenu("AddLabelRootItem")
  // returns that action together with both items.
  return {
      {"DiagramPopup", {}, std::move(Diagram)},
      {"PresentationModePopup", {}, std::move(Presentation)},
      {"SlideShowPopup", {}, {A("SlideShowAction")}},
      {"CollapseExpandPopup",
       {},
       {A("CollapseChildrenAction"), A("ExpandChildrenAction"), A("FullCollapseAction"), A("FullExpandAction")}},
      {"HideShowPopup", {}, HideShowItems()},
      {"RotateFlipPopup", {}, RotateFlipItems()},
      {"AutoFocusPopup", {}, AutoFocusItems()},
      {"CheckboxPopup", {}, CheckboxItems()},
      {"AddLabelPopup",
       {},
       {ActionSub("AddLabelRootItem", "AddLabelAction", {A("AddLabelAction"), A("AddNestedLabelAction")})}},
      {"CustomizePopup",
       {},
       {Item("CustomizeItem", AppendEllipsis(Translate("action_customize", "Customize"))), A("LargeImagesAction")}}};
}

// Finds the first table whose name matches exactly, case included. The pointer leads into Tables,
// so it is valid only while that vector lives and is not changed; do not keep it after passing a
// temporary.
const TMenuTable* FindMenuTable(const std::vector<TMenuTable>& Tables, std::string_view Name) {
  for (const TMenuTable& T : Tables)
    if (T.Name == Name) return &T;
  // No table has that name; callers must be ready for a null pointer.
  return nullptr;
}

// Returns a filtered copy and leaves Items as it was. Exists is asked about actions and submenu
// carriers, HasItem about named items. Separators are tidied in the same pass, by looking at what
// has been kept so far. For example, separator, missing action, separator, existing action,
// separator comes out as the one existing action.
std::vector<TMenuEntry> PruneMenu(const std::vector<TMenuEntry>& Items, const TMenuFilter& Exists,
                                  const TMenuFilter& HasItem) {
  std::vector<TMenuEntry> Kept;
  for (const TMenuEntry& E : Items) {
    switch (E.Kind) {
      case TMenuEntryKind::mekAction:
        if (Exists(E.Name)) Kept.push_back(E);
        break;
      case TMenuEntryKind::mekNamedItem:
        if (HasItem(E.Name)) Kept.push_back(E);
        break;
      case TMenuEntryKind::mekSeparator:
        // A separator needs a kept entry other than a separator right before it. This drops
        // leading ones and the second of two that meet because everything between them was
        // removed.
        if (!Kept.empty() && Kept.back().Kind != TMenuEntryKind::mekSeparator) Kept.push_back(E);
        break;
      case TMenuEntryKind::mekSubmenu: {
        // The break leaves the switch, not the loop, so only this submenu is skipped. An empty
        // Action means there is no carrier to test.
        if (!E.Action.empty() && !Exists(E.Action)) break;
        TMenuEntry Copy = E;
        // The recursion applies the same rules at every depth, so a submenu reduced to separators
        // comes back empty.
        Copy.Items = PruneMenu(E.Items, Exists, HasItem);
        // A submenu with nothing left in it is dropped, even when its carrier action exists.
        if (!Copy.Items.empty()) Kept.push_back(std::move(Copy));
        break;
      }
    }
  }
  // One removal is enough, since two separators are never kept in a row. With AutoFocusAction
  // missing, ZoomItems loses its submenu, and the separator before it, now last, goes here.
  if (!Kept.empty() && Kept.back().Kind == TMenuEntryKind::mekSeparator) Kept.pop_back();
  return Kept;
}

// Collects the names depth first, in menu order, and keeps duplicates. Named items are left out,
// and so is a submenu's carrier: ZoomItems gives its own six actions and the six inside
// AutoFocusItem, but not AutoFocusAction. A caller that needs carriers has to read them from the
// entries.
std::vector<std::string> MenuActionNames(const std::vector<TMenuEntry>& Items) {
  std::vector<std::string> Names;
  for (const TMenuEntry& E : Items) {
    if (E.Kind == TMenuEntryKind::mekAction) Names.push_back(E.Name);
    if (E.Kind == TMenuEntryKind::mekSubmenu) {
      std::vector<std::string> Inner = MenuActionNames(E.Items);
      Names.insert(Names.end(), Inner.begin(), Inner.end());
    }
  }
  return Names;
}

std::vector<TToolEntry> StdToolbarEntries() {
  using enum TToolKind;
  // Makes a plain button without items of its own. Hidden defaults to false, so only the entries
  // written with true are marked hidden.
  auto B = [](const char* Name, const char* Action, bool Hidden = false) {
    return TToolEntry{tkButton, Name, Action, Hidden, {}};
  };
  // One nameless value, copied in at two places below to divide the toolbar into three groups.
  const TToolEntry S{tkSeparator, {}, {}, false, {}};
  // The order here is the order of the returned entries. OpenBtn and BackBtn are split buttons
  // with no items in this table, so FindNamedSubmenu finds nothing under their names.
  return {B("MindMapsBtn", "ToggleExplorerAction"),
          {tkSplit,
           "AddBtn",
           "NewMindMapAction",
           false,
           {A("NewMindMapAction"), A("DuplicateAction"), Sep(), A("AddMapFromSelectionAction"),
            A("LinkedMapFromSelectionAction")}},
          {tkSplit, "OpenBtn", "OpenAction", false, {}},
          B("SaveBtn", "CommitAction"),
          {tkDropDown, "ShareBtn", "ShareAction", false, ShareItems()},
          B("FavoritesBtn", "FavoritesAction"),
          {tkSplit, "BackBtn", "BackwardAction", false, {}},
          B("ForwardBtn", "ForwardAction", true),
          S,
          B("UndoBtn", "UndoAction"),
          B("RedoBtn", "RedoAction"),
          B("RenameBtn", "RenameAction", true),
          {tkDropDown, "AddRootButton", "AddRootAction", false, AddItems()},
          B("DeleteBtn", "DeleteAction", true),
          B("CopyBtn", "CopyAction"),
          B("CutBtn", "CutAction"),
          B("PasteBtn", "PasteAction", true),
          B("LayoutBtn", "LayoutRootAction", true),
          {tkDropDown, "ImageBtn", "ImageMenuRootAction", true, ImageItems()},
          B("AddTextBtn", "AddLabelAction", true),
          {tkDropDown, "LinkBtn", "LinkRootAction", true, LinkItems()},
          {tkDropDown, "CheckboxBtn", "CheckboxAction", true, CheckboxItems()},
          B("DateBtn", "SetDateAction", true),
          B("SortChildrenBtn", "SortChildrenAction", true),
          {tkSplit, "HullBtn", "HullOptionsAction", true, {A("HullOptionsAction"), A("AddNodeGroupAction")}},
          B("XLinkBtn", "AddCrossLinkAction", true),
          B("SpellBtn", "SpellingAction", true),
          S,
          {tkZoom, "ScaleBtn", {}, false, {}},
          {tkDropDown, "AutoFocusBtn", "AutoFocusAction", false, AutoFocusItems()},
          B("SearchBtn", "SearchAction"),
          B("BrainstormBtn", "BrainstormAction"),
          B("ToggleUIBtn", "ToggleUIModeAction", true)};
}

// Looks through the toolbar first, then the popups, so a toolbar entry wins if both use a name.
// Only the top level of each popup is searched. A submenu without a carrier, such as PopupAddItem,
// is returned with an empty action name.
std::optional<TNamedSubmenu> FindNamedSubmenu(std::string_view Name) {
  // The tables are built afresh for this call, which is why the parts of a match can be moved out
  // instead of copied. An entry that matches by name but has no items is passed over, and the
  // search goes on.
  for (TToolEntry& T : StdToolbarEntries())
    if (T.Name == Name && !T.Items.empty()) return TNamedSubmenu{std::move(T.Action), std::move(T.Items)};
  for (TMenuTable& T : EditorPopupMenus())
    for (TMenuEntry& E : T.Items)
      if (E.Kind == TMenuEntryKind::mekSubmenu && E.Name == Name)
        return TNamedSubmenu{std::move(E.Action), std::move(E.Items)};
  return std::nullopt;
}

// Zoom is a factor, so 1.25 gives "125%". Rounding matters because the product may fall just short
// of a whole number: 0.29 * 100 is slightly below 29 in floating point, and cutting it off would
// show 28%.
std::string ZoomCaption(double Zoom) {
  return Format("%d%%", Round(Zoom * 100));
}

}  // namespace iw
