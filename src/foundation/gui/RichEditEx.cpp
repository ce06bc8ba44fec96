// The rich text edit's widget.
#include "foundation/gui/RichEditEx.h"

#include <gtkmm/clipboard.h>

#include <algorithm>
#include <cmath>

#include "foundation/FileUtil.h"
#include "foundation/gui/EditPopupMenus.h"
#include "platform/SysUtils.h"
#include "platform/gui/ShortCutKeys.h"

namespace iw {

namespace {

// Edits text with character formats in a GTK text buffer, where the formats live as tags, and
// converts between the buffer and TRichEditContent. Content reads the tags into one format per
// character; ShowFormats and ApplyFormat write them back. Typing, pasting and deleting pass
// through the buffer handlers set up in the constructor, which save an undo step, give new text
// its format and end in Changed. While FSyncing is set, those handlers ignore the widget's own
// buffer work. The enum's values index FTags, and the first four index TagStyles too, so both
// orders must agree.
enum TTagIndex { tiBold, tiItalic, tiUnderline, tiStrikeOut, tiRaised, tiLowered };
// Raised and lowered have no entry, because they are held in OffsetKind and not in Styles; loops
// over this table therefore stop at 4.
constexpr TFontStyles TagStyles[] = {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline,
                                     TFontStyle::fsStrikeOut};
// Each step holds a full copy of the content, so the limit bounds the memory used.
constexpr size_t MaxUndoSteps = 200;

// The buffer shows a CR as a paragraph end; both paragraph ends and line breaks read back as CR.
std::string ToView(std::string_view Text) {
  // Swaps one byte for one byte, so offsets into the text stay the same.
  std::string S(Text);
  std::replace(S.begin(), S.end(), '\r', '\n');
  return S;
}
// Turns each kind of break into a single CR: a, LF, b, VT, c reads back as a, CR, b, CR, c. Other
// bytes are copied as they are, which keeps UTF-8 sequences whole.
std::string FromView(std::string_view Text) {
  std::string S;
  S.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    if (Text.substr(I, RichEditLineSeparator.size()) == RichEditLineSeparator) {
      S += '\r';
      I += RichEditLineSeparator.size();
    } else if (Text[I] == '\n' || Text[I] == '\v') {
      S += '\r';
      ++I;
    } else {
      S += Text[I++];
    }
  }
  return S;
}

}  // namespace

TFontStyles RichEditStyleFontStyle(TRichEditStyle Style) noexcept {
  // The style's number is the index and is not checked, so TRichEditStyle must keep the order of
  // TagStyles.
  return TagStyles[static_cast<int>(Style)];
}

