// Per-level styles, map styles and the group-border style.
#include "model/styles/MindMapStyling.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "foundation/ClassEx.h"

namespace iw {

namespace {

// Keeps node and relation styles as lists of levels, combines them with cross-link and text styles
// into whole map styles, and holds the look of group borders. A level or sub-style reports its
// change through OnChange to the style that owns it, which passes it on with Changed. Assigning
// one style to another runs inside a TStyleUpdate bracket. A map style gets its sub-styles from
// CreateStyles during Init: one class makes plain ones tied to a parent's, the other makes leveled
// node and relation styles without a parent.
template <class T>
T& LevelAt(const std::vector<std::unique_ptr<T>>& Levels, int Index) {
  if (Index < 0 || Index >= static_cast<int>(Levels.size())) RaiseListIndexError(Index);
  return *Levels[static_cast<size_t>(Index)];
}

// A level outside the list takes the nearest style, where LevelAt raises an error: with three
// levels, 7 gives index 2 and -1 gives index 0. The list must not be empty, because Last would
// then be -1 and clamp needs a range in order.
template <class T>
T& LevelFor(const std::vector<std::unique_ptr<T>>& Levels, int L) {
  const int Last = static_cast<int>(Levels.size()) - 1;
  return *Levels[static_cast<size_t>(std::clamp(L, 0, Last))];
}

// A new last level that reports its changes through OnChange.
template <class T>
void AppendLevelTo(std::vector<std::unique_ptr<T>>& Levels, std::function<void(TElementStyle&)> OnChange) {
  auto Style = std::make_unique<T>();
  Style->SetLevel(static_cast<int>(Levels.size()));
  Style->OnChange = std::move(OnChange);
  Levels.push_back(std::move(Style));
}

// Count levels (Append adds one), each numbered by its index.
template <class T, class TAppend>
void ResizeLevels(std::vector<std::unique_ptr<T>>& Levels, int Count, TAppend Append) {
  while (static_cast<int>(Levels.size()) > Count) Levels.pop_back();
  while (static_cast<int>(Levels.size()) < Count) Append();
  // Renumbering covers the levels that stayed as well, so the numbers match the indexes whatever
  // was done to the list before.
  for (size_t I = 0; I < Levels.size(); ++I) Levels[I]->SetLevel(static_cast<int>(I));
}

// Levels after Index move down one place; the last one is then surplus.
template <class T>
void ShiftLevelsDown(std::vector<std::unique_ptr<T>>& Levels, int Index) {
  for (size_t I = static_cast<size_t>(Index); I + 1 < Levels.size(); ++I) Levels[I]->Assign(*Levels[I + 1]);
}

}  // namespace

// ---- TLeveledStyle

template <class TBase, class TLevel>
TLeveledStyle<TBase, TLevel>::TLeveledStyle() {
  AppendLevel();
}

template <class TBase, class TLevel>
void TLeveledStyle<TBase, TLevel>::AppendLevel() {
  // The callback holds this object's address, so a level must not outlive the style it was
  // appended to.
  AppendLevelTo(FLevels, [this](TElementStyle&) { this->Changed(); });
}

template <class TBase, class TLevel>
TLevel& TLeveledStyle<TBase, TLevel>::GetLevelStyle(int Index) const {
  return LevelAt(FLevels, Index);
}

template <class TBase, class TLevel>
TLevel& TLeveledStyle<TBase, TLevel>::GetStyleForLevel(int L) const {
  return LevelFor(FLevels, L);
}

template <class TBase, class TLevel>
void TLeveledStyle<TBase, TLevel>::SetLevelCount(int Count) {
  // A count below 1 is ignored, so the one level made by the constructor is the least there can
  // be; GetStyleForLevel and Clear rely on it.
  if (Count < 1 || Count == GetLevelCount()) return;
  TStyleUpdate Update(*this);
  ResizeLevels(FLevels, Count, [this] { AppendLevel(); });
  this->Changed();
}

template <class TBase, class TLevel>
bool TLeveledStyle<TBase, TLevel>::DeleteLevel(int Index) {
  const int Count = GetLevelCount();
  if (Count <= 1 || Index < 0 || Index >= Count) return false;
  TStyleUpdate Update(*this);
  // The contents move, not the objects: deleting index 1 of four copies level 2 into 1 and 3 into
  // 2, and SetLevelCount(3) then drops the last object. A reference to a level therefore shows the
  // next level's values afterwards, and one to the last level dangles.
  ShiftLevelsDown(FLevels, Index);
  SetLevelCount(Count - 1);
  return true;
}

template <class TBase, class TLevel>
bool TLeveledStyle<TBase, TLevel>::HasAssignedValues() const {
  return std::any_of(FLevels.begin(), FLevels.end(), [](const auto& S) { return S->HasAssignedValues(); });
}

template <class TBase, class TLevel>
void TLeveledStyle<TBase, TLevel>::Assign(const TBase& Source) {
  const auto* Src = dynamic_cast<const TLeveledStyle*>(&Source);
  // A source that is not leveled in the same way leaves this style unchanged.
  if (!Src || Src == this) return;
  TStyleUpdate Update(*this);
  // The counts must agree first, since the loop reads both lists by the same index.
  SetLevelCount(Src->GetLevelCount());
  for (int I = 0; I < GetLevelCount(); ++I) GetLevelStyle(I).Assign(Src->GetLevelStyle(I));
}

template <class TBase, class TLevel>
void TLeveledStyle<TBase, TLevel>::Clear() {
  TStyleUpdate Update(*this);
  SetLevelCount(1);
  FLevels[0]->Clear();
}

// The member templates are defined in this source file, so the instances other files link against
// have to be named here.
template class TLeveledStyle<TNodeStyleBase, TNodeStyle>;
template class TLeveledStyle<TRelationStyleBase, TRelationStyle>;

// ---- TMindMapStyleBase

TMindMapStyleBase::TMindMapStyleBase(TMindMapStyleBase* Parent) : FParent(Parent) {}

TMindMapStyleBase::~TMindMapStyleBase() {
  // The sub-styles must not call back into a style that is half destroyed.
  for (TElementStyle* S : std::initializer_list<TElementStyle*>{FNodeStyle.get(), FRelationStyle.get(),
                                                                FCrossLinkStyle.get(), FTextStyle.get()})
    if (S) S->OnChange = nullptr;
}

// Called from the constructors of the derived classes, because a virtual call from the base
// constructor would not reach their CreateStyles.
void TMindMapStyleBase::Init() {
  CreateStyles();
  // Done before the callbacks are attached, so setting up the cross links reports no change.
  DeriveCrossLinkStyle();
  FNodeStyle->OnChange = [this](TElementStyle&) { NodeStyleChanged(); };
  FRelationStyle->OnChange = [this](TElementStyle&) { Changed(); };
  FCrossLinkStyle->OnChange = [this](TElementStyle&) { Changed(); };
  FTextStyle->OnChange = [this](TElementStyle&) { Changed(); };
}

void TMindMapStyleBase::DeriveCrossLinkStyle() {
  // Cross links follow the line style the relations have at level 0; later changes of the relation
  // style do not come through here by themselves.
  FCrossLinkStyle->InitCrossLinkStyle(FRelationStyle->ValueAt<TRelationStyleAttr::rsaLineStyle>(0), true);
}

TColor TMindMapStyleBase::GetBackgroundColor() const {
  // The getter goes along with the parent, so that the lookup can repeat there. FParent is not
  // owned and has to stay alive as long as this style.
  return FBackgroundColor.Effective(FParent, &TMindMapStyleBase::GetBackgroundColor);
}

bool TMindMapStyleBase::UsesDefaultCheckboxColor() const {
  // An assigned clNone counts as no colour: the default holds for an undefined value and for
  // clNone, and only a defined real colour turns it off.
  return !(IsDefined(TMapStyleAttr::msaCheckboxColor) && GetCheckboxColor() != clNone);
}

bool TMindMapStyleBase::UsesDefaultNoteIndicatorColor() const {
  return !(IsDefined(TMapStyleAttr::msaNoteIndicatorColor) && GetNoteIndicatorColor() != clNone);
}

bool TMindMapStyleBase::HasAssignedValues() const {
  return !GetAssignedFlags().Empty() || FCrossLinkStyle->HasAssignedValues() || FRelationStyle->HasAssignedValues() ||
         FNodeStyle->HasAssignedValues() || FTextStyle->HasAssignedValues();
}

TMapStyleAttrs TMindMapStyleBase::GetAssignedFlags() const {
  return AssignedAttrs<TMapStyleAttr>(Values(*this));
}

void TMindMapStyleBase::SetAssignedFlags(TMapStyleAttrs Attrs) {
  // Attrs is the complete new set here, while SetAssigned changes just the attributes it is given.
  ChangedIf(SetAssignedAttrs(Values(*this), Attrs));
}

void TMindMapStyleBase::SetAssigned(TMapStyleAttrs Attrs, bool Value) {
  ChangedIf(SetAttrsAssigned(Values(*this), Attrs, Value));
}

void TMindMapStyleBase::NodeStyleChanged() {
  Changed();
  if (IsUpdating()) {
    // Inside a bracket the node event is only remembered; SetUpdateState sends it once at the end,
    // however many node changes there were.
    FNodeStyleChangePending = true;
    return;
  }
  if (OnNodeStyleChange) OnNodeStyleChange(*FNodeStyle);
}

void TMindMapStyleBase::SetUpdateState(bool Updating) {
  if (Updating) {
    FNodeStyleChangePending = false;
    TElementStyle::SetUpdateState(true);
    return;
  }
  if (std::exchange(FNodeStyleChangePending, false)) {
    // NodeStyleChanged calls Changed itself, so the general change still pending is dropped to
    // avoid reporting it twice. This needs IsUpdating to be false by now, or the node event would
    // merely be marked pending again.
    FPendingChange = false;
    NodeStyleChanged();
    return;
  }
  TElementStyle::SetUpdateState(false);
}

void TMindMapStyleBase::Assign(const TMindMapStyleBase& Source) {
  if (&Source == this) return;
  TStyleUpdate Update(*this);
  SetAssignedFlags(Source.GetAssignedFlags());
  // Attr carries the attribute in its type, so Attr() is a constant that can serve as the template
  // argument.
  TFields::ForEach(*this, [&](auto Attr, const auto&) { Set<Attr()>(Source.Value<Attr()>()); });
  FNodeStyle->Assign(*Source.FNodeStyle);
  FRelationStyle->Assign(*Source.FRelationStyle);
  FCrossLinkStyle->Assign(*Source.FCrossLinkStyle);
  FTextStyle->Assign(*Source.FTextStyle);
}

void TMindMapStyleBase::WriteDefaults() {
  // The fields are written directly, so these defaults report no change of their own.
  FBackgroundColor = TStyleValue<TColor>(clWhite);
  FCheckboxColor = TStyleValue<TColor>(clNone);
  FNoteIndicatorColor = TStyleValue<TColor>(clNone);
  FConnectionStyle = TStyleValue<TMapConnectionStyle>(mcsCentered);
}

void TMindMapStyleBase::Clear() {
  WriteDefaults();
  FRelationStyle->Clear();
  FCrossLinkStyle->Clear();
  // Has to follow both clears: it reads the relations' line style after the reset, and clearing
  // the cross links later would undo what it sets.
  DeriveCrossLinkStyle();
  FNodeStyle->Clear();
  FTextStyle->Clear();
}

// ---- TMindMapStyle

TMindMapStyle::TMindMapStyle(TMindMapStyleBase* Parent) : TMindMapStyleBase(Parent) {
  Init();
}

void TMindMapStyle::CreateStyles() {
  TMindMapStyleBase* P = GetParent();
  // Each sub-style is given its counterpart in the parent map style, or null when there is no
  // parent.
  FNodeStyle = std::make_unique<TNodeStyle>(P ? &P->GetNodeStyleBase() : nullptr);
  FRelationStyle = std::make_unique<TRelationStyle>(P ? &P->GetRelationStyleBase() : nullptr);
  FCrossLinkStyle = std::make_unique<TRelationStyle>(P ? &P->GetCrossLinkStyle() : nullptr);
  FTextStyle = std::make_unique<TTextStyle>(P ? &P->GetTextStyle() : nullptr);
}

TNodeStyle& TMindMapStyle::GetNodeStyle() const {
  // The cast holds because CreateStyles of this class puts a TNodeStyle there.
  return static_cast<TNodeStyle&>(*FNodeStyle);
}
TRelationStyle& TMindMapStyle::GetRelationStyle() const {
  return static_cast<TRelationStyle&>(*FRelationStyle);
}

// ---- TLeveledMindMapStyle

TLeveledMindMapStyle::TLeveledMindMapStyle() : TMindMapStyleBase(nullptr) {
  Init();
}

void TLeveledMindMapStyle::CreateStyles() {
  FNodeStyle = std::make_unique<TLeveledNodeStyle>();
  FRelationStyle = std::make_unique<TLeveledRelationStyle>();
  // Cross links and texts have a single style even in a leveled map style.
  FCrossLinkStyle = std::make_unique<TRelationStyle>();
  FTextStyle = std::make_unique<TTextStyle>();
}

TLeveledNodeStyle& TLeveledMindMapStyle::GetNodeStyle() const {
  return static_cast<TLeveledNodeStyle&>(*FNodeStyle);
}
TLeveledRelationStyle& TLeveledMindMapStyle::GetRelationStyle() const {
  return static_cast<TLeveledRelationStyle&>(*FRelationStyle);
}

// ---- TNodeGroupStyle

void TNodeGroupStyle::SetBorderStyle(TNodeGroupBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Changed();
}

void TNodeGroupStyle::SetBorderWidth(double Value) {
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  Changed();
}

void TNodeGroupStyle::SetFillColor(TColor Value) {
  if (FFillColor == Value) return;
  FFillColor = Value;
  Changed();
}

void TNodeGroupStyle::SetPadding(int Value) {
  // Clamping comes before the comparison, so 25 on a padding of 20 becomes 20 and reports nothing.
  Value = std::clamp(Value, -4, 20);
  if (FPadding == Value) return;
  FPadding = Value;
  Changed();
}

void TNodeGroupStyle::SetStrokeColor(TColor Value) {
  if (FStrokeColor == Value) return;
  FStrokeColor = Value;
  Changed();
}

void TNodeGroupStyle::SetStrokeStyle(TBorderStrokeStyle Value) {
  if (FStrokeStyle == Value) return;
  FStrokeStyle = Value;
  Changed();
}

void TNodeGroupStyle::Assign(const TNodeGroupStyle& Source) {
  if (&Source == this) return;
  TStyleUpdate Update(*this);
  SetBorderStyle(Source.FBorderStyle);
  SetBorderWidth(Source.FBorderWidth);
  SetFillColor(Source.FFillColor);
  SetPadding(Source.FPadding);
  SetStrokeColor(Source.FStrokeColor);
  SetStrokeStyle(Source.FStrokeStyle);
}

}  // namespace iw
