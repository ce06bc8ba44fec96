// Colour schemes, style sheets and the style manager.
#include "model/IWStyleManager.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "model/IWMindMaps.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWMindMapsRelations.h"
#include "model/MindNodeStyleData.h"
#include "platform/SysUtils.h"

namespace iw {

// ---- Colour schemes

void TColorScheme::AssignColors(TMindMapNode&) {}
// The base scheme answers with fixed colours whatever the argument, and its AssignColors leaves
// topics untouched.
TColor TColorScheme::GetFillColor(int) const {
  return clWhite;
}
TColor TColorScheme::GetStrokeColor(int) const {
  return 0x181818;
}

TSimpleColorScheme::TSimpleColorScheme(std::string Key, TColor Fill, TColor Stroke)
    : FillColor(Fill), StrokeColor(Stroke), FKey(std::move(Key)) {}

// Gives every topic the same three colours regardless of level. They go into the palette, where
// TMindMapRelation::GetLineColor finds the stroke for lines without a colour of their own.
void TSimpleColorScheme::AssignColors(TMindMapNode& Node) {
  Node.SetPaletteFillColor(FillColor);
  Node.SetPaletteStrokeColor(StrokeColor);
  Node.SetPaletteTextColor(TextColor);
}

TColor TSimpleColorScheme::GetFillColor(int) const {
  return FillColor;
}
TColor TSimpleColorScheme::GetStrokeColor(int) const {
  return StrokeColor;
}

// ---- TStyleSheet

TStyleSheet::TStyleSheet(std::string Key, std::string_view ColorSchemeKey, TNodeBorderStyle Shape,
                         TRelationLineStyle LineStyle)
    : FKey(std::move(Key)) {
  SetLineStyle(LineStyle);
  // An unknown key does not leave the sheet without a scheme: GetColorSchemeByKey falls back to
  // the first one. Schemes therefore have to be registered before the sheets that name them.
  if (!ColorSchemeKey.empty()) FColorScheme = StyleManager().GetColorSchemeByKey(ColorSchemeKey);
  GetTopicStyle().SetBorderStyle(Shape);
  // Without a scheme the text colour is 0.
  SetTextColor(FColorScheme ? FColorScheme->TextColor : 0);
}

// The scheme's background takes precedence over the one in the sheet's own style.
TColor TStyleSheet::GetBackgroundColor() const {
  return FColorScheme ? FColorScheme->BackgroundColor : TLeveledMindMapStyle::GetBackgroundColor();
}

// The sheet's topic settings live in the level 0 style; GetHierarchicalRelationStyle does the same
// for lines.
TNodeStyle& TStyleSheet::GetTopicStyle() const {
  return GetNodeStyle().GetLevelStyle(0);
}

TRelationStyle& TStyleSheet::GetHierarchicalRelationStyle() const {
  return GetRelationStyle().GetLevelStyle(0);
}

TRelationLineStyle TStyleSheet::GetLineStyle() const {
  return GetHierarchicalRelationStyle().GetLineStyle();
}

// Sets parent lines and cross links together; GetLineStyle reads back the parent line's value.
void TStyleSheet::SetLineStyle(TRelationLineStyle LineStyle) {
  GetHierarchicalRelationStyle().SetLineStyle(LineStyle);
  GetCrossLinkStyle().SetCrossLinkLineStyle(LineStyle, true);
}

void TStyleSheet::SetTextColor(TColor Color) {
  GetTextStyle().SetTextColor(Color);
}

void TStyleSheet::ApplyTo(TMindMap& Map) {
  // Held until the end of the method, so the update spans the style assignment and the walk over
  // all branches.
  TMapUpdate Update(Map);
  Map.GetLeveledStyle().Assign(*this);
  // Done once, ahead of the first AssignColors of the walk, and not again for each central theme.
  if (FColorScheme) FColorScheme->ResetAssignment();
  // Copied: applying may not change the list, but a listener could.
  const std::vector<TMindMapNode*> Themes = Map.CentralThemes();
  for (TMindMapNode* Theme : Themes) ApplyToBranch(*Theme);
}

void TStyleSheet::ApplyToBranch(TMindMapNode& Node) {
  // Parents before children, without recursion: branches read from files can be very deep.
  std::vector<TMindMapNode*> Stack{&Node};
  while (!Stack.empty()) {
    TMindMapNode* N = Stack.back();
    Stack.pop_back();
    ApplyToNode(*N);
    const auto& Children = N->Children();
    // Pushed in reverse so that the first child is popped first: children A, B, C go on as C, B,
    // A, and A's whole branch is finished before B. Schemes thus see topics in document order.
    for (auto It = Children.rbegin(); It != Children.rend(); ++It) Stack.push_back(*It);
  }
}

void TStyleSheet::ApplyToNode(TMindMapNode& Node) {
  if (FColorScheme) FColorScheme->AssignColors(Node);
  ApplyLevel(Node);
}

// Takes the level from the topic's place in the tree and gives it to the topic, its parent line
// and its style data alike. A topic moved to another depth needs this again. The style data is
// owned by the manager and shared by all topics of that level group.
void TStyleSheet::ApplyLevel(TMindMapNode& Node) {
  const int Level = Node.GetLevel();
  Node.SetStyleLevel(Level);
  Node.GetParentRelation().GetStyle().SetNodeLevel(Level);
  Node.SetStyleData(&StyleManager().GetDataForLevel(Level));
}

// ---- TStyleManagerObserver

TStyleManagerObserver::TStyleManagerObserver() {
  StyleManager().AddObserver(this);
}

TStyleManagerObserver::~TStyleManagerObserver() {
  // An observer can outlive the static manager at program end. StyleManager() would then return a
  // destroyed object, while this pointer is null by that time.
  if (TStyleManager* M = StyleManagerIfAlive()) M->RemoveObserver(this);
}

// ---- TStyleManager

namespace {

// Points to the first manager constructed and goes back to null in its destructor. A plain pointer
// has no destructor of its own, so it can still be read during shutdown.
TStyleManager* GStyleManager = nullptr;

std::unique_ptr<TMindNodeStyleData> MakeData(const TStyleDataFactory& Factory, double Size, bool Bold,
                                             double BorderWidth) {
  // An empty factory falls back to the plain data class.
  std::unique_ptr<TMindNodeStyleData> Data = Factory ? Factory() : std::make_unique<TMindNodeStyleData>();
  Data->BeginUpdate();
  Data->SetFontSize(Size);
  Data->SetBold(Bold);
  Data->EndUpdate();
  Data->SetDefaultBorderWidth(BorderWidth);
  return Data;
}

}  // namespace

TStyleManager::TStyleManager(const TStyleDataFactory& Factory) {
  FNumberingData = MakeData(Factory, 9, false, 1.0);
  FCentralThemeData = MakeData(Factory, 15, true, 2.5);
  FPassiveData = MakeData(Factory, 10, false, 1.0);
  FPassiveData2 = MakeData(Factory, 10, false, 1.0);
  FMainBranchData = MakeData(Factory, 12, true, 1.5);
  FOutlineData = MakeData(Factory, 9, true, 1.0);
  FSubBranchData = MakeData(Factory, 10, false, 1.0);
  FTextData = MakeData(Factory, 10, false, 1.0);
  // Hooked up only after MakeData has set the initial values, so those raise no broadcast. The two
  // passive sets are not in the list, so their changes are not announced.
  for (TMindNodeStyleData* D : {FNumberingData.get(), FCentralThemeData.get(), FMainBranchData.get(),
                                FOutlineData.get(), FSubBranchData.get(), FTextData.get()})
    D->OnChange = [this](TMindNodeStyleData& Data) { StyleDataChanged(Data); };
  if (!GStyleManager) GStyleManager = this;
}

TStyleManager::~TStyleManager() {
  if (GStyleManager == this) GStyleManager = nullptr;
}

template <class F>
void TStyleManager::Broadcast(F Call) {
  // Callbacks may add or remove observers, which would invalidate iteration over FObservers. The
  // loop runs over a copy and looks each entry up again, so one removed meanwhile, perhaps already
  // destroyed, is not called. One added meanwhile waits for the next broadcast.
  const std::vector<TStyleManagerObserver*> Snapshot = FObservers;
  for (TStyleManagerObserver* O : Snapshot)
    if (std::find(FObservers.begin(), FObservers.end(), O) != FObservers.end()) Call(*O);
}

void TStyleManager::AddStyleSheet(std::unique_ptr<TStyleSheet> Sheet) {
  // Taken before the move, which leaves Sheet empty.
  TStyleSheet* S = Sheet.get();
  FStyleSheets.push_back(std::move(Sheet));
  Broadcast([S](TStyleManagerObserver& O) {
    if (O.OnStyleSheetAdded) O.OnStyleSheetAdded(*S);
  });
}

bool TStyleManager::DeleteStyleSheet(TStyleSheet* Sheet) {
  auto It = std::find_if(FStyleSheets.begin(), FStyleSheets.end(), [Sheet](const auto& S) { return S.get() == Sheet; });
  // The order matters: a pointer that is not in the list is rejected before it is dereferenced. If
  // the file cannot be deleted, the sheet stays registered.
  if (It == FStyleSheets.end() || !Sheet->DeleteFile()) return false;
  // Keeps the sheet alive until the method returns, so observers can still read it although it has
  // already left the list and is no longer the default.
  std::unique_ptr<TStyleSheet> Owned = std::move(*It);
  FStyleSheets.erase(It);
  if (FDefaultStyleSheet == Sheet) FDefaultStyleSheet = nullptr;
  Broadcast([Sheet](TStyleManagerObserver& O) {
    if (O.OnStyleSheetDeleted) O.OnStyleSheetDeleted(*Sheet);
  });
  return true;
}

void TStyleManager::NotifyStyleSheetChanged(TStyleSheet& Sheet) {
  Broadcast([&Sheet](TStyleManagerObserver& O) {
    if (O.OnStyleSheetChanged) O.OnStyleSheetChanged(Sheet);
  });
}

TStyleSheet* TStyleManager::GetStyleSheet(int Index) const {
  if (Index < 0 || Index >= GetStyleSheetCount()) RaiseListIndexError(Index);
  return FStyleSheets[static_cast<size_t>(Index)].get();
}

int TStyleManager::IndexOfStyleSheet(std::string_view Key) const {
  // This doubled prefix is accepted as another spelling of the same key. The comparison below
  // ignores ASCII case.
  if (SameTextAscii(Key, "system.system.basic-chart")) Key = "system.basic-chart";
  for (int I = 0; I < GetStyleSheetCount(); ++I)
    if (SameTextAscii(FStyleSheets[static_cast<size_t>(I)]->GetKey(), Key)) return I;
  return -1;
}

// An unknown key yields the first sheet, and null comes back only when there are none. Use
// IndexOfStyleSheet to find out whether a key exists.
TStyleSheet* TStyleManager::FindStyleSheet(std::string_view Key) const {
  if (FStyleSheets.empty()) return nullptr;
  const int Index = IndexOfStyleSheet(Key);
  return FStyleSheets[static_cast<size_t>(Index < 0 ? 0 : Index)].get();
}

TStyleSheet* TStyleManager::GetDefaultStyleSheet() {
  // The first sheet is chosen on demand and then remembered, so sheets added later do not change
  // the default.
  if (!FDefaultStyleSheet && !FStyleSheets.empty()) FDefaultStyleSheet = FStyleSheets.front().get();
  return FDefaultStyleSheet;
}

void TStyleManager::SetDefaultStyleSheet(TStyleSheet* Sheet) {
  // Only registered sheets are accepted, which also means that null does not clear the default.
  if (std::any_of(FStyleSheets.begin(), FStyleSheets.end(), [Sheet](const auto& S) { return S.get() == Sheet; }))
    FDefaultStyleSheet = Sheet;
}

void TStyleManager::AddColorScheme(std::unique_ptr<TColorScheme> Scheme) {
  FColorSchemes.push_back(std::move(Scheme));
}

int TStyleManager::IndexOfColorScheme(std::string_view Key) const {
  for (size_t I = 0; I < FColorSchemes.size(); ++I)
    if (SameTextAscii(FColorSchemes[I]->GetKey(), Key)) return static_cast<int>(I);
  return -1;
}

TColorScheme* TStyleManager::GetColorSchemeByKey(std::string_view Key) const {
  if (FColorSchemes.empty()) return nullptr;
  const int Index = IndexOfColorScheme(Key);
  return FColorSchemes[static_cast<size_t>(Index < 0 ? 0 : Index)].get();
}

// Level 0 and below use the central theme's data, level 1 the main branch's, and everything deeper
// shares one set.
TMindNodeStyleData& TStyleManager::GetDataForLevel(int Level) const {
  if (Level <= 0) return *FCentralThemeData;
  if (Level == 1) return *FMainBranchData;
  return *FSubBranchData;
}

// Text data has its own event and outline data raises none. The remaining hooked sets, including
// numbering, all end in the node event, which does not say which of them changed.
void TStyleManager::StyleDataChanged(TMindNodeStyleData& Data) {
  if (&Data == FTextData.get()) {
    Broadcast([](TStyleManagerObserver& O) {
      if (O.OnTextStyleDataChanged) O.OnTextStyleDataChanged();
    });
    return;
  }
  if (&Data == FOutlineData.get()) return;
  Broadcast([](TStyleManagerObserver& O) {
    if (O.OnNodeStyleDataChanged) O.OnNodeStyleDataChanged();
  });
}

void TStyleManager::AddObserver(TStyleManagerObserver* Observer) {
  // Registering twice has no effect, so an observer is called once per broadcast.
  if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end()) FObservers.push_back(Observer);
}

void TStyleManager::RemoveObserver(TStyleManagerObserver* Observer) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

namespace {
// A local static is built on first use, so the factory can be set even while other static objects
// are still being initialised.
TStyleDataFactory& GlobalStyleDataFactory() {
  static TStyleDataFactory Factory;
  return Factory;
}
}  // namespace

// Has to run before the first StyleManager() call: the manager reads the factory once, in its
// constructor, and a later change does not affect it.
void SetStyleDataFactory(TStyleDataFactory Factory) {
  GlobalStyleDataFactory() = std::move(Factory);
}

TStyleManager& StyleManager() {
  static TStyleManager Instance(GlobalStyleDataFactory());
  return Instance;
}

// Unlike StyleManager(), this never creates the manager: it is null before the first use and again
// after destruction.
TStyleManager* StyleManagerIfAlive() noexcept {
  return GStyleManager;
}

}  // namespace iw
