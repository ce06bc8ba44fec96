// The toolbar layout store and the customise dialog's list rules.
#include "foundation/TB2Config.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "foundation/FoundationServices.h"
#include "platform/MainLoop.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Keeps toolbar layouts as "name=1" / "name=0" lines per toolbar key and turns them into item
// lists from which a toolbar is rebuilt. LoadFromRegPath fills the states; InitializeToolbar then
// records the designed layout, checks the version and sends a custom layout through
// LayoutToItemList and CleanItemList to ApplyItems. Changes come back through StoreCustomOrder,
// which reads the toolbar's slots, and SaveToRegPath writes them out. Loading has to come before
// the toolbars are initialised, because it replaces the states and applies nothing itself.
// TToolbarEditLists edits two lists in memory without touching the store; its Result has the item
// list form that ApplyCustomItems takes.
std::string LayoutLine(std::string_view Name, bool Visible) {
  return std::string(Name) + "=" + (Visible ? "1" : "0");
}

std::vector<std::string> CommaTextLines(std::string_view Text) {
  TIStringList List;
  List.SetCommaText(Text);
  return List.GetList();
}

std::string LinesCommaText(const std::vector<std::string>& Lines) {
  TIStringList List;
  for (const std::string& L : Lines) List.Add(L);
  return List.GetCommaText();
}

}  // namespace

std::vector<std::string> ToolbarLayoutLines(const std::vector<TToolbarSlot>& Slots) {
  std::vector<std::string> Lines;
  for (const TToolbarSlot& S : Slots)
    Lines.push_back(LayoutLine(S.IsSeparator() ? ToolbarSeparatorName : std::string_view(S.Name), S.Visible));
  return Lines;
}

// With items A, B, C and the lines "B=1", "#separator=1", "A=0" the result is B, separator, C: A
// is hidden by its line, and C, which no line names, is appended.
TToolbarItemList LayoutToItemList(const std::vector<std::string>& Lines, const std::vector<TToolbarSlot>& Slots) {
  std::vector<std::string> Left;
  for (const TToolbarSlot& S : Slots)
    if (!S.IsSeparator()) Left.push_back(S.Name);
  TToolbarItemList Items;
  for (const std::string& Line : Lines) {
    const size_t Eq = Line.find('=');
    // A line without "=" is a bare name: substr up to npos takes it whole, and its empty value
    // falls back to 1, which means shown.
    const std::string_view Name = std::string_view(Line).substr(0, Eq);
    const std::string_view Value = Eq == std::string::npos ? std::string_view() : std::string_view(Line).substr(Eq + 1);
    if (Name == ToolbarSeparatorName) {
      Items.emplace_back();
      continue;
    }
    // The search runs over the names not yet used, so a second line for the same item finds
    // nothing and is skipped.
    const auto It = std::find(Left.begin(), Left.end(), Name);
    if (It == Left.end()) continue;
    if (StrToIntDef(Value, 1) > 0) Items.push_back(*It);
    // A hidden item is taken out of Left as well; otherwise the final insert would bring it back
    // as an unnamed one.
    Left.erase(It);
  }
  Items.insert(Items.end(), Left.begin(), Left.end());
  return Items;
}

TToolbarItemList CleanItemList(TToolbarItemList Items) {
  TToolbarItemList Clean;
  for (std::string& Name : Items) {
    // Skips a separator that has nothing before it or follows another one: "", A, "", "", B, ""
    // becomes A, "", B, "" here, and the last separator goes below.
    if (Name.empty() && (Clean.empty() || Clean.back().empty())) continue;
    Clean.push_back(std::move(Name));
  }
  // Runs are already down to one separator, so a single pop is enough.
  if (!Clean.empty() && Clean.back().empty()) Clean.pop_back();
  return Clean;
}

std::string ToolbarKey(const IToolbarView* TB) {
  return TB ? TB->ComponentPath() : std::string(UnassignedToolbarKey);
}