TRichEditEx::TRichEditEx() {
  const Glib::RefPtr<Gtk::TextBuffer> B = get_buffer();
  FTags[tiBold] = B->create_tag("iw-bold");
  FTags[tiBold]->property_weight() = Pango::WEIGHT_BOLD;
  FTags[tiItalic] = B->create_tag("iw-italic");
  FTags[tiItalic]->property_style() = Pango::STYLE_ITALIC;
  FTags[tiUnderline] = B->create_tag("iw-underline");
  FTags[tiUnderline]->property_underline() = Pango::UNDERLINE_SINGLE;
  FTags[tiStrikeOut] = B->create_tag("iw-strikeout");
  FTags[tiStrikeOut]->property_strikethrough() = true;
  FTags[tiRaised] = B->create_tag("iw-raised");
  FTags[tiLowered] = B->create_tag("iw-lowered");
  FLinkTag = B->create_tag("iw-link");
  FLinkTag->property_foreground() = "#1a5fb4";
  FLinkTag->property_underline() = Pango::UNDERLINE_SINGLE;
  set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  // Sets the rise of the raised and lowered tags, so it must come after they are created.
  UpdateFont();

  // Text that reaches the buffer from outside without InsertPlainText (a drop, a middle-click paste
  // of the primary selection, an input method) may end its lines with CR LF or CR: it is inserted
  // again with LF paragraph ends, as Content() reads each CR and each LF as a break of its own.
  // Connected first, so the handlers below see only the converted text.
  g_signal_connect(B->gobj(), "insert-text",
                   G_CALLBACK(+[](GtkTextBuffer* Buffer, GtkTextIter* Location, const char* Text, int Bytes, gpointer) {
                     // The signal gives the length in bytes, and the text need not end in a null.
                     const std::string_view Inserted(Text, static_cast<size_t>(Bytes));
                     // Also lets the converted text through when the nested insertion below emits
                     // this signal again, which ends the recursion.
                     if (Inserted.find('\r') == std::string_view::npos) return;
                     const std::string Converted = RichEditInsertionText(Inserted);
                     // The nested insertion moves Location past its text, as the default handler would.
                     gtk_text_buffer_insert(Buffer, Location, Converted.data(), static_cast<int>(Converted.size()));
                     // Without this the default handler would insert the original text as well.
                     g_signal_stop_emission_by_name(Buffer, "insert-text");
                   }),
                   nullptr);
  // A user action (typing, deleting, dropping) is one undo step.
  B->signal_begin_user_action().connect([this] {
    // The signal comes before the action changes anything, so the step holds the earlier text.
    // Nested actions emit it only for the outermost one, so replacing a selection is one step.
    if (!FSyncing) PushUndo();
  });
  // Typed text takes the format of the text before it (or the one chosen for it), as in a rich
  // edit; a GTK buffer inserts it without tags.
  B->signal_insert().connect(
      [this](const Gtk::TextIter& At, const Glib::ustring&, int) {
        if (FSyncing) return;
        // Runs before the default handler: the text is not in the buffer yet, so the offset is
        // where it will start and the format comes from the old surroundings.
        FInsertStart = At.get_offset();
        FInsertFormat = InsertionFormatAt ? InsertionFormatAt(FInsertStart) : DefaultInsertionFormat(FInsertStart);
      },
      false);
  B->signal_insert().connect(
      [this](const Gtk::TextIter& End, const Glib::ustring&, int) {
        if (FSyncing || FInsertStart < 0) return;
        // Runs after the default handler, when End lies behind the new text. Resetting to -1 marks
        // the insertion as finished, which the erase handler below relies on.
        const int Start = std::exchange(FInsertStart, -1);
        FSyncing = true;
        // In plain mode the new text is given an empty format, which removes format tags it may
        // have picked up inside a tagged range.
        ApplyFormat(get_buffer()->get_iter_at_offset(Start), End, FRichText ? FInsertFormat : TCharFormat{});
        FSyncing = false;
        Changed();
      },
      true);
  B->signal_erase().connect(
      [this](const Gtk::TextIter& Start, const Gtk::TextIter& End) {
        // A selection typed over hands its format to what replaces it.
        if (FSyncing || !FRichText || Start == End) return;
        // The format of the first erased character is kept with its offset. Typing over bold text
        // at 5 to 9 stores offset 5 with bold, and the insertion that follows at 5 finds it in
        // DefaultInsertionFormat.
        const int From = std::min(Start.get_offset(), End.get_offset());
        Gtk::TextIter It = get_buffer()->get_iter_at_offset(From);
        TCharFormat F;
        for (int I = 0; I < 4; ++I)
          if (It.has_tag(FTags[I])) F.Styles |= TagStyles[I];
        F.OffsetKind = It.has_tag(FTags[tiRaised]) ? okRaised : It.has_tag(FTags[tiLowered]) ? okLowered : okNormal;
        FPending = std::make_pair(From, F);
      },
      false);
  B->signal_erase().connect(
      [this](const Gtk::TextIter&, const Gtk::TextIter&) {
        if (!FSyncing && FInsertStart < 0) Changed();
      },
      true);
  B->signal_mark_set().connect([this](const Gtk::TextIter& At, const Glib::RefPtr<Gtk::TextMark>& Mark) {
    // The buffer reports other marks too, such as the selection's far end; only the caret matters
    // here.
    if (FSyncing || Mark != get_buffer()->get_insert() || !FPending) return;
    // A format chosen for the next character holds for one place only. Setting the caret to the
    // same offset keeps it; moving away drops it.
    if (At.get_offset() != FPending->first) FPending.reset();
  });
  // Paste inserts characters only: a GTK buffer would otherwise take the tags of text copied from
  // another text view of the program.
  g_signal_connect(gobj(), "paste-clipboard", G_CALLBACK(+[](GtkTextView* View, gpointer Self) {
                     g_signal_stop_emission_by_name(View, "paste-clipboard");
                     static_cast<TRichEditEx*>(Self)->PasteFromClipboard();
                   }),
                   this);
  signal_popup_menu().connect(
      [this] {
        // Answering false lets GTK open its own menu.
        if (!FEditPopupMenu) return false;
        FEditPopupMenu->Popup(nullptr);
        return true;
      },
      false);
}

