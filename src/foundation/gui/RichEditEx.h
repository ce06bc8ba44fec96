// The program's rich text edit: a text view whose tags carry bold, italic, underline, strike-out,
// raised and lowered text, with whole-text font size and alignment, plain-text paste, Shift+Enter
// as a line break inside the paragraph, web addresses shown as links and reported on click, and the
// program's edit popup menu. Its content (text and per-character format) and the rules of the style
// commands are the display-free TRichEditContent; this widget keeps its buffer and tags in step.
#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/textview.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RichEditContents.h"

namespace iw {

class TDefaultEditPopupMenu;

// The font styles of ToggleSelectionStyle and the popup menu's tags.
enum class TRichEditStyle : uint8_t { rsBold, rsItalic, rsUnderline, rsStrikeOut };
TFontStyles RichEditStyleFontStyle(TRichEditStyle Style) noexcept;

// Whole-text paragraph alignment as stored: 0 left, 1 right, 2 center.
enum class TRichEditAlignment : uint8_t { raLeft = 0, raRight = 1, raCenter = 2 };

// A paragraph-internal line break (what Shift+Enter types); stored texts keep it as CR.
inline constexpr std::string_view RichEditLineSeparator = "\u2028";

class TRichEditEx : public Gtk::TextView {
 public:
  TRichEditEx();
  ~TRichEditEx() override;
  TRichEditEx(const TRichEditEx&) = delete;
  TRichEditEx& operator=(const TRichEditEx&) = delete;

  // Rich-text mode: the tags carry formats. Switching empties the edit; the same value keeps it.
  bool RichText() const noexcept { return FRichText; }
  void SetRichText(bool Rich);

  // The text with CR for every paragraph end and line break, and the format of each character
  // (all plain in plain-text mode).
  TRichEditContent Content() const;
  // Replaces text and formats (formats only in rich-text mode); the undo history is emptied and
  // the change is not reported.
  void SetContent(const TRichEditContent& Content);
  // The text in one format, with the script normal.
  void SetTextWithStyle(std::string_view Text, TFontStyles Styles);
  // The text with CR line breaks.
  std::string GetUnicodeText() const;
  // Formats the characters [Start, End) without reporting a change (the owner's own bookkeeping).
  void ShowFormats(const TRichEditContent& Content, int Start, int End);

  // The style commands on the selection (rich-text mode only); each reports the change and then
  // OnStyleChanged. With an empty selection they choose the format of the text typed next there.
  void ToggleSelectionStyle(TRichEditStyle Style);
  void SetSelectionScript(uint8_t OffsetKind);
  TSelectionStyle GetSelectionFontStyle() const;

  // How far raised and lowered text move (pango units); set again by SetTextSize.
  void SetScriptRise(int Rise);
  void SetTextSize(int Points);
  int TextSize() const noexcept { return FTextSize; }
  void SetTextAlignment(TRichEditAlignment Alignment);
  TRichEditAlignment TextAlignment() const noexcept { return FAlignment; }
  void SetWordWrap(bool Wrap);
  bool WordWrap() const noexcept { return get_wrap_mode() != Gtk::WRAP_NONE; }
  void MoveCaretToEnd();
  // Selection in characters.
  std::pair<int, int> Selection() const;
  void SelectAll();

  bool Modified() const noexcept { return FModified; }
  void SetModified(bool Value) noexcept { FModified = Value; }
  bool ReadOnly() const { return !get_editable(); }
  void SetReadOnly(bool Value);

  // Undo of the user's edits, newest first (the edit keeps its own history: GTK 3's buffer has none).
  bool CanUndo() const noexcept { return !FUndo.empty(); }
  void Undo();
  void ClearUndo() noexcept { FUndo.clear(); }

  // The clipboard commands: Paste inserts the clipboard's characters only, never its formatting.
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  // Inserts Text in place of the selection as typed text (undoable, formatted like typing).
  void InsertPlainText(std::string_view Text);

  bool AutoUrlDetect() const noexcept { return FAutoUrlDetect; }
  void SetAutoUrlDetect(bool Value);
  bool UseDefaultUrlHandler() const noexcept { return FUseDefaultUrlHandler; }
  void SetUseDefaultUrlHandler(bool Value) noexcept { FUseDefaultUrlHandler = Value; }
  // The web addresses shown as links, in characters.
  const std::vector<TUrlRange>& Urls() const noexcept { return FUrls; }
  // What a click on the link at a character offset reports: to OnUrlClicked, or without one and
  // with UseDefaultUrlHandler to the desktop's default handler (a failure shows as an error
  // notice); false when there is no link.
  bool ClickUrlAt(int CharOffset);

  // The program's context menu for this edit (not owned; the menu detaches itself when it goes);
  // it also gets the keys first.
  void SetEditPopupMenu(TDefaultEditPopupMenu* Menu);
  TDefaultEditPopupMenu* EditPopupMenu() const noexcept { return FEditPopupMenu; }

  // The format typed text gets at a character offset; the default reads the text before it.
  std::function<TCharFormat(int Offset)> InsertionFormatAt;

  // A change of the text or the formats by the user or a command.
  std::function<void()> OnChange;
  std::function<void()> OnStyleChanged;
  // A link was clicked. The edit never opens an address itself: its owner routes it to the
  // program's link launcher, so nothing opens without a handler.
  std::function<void(const std::string& Url)> OnUrlClicked;

 protected:
  bool on_key_press_event(GdkEventKey* Event) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;

 private:
  void ApplyFormat(const Gtk::TextIter& From, const Gtk::TextIter& To, TCharFormat Format);
  TCharFormat DefaultInsertionFormat(int Offset) const;
  void Changed();
  void PushUndo();
  static void OpenUrlWithDefaultHandler(const std::string& Url);
  void UpdateUrls();
  void UpdateFont();
  int OffsetAtPointer(double X, double Y) const;

  // Bold, italic, underline, strike-out, raised, lowered.
  std::array<Glib::RefPtr<Gtk::TextTag>, 6> FTags;
  Glib::RefPtr<Gtk::TextTag> FLinkTag;
  Glib::RefPtr<Gtk::CssProvider> FCss;
  bool FRichText = false;
  bool FModified = false;
  bool FSyncing = false;
  bool FAutoUrlDetect = false;
  bool FUseDefaultUrlHandler = false;
  int FTextSize = 0;  // points; 0 the theme's
  TRichEditAlignment FAlignment = TRichEditAlignment::raLeft;
  int FInsertStart = -1;
  TCharFormat FInsertFormat;
  std::optional<std::pair<int, TCharFormat>> FPending;  // chosen for text typed at an offset
  struct TUndoStep {
    TRichEditContent Content;
    int Caret = 0;
  };
  std::vector<TUndoStep> FUndo;
  std::vector<TUrlRange> FUrls;
  int FPressOffset = -1;
  TDefaultEditPopupMenu* FEditPopupMenu = nullptr;
};

}  // namespace iw
