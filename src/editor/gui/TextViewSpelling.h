// Live spelling for a text view: misspelled words are underlined in red as the text changes, and a
// right click on one opens the suggestion menu (suggestions, "Ignore All", "Add to Dictionary",
// then the edit's own commands). Attach one to every edit that offers live spelling.
#pragma once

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

}  // namespace iw
