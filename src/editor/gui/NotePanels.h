// The note panel: the note of the map's primary selected topic in a rich edit under a formatting
// toolbar (spelling, bold, italic, underline, strike-through, script, and options for font size,
// word wrap and alignment). The panel's modeless editor links the edit to the map; the editor form
// attaches it with TMindMap::SetModelessEditor, sets the panel's read-only state and focuses its
// memo. TNoteEditorView is the toolbar and edit that the note editor dialog shows as well.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menu.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/radiomenuitem.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toggletoolbutton.h>
#include <gtkmm/toolbar.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/ModelessEditors.h"
#include "foundation/gui/EditPopupMenus.h"
#include "foundation/gui/RichEditEx.h"
#include "platform/ShortCuts.h"

namespace iw {

class TMindMap;
class TTextViewSpelling;
class TImageSizeObserver;
class TGtkToolbarView;

// Which note editor a toolbar belongs to: the name it is customised under and its right-click menu.
enum class TNoteToolbarKind : uint8_t {
  ntPanel,   // "Customize..." and "Use Large Images"; its pictures follow the large-images option
  ntDialog,  // "Customize..." alone; pictures of the screen's size
};

// INoteEdit over a rich edit.
class TRichEditNoteEdit : public INoteEdit {
 public:
  explicit TRichEditNoteEdit(TRichEditEx& Edit) : FEdit(Edit) {}
  bool RichText() const override { return FEdit.RichText(); }
  void SetRichText(bool Rich) override { FEdit.SetRichText(Rich); }
  TRichEditContent Content() const override { return FEdit.Content(); }
  void SetContent(const TRichEditContent& Content) override { FEdit.SetContent(Content); }
  bool Modified() const override { return FEdit.Modified(); }
  void SetModified(bool Value) override { FEdit.SetModified(Value); }
  void SetReadOnly(bool Value) override { FEdit.SetReadOnly(Value); }
  void MoveCaretToEnd() override { FEdit.MoveCaretToEnd(); }
  void SetOnChange(std::function<void()> Handler) override { FEdit.OnChange = std::move(Handler); }

 private:
  TRichEditEx& FEdit;
};

// The formatting toolbar over a rich edit in a scrolled window. The user may rearrange the toolbar;
// its layout is kept under the editor's signature.
class TNoteEditorView : public Gtk::Box {
 public:
  // FontSizeDefaultCaption names the Font size menu's first item.
  TNoteEditorView(TNoteToolbarKind Kind, const std::string& FontSizeDefaultCaption);
  ~TNoteEditorView() override;
  TNoteEditorView(const TNoteEditorView&) = delete;
  TNoteEditorView& operator=(const TNoteEditorView&) = delete;

  TRichEditEx& Memo() noexcept { return FMemo; }
  INoteEdit& Edit() noexcept { return FNoteEdit; }
  TDefaultRichEditExPopupMenu& PopupMenu() noexcept { return *FPopup; }
  Gtk::Toolbar& Toolbar() noexcept { return FToolbar; }
  Gtk::ToolButton* SpellingBtn() noexcept { return FSpellingBtn; }
  // The toolbar's right-click menu ("Customize...", in the panel also "Use Large Images").
  Gtk::Menu& CustomizePopup() noexcept { return FCustomizePopup; }
  // Shows the customisation dialog for the toolbar.
  void CustomizeItemClick();

  void SetFontSize(int Size);
  void SetWordWrap(bool Wrap);
  void SetAlignment(int Alignment);
  TNoteViewOptions Options() const;
  void SetOptions(const TNoteViewOptions& Options);
  // Enables the style buttons and checks them from the selection's style.
  void UpdateStyleButtons(bool Enabled);
  // The spelling button is enabled on a writable edit.
  void UpdateSpellingButton(bool Enabled);
  // Runs after the user changed an option (font size, word wrap, alignment).
  std::function<void()> OnOptionsChanged;

 private:
  Gtk::ToggleToolButton* AddStyleButton(TRichEditStyle Style, const char* Name, const std::string& Caption,
                                        const char* Icon, TShortCut ShortCut);
  void MakeCustomizable(TNoteToolbarKind Kind);
  Gtk::MenuItem* AddMenuItem(Gtk::Menu& Menu, Gtk::MenuItem* Item);
  void BuildOptionsMenu(const std::string& FontSizeDefaultCaption);
  void CheckSpelling();
  void UpdateToolImages();

  Gtk::Toolbar FToolbar;
  std::shared_ptr<TGtkToolbarView> FToolbarView;
  // Ends with the view: a customisation posted from the toolbar's menu finds it gone.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  Gtk::ScrolledWindow FScroller;
  TRichEditEx FMemo;
  TRichEditNoteEdit FNoteEdit{FMemo};
  std::unique_ptr<TDefaultRichEditExPopupMenu> FPopup;
  std::unique_ptr<TTextViewSpelling> FSpelling;
  std::unique_ptr<TImageSizeObserver> FImageObserver;
  Gtk::ToolButton* FSpellingBtn = nullptr;
  std::array<Gtk::ToggleToolButton*, 4> FStyleBtns{};
  Gtk::MenuToolButton* FScriptBtn = nullptr;
  Gtk::Menu FScriptMenu, FOptionsMenu, FFontSizeMenu, FAlignmentMenu, FCustomizePopup;
  std::vector<std::pair<int, Gtk::RadioMenuItem*>> FFontSizeItems;
  std::array<Gtk::RadioMenuItem*, 3> FAlignItems{};  // by alignment value: left, right, center
  Gtk::CheckMenuItem* FWordWrapItem = nullptr;
  Gtk::CheckMenuItem* FLargeImagesItem = nullptr;
  int FBaseFontSize = 0;
  int FFontSize = 0;
  bool FUpdating = false;
};

class TNotePanel : public TNoteEditorView {
 public:
  // The panel of Map's editor form; the form attaches ModelessEditor() to Map.
  explicit TNotePanel(TMindMap& Map);
  ~TNotePanel() override;

  TModelessEditor& ModelessEditor() noexcept { return *FModelessEditor; }
  TRichEditEx& NoteMemo() noexcept { return Memo(); }
  // The view's read-only state (the editor form's idle pass).
  void SetReadOnly(bool Value);

 private:
  void SaveState();
  TMindMap& FMap;
  std::unique_ptr<TModelessEditor> FModelessEditor;
};

// Routes a link clicked in a note to the program's link launcher; a refusal shows as an error.
void OpenNoteLinkWithNotice(const std::string& Url);

}  // namespace iw
