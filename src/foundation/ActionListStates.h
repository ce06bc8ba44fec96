// Taking the shortcuts of an action list away for a while (while the keys must reach another
// control, such as an in-place text editor) and giving them back; and most-recent-first history
// lists of texts with a bound (recent searches, which also feed completion lists).
#pragma once

#include <string_view>
#include <vector>

#include "platform/Components.h"
#include "platform/ShortCuts.h"

namespace iw {

class IStringList;
class TActionList;

enum class TShortCutSaving : uint8_t { ssKeepShortCuts, ssClearShortCuts };

class TActionListState : public TComponent {
 public:
  explicit TActionListState(TComponent* AOwner = nullptr);
  ~TActionListState() override;

  TActionList* ActionList() const noexcept { return FList; }
  // A new list drops the saved set; a list that is freed sets the reference back to none.
  void SetActionList(TActionList* List);
  bool HasSavedShortCuts() const noexcept { return FSaved; }

  // Keeps the shortcut of every action in list order (replacing a saved set), clearing each right
  // after taking it with ssClearShortCuts.
  void SaveShortCuts(TShortCutSaving Saving);
  // Gives every action its saved shortcut back, but only when the list still has as many actions
  // as were saved; the set stays, so restoring twice is harmless.
  void RestoreShortCuts();
  void ClearState();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TActionList* FList = nullptr;
  bool FSaved = false;
  std::vector<TShortCut> FShortCuts;
};

// Puts Text at the front of the list (moving it there when the list already holds it, by the
// list's own comparison), then trims the list to Max. Nothing for an empty text.
void AddToHistoryList(std::string_view Text, IStringList& List, int Max);
// Deletes entries from the end beyond the bound: 60 for Max -1, 30 for 0, 1 for other negative
// values, else Max.
void TrimHistoryList(IStringList& List, int Max);

}  // namespace iw
