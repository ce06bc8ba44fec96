// Live spelling for text views and one-line entries: misspelled words are underlined in red as the
// text changes, and a right click on one offers the suggestions, "Ignore All" and "Add to
// Dictionary" beside the edit's own commands. Attach one to every edit that offers live spelling.
#pragma once

#include <gtkmm/entry.h>
#include <gtkmm/menu.h>
#include <gtkmm/textview.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/SpellCheckers.h"

namespace iw {

class TTextViewSpelling : public TSpellLiveControl {
 public:
  // Registers with the spell checker and underlines the view's text at once. The view must
  // outlive this object.
  explicit TTextViewSpelling(Gtk::TextView& View);
  ~TTextViewSpelling() override;
  TTextViewSpelling(const TTextViewSpelling&) = delete;
  TTextViewSpelling& operator=(const TTextViewSpelling&) = delete;

  void SpellingChanged() override { Recheck(); }
  // Underlines the reported words of the current text.
  void Recheck();
  // The underlined stretches, in characters of the buffer.
  struct TCharRange {
    int Start = 0, Length = 0;
    friend bool operator==(const TCharRange&, const TCharRange&) = default;
  };
  const std::vector<TCharRange>& Underlined() const noexcept { return FUnderlined; }

  // Opens the suggestion menu for the word at a buffer character offset; false when no underlined
  // word is there.
  bool PopupAt(int CharOffset, const GdkEvent* Trigger);
  Gtk::Menu* Menu() const noexcept { return FMenu.get(); }

 private:
  bool OnButtonPress(GdkEventButton* Event);
  void RunCommand(TSpellMenuCommand Command, TCharRange Word, std::string Text,
                  const std::vector<std::string>& Suggestions);
  Gtk::TextView& FView;
  Glib::RefPtr<Gtk::TextTag> FTag;
  std::vector<TCharRange> FUnderlined;
  std::unique_ptr<Gtk::Menu> FMenu;
  sigc::connection FChanged, FPress, FIdle;
};

// Live spelling for an entry. The underlines are the entry's text attributes; the suggestions for
// the word under the pointer head the entry's own right-click menu.
class TEntrySpelling : public TSpellLiveControl {
 public:
  // Registers with the spell checker and underlines the entry's text at once. The entry must
  // outlive this object.
  explicit TEntrySpelling(Gtk::Entry& Entry);
  ~TEntrySpelling() override;
  TEntrySpelling(const TEntrySpelling&) = delete;
  TEntrySpelling& operator=(const TEntrySpelling&) = delete;

  void SpellingChanged() override { Recheck(); }
  void Recheck();
  using TCharRange = TTextViewSpelling::TCharRange;
  // The underlined stretches, in characters of the text.
  const std::vector<TCharRange>& Underlined() const noexcept { return FUnderlined; }

 private:
  bool OnButtonPress(GdkEventButton* Event);
  void AddSpellItems(Gtk::Menu* Menu);
  void RunCommand(TSpellMenuCommand Command, TCharRange Word, const std::string& Text,
                  const std::vector<std::string>& Suggestions);
  Gtk::Entry& FEntry;
  std::vector<TCharRange> FUnderlined;
  int FPointerChar = -1;  // the character under the last right click
  sigc::connection FChanged, FPress, FPopulate, FIdle;
};

}  // namespace iw
