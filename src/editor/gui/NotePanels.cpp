// The note panel and the note editors' toolbar.
#include "editor/gui/NotePanels.h"

#include <glibmm/main.h>
#include <gtkmm/separatortoolitem.h>

#include "editor/SpellCheckers.h"
#include "editor/gui/MindMapViewerWidget.h"
#include "editor/gui/TextViewSpelling.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/TB2Config.h"
#include "foundation/gui/SuperHintWindows.h"
#include "foundation/gui/ToolbarEditForm.h"
#include "model/document/IWMindMaps.h"
#include "platform/Notices.h"

namespace iw {

namespace {

// The panel's view options are stored under this key and the dialog's under "TNoteEditorForm", so
// a font size chosen in one leaves the other alone.
constexpr std::string_view PanelStateName = "TNotePanel";

// Stricter than asking for a checker alone: with a checker in mode smNone the toolbar still gets
// its spelling button, but no words are underlined.
bool HasLiveSpelling() {
  const TIWSpellChecker* Checker = SpellChecker();
  return Checker && Checker->Mode() != TSpellCheckMode::smNone;
}

}  // namespace

// OpenNoteLink reports through its result: an empty string means there is nothing to tell, any
// other text is shown as the error.
void OpenNoteLinkWithNotice(const std::string& Url) {
  const std::string Failure = OpenNoteLink(Url);
  if (!Failure.empty()) ShowNotice(TNoticeKind::nkError, Failure);
}

// The order matters: the toolbar is filled first, then made customizable, then the memo gets its
// popup, spelling and signals. The first font size, wrap and button states come last, as their
// setters also update the menu items and buttons built before.
TNoteEditorView::TNoteEditorView(TNoteToolbarKind Kind, const std::string& FontSizeDefaultCaption)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  FToolbar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  pack_start(FToolbar, Gtk::PACK_SHRINK);
  FScroller.add(FMemo);
  FScroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);
  FMemo.set_left_margin(4);
  FMemo.set_right_margin(4);

  // The spelling button: with the program's checker words are underlined as they are typed, and
  // the button checks the whole text again; without one it is present but does nothing.
  if (SpellChecker()) {
    FSpellingBtn = Gtk::make_managed<Gtk::ToolButton>();
    FSpellingBtn->set_name("SpellingBtn");
    FSpellingBtn->set_icon_name("tools-check-spelling");
    FSpellingBtn->set_label(Translate("spelling_menu_title", "Spelling"));
    SetWidgetHint(*FSpellingBtn, MakeTitledHint(Translate("spelling_menu_title", "Spelling"),
                                                Translate("action_check_spelling", "Check spelling")));
    FSpellingBtn->signal_clicked().connect(sigc::mem_fun(*this, &TNoteEditorView::CheckSpelling));
    FToolbar.append(*FSpellingBtn);
    FToolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
  }
  // The slot number is the style's numeric value: UpdateStyleButtons casts the index back to
  // TRichEditStyle. Reordering these four would make a button show another style's state.
  FStyleBtns[0] = AddStyleButton(TRichEditStyle::rsBold, "BoldBtn", Translate("node_style_dialog_bold", "Bold"),
                                 "format-text-bold", scCtrl | 'B');
  FStyleBtns[1] = AddStyleButton(TRichEditStyle::rsItalic, "ItalicBtn", Translate("node_style_dialog_italic", "Italic"),
                                 "format-text-italic", scCtrl | 'I');
  FStyleBtns[2] =
      AddStyleButton(TRichEditStyle::rsUnderline, "UnderlineBtn", Translate("node_style_dialog_underline", "Underline"),
                     "format-text-underline", scCtrl | 'U');
  FStyleBtns[3] = AddStyleButton(TRichEditStyle::rsStrikeOut, "StrikethroughBtn",
                                 Translate("node_style_dialog_strike_through", "Strike Through"),
                                 "format-text-strikethrough", scCtrl | scAlt | 'O');

  FScriptBtn = Gtk::make_managed<Gtk::MenuToolButton>();
  FScriptBtn->set_name("ScriptBtn");
  FScriptBtn->set_icon_name("format-text-superscript");
  FScriptBtn->set_label(Translate("script_style_title", "Script style"));
  SetWidgetHint(*FScriptBtn, MakeTitledHint(Translate("script_style_title", "Script style"), ""));
  const std::pair<std::string, uint8_t> Scripts[] = {
      {Translate("node_style_dialog_normal_script", "Normal"), okNormal},
      {Translate("node_style_dialog_superscript", "Superscript"), okRaised},
      {Translate("node_style_dialog_subscript", "Subscript"), okLowered},
  };
  for (const auto& [Caption, Kind] : Scripts) {
    auto* Item = AddMenuItem(FScriptMenu, Gtk::make_managed<Gtk::MenuItem>(Caption));
    // Kind is copied into the handler, because the Scripts array is gone once the constructor
    // returns.
    Item->signal_activate().connect([this, Kind = Kind] { FMemo.SetSelectionScript(Kind); });
  }
  FScriptBtn->set_menu(FScriptMenu);
  // A click on the button itself raises the selection at once; normal and subscript are reached
  // through the arrow's menu.
  FScriptBtn->signal_clicked().connect([this] { FMemo.SetSelectionScript(okRaised); });
  FToolbar.append(*FScriptBtn);
  FToolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
  BuildOptionsMenu(FontSizeDefaultCaption);

  // Comes after the last button is appended, so that the toolbar is complete when its view is
  // handed to the configuration store.
  MakeCustomizable(Kind);

  FPopup = TDefaultEditPopupMenu::CreateForRichEdit<TDefaultRichEditExPopupMenu>(FMemo);
  // The memo gets a plain pointer while FPopup keeps the ownership, which is why the destructor
  // takes the pointer back first.
  FMemo.SetEditPopupMenu(FPopup.get());
  // Decided once, here: where the mode is smNone now, FSpelling stays null and CheckSpelling
  // returns without doing anything.
  if (HasLiveSpelling()) FSpelling = std::make_unique<TTextViewSpelling>(FMemo);
  FMemo.SetAutoUrlDetect(true);
  FMemo.SetUseDefaultUrlHandler(true);
  FMemo.OnUrlClicked = [](const std::string& Url) { OpenNoteLinkWithNotice(Url); };
  // Ctrl+Alt+O strikes through, as the toolbar's button says; the other style keys are the edit
  // menu's.
  FMemo.signal_key_press_event().connect(
      [this](GdkEventKey* E) {
        // Connected ahead of the memo's own key handling. Masking leaves out Caps Lock and Num
        // Lock, which would otherwise defeat the comparison; Shift stays in, so Ctrl+Alt+Shift+O
        // is not taken.
        const guint Mods = E->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK);
        if (Mods == (GDK_CONTROL_MASK | GDK_MOD1_MASK) && gdk_keyval_to_lower(E->keyval) == GDK_KEY_o) {
          // In a read-only memo the key changes nothing but still counts as handled, so it goes no
          // further.
          if (!FMemo.ReadOnly()) FMemo.ToggleSelectionStyle(TRichEditStyle::rsStrikeOut);
          return true;
        }
        return false;
      },
      false);
  // Moving the cursor or the selection sets marks in the buffer, so the buttons follow the style
  // at the new place even when no text changes.
  FMemo.get_buffer()->signal_mark_set().connect(
      [this](const Gtk::TextIter&, const Glib::RefPtr<Gtk::TextMark>&) { UpdateStyleButtons(!FMemo.ReadOnly()); });
  FMemo.get_buffer()->signal_changed().connect([this] { UpdateStyleButtons(!FMemo.ReadOnly()); });
  FMemo.OnStyleChanged = [this] { UpdateStyleButtons(!FMemo.ReadOnly()); };
  FBaseFontSize = 0;
  SetFontSize(0);
  // Passes the memo its own setting back, to bring the scrollbar policy and the menu's tick into
  // line with it.
  SetWordWrap(FMemo.WordWrap());
  UpdateStyleButtons(false);
  show_all();
}