TRichEditEx::~TRichEditEx() = default;

void TRichEditEx::SetRichText(bool Rich) {
  if (Rich == FRichText) return;
  FRichText = Rich;
  // Changing the mode empties the text and, through SetContent, the undo list; a caller that wants
  // to keep the text must read it first and set it again.
  SetContent(TRichEditContent());
}

// Walks each tag from toggle to toggle and adds it to the format of the characters between. Bold
// on the third and fourth of six characters toggles at 2 and 4, so entries 2 and 3 get the style.
// Plain mode returns empty formats without looking at tags.
TRichEditContent TRichEditEx::Content() const {
  const Glib::RefPtr<Gtk::TextBuffer> B = const_cast<TRichEditEx*>(this)->get_buffer();
  const std::string Text = FromView(B->get_text().raw());
  // One entry per character, not per byte, because the iterators' offsets count characters.
  std::vector<TCharFormat> Formats(static_cast<size_t>(B->get_char_count()));
  if (!FRichText) return TRichEditContent(Text, std::move(Formats));
  for (size_t T = 0; T < FTags.size(); ++T) {
    Gtk::TextIter It = B->begin();
    // If the text does not start with the tag, goes to its first toggle; a tag used nowhere is
    // skipped.
    if (!It.has_tag(FTags[T]) && !It.forward_to_tag_toggle(FTags[T])) continue;
    while (!It.is_end()) {
      const int Start = It.get_offset();
      It.forward_to_tag_toggle(FTags[T]);
      for (int I = Start; I < It.get_offset() && I < static_cast<int>(Formats.size()); ++I) {
        TCharFormat& F = Formats[static_cast<size_t>(I)];
        if (T < 4)
          F.Styles |= TagStyles[T];
        else
          F.OffsetKind = T == tiRaised ? okRaised : okLowered;
      }
      // The iterator stands at the end of a tagged stretch; this takes it to the start of the next
      // one, or ends the walk.
      if (It.is_end() || !It.forward_to_tag_toggle(FTags[T])) break;
    }
  }
  return TRichEditContent(Text, std::move(Formats));
}

// Replaces everything without a call to OnChange or a change to FModified. FSyncing silences the
// handlers while the text is swapped, the formats follow once the characters exist, and the undo
// steps are dropped because they belong to the old text.
void TRichEditEx::SetContent(const TRichEditContent& Content) {
  FSyncing = true;
  get_buffer()->set_text(ToView(Content.Text()));
  FSyncing = false;
  FPending.reset();
  ShowFormats(Content, 0, Content.Length());
  FUndo.clear();
  UpdateUrls();
}

void TRichEditEx::SetTextWithStyle(std::string_view Text, TFontStyles Styles) {
  SetContent(TRichEditContent(Text, TCharFormat{Styles, okNormal}));
}

std::string TRichEditEx::GetUnicodeText() const {
  return FromView(const_cast<TRichEditEx*>(this)->get_buffer()->get_text().raw());
}

// Rewrites the tags between Start and End from Content, whose offsets count from the start of the
// whole text. It clears FSyncing at its end, so a caller cannot rely on its own FSyncing section
// lasting past the call.
void TRichEditEx::ShowFormats(const TRichEditContent& Content, int Start, int End) {
  const Glib::RefPtr<Gtk::TextBuffer> B = get_buffer();
  FSyncing = true;
  ApplyFormat(B->get_iter_at_offset(Start), B->get_iter_at_offset(End), {});
  if (FRichText)
    for (const TFormatRun& R : Content.Runs()) {
      // Cuts the run to the range: a run over 2 to 8 shown for 4 to 6 is applied to 4 to 6, and
      // one that lies outside gives S >= E and is skipped.
      const int S = std::max(R.Start, Start), E = std::min(R.Start + R.Length, End);
      if (S < E) ApplyFormat(B->get_iter_at_offset(S), B->get_iter_at_offset(E), R.Format);
    }
  FSyncing = false;
}

