// Actions: the commands of a window with their caption, hint, image, shortcut and state, kept in
// action lists. Menu items, tool buttons and buttons show an action and run it (the GUI binds them
// through TActionLink); the host window hands key presses to the lists' shortcuts before the
// focused control sees them; and the update handlers run once per idle pass of the main loop after
// input or after a request, never in a busy idle loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Components.h"
#include "platform/ShortCuts.h"

namespace iw {

class TAction;
class TActionList;
class TImageList;

// Keeps whatever shows an action (a menu item, a tool button) in step with it: Changed runs after
// every change of the action's properties and of its list's images. The link lets go when the
// action goes (Action() then answers nullptr) or when it is destroyed itself.
class TActionLink {
 public:
  TActionLink(TAction& Action, std::function<void(TAction& Sender)> Changed);
  ~TActionLink();
  TActionLink(const TActionLink&) = delete;
  TActionLink& operator=(const TActionLink&) = delete;
  TAction* Action() const noexcept { return FAction; }

 private:
  friend class TAction;
  TAction* FAction;
  std::function<void(TAction&)> FChanged;
};

class TAction : public TComponent {
 public:
  // Actions are made by TActionList::AddAction and owned by their list.
  TAction(TActionList& List, std::string_view Name);
  ~TAction() override;

  TActionList& ActionList() const noexcept { return *FList; }
  // The position in the list.
  int Index() const;

  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(std::string_view Value);
  // "@Title|Text" is a hint with a heading; see MakeTitledHint.
  const std::string& Hint() const noexcept { return FHint; }
  void SetHint(std::string_view Value);
  const std::string& Category() const noexcept { return FCategory; }
  void SetCategory(std::string_view Value) { FCategory = Value; }
  // Index in the list's image list; -1 for none.
  int ImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int Value);
  TShortCut ShortCut() const noexcept { return FShortCut; }
  void SetShortCut(TShortCut Value);
  bool Checked() const noexcept { return FChecked; }
  // Checking an action of a group (GroupIndex above 0) unchecks the others of that group in the list.
  void SetChecked(bool Value);
  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool Value);
  int GroupIndex() const noexcept { return FGroupIndex; }
  void SetGroupIndex(int Value);
  // Executing toggles Checked first (an unchecked member of a group only gets checked).
  bool AutoCheck() const noexcept { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  int Tag() const noexcept { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  std::function<void(TAction& Sender)> OnExecute;
  std::function<void(TAction& Sender)> OnUpdate;

  // The list's OnUpdate, and the action's own OnUpdate unless the list's handled it. True when a
  // handler ran.
  bool Update();
  // Update, then, when enabled, AutoCheck and OnExecute. True when OnExecute ran: a shortcut of a
  // disabled action, or of one without a handler, goes on to the focused control.
  bool Execute();

  // Tells the links (the GUI calls it when the list's images change).
  void Change();

 private:
  friend class TActionLink;
  TActionList* FList;
  std::string FCaption, FHint, FCategory;
  int FImageIndex = -1;
  TShortCut FShortCut = scNone;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  int FGroupIndex = 0;
  bool FAutoCheck = false;
  int FTag = 0;
  std::vector<TActionLink*> FLinks;
};

class TActionList : public TComponent {
 public:
  explicit TActionList(TComponent* AOwner = nullptr);
  ~TActionList() override;

  // A new action at the end of the list.
  TAction& AddAction(std::string_view Name);
  int ActionCount() const noexcept { return static_cast<int>(FActions.size()); }
  TAction& Action(int Index) const { return *FActions.at(static_cast<size_t>(Index)); }
  // By name, ignoring ASCII case; nullptr when there is none.
  TAction* FindAction(std::string_view Name) const;
  int IndexOf(const TAction& Action) const;

  // The icons of the actions' ImageIndex; not owned.
  TImageList* Images() const noexcept { return FImages; }
  void SetImages(TImageList* Value);

  // Runs before the action's own OnUpdate; returning true stops it.
  std::function<bool(TAction& Action)> OnUpdate;

  // The first action with this shortcut executes; true when it ran (the key is used up). An
  // exception it raises goes to the central handler.
  bool IsShortCut(TShortCut ShortCut);
  // Updates every action in list order (the idle pass).
  void UpdateActions();

 private:
  std::vector<std::unique_ptr<TAction>> FActions;
  TImageList* FImages = nullptr;
};

// Asks for one pass of the action updates at the next idle moment of the GLib main loop; requests
// made before it runs give one pass. The pass updates every action list that ReceivesActionUpdates
// and then ends: nothing runs again until the next request. The GUI requests a pass after every
// input event; code may request one after a change that actions depend on. UI thread only.
void RequestActionUpdate();
bool ActionUpdatePending() noexcept;
// Runs the pass now (a pending request is used up).
void RunActionUpdates();
// True while a pass runs (an update handler can tell it from an update before an execution).
bool ActionUpdateInProgress() noexcept;
// How many passes ran since the program started (for tests).
unsigned ActionUpdatePassCount() noexcept;

}  // namespace iw