// The popup and the spelling both work on FMemo, so they are detached while the memo still exists,
// before the members are destroyed.
TNoteEditorView::~TNoteEditorView() {
  FMemo.SetEditPopupMenu(nullptr);
  FSpelling.reset();
}

Gtk::ToggleToolButton* TNoteEditorView::AddStyleButton(TRichEditStyle Style, const char* Name,
                                                       const std::string& Caption, const char* Icon,
                                                       TShortCut ShortCut) {
  auto* B = Gtk::make_managed<Gtk::ToggleToolButton>();
  B->set_name(Name);
  B->set_icon_name(Icon);
  B->set_label(Caption);
  SetWidgetHint(*B, MakeTitledHint(Caption, ""), ShortCut);
  B->signal_clicked().connect([this, Style] {
    // Setting a toggle button from code emits clicked as well. Without this test, moving the
    // cursor into bold text would light the Bold button and thereby toggle the style of the text.
    if (FUpdating) return;
    FMemo.ToggleSelectionStyle(Style);
  });
  FToolbar.append(*B);
  return B;
}

Gtk::MenuItem* TNoteEditorView::AddMenuItem(Gtk::Menu& Menu, Gtk::MenuItem* Item) {
  // The menus are not children of the box, so the constructor's show_all does not reach their
  // items.
  Item->show();
  Menu.append(*Item);
  return Item;
}

