// Customisable toolbars: for every toolbar the layout it was designed with and the user's own
// layout, kept by toolbar key, stored in the registry and applied when the toolbar's window is
// built; and the rules of the "Customize Toolbar" dialog's two lists. The toolbar itself is seen
// through IToolbarView, so that all of this runs without a display.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class TRegistryHive;

// The name of a separator in a layout line.
inline constexpr std::string_view ToolbarSeparatorName = "#separator";
// The suffix of the registry value that holds a layout's version.
inline constexpr std::string_view ToolbarVersionSuffix = "#version";
// The key of "no toolbar".
inline constexpr std::string_view UnassignedToolbarKey = "#unassigned";
// The name a separator made by applying a layout gets, followed by its position.
inline constexpr std::string_view AppliedSeparatorPrefix = "Toolbar2K_Separator";

// Signatures of the program's customisable toolbars.
inline constexpr std::string_view NotePanelToolbarSignature = "NotePanel";
inline constexpr std::string_view NoteEditorDialogToolbarSignature = "NoteEditorDialog";
inline constexpr std::string_view SlidesPanelToolbarSignature = "SlidesPanel";
inline constexpr std::string_view SingleWindowEditorToolbarSignature = "MindMapEditor.StdToolbar.SingleWindow";
inline constexpr std::string_view MultiWindowEditorToolbarSignature = "MindMapEditor.StdToolbar.MultiWindow";
inline constexpr int EditorToolbarVersion = 1;

// One item of a toolbar as it is now.
struct TToolbarSlot {
  std::string Name;  // the item's component name; empty for a separator
  bool Visible = true;
  bool IsSeparator() const noexcept { return Name.empty(); }
};

// An item list: item names in order, an empty name standing for a separator.
using TToolbarItemList = std::vector<std::string>;

// The toolbar package's side of a customisable toolbar.
class IToolbarView {
 public:
  virtual ~IToolbarView() = default;
  // The component names from the form down to the toolbar joined with "." ("Form.Toolbar").
  virtual std::string ComponentPath() const = 0;
  // The items in toolbar order.
  virtual std::vector<TToolbarSlot> Slots() const = 0;
  // Rebuilds the toolbar from a cleaned item list: separators are made anew, every listed item is
  // shown in list order and every other item is hidden after them.
  virtual void ApplyItems(const TToolbarItemList& Items) = 0;
};

// Layout lines ("name=1" / "name=0", "#separator=1") of the toolbar's items as they are now.
std::vector<std::string> ToolbarLayoutLines(const std::vector<TToolbarSlot>& Slots);
// The item list a layout gives on a toolbar with these items: layout order, hidden entries and
// unknown names left out, items the layout does not name appended in toolbar order.
TToolbarItemList LayoutToItemList(const std::vector<std::string>& Lines, const std::vector<TToolbarSlot>& Slots);
// Drops separators at either end and collapses runs of them to one.
TToolbarItemList CleanItemList(TToolbarItemList Items);
// The toolbar's key when it has no signature: its component path, "#unassigned" for none.
std::string ToolbarKey(const IToolbarView* TB);

class TTBToolBarState {
 public:
  explicit TTBToolBarState(std::string Key) : FKey(std::move(Key)) {}
  const std::string& Key() const noexcept { return FKey; }
  int Version() const noexcept { return FVersion; }
  void SetVersion(int Value) noexcept { FVersion = Value; }
  // The user's layout; empty when the toolbar is not customised.
  const std::vector<std::string>& CustomBtns() const noexcept { return FCustomBtns; }
  void SetCustomBtns(std::vector<std::string> Lines) { FCustomBtns = std::move(Lines); }
  bool Customized() const noexcept { return !FCustomBtns.empty(); }
  // The designed layout, recorded each time the toolbar is initialised.
  const std::vector<std::string>& DefaultBtns() const noexcept { return FDefaultBtns; }
  void SetDefaultBtns(std::vector<std::string> Lines) { FDefaultBtns = std::move(Lines); }
  // A custom layout of an older version is dropped; the version becomes AVersion.
  void ApplyVersion(int AVersion);

 private:
  std::vector<std::string> FCustomBtns;
  std::vector<std::string> FDefaultBtns;
  std::string FKey;
  int FVersion = 0;
};