// A layout loaded without a version value has version 0 and is dropped when AVersion is 1. A
// layout of a higher version is kept, and its version is still set to AVersion.
void TTBToolBarState::ApplyVersion(int AVersion) {
  if (FVersion < AVersion) FCustomBtns.clear();
  FVersion = AVersion;
}

// ---- TToolbarConfigStore

TTBToolBarState* TToolbarConfigStore::FindState(std::string_view Key) const {
  for (const auto& S : FStates)
    if (SameTextAscii(S->Key(), Key)) return S.get();
  return nullptr;
}

// The states are held by pointer, so the reference returned stays valid while FStates grows, until
// Clear. The key keeps the spelling it was first created with.
TTBToolBarState& TToolbarConfigStore::StateFor(std::string_view Key) {
  if (TTBToolBarState* S = FindState(Key)) return *S;
  FStates.push_back(std::make_unique<TTBToolBarState>(std::string(Key)));
  return *FStates.back();
}

std::string TToolbarConfigStore::KeyOf(const IToolbarView& TB) const {
  // Locking the weak pointer before comparing addresses keeps a new toolbar built at the address
  // of a destroyed one from matching the old pairing.
  for (const TSignature& S : FSignatures)
    if (auto Live = S.Toolbar.lock(); Live.get() == &TB) return S.Signature;
  return ToolbarKey(&TB);
}

// The signature pairings stay, so KeyOf still answers the signature of a live toolbar, although no
// state is found for it until one is loaded or initialised.
void TToolbarConfigStore::Clear() {
  FStates.clear();
}

void TToolbarConfigStore::InitializeToolbar(const std::shared_ptr<IToolbarView>& TB, int AVersion,
                                            std::string_view Signature) {
  if (!TB) return;
  // Pairings of toolbars that are gone are dropped, so that a new toolbar never inherits one.
  std::erase_if(FSignatures, [](const TSignature& S) { return S.Toolbar.expired(); });
  if (!Signature.empty()) {
    const bool Paired = std::any_of(FSignatures.begin(), FSignatures.end(),
                                    [&](const TSignature& S) { return S.Toolbar.lock() == TB; });
    if (!Paired) FSignatures.push_back({std::string(Signature), TB});
  }
  // Without a signature, KeyOf still finds one the toolbar was paired with earlier.
  const std::string Key = Signature.empty() ? KeyOf(*TB) : std::string(Signature);
  TTBToolBarState& State = StateFor(Key);
  // The slots are read before ApplyItems rearranges them, so the default lines hold the layout the
  // toolbar had on entry.
  const std::vector<TToolbarSlot> Slots = TB->Slots();
  State.SetDefaultBtns(ToolbarLayoutLines(Slots));
  // Has to run before the Customized test, as it may empty the custom lines.
  State.ApplyVersion(AVersion);
  if (State.Customized()) TB->ApplyItems(CleanItemList(LayoutToItemList(State.CustomBtns(), Slots)));
}

void TToolbarConfigStore::LoadFromRegPath(TRegistryHive& Hive, std::string_view Path) {
  TRegistry Registry(Hive);
  if (!Registry.OpenKeyReadOnly(Path)) return;
  // Done after the key has opened, so a missing key leaves the present states as they are.
  Clear();
  for (const std::string& Name : Registry.GetValueNames()) {
    if (Name.empty()) continue;
    // A layout and its version are two values of one state: "NotePanel" and "NotePanel#version"
    // both lead to the key "NotePanel". They may come in either order, since StateFor creates the
    // state for whichever is first.
    const bool IsVersion = Name.size() >= ToolbarVersionSuffix.size() && EndsText(ToolbarVersionSuffix, Name);
    const std::string Key = IsVersion ? Name.substr(0, Name.size() - ToolbarVersionSuffix.size()) : Name;
    // Only text is ours: a value of another type (written by something else, or damaged) is left
    // out, and that toolbar keeps its designed layout.
    if (Registry.GetDataType(Name) != TRegDataType::rdString) continue;
    TTBToolBarState& State = StateFor(Key);
    const std::string Data = Registry.ReadString(Name);
    if (IsVersion)
      State.SetVersion(StrToIntDef(Trim(Data), 0));
    else
      State.SetCustomBtns(CommaTextLines(Data));
  }
}