void TNoteEditorView::BuildOptionsMenu(const std::string& FontSizeDefaultCaption) {
  auto* OptionsBtn = Gtk::make_managed<Gtk::MenuToolButton>();
  OptionsBtn->set_name("OptionsBtn");
  OptionsBtn->set_icon_name("preferences-other");
  OptionsBtn->set_label(Translate("outline_options_options", "Options"));
  SetWidgetHint(*OptionsBtn, MakeTitledHint(Translate("outline_options_options", "Options"), ""));
  OptionsBtn->set_menu(FOptionsMenu);
  // The button has no action of its own: a click on it opens the same menu as its arrow.
  OptionsBtn->signal_clicked().connect([this, OptionsBtn] {
    FOptionsMenu.popup_at_widget(OptionsBtn, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  });
  FToolbar.append(*OptionsBtn);

  auto* FontSizeItem =
      AddMenuItem(FOptionsMenu, Gtk::make_managed<Gtk::MenuItem>(Translate("font_size_title", "Font size")));
  FontSizeItem->set_submenu(FFontSizeMenu);
  Gtk::RadioMenuItem::Group SizeGroup;
  // Size 0 stands for the default and heads the list; the fixed sizes follow under their own
  // numbers.
  std::vector<std::pair<int, std::string>> Sizes{{0, FontSizeDefaultCaption}};
  for (int S : NoteFontSizes) Sizes.emplace_back(S, std::to_string(S));
  for (const auto& [Size, Caption] : Sizes) {
    auto* Item = Gtk::make_managed<Gtk::RadioMenuItem>(SizeGroup, Caption);
    AddMenuItem(FFontSizeMenu, Item);
    Item->signal_activate().connect([this, Item, Size = Size] {
      // Choosing another size emits activate twice, for the item that gains the mark and for the
      // one that loses it; only the first may act. FUpdating stops the marks that SetFontSize sets
      // itself.
      if (FUpdating || !Item->get_active()) return;
      SetFontSize(Size);
      if (OnOptionsChanged) OnOptionsChanged();
    });
    FFontSizeItems.emplace_back(Size, Item);
  }

  FWordWrapItem = Gtk::make_managed<Gtk::CheckMenuItem>(Translate("undoable_op_word_wrap", "Word Wrap"));
  AddMenuItem(FOptionsMenu, FWordWrapItem);
  FWordWrapItem->signal_toggled().connect([this] {
    if (FUpdating) return;
    // The new value comes from the memo, not from the item. With wrapping off, a click ticks the
    // item and SetWordWrap(true) runs; its own set_active(true) then finds nothing to change.
    SetWordWrap(!FMemo.WordWrap());
    if (OnOptionsChanged) OnOptionsChanged();
  });

  auto* AlignmentItem =
      AddMenuItem(FOptionsMenu, Gtk::make_managed<Gtk::MenuItem>(Translate("node_style_text_alignment", "Alignment")));
  AlignmentItem->set_submenu(FAlignmentMenu);
  Gtk::RadioMenuItem::Group AlignGroup;
  // The numbers are the values of TRichEditAlignment, not menu positions: centre is the second
  // entry but has the value 2, and right is third with 1.
  const std::pair<int, std::string> Aligns[] = {
      {0, Translate("node_style_align_left", "Left aligned")},
      {2, Translate("node_style_align_center", "Center aligned")},
      {1, Translate("node_style_align_right", "Right aligned")},
  };
  for (const auto& [Tag, Caption] : Aligns) {
    auto* Item = Gtk::make_managed<Gtk::RadioMenuItem>(AlignGroup, Caption);
    AddMenuItem(FAlignmentMenu, Item);
    // Indexed by value, so SetAlignment(2) marks the centre item although it stands second in the
    // menu.
    FAlignItems[static_cast<size_t>(Tag)] = Item;
    Item->signal_activate().connect([this, Item, Tag = Tag] {
      if (FUpdating || !Item->get_active()) return;
      SetAlignment(Tag);
      if (OnOptionsChanged) OnOptionsChanged();
    });
  }
}

void TNoteEditorView::MakeCustomizable(TNoteToolbarKind Kind) {
  const bool Panel = Kind == TNoteToolbarKind::ntPanel;
  FToolbarView = std::make_shared<TGtkToolbarView>(FToolbar, Panel ? "TNotePanel" : "TNoteEditorForm", "Toolbar");
  ToolbarConfigStore().InitializeToolbar(FToolbarView, 0,
                                         Panel ? NotePanelToolbarSignature : NoteEditorDialogToolbarSignature);
  // The idle call is not tied to the view's lifetime and may come after the view is gone. The weak
  // pointer to FAlive tells, so this is not touched then.
  auto Customize = [this, Alive = std::weak_ptr<bool>(FAlive)] {
    // After the menu has closed.
    Glib::signal_idle().connect_once([this, Alive] {
      if (!Alive.expired()) CustomizeItemClick();
    });
  };
  // The dialog stops here: its icons stay small, and it has neither the large images item nor an
  // observer.
  if (!Panel) {
    BuildCustomizePopup(FCustomizePopup, FToolbar, Customize);
    FToolbar.set_icon_size(Gtk::ICON_SIZE_SMALL_TOOLBAR);
    return;
  }
  // The panel's menu also switches large images for every toolbar of the program.
  FLargeImagesItem = &BuildToolbarPopup(FCustomizePopup, FToolbar, Customize);
  FImageObserver = std::make_unique<TImageSizeObserver>([this](TIWImagesDM&) { UpdateToolImages(); });
  if (TIWImagesDM* Images = IWImagesDM()) Images->RegisterImageSizeObserver(FImageObserver.get());
  // Sets the icon size and the tick for the current state; the observer calls the same method when
  // the image size changes later.
  UpdateToolImages();
}

void TNoteEditorView::CustomizeItemClick() {
  CustomizeToolbar(*FToolbarView);
}

// FFontSize keeps the 0 of the default entry, while the memo gets FBaseFontSize in its place.
// Options therefore saves "default" and not the size it stood for.
void TNoteEditorView::SetFontSize(int Size) {
  FFontSize = Size;
  FMemo.SetTextSize(Size > 0 ? Size : FBaseFontSize);
  // FUpdating is a plain flag, not a counter. The memo is changed before it is set, because a memo
  // signal that runs UpdateStyleButtons would clear it halfway.
  FUpdating = true;
  for (const auto& [Tag, Item] : FFontSizeItems) Item->set_active(Tag == Size);
  FUpdating = false;
}

void TNoteEditorView::SetWordWrap(bool Wrap) {
  FMemo.SetWordWrap(Wrap);
  // Wrapped lines fit the width, so the horizontal scrollbar is needed only without wrapping.
  FScroller.set_policy(Wrap ? Gtk::POLICY_NEVER : Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  FUpdating = true;
  if (FWordWrapItem) FWordWrapItem->set_active(Wrap);
  FUpdating = false;
}

void TNoteEditorView::SetAlignment(int Alignment) {
  // The value indexes FAlignItems below and may come from stored options; -1 or 3 leaves both memo
  // and menu as they were.
  if (Alignment < 0 || Alignment > 2) return;
  FMemo.SetTextAlignment(static_cast<TRichEditAlignment>(Alignment));
  FUpdating = true;
  FAlignItems[static_cast<size_t>(Alignment)]->set_active(true);
  FUpdating = false;
}

TNoteViewOptions TNoteEditorView::Options() const {
  // The cast is there only to call WordWrap on the memo from a const method; nothing is changed.
  return {FFontSize, const_cast<TRichEditEx&>(FMemo).WordWrap(), static_cast<int>(FMemo.TextAlignment())};
}

// The three setters do not call OnOptionsChanged, so applying stored options does not write them
// back. Only the menu handlers report a change.
void TNoteEditorView::SetOptions(const TNoteViewOptions& O) {
  SetFontSize(O.FontSize);
  SetWordWrap(O.WordWrap);
  SetAlignment(O.Alignment);
}

// Enabled governs only whether the buttons can be used; their pressed state follows the selection
// even when they are greyed out.
void TNoteEditorView::UpdateStyleButtons(bool Enabled) {
  const TCharFormat F = SelectionStyleFormat(FMemo.GetSelectionFontStyle());
  FUpdating = true;
  for (size_t I = 0; I < FStyleBtns.size(); ++I) {
    FStyleBtns[I]->set_sensitive(Enabled);
    FStyleBtns[I]->set_active(F.Styles.Overlaps(RichEditStyleFontStyle(static_cast<TRichEditStyle>(I))));
  }
  FScriptBtn->set_sensitive(Enabled);
  FUpdating = false;
}

void TNoteEditorView::UpdateSpellingButton(bool Enabled) {
  // There is no button when the program had no spell checker at construction.
  if (FSpellingBtn) FSpellingBtn->set_sensitive(Enabled);
}

void TNoteEditorView::CheckSpelling() {
  // Underlines the misspelled words of the whole text again; without live spelling it does nothing.
  if (!FSpelling || FMemo.ReadOnly()) return;
  FSpelling->Recheck();
}

void TNoteEditorView::UpdateToolImages() {
  const TIWImagesDM* Images = IWImagesDM();
  // Without the image module the icons are small.
  const bool Large = Images && Images->LargeImages();
  FToolbar.set_icon_size(Large ? Gtk::ICON_SIZE_LARGE_TOOLBAR : Gtk::ICON_SIZE_SMALL_TOOLBAR);
  FUpdating = true;
  if (FLargeImagesItem) FLargeImagesItem->set_active(Large);
  FUpdating = false;
}

TNotePanel::TNotePanel(TMindMap& Map)
    : TNoteEditorView(TNoteToolbarKind::ntPanel, Translate("node_style_dialog_default_font", "Default Font")),
      FMap(Map),
      FModelessEditor(std::make_unique<TModelessEditor>(Edit())) {
  TDictionary Values;
  if (FormStateStore().GetStateDictionary(PanelStateName, Values)) SetOptions(LoadNoteViewOptions(Values, Options()));
  // Set after the stored options are applied; from here on each choice in the options menu is
  // saved at once.
  OnOptionsChanged = [this] { SaveState(); };
  SetReadOnly(false);
}

TNotePanel::~TNotePanel() {
  // Clears the map's editor only if it is still this panel's, so one that has since taken its
  // place stays. The map is used here and must outlive the panel.
  if (FMap.GetModelessEditor() == FModelessEditor.get()) FMap.SetModelessEditor(nullptr);
}

void TNotePanel::SetReadOnly(bool Value) {
  // Compared before the editor takes the new value. A call that changes nothing leaves the buttons
  // as they are.
  const bool Changed = Value != FModelessEditor->ReadOnly();
  FModelessEditor->SetReadOnly(Value);
  if (!Changed) return;
  UpdateSpellingButton(!Value);
  // The style buttons also need a topic to work on, so a writable panel without one keeps them
  // greyed out.
  UpdateStyleButtons(!Value && FModelessEditor->HasNode());
}

void TNotePanel::SaveState() {
  TDictionary Values;
  // The stored values are read first and the options written into them, so other entries under
  // this name are carried over. With nothing stored, the dictionary starts empty.
  FormStateStore().GetStateDictionary(PanelStateName, Values);
  SaveNoteViewOptions(Options(), Values);
  FormStateStore().SetStateDictionary(PanelStateName, Values);
}

}  // namespace iw
