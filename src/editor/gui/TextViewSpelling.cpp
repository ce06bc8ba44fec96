// Live spelling for text views.
#include "editor/gui/TextViewSpelling.h"

#include <glibmm/main.h>
#include <pango/pango.h>

#include <gtkmm/accellabel.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>
#include <algorithm>

#include "platform/Notices.h"
#include "platform/ShortCuts.h"
#include "platform/gui/ShortCutKeys.h"

namespace iw {

namespace {

// Marks misspelled words in a GTK text view or entry and offers corrections on right click. Both
// classes run the same cycle: a text change schedules one idle recheck, the recheck turns the
// checker's byte ranges into character ranges in FUnderlined, and a right click looks up the
// pointer's character in that list. The view gets a menu built here, while the entry's own menu is
// extended as it opens. A chosen item runs in a later idle call with copies of the word and
// suggestions, and a suggestion is applied only if the same text still stands at the same place.
constexpr const char* TagName = "iw-misspelled";

}  // namespace

TTextViewSpelling::TTextViewSpelling(Gtk::TextView& View) : FView(View) {
  Glib::RefPtr<Gtk::TextBuffer> Buffer = FView.get_buffer();
  // The tag is looked up by name first, because a tag table holds a name only once and the buffer
  // may already carry the tag from an earlier attachment.
  FTag = Buffer->get_tag_table()->lookup(TagName);
  if (!FTag) {
    FTag = Buffer->create_tag(TagName);
    FTag->property_underline() = Pango::UNDERLINE_ERROR;
    GdkRGBA Red{1.0, 0.0, 0.0, 1.0};
    g_object_set(FTag->gobj(), "underline-rgba", &Red, nullptr);
  }
  // Checking waits until the edit is idle, so that a paste is checked once.
  FChanged = Buffer->signal_changed().connect([this] {
    // A connected FIdle means a check is already pending. The handler returns false, which drops
    // the idle source, so the next change can schedule a new one.
    if (!FIdle.connected())
      FIdle = Glib::signal_idle().connect([this] {
        Recheck();
        return false;
      });
  });
  // The false connects the handler ahead of the view's default one, so returning true from it
  // keeps the view's own context menu from opening.
  FPress = FView.signal_button_press_event().connect(sigc::mem_fun(*this, &TTextViewSpelling::OnButtonPress), false);
  TIWSpellChecker::AddLiveControl(*this);
  Recheck();
}

TTextViewSpelling::~TTextViewSpelling() {
  TIWSpellChecker::RemoveLiveControl(*this);
  // A pending idle check would otherwise call Recheck on a destroyed object, since the view and
  // its buffer live on.
  FIdle.disconnect();
  FChanged.disconnect();
  FPress.disconnect();
}

// Rebuilds all underlines from scratch. Changing tags does not emit the buffer's changed signal,
// so a recheck does not schedule another one.
void TTextViewSpelling::Recheck() {
  Glib::RefPtr<Gtk::TextBuffer> Buffer = FView.get_buffer();
  Buffer->remove_tag(FTag, Buffer->begin(), Buffer->end());
  FUnderlined.clear();
  // Embedded pictures stand in the slice as one character each, so offsets match the buffer's.
  const Glib::ustring Text = Buffer->get_slice(Buffer->begin(), Buffer->end(), true);
  const std::string& Bytes = Text.raw();
  for (const TSpellRange& R : TIWSpellChecker::LiveSpellingRanges(Bytes)) {
    // The checker reports bytes while the buffer counts characters. In "é teh" the word starts at
    // byte 3 and ends at byte 6, because é takes two bytes; the offsets become 2 and 5, and the
    // stored length is 3.
    const int Start = static_cast<int>(g_utf8_pointer_to_offset(Bytes.data(), Bytes.data() + R.Start));
    const int End = static_cast<int>(g_utf8_pointer_to_offset(Bytes.data(), Bytes.data() + R.Start + R.Length));
    Buffer->apply_tag(FTag, Buffer->get_iter_at_offset(Start), Buffer->get_iter_at_offset(End));
    FUnderlined.push_back({Start, End - Start});
  }
}

bool TTextViewSpelling::OnButtonPress(GdkEventButton* Event) {
  if (Event->type != GDK_BUTTON_PRESS || Event->button != 3) return false;
  int X = 0, Y = 0;
  // Event positions are relative to the window, while the lookup needs buffer coordinates, which
  // also account for scrolling.
  FView.window_to_buffer_coords(Gtk::TEXT_WINDOW_WIDGET, static_cast<int>(Event->x), static_cast<int>(Event->y), X, Y);
  Gtk::TextIter At;
  FView.get_iter_at_location(At, X, Y);
  return PopupAt(At.get_offset(), reinterpret_cast<const GdkEvent*>(Event));
}

// Finds the word in FUnderlined, so it knows only what the last Recheck marked. The end is
// exclusive: a word with Start 4 and Length 3 matches offsets 4 to 6, not 7.
bool TTextViewSpelling::PopupAt(int CharOffset, const GdkEvent* Trigger) {
  TIWSpellChecker* Checker = SpellChecker();
  if (!Checker) return false;
  const TCharRange* Word = nullptr;
  for (const TCharRange& R : FUnderlined)
    if (CharOffset >= R.Start && CharOffset < R.Start + R.Length) Word = &R;
  if (!Word) return false;
  Glib::RefPtr<Gtk::TextBuffer> Buffer = FView.get_buffer();
  const std::string Text = Buffer
                               ->get_slice(Buffer->get_iter_at_offset(Word->Start),
                                           Buffer->get_iter_at_offset(Word->Start + Word->Length), true)
                               .raw();
  const std::vector<std::string> Suggestions = Checker->Suggest(Text);
  TSpellEditState Edit;
  Edit.CanUndo = false;  // GTK 3's text view keeps no undo history
  Edit.HasSelection = Buffer->get_has_selection();
  Edit.ClipboardHasText = Gtk::Clipboard::get()->wait_is_text_available();

  // The member keeps the menu alive after this method returns, because popup_at_pointer does not
  // wait for a choice. Assigning it destroys the menu of the previous popup.
  FMenu = std::make_unique<Gtk::Menu>();
  FMenu->attach_to_widget(FView);
  for (const TSpellMenuItem& I : SpellMenuItems(Suggestions, Edit)) {
    if (I.IsSeparator()) {
      FMenu->append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
      continue;
    }
    // Managed items belong to the menu they are appended to and are destroyed with it.
    auto* Item = Gtk::make_managed<Gtk::MenuItem>(I.Caption);
    Item->set_sensitive(I.Enabled);
    guint Key = 0;
    GdkModifierType Mods{};
    // This only draws the shortcut beside the caption; no key is bound here.
    if (I.ShortCut != scNone && ShortCutToAccelerator(I.ShortCut, Key, Mods))
      if (auto* Label = dynamic_cast<Gtk::AccelLabel*>(Item->get_child()))
        Label->set_accel(Key, static_cast<Gdk::ModifierType>(Mods));
    // Copied by value, because a Recheck before the user chooses clears the vector that Word
    // points into.
    const TCharRange Range = *Word;
    Item->signal_activate().connect([this, Command = I.Command, Range, Text, Suggestions] {
      // Run after the menu went, so that the command may rebuild it.
      Glib::signal_idle().connect_once([=, this] { RunCommand(Command, Range, Text, Suggestions); });
    });
    FMenu->append(*Item);
  }
  FMenu->show_all();
  FMenu->popup_at_pointer(Trigger);
  return true;
}

// Commands other than suggestions return from inside the switch. Only the first suggestion has its
// own enumerator; later ones are higher values that match no case and so also reach the
// replacement code below.
void TTextViewSpelling::RunCommand(TSpellMenuCommand Command, TCharRange Word, std::string Text,
                                   const std::vector<std::string>& Suggestions) {
  using C = TSpellMenuCommand;
  Glib::RefPtr<Gtk::TextBuffer> Buffer = FView.get_buffer();
  TIWSpellChecker* Checker = SpellChecker();
  switch (Command) {
    case C::smcNone:
      return;
    case C::smcIgnoreAll:
      if (Checker) Checker->IgnoreAll(Text);
      return;
    case C::smcAdd:
      try {
        if (Checker) Checker->AddToDictionary(Text);
      } catch (...) {
        // Failures are handed over here so that no exception leaves through the main loop's idle
        // callback.
        HandleException(std::current_exception());
      }
      return;
    case C::smcFirstSuggestion:
      break;
    // Nothing to do, in line with CanUndo being false in PopupAt.
    case C::smcEditUndo:
      return;
    case C::smcEditCut:
      // The second argument decides whether text without an editability tag may be deleted, so a
      // read-only view keeps its text.
      Buffer->cut_clipboard(Gtk::Clipboard::get(), FView.get_editable());
      return;
    case C::smcEditCopy:
      Buffer->copy_clipboard(Gtk::Clipboard::get());
      return;
    case C::smcEditPaste:
      Buffer->paste_clipboard(Gtk::Clipboard::get());
      return;
    case C::smcEditSelectAll:
      Buffer->select_range(Buffer->begin(), Buffer->end());
      return;
  }
  // A suggestion: replaces the word when it still stands where it was.
  const size_t Index = static_cast<size_t>(Command) - static_cast<size_t>(C::smcFirstSuggestion);
  // With smcFirstSuggestion plus 2 the index is 2, the third entry of the list the menu was built
  // from.
  if (Index >= Suggestions.size() || !FView.get_editable()) return;
  Gtk::TextIter Start = Buffer->get_iter_at_offset(Word.Start),
                End = Buffer->get_iter_at_offset(Word.Start + Word.Length);
  // The text may have changed since the menu opened. An offset past the end yields the end
  // iterator, so a shortened buffer simply fails this comparison.
  if (Buffer->get_slice(Start, End, true).raw() != Text) return;
  Buffer->begin_user_action();
  // Erasing invalidates both iterators; the returned one marks the gap where the suggestion goes.
  // The erase and the insert both signal a change, yet lead to one idle recheck.
  Start = Buffer->erase(Start, End);
  Buffer->insert(Start, Suggestions[Index]);
  Buffer->end_user_action();
}

// ---- TEntrySpelling

TEntrySpelling::TEntrySpelling(Gtk::Entry& Entry) : FEntry(Entry) {
  FChanged = FEntry.signal_changed().connect([this] {
    if (!FIdle.connected())
      FIdle = Glib::signal_idle().connect([this] {
        Recheck();
        return false;
      });
  });
  // Running before the entry's default handler matters here: FPointerChar must be set before the
  // entry builds its menu and AddSpellItems reads it.
  FPress = FEntry.signal_button_press_event().connect(sigc::mem_fun(*this, &TEntrySpelling::OnButtonPress), false);
  FPopulate = FEntry.signal_populate_popup().connect(sigc::mem_fun(*this, &TEntrySpelling::AddSpellItems));
  TIWSpellChecker::AddLiveControl(*this);
  Recheck();
}

TEntrySpelling::~TEntrySpelling() {
  TIWSpellChecker::RemoveLiveControl(*this);
  FIdle.disconnect();
  FChanged.disconnect();
  FPress.disconnect();
  FPopulate.disconnect();
  // Clears the underlines, which would otherwise stay on the entry.
  gtk_entry_set_attributes(FEntry.gobj(), nullptr);
}

// Builds a complete new attribute list each time, so an empty result also removes the old
// underlines. Attributes take byte positions directly, and only FUnderlined needs the conversion
// to characters.
void TEntrySpelling::Recheck() {
  FUnderlined.clear();
  const std::string Bytes = FEntry.get_text().raw();
  PangoAttrList* List = pango_attr_list_new();
  for (const TSpellRange& R : TIWSpellChecker::LiveSpellingRanges(Bytes)) {
    // Pango counts bytes; the ranges kept count characters.
    const auto Start = static_cast<guint>(R.Start), End = static_cast<guint>(R.Start + R.Length);
    for (PangoAttribute* A :
         {pango_attr_underline_new(PANGO_UNDERLINE_ERROR), pango_attr_underline_color_new(0xFFFF, 0, 0)}) {
      A->start_index = Start;
      A->end_index = End;
      // The list takes ownership of the attribute, so it is not freed here.
      pango_attr_list_insert(List, A);
    }
    const int First = static_cast<int>(g_utf8_pointer_to_offset(Bytes.data(), Bytes.data() + Start));
    const int Last = static_cast<int>(g_utf8_pointer_to_offset(Bytes.data(), Bytes.data() + End));
    FUnderlined.push_back({First, Last - First});
  }
  gtk_entry_set_attributes(FEntry.gobj(), List);
  // The entry holds its own reference, so only the one from pango_attr_list_new is given up.
  pango_attr_list_unref(List);
}

// Only records which character was clicked. Resetting to -1 first means that a press with another
// button, or one beside the text, leaves no word to offer.
bool TEntrySpelling::OnButtonPress(GdkEventButton* Event) {
  FPointerChar = -1;
  if (Event->type != GDK_BUTTON_PRESS || Event->button != 3) return false;
  // The pointer in the entry's own coordinates, from the screen position.
  int OriginX = 0, OriginY = 0;
  FEntry.get_window()->get_origin(OriginX, OriginY);
  int X = static_cast<int>(Event->x_root) - OriginX, Y = static_cast<int>(Event->y_root) - OriginY;
  // Without a window of its own the entry reports its parent's, so its position inside that window
  // is subtracted as well.
  if (!FEntry.get_has_window()) {
    X -= FEntry.get_allocation().get_x();
    Y -= FEntry.get_allocation().get_y();
  }
  int LayoutX = 0, LayoutY = 0;
  FEntry.get_layout_offsets(LayoutX, LayoutY);
  int Index = 0, Trailing = 0;
  // Pango expects its own units, hence the scaling. It returns false for a point outside the text,
  // which leaves FPointerChar at -1.
  if (!pango_layout_xy_to_index(gtk_entry_get_layout(FEntry.gobj()), (X - LayoutX) * PANGO_SCALE,
                                (Y - LayoutY) * PANGO_SCALE, &Index, &Trailing))
    return false;
  const std::string Bytes = FEntry.get_text().raw();
  // The layout can include input method text that is not yet part of the entry's text, so the
  // index is translated. The clamp keeps the pointer arithmetic below inside Bytes.
  const int TextIndex =
      std::clamp(gtk_entry_layout_index_to_text_index(FEntry.gobj(), Index), 0, static_cast<int>(Bytes.size()));
  FPointerChar = static_cast<int>(g_utf8_pointer_to_offset(Bytes.data(), Bytes.data() + TextIndex));
  // The entry opens its menu as usual; AddSpellItems puts the word's items at its top.
  return false;
}

void TEntrySpelling::AddSpellItems(Gtk::Menu* Menu) {
  TIWSpellChecker* Checker = SpellChecker();
  const TCharRange* Word = nullptr;
  for (const TCharRange& R : FUnderlined)
    if (FPointerChar >= R.Start && FPointerChar < R.Start + R.Length) Word = &R;
  // Used up once, so that a menu opened later from the keyboard does not offer the word of an old
  // click.
  FPointerChar = -1;
  if (!Checker || !Menu || !Word) return;
  const std::string Text = FEntry.get_chars(Word->Start, Word->Start + Word->Length).raw();
  const std::vector<std::string> Suggestions = Checker->Suggest(Text);
  int Position = 0;
  // The edit commands are the entry's own, further down.
  for (const TSpellMenuItem& I : SpellMenuItems(Suggestions, TSpellEditState{})) {
    // Stops at the first edit command, so this relies on the spelling items coming before the edit
    // commands in the list.
    if (IsEditCommand(I.Command)) break;
    // The false turns mnemonics off, so an underscore in a caption is shown as it is.
    Gtk::MenuItem* Item = I.IsSeparator() ? Gtk::make_managed<Gtk::SeparatorMenuItem>()
                                          : Gtk::make_managed<Gtk::MenuItem>(I.Caption, false);
    if (!I.IsSeparator()) {
      Item->set_sensitive(I.Enabled);
      Item->signal_activate().connect([this, Command = I.Command, Range = *Word, Text, Suggestions] {
        // Run after the menu went.
        Glib::signal_idle().connect_once([=, this] { RunCommand(Command, Range, Text, Suggestions); });
      });
    }
    Item->show();
    // Counting up from 0 keeps the items in list order ahead of the entry's own.
    Menu->insert(*Item, Position++);
  }
}

void TEntrySpelling::RunCommand(TSpellMenuCommand Command, TCharRange Word, const std::string& Text,
                                const std::vector<std::string>& Suggestions) {
  using C = TSpellMenuCommand;
  TIWSpellChecker* Checker = SpellChecker();
  if (Command == C::smcIgnoreAll) {
    if (Checker) Checker->IgnoreAll(Text);
    return;
  }
  if (Command == C::smcAdd) {
    try {
      if (Checker) Checker->AddToDictionary(Text);
    } catch (...) {
      HandleException(std::current_exception());
    }
    return;
  }
  // Leaves only suggestions: lower values and edit commands have nothing to do here, as the
  // entry's own menu items handle editing.
  if (static_cast<uint16_t>(Command) < static_cast<uint16_t>(C::smcFirstSuggestion) || IsEditCommand(Command)) return;
  // A suggestion: replaces the word when it still stands where it was.
  const size_t Index = static_cast<size_t>(Command) - static_cast<size_t>(C::smcFirstSuggestion);
  if (Index >= Suggestions.size() || !FEntry.get_editable()) return;
  if (FEntry.get_chars(Word.Start, Word.Start + Word.Length).raw() != Text) return;
  FEntry.delete_text(Word.Start, Word.Start + Word.Length);
  int Position = Word.Start;
  // The length is in bytes but Position is in characters, and the call moves it past the inserted
  // text. Replacing "teh" at 4 with "the" moves it from 4 to 7, where the cursor then goes.
  FEntry.insert_text(Suggestions[Index], static_cast<int>(Suggestions[Index].size()), Position);
  FEntry.set_position(Position);
}

}  // namespace iw