void TToolbarConfigStore::SaveToRegPath(TRegistryHive& Hive, std::string_view Path) const {
  TRegistry Registry(Hive);
  if (!Registry.OpenKey(Path, true)) return;
  for (const auto& S : FStates) {
    // An uncustomised state has no lines, and writing it would store an empty layout.
    if (!S->Customized()) continue;
    Registry.WriteString(S->Key(), LinesCommaText(S->CustomBtns()));
    Registry.WriteString(S->Key() + std::string(ToolbarVersionSuffix), std::to_string(S->Version()));
  }
}

// Hidden items are left out, while separators are taken whatever their value. The list is not
// cleaned, so separators can stand at its ends or side by side.
std::optional<TToolbarItemList> TToolbarConfigStore::GetDefaultButtons(const IToolbarView& TB) const {
  const TTBToolBarState* State = FindState(KeyOf(TB));
  if (!State) return std::nullopt;
  TToolbarItemList Items;
  for (const std::string& Line : State->DefaultBtns()) {
    const size_t Eq = Line.find('=');
    const std::string Name = Line.substr(0, Eq);
    const bool Visible = Eq == std::string::npos || StrToIntDef(Line.substr(Eq + 1), 1) > 0;
    if (Name == ToolbarSeparatorName)
      Items.emplace_back();
    else if (Visible)
      Items.push_back(Name);
  }
  return Items;
}

// FindState is used rather than StateFor, so a toolbar without a state is refused instead of
// getting a new one. Hidden items are stored as "name=0", which keeps LayoutToItemList from
// appending them as unknown to the layout.
bool TToolbarConfigStore::StoreCustomOrder(const IToolbarView& TB) {
  TTBToolBarState* State = FindState(KeyOf(TB));
  if (!State) return false;
  State->SetCustomBtns(ToolbarLayoutLines(TB.Slots()));
  return true;
}

// The layout is read back from the toolbar after the rebuild, so it also covers the items that
// Items does not name. On a false result the toolbar has been rebuilt all the same.
bool TToolbarConfigStore::ApplyCustomItems(IToolbarView& TB, const TToolbarItemList& Items) {
  TB.ApplyItems(CleanItemList(Items));
  return StoreCustomOrder(TB);
}

TToolbarConfigStore& ToolbarConfigStore() {
  // The store has no lock of its own, so access is tied to the main thread.
  AssertMainThread();
  return *FoundationServices().ToolbarConfigs;
}

// ---- TToolbarEditLists

void TToolbarEditLists::Fill(const std::vector<TToolbarSlot>& Slots) {
  FAvailable.clear();
  FCurrent.clear();
  for (const TToolbarSlot& S : Slots) {
    if (S.IsSeparator()) {
      if (S.Visible) FCurrent.push_back({});
    } else {
      (S.Visible ? FCurrent : FAvailable).push_back({S.Name});
    }
  }
  FAvailable.push_back({});
}

// Whether a slot is visible plays no part here: what is not in Right goes to the left list. Right
// is taken as it stands, without cleaning.
void TToolbarEditLists::FillFrom(const TToolbarItemList& Right, const std::vector<TToolbarSlot>& Slots) {
  FAvailable.clear();
  FCurrent.clear();
  for (const std::string& Name : Right) FCurrent.push_back({Name});
  for (const TToolbarSlot& S : Slots)
    if (!S.IsSeparator() && std::find(Right.begin(), Right.end(), S.Name) == Right.end())
      FAvailable.push_back({S.Name});
  FAvailable.push_back({});
}

bool TToolbarEditLists::CanAdd(int AvailableIndex) const noexcept {
  return AvailableIndex >= 0 && AvailableIndex < static_cast<int>(FAvailable.size());
}
bool TToolbarEditLists::CanRemove(int CurrentIndex) const noexcept {
  return CurrentIndex >= 0 && CurrentIndex < static_cast<int>(FCurrent.size());
}
bool TToolbarEditLists::CanMoveUp(int CurrentIndex) const noexcept {
  return CanRemove(CurrentIndex) && CurrentIndex > 0;
}
bool TToolbarEditLists::CanMoveDown(int CurrentIndex) const noexcept {
  return CanRemove(CurrentIndex) && CurrentIndex + 1 < static_cast<int>(FCurrent.size());
}