void TRichEditEx::ApplyFormat(const Gtk::TextIter& From, const Gtk::TextIter& To, TCharFormat Format) {
  const Glib::RefPtr<Gtk::TextBuffer> B = get_buffer();
  // The old format goes first, so the new one replaces it instead of adding to it. The link tag is
  // not in FTags and stays.
  for (const auto& Tag : FTags) B->remove_tag(Tag, From, To);
  for (int I = 0; I < 4; ++I)
    if (Format.Styles & TagStyles[I]) B->apply_tag(FTags[I], From, To);
  if (Format.OffsetKind == okRaised) B->apply_tag(FTags[tiRaised], From, To);
  if (Format.OffsetKind == okLowered) B->apply_tag(FTags[tiLowered], From, To);
}

TCharFormat TRichEditEx::DefaultInsertionFormat(int Offset) const {
  // A format chosen at this very offset wins over that of the surrounding text.
  if (FPending && FPending->first == Offset) return FPending->second;
  return InsertionFormat(Content(), Offset, {});
}

std::pair<int, int> TRichEditEx::Selection() const {
  Gtk::TextIter S, E;
  const_cast<TRichEditEx*>(this)->get_buffer()->get_selection_bounds(S, E);
  return {std::min(S.get_offset(), E.get_offset()), std::max(S.get_offset(), E.get_offset())};
}

void TRichEditEx::SelectAll() {
  const Glib::RefPtr<Gtk::TextBuffer> B = get_buffer();
  B->select_range(B->begin(), B->end());
}

// With a selection, changes the content model and shows the result for that range. With only a
// caret, no text changes: the toggled format waits in FPending for the next insertion at that
// place.
void TRichEditEx::ToggleSelectionStyle(TRichEditStyle Style) {
  if (!FRichText) return;
  const auto [S, E] = Selection();
  const TFontStyles F = RichEditStyleFontStyle(Style);
  if (S == E) {
    TCharFormat Next = SelectionStyleFormat(GetSelectionFontStyle());
    // Flips the one style and leaves the others: toggling bold on bold italic leaves italic, and
    // toggling it again restores both.
    Next.Styles ^= F;
    FPending = std::make_pair(S, Next);
  } else {
    // Setting tags is no user action on the buffer, so the undo step has to be saved here, before
    // the change.
    PushUndo();
    TRichEditContent C = Content();
    C.ToggleStyle(S, E, F);
    ShowFormats(C, S, E);
  }
  Changed();
  if (OnStyleChanged) OnStyleChanged();
}

void TRichEditEx::SetSelectionScript(uint8_t OffsetKind) {
  if (!FRichText) return;
  const auto [S, E] = Selection();
  if (S == E) {
    TCharFormat Next = SelectionStyleFormat(GetSelectionFontStyle());
    // Sets the given kind outright, unlike the toggle for styles, and keeps the font styles of the
    // caret's format.
    Next.OffsetKind = OffsetKind;
    FPending = std::make_pair(S, Next);
  } else {
    PushUndo();
    TRichEditContent C = Content();
    C.SetScript(S, E, OffsetKind);
    ShowFormats(C, S, E);
  }
  Changed();
  if (OnStyleChanged) OnStyleChanged();
}

TSelectionStyle TRichEditEx::GetSelectionFontStyle() const {
  const auto [S, E] = Selection();
  // The waiting format is reported first, so a toggle at the caret shows as chosen before a
  // character is typed.
  if (S == E && FPending && FPending->first == S) return MakeSelectionStyle(FPending->second);
  return SelectionFontStyle(Content(), S, E, {});
}

void TRichEditEx::UpdateFont() {
  // Raised and lowered text move by a quarter of the font's height.
  const double Points =
      FTextSize > 0 ? FTextSize : get_pango_context()->get_font_description().get_size() / double(PANGO_SCALE);
  // Twips are twentieths of a point and Pango counts 1024 units to the point: for a 12-point font
  // a quarter is 60 twips, or 3 points, which gives 3072. A size of 0 is taken as 10 points.
  const int Rise = static_cast<int>(std::lround(ScriptOffsetTwips(Points > 0 ? Points : 10) / 20.0 * PANGO_SCALE));
  SetScriptRise(Rise);
}

void TRichEditEx::SetScriptRise(int Rise) {
  FTags[tiRaised]->property_rise() = Rise;
  FTags[tiLowered]->property_rise() = -Rise;
}

