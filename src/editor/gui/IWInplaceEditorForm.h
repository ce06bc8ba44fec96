// The in-place text editor on screen: a borderless text view inside a frame drawn in the element's
// colours, laid over the map so that editing looks like typing into the element. In rich mode the
// text view's tags carry the character formats; live spelling underlines while it is open. The
// rules live in TInplaceEditorCore; this widget shows its content and reports every change.
#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/fixed.h>
#include <gtkmm/menu.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>

#include "editor/InplaceEditors.h"
#include "foundation/gui/EditPopupMenus.h"
#include "foundation/gui/RichEditEx.h"

namespace iw {

class TTextViewSpelling;
class TInplaceEditPopupMenu;

class TIWInplaceEditorForm : public Gtk::Fixed {
 public:
  explicit TIWInplaceEditorForm(TInplaceEditorCore& Core);
  ~TIWInplaceEditorForm() override;
  TIWInplaceEditorForm(const TIWInplaceEditorForm&) = delete;
  TIWInplaceEditorForm& operator=(const TIWInplaceEditorForm&) = delete;

  // Shows the core's content (the core just opened), or hides the editor.
  void Open();
  void Close();
  // Ends an open edit as leaving it does (Tab's result: kept when changed).
  void EndEditing();
  TRichEditEx& TextView() noexcept { return FView; }
  TTextViewSpelling* Spelling() const noexcept { return FSpelling.get(); }
  // The edit's context menu: the standard one of a rich edit.
  TDefaultRichEditExPopupMenu& PopupMenu() const noexcept;
  // Sizes the edit to its text within Bounds and returns the frame's place (client pixels of the
  // control); TextCentre is the element's text centre in client pixels.
  TRect Arrange(const TRect& Bounds, const TFloatPoint& TextCentre);
  // Runs after every change of the text that may change the editor's size.
  std::function<void()> OnResize;

  // The formatting commands of the edit's keys and menu (rich mode).
  void ToggleStyle(TFontStyles Style);
  void SetScript(uint8_t OffsetKind);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;

 private:
  void ApplyAppearance();
  // The edit's text and formats into the core, and back.
  void ReadContent();
  void ShowContent(int Start, int End);
  bool KeyPressed(GdkEventKey* Event);
  void UpdateHint();
  void WarnRichText();
  void ShowRichTextWarning();
  double ScreenPpi() const;

  TInplaceEditorCore& FCore;
  Gtk::ScrolledWindow FScroller;
  TRichEditEx FView;
  Glib::RefPtr<Gtk::CssProvider> FCss;
  std::unique_ptr<TTextViewSpelling> FSpelling;
  std::unique_ptr<TInplaceEditPopupMenu> FPopup;
  TInplaceEditorMetrics FMetrics;
  bool FSyncing = false;
  bool FModal = false;
  bool FWarningPosted = false;
};

}  // namespace iw