class TToolbarConfigStore {
 public:
  // Registers the toolbar (under Signature when one is given, else under its component path),
  // records its designed layout and applies the stored one. The toolbar is held weakly: its
  // pairing with the signature ends with it.
  void InitializeToolbar(const std::shared_ptr<IToolbarView>& TB, int AVersion, std::string_view Signature = {});
  // Reads every state below Path (nothing happens when the key is missing). Values that are not
  // text are skipped, so a damaged entry leaves that toolbar with its designed layout.
  void LoadFromRegPath(TRegistryHive& Hive, std::string_view Path);
  // Writes the layout and version of every customised toolbar below Path.
  void SaveToRegPath(TRegistryHive& Hive, std::string_view Path) const;
  // The designed layout as an item list; nullopt when the toolbar has no state.
  std::optional<TToolbarItemList> GetDefaultButtons(const IToolbarView& TB) const;
  // Takes the toolbar's current items as its custom layout; false when it has no state.
  bool StoreCustomOrder(const IToolbarView& TB);
  // Applies a cleaned item list to the toolbar and takes it as the custom layout.
  bool ApplyCustomItems(IToolbarView& TB, const TToolbarItemList& Items);

  const TTBToolBarState& GetStates(int Index) const { return *FStates.at(static_cast<size_t>(Index)); }
  int GetStateCount() const noexcept { return static_cast<int>(FStates.size()); }
  bool GetIsEmpty() const noexcept { return FStates.empty(); }
  // The state of a key (compared ignoring case); nullptr for none.
  TTBToolBarState* FindState(std::string_view Key) const;
  // The key the toolbar is known by: its signature while paired, else its component path.
  std::string KeyOf(const IToolbarView& TB) const;
  void Clear();

 private:
  TTBToolBarState& StateFor(std::string_view Key);
  struct TSignature {
    std::string Signature;
    std::weak_ptr<IToolbarView> Toolbar;
  };
  std::vector<TSignature> FSignatures;
  std::vector<std::unique_ptr<TTBToolBarState>> FStates;
};

// The program-wide store (main thread).
TToolbarConfigStore& ToolbarConfigStore();

// The two lists of the customise dialog and what its commands do to them.
struct TToolbarEditEntry {
  std::string Name;  // empty for a separator
  bool IsSeparator() const noexcept { return Name.empty(); }
};

class TToolbarEditLists {
 public:
  // The right list: the shown items with separators; the left list: the hidden items and one
  // separator entry.
  void Fill(const std::vector<TToolbarSlot>& Slots);
  // The right list from an item list; the left list: the toolbar's remaining items and one separator.
  void FillFrom(const TToolbarItemList& Right, const std::vector<TToolbarSlot>& Slots);

  const std::vector<TToolbarEditEntry>& Available() const noexcept { return FAvailable; }
  const std::vector<TToolbarEditEntry>& Current() const noexcept { return FCurrent; }

  bool CanAdd(int AvailableIndex) const noexcept;
  bool CanRemove(int CurrentIndex) const noexcept;
  bool CanMoveUp(int CurrentIndex) const noexcept;
  bool CanMoveDown(int CurrentIndex) const noexcept;
  // Each answers the new index of the entry in its target list (-1 when nothing happened).
  // Add and a drop on the right list copy the left list's separator entry instead of moving it.
  int Add(int AvailableIndex);
  int Remove(int CurrentIndex);
  int MoveUp(int CurrentIndex);
  int MoveDown(int CurrentIndex);
  // A left entry dropped on the right list before At (-1 or past the end: at the end).
  int DropOnCurrent(int AvailableIndex, int At);
  // A right entry dropped on the left list before At; a separator goes away.
  int DropOnAvailable(int CurrentIndex, int At);
  // A right entry dragged within the right list onto the entry at Onto (-1: the end): after it
  // when moving down, before it when moving up.
  int MoveWithin(int CurrentIndex, int Onto);

  TToolbarItemList Result() const;

 private:
  void EnsureSeparatorOffered();
  std::vector<TToolbarEditEntry> FAvailable, FCurrent;
};

}  // namespace iw