void TRichEditEx::SetTextSize(int Points) {
  // Negative sizes count as 0, which loads an empty rule and so returns to the font size of the
  // theme.
  FTextSize = std::max(0, Points);
  if (!FCss) {
    FCss = Gtk::CssProvider::create();
    get_style_context()->add_provider(FCss, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  FCss->load_from_data(FTextSize > 0 ? "textview { font-size: " + std::to_string(FTextSize) + "pt; }" : "textview {}");
  UpdateFont();
}

void TRichEditEx::SetTextAlignment(TRichEditAlignment Alignment) {
  FAlignment = Alignment;
  set_justification(Alignment == TRichEditAlignment::raRight    ? Gtk::JUSTIFY_RIGHT
                    : Alignment == TRichEditAlignment::raCenter ? Gtk::JUSTIFY_CENTER
                                                                : Gtk::JUSTIFY_LEFT);
}

void TRichEditEx::SetWordWrap(bool Wrap) {
  set_wrap_mode(Wrap ? Gtk::WRAP_WORD_CHAR : Gtk::WRAP_NONE);
}

void TRichEditEx::MoveCaretToEnd() {
  const Glib::RefPtr<Gtk::TextBuffer> B = get_buffer();
  B->place_cursor(B->end());
  scroll_to(B->get_insert());
}

void TRichEditEx::SetReadOnly(bool Value) {
  set_editable(!Value);
  set_cursor_visible(!Value);
}

void TRichEditEx::PushUndo() {
  // At the limit the oldest step goes, so the list never grows past 200.
  if (FUndo.size() >= MaxUndoSteps) FUndo.erase(FUndo.begin());
  FUndo.push_back({Content(), get_buffer()->get_insert()->get_iter().get_offset()});
}

void TRichEditEx::Undo() {
  if (FUndo.empty() || ReadOnly()) return;
  TUndoStep Step = std::move(FUndo.back());
  FUndo.pop_back();
  // SetContent clears FUndo, so the remaining steps are set aside and put back after it. The
  // undone state is not saved, so it cannot be brought back.
  std::vector<TUndoStep> Rest = std::move(FUndo);
  SetContent(Step.Content);
  FUndo = std::move(Rest);
  get_buffer()->place_cursor(get_buffer()->get_iter_at_offset(Step.Caret));
  Changed();
}

void TRichEditEx::Changed() {
  FModified = true;
  // The links are brought up to date before OnChange, so a handler sees ranges that fit the new
  // text.
  UpdateUrls();
  if (OnChange) OnChange();
}

void TRichEditEx::CutToClipboard() {
  if (!ReadOnly()) get_buffer()->cut_clipboard(Gtk::Clipboard::get(), true);
}

void TRichEditEx::CopyToClipboard() {
  get_buffer()->copy_clipboard(Gtk::Clipboard::get());
}

void TRichEditEx::PasteFromClipboard() {
  if (ReadOnly()) return;
  // The clipboard's text arrives through the callback, possibly after this method has returned;
  // InsertPlainText therefore checks for read-only again.
  Gtk::Clipboard::get()->request_text([this](const Glib::ustring& Text) {
    if (!Text.empty()) InsertPlainText(Text.raw());
  });
}

void TRichEditEx::InsertPlainText(std::string_view Text) {
  if (ReadOnly()) return;
  const Glib::RefPtr<Gtk::TextBuffer> B = get_buffer();
  // Holds the erasing and the inserting together as one undo step. Erasing first also leaves the
  // selection's format waiting for the inserted text.
  B->begin_user_action();
  B->erase_selection(true, true);
  B->insert_interactive_at_cursor(RichEditInsertionText(Text));
  B->end_user_action();
  scroll_to(B->get_insert());
}

void TRichEditEx::SetAutoUrlDetect(bool Value) {
  if (Value == FAutoUrlDetect) return;
  FAutoUrlDetect = Value;
  UpdateUrls();
}

void TRichEditEx::UpdateUrls() {
  const Glib::RefPtr<Gtk::TextBuffer> B = get_buffer();
  // Rebuilds the links from nothing each time, so a stretch that an edit has made no link loses
  // its mark. With detection off this is also what removes the old ones.
  B->remove_tag(FLinkTag, B->begin(), B->end());
  FUrls.clear();
  if (!FAutoUrlDetect) return;
  FUrls = FindUrls(B->get_text().raw());
  for (const TUrlRange& U : FUrls)
    B->apply_tag(FLinkTag, B->get_iter_at_offset(U.Start), B->get_iter_at_offset(U.Start + U.Length));
}

void TRichEditEx::OpenUrlWithDefaultHandler(const std::string& Url) {
  // Addresses recognised by their "www." start carry no scheme; the desktop's handlers need one.
  const std::string Address = StartsText("www.", Url) ? "http://" + Url : Url;
  ShellExecuteFile(nullptr, "open", Address, true);
}

// A link covers its start but not its end: one at 10 with length 5 answers to 10 through 14. The
// result tells whether a link was hit, also when neither a handler nor the default opening is set.
bool TRichEditEx::ClickUrlAt(int CharOffset) {
  for (const TUrlRange& U : FUrls)
    if (CharOffset >= U.Start && CharOffset < U.Start + U.Length) {
      const Glib::RefPtr<Gtk::TextBuffer> B = get_buffer();
      const std::string Url =
          B->get_text(B->get_iter_at_offset(U.Start), B->get_iter_at_offset(U.Start + U.Length)).raw();
      if (OnUrlClicked)
        OnUrlClicked(Url);
      else if (FUseDefaultUrlHandler)
        OpenUrlWithDefaultHandler(Url);
      return true;
    }
  return false;
}

int TRichEditEx::OffsetAtPointer(double X, double Y) const {
  int BX = 0, BY = 0;
  // Event positions are relative to the widget; buffer coordinates take the scrolling into
  // account, without which a scrolled text would give the wrong character.
  const_cast<TRichEditEx*>(this)->window_to_buffer_coords(Gtk::TEXT_WINDOW_WIDGET, static_cast<int>(X),
                                                          static_cast<int>(Y), BX, BY);
  Gtk::TextIter It;
  const_cast<TRichEditEx*>(this)->get_iter_at_location(It, BX, BY);
  return It.get_offset();
}

void TRichEditEx::SetEditPopupMenu(TDefaultEditPopupMenu* Menu) {
  FEditPopupMenu = Menu;
}

bool TRichEditEx::on_key_press_event(GdkEventKey* Event) {
  // The menu's shortcuts come first, before GTK's own key bindings can use the same keys.
  if (FEditPopupMenu && FEditPopupMenu->RunShortCut(*Event)) return true;
  // Only Shift, Control and Alt are compared, so Caps Lock or Num Lock does not matter, while
  // Ctrl+Shift+Enter goes on to GTK.
  const bool ShiftOnly = (Event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) == GDK_SHIFT_MASK;
  if ((Event->keyval == GDK_KEY_Return || Event->keyval == GDK_KEY_KP_Enter) && ShiftOnly && get_editable()) {
    // A line break inside the paragraph.
    const Glib::RefPtr<Gtk::TextBuffer> B = get_buffer();
    B->begin_user_action();
    B->erase_selection(true, true);
    B->insert_interactive_at_cursor(std::string(RichEditLineSeparator));
    B->end_user_action();
    scroll_to(B->get_insert());
    return true;
  }
  return Gtk::TextView::on_key_press_event(Event);
}

bool TRichEditEx::on_button_press_event(GdkEventButton* Event) {
  if (Event->type == GDK_BUTTON_PRESS && Event->button == 3 && FEditPopupMenu) {
    grab_focus();
    FEditPopupMenu->Popup(reinterpret_cast<const GdkEvent*>(Event));
    // Ends the event here, so GTK does not open its own menu as well.
    return true;
  }
  // Remembered so that the release can tell a click from a drag.
  if (Event->type == GDK_BUTTON_PRESS && Event->button == 1) FPressOffset = OffsetAtPointer(Event->x, Event->y);
  return Gtk::TextView::on_button_press_event(Event);
}

bool TRichEditEx::on_button_release_event(GdkEventButton* Event) {
  // GTK handles the release first, so the selection read below is the final one.
  const bool Handled = Gtk::TextView::on_button_release_event(Event);
  // A click, not a drag that selects, opens a link.
  if (Event->button == 1 && FPressOffset >= 0) {
    const int Offset = OffsetAtPointer(Event->x, Event->y);
    const auto [S, E] = Selection();
    // Both tests are needed: a drag can end on the character where it began, and a click that
    // leaves a selection standing is not meant for the link.
    if (Offset == FPressOffset && S == E) ClickUrlAt(Offset);
  }
  // Cleared after every release, so one without a press of the left button before it opens
  // nothing.
  FPressOffset = -1;
  return Handled;
}

}  // namespace iw