void TToolbarEditLists::EnsureSeparatorOffered() {
  if (std::none_of(FAvailable.begin(), FAvailable.end(), [](const auto& E) { return E.IsSeparator(); }))
    FAvailable.push_back({});
}

int TToolbarEditLists::Add(int AvailableIndex) {
  return DropOnCurrent(AvailableIndex, -1);
}

int TToolbarEditLists::Remove(int CurrentIndex) {
  return DropOnAvailable(CurrentIndex, -1);
}

int TToolbarEditLists::DropOnCurrent(int AvailableIndex, int At) {
  if (!CanAdd(AvailableIndex)) return -1;
  // A copy, because the erase below would leave a reference pointing at another entry or past the
  // end.
  const TToolbarEditEntry Entry = FAvailable[static_cast<size_t>(AvailableIndex)];
  // The separator entry stays offered.
  if (!Entry.IsSeparator()) FAvailable.erase(FAvailable.begin() + AvailableIndex);
  const int Count = static_cast<int>(FCurrent.size());
  const int Pos = At < 0 || At > Count ? Count : At;
  FCurrent.insert(FCurrent.begin() + Pos, Entry);
  return Pos;
}

// The answer is also -1 when a separator was removed, so the right list may have changed even
// then.
int TToolbarEditLists::DropOnAvailable(int CurrentIndex, int At) {
  if (!CanRemove(CurrentIndex)) return -1;
  const TToolbarEditEntry Entry = FCurrent[static_cast<size_t>(CurrentIndex)];
  FCurrent.erase(FCurrent.begin() + CurrentIndex);
  if (Entry.IsSeparator()) {
    EnsureSeparatorOffered();
    return -1;
  }
  const int Count = static_cast<int>(FAvailable.size());
  const int Pos = At < 0 || At > Count ? Count : At;
  FAvailable.insert(FAvailable.begin() + Pos, Entry);
  return Pos;
}

int TToolbarEditLists::MoveUp(int CurrentIndex) {
  if (!CanMoveUp(CurrentIndex)) return -1;
  std::swap(FCurrent[static_cast<size_t>(CurrentIndex)], FCurrent[static_cast<size_t>(CurrentIndex - 1)]);
  return CurrentIndex - 1;
}

int TToolbarEditLists::MoveDown(int CurrentIndex) {
  if (!CanMoveDown(CurrentIndex)) return -1;
  std::swap(FCurrent[static_cast<size_t>(CurrentIndex)], FCurrent[static_cast<size_t>(CurrentIndex + 1)]);
  return CurrentIndex + 1;
}

int TToolbarEditLists::MoveWithin(int CurrentIndex, int Onto) {
  if (!CanRemove(CurrentIndex)) return -1;
  const int Count = static_cast<int>(FCurrent.size());
  // Target is at most Count - 1, which equals the list's size after the erase, so the insert
  // position is valid even at the end.
  const int Target = Onto < 0 || Onto >= Count ? Count - 1 : Onto;
  if (Target == CurrentIndex) return CurrentIndex;
  const TToolbarEditEntry Entry = FCurrent[static_cast<size_t>(CurrentIndex)];
  // With A, B, C, D, moving 0 onto 2 gives B, C, A, D, and moving 3 onto 1 gives A, D, B, C.
  FCurrent.erase(FCurrent.begin() + CurrentIndex);
  // Moving down it lands after the target (which moved up one place), moving up before it.
  FCurrent.insert(FCurrent.begin() + Target, Entry);
  return Target;
}

// Separators come out as empty names and are not cleaned here; ApplyCustomItems does that.
TToolbarItemList TToolbarEditLists::Result() const {
  TToolbarItemList Items;
  for (const TToolbarEditEntry& E : FCurrent) Items.push_back(E.Name);
  return Items;
}

}  // namespace iw
