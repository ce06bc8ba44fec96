// The style manager: the registry of sheets and schemes, the user's order of the sheets, the style
// options, the text style data of the topic levels and the observers.
#include "model/styles/IWStyleManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "foundation/CfgStore.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "foundation/ScopeExit.h"
#include "model/styles/MindNodeStyleData.h"
#include "model/styles/ModelServiceOwner.h"
#include "platform/MainLoop.h"
#include "platform/SysUtils.h"

namespace iw {

// ---- TStyleOptions

bool TStyleOptions::ComputeDarkStyles() const {
  switch (FStyleColorMode) {
    case scmAutomatic: {
      // Without an appearance source the automatic mode counts as light.
      const IStyleAppearanceSource* Source = FManager.GetAppearanceSource();
      return Source && Source->IsDarkMode();
    }
    case scmLightMode:
      return false;
    case scmDarkMode:
      return true;
  }
  return false;
}

void TStyleOptions::SetStyleColorMode(TStyleColorMode Mode) {
  if (Mode == FStyleColorMode) return;
  FStyleColorMode = Mode;
  // One notification for both changes: every notification rebuilds all sheets and re-applies
  // them to the open maps.
  FDarkStyles = ComputeDarkStyles();
  // Sent even if FDarkStyles kept its value: going from automatic on a dark desktop to scmDarkMode
  // leaves it true, but the mode itself has changed.
  FManager.NotifyOptionsChanged();
}

void TStyleOptions::SetUseClassicStyles(bool Value) {
  if (Value == FUseClassicStyles) return;
  FUseClassicStyles = Value;
  FManager.NotifyOptionsChanged();
}

void TStyleOptions::UpdateDarkStyles() {
  const bool Dark = ComputeDarkStyles();
  // The appearance source may signal without a change of darkness, and in the fixed light and dark
  // modes the result cannot change. Stopping here spares the rebuild of all sheets.
  if (Dark == FDarkStyles) return;
  FDarkStyles = Dark;
  FManager.NotifyOptionsChanged();
}

// ---- TStyleManagerObserver

TStyleManagerObserver::TStyleManagerObserver() : TStyleManagerObserver(StyleManager()) {}

// FManager starts as null because AddObserver reads it to see whether the observer must first
// leave another manager; AddObserver then sets it.
TStyleManagerObserver::TStyleManagerObserver(TStyleManager& Manager) : FManager(nullptr) {
  Manager.AddObserver(this);
}

TStyleManagerObserver::~TStyleManagerObserver() {
  // The manager's destructor sets FManager to null, so an observer that outlives its manager does
  // nothing here.
  if (FManager) FManager->RemoveObserver(this);
}

// ---- TStyleManager

namespace {

std::unique_ptr<TMindNodeStyleData> MakeData(const TStyleDataFactory& Factory, const std::string& FontName,
                                             TDefaultTextFont Font, double BorderWidth) {
  // An empty factory gives the plain data class. The manager's constructor attaches OnChange only
  // after this function has returned, so the values set here are not reported to StyleDataChanged.
  std::unique_ptr<TMindNodeStyleData> Data = Factory ? Factory() : std::make_unique<TMindNodeStyleData>();
  Data->BeginUpdate();
  Data->SetFontName(FontName);
  Data->SetFontSize(Font.Size);
  Data->SetBold(Font.Bold);
  Data->EndUpdate();
  Data->SetDefaultBorderWidth(BorderWidth);
  return Data;
}

// Ties a section name in the settings to the getter of its data object, so LoadSettings and
// SaveSettings walk one table and cannot differ in names. Changing a Name would leave values
// already saved under the old one unread.
struct TDataSection {
  const char* Name;
  TMindNodeStyleData& (TStyleManager::*Data)() const;
};

// The stored data objects in the order they are read and written; the numbering data is not stored.
constexpr TDataSection StoredData[] = {
    {"CentralTheme", &TStyleManager::GetCentralThemeData}, {"MainBranch", &TStyleManager::GetMainBranchData},
    {"SubBranch", &TStyleManager::GetSubBranchData},       {"Text", &TStyleManager::GetTextData},
    {"Outline", &TStyleManager::GetOutlineData},
};

// Builds a nested section name: "Styles" and "Text" give "Styles\Text".
std::string DataSectionName(std::string_view Section, const char* Name) {
  std::string Result(Section);
  Result += '\\';
  Result += Name;
  return Result;
}

}  // namespace

TStyleManager::TStyleManager(const TStyleDataFactory& Factory) {
  FOptions = std::make_unique<TStyleOptions>(*this);
  // Asked once and shared by all data objects, so they start with the same font.
  const std::string Font = GetDefaultFontName();
  FNumberingData = MakeData(Factory, Font, NumberingTextFont, 1.0);
  FCentralThemeData = MakeData(Factory, Font, CentralThemeTextFont, 2.5);
  FPassiveData = MakeData(Factory, Font, PassiveTextFont, 1.0);
  FPassiveData2 = MakeData(Factory, Font, PassiveTextFont, 1.0);
  FMainBranchData = MakeData(Factory, Font, MainBranchTextFont, 1.5);
  FOutlineData = MakeData(Factory, Font, OutlineTextFont, 1.0);
  FSubBranchData = MakeData(Factory, Font, SubBranchTextFont, 1.0);
  FTextData = MakeData(Factory, Font, FreeTextFont, 1.0);
  // The two passive objects are left out, so changes to them are not reported. The destructor
  // detaches the same six; an object added here must be added there too, as the handler holds this
  // manager's address.
  for (TMindNodeStyleData* D : {FNumberingData.get(), FCentralThemeData.get(), FMainBranchData.get(),
                                FOutlineData.get(), FSubBranchData.get(), FTextData.get()})
    D->OnChange = [this](TMindNodeStyleData& Data) { StyleDataChanged(Data); };
}

TStyleManager::~TStyleManager() {
  // The registered callback uses FOptions, so it goes first, before any part of the manager is
  // taken down.
  FAppearanceRegistration.reset();
  // Observers that outlive the manager must not call back into it.
  for (TStyleManagerObserver* O : FObservers) O->FManager = nullptr;
  FObservers.clear();
  // The data objects are freed as members after this body; a change reported from then on would
  // reach a manager that is partly gone.
  for (TMindNodeStyleData* D : {FNumberingData.get(), FCentralThemeData.get(), FMainBranchData.get(),
                                FOutlineData.get(), FSubBranchData.get(), FTextData.get()})
    D->OnChange = nullptr;
}

// Compares addresses and does not touch the observer, so it may be asked about one that has been
// freed since a snapshot was taken.
bool TStyleManager::IsObserver(const TStyleManagerObserver* Observer) const {
  return std::find(FObservers.begin(), FObservers.end(), Observer) != FObservers.end();
}

template <class F>
void TStyleManager::Broadcast(F Call) {
  // Callbacks may add or remove observers, which would upset a walk over the live list. The check
  // before each call skips those that left meanwhile. An exception from one callback ends the
  // round; DeleteStyleSheet needs a stronger promise and does its own walk.
  const std::vector<TStyleManagerObserver*> Snapshot = FObservers;
  for (TStyleManagerObserver* O : Snapshot)
    if (IsObserver(O)) Call(*O);
}

// Like IsObserver, this looks only at the address, so NotifyOptionsChanged can test a sheet that
// may have been deleted since it was copied.
bool TStyleManager::IsRegistered(const TStyleSheet* Sheet) const {
  return Sheet &&
         std::any_of(FStyleSheets.begin(), FStyleSheets.end(), [Sheet](const auto& S) { return S.get() == Sheet; });
}

// ---- Sheets

void TStyleManager::AddStyleSheet(std::unique_ptr<TStyleSheet> Sheet) {
  if (!Sheet) return;
  // Taken before the move empties Sheet; the ordered list and the observers use this plain
  // pointer.
  TStyleSheet* S = Sheet.get();
  FStyleSheets.push_back(std::move(Sheet));
  // A new sheet goes to the end of the user's order. Both lists hold it before the observers are
  // called, so they can look it up at once.
  FOrderedStyleSheets.push_back(S);
  Broadcast([S](TStyleManagerObserver& O) {
    if (O.OnStyleSheetAdded) O.OnStyleSheetAdded(*S);
  });
}

bool TStyleManager::DeleteStyleSheet(TStyleSheet* Sheet) {
  auto It = std::find_if(FStyleSheets.begin(), FStyleSheets.end(), [Sheet](const auto& S) { return S.get() == Sheet; });
  // The search comes first, so a nil or foreign pointer is turned away before it is used. If the
  // file cannot be deleted, nothing has changed yet and the sheet stays registered.
  if (It == FStyleSheets.end() || !Sheet->DeleteFile()) return false;
  std::unique_ptr<TStyleSheet> Owned = std::move(*It);
  // Taken out of both lists before the observers hear, so an observer looking for a replacement
  // cannot get the same sheet again.
  FStyleSheets.erase(It);
  FOrderedStyleSheets.erase(std::remove(FOrderedStyleSheets.begin(), FOrderedStyleSheets.end(), Sheet),
                            FOrderedStyleSheets.end());
  // The next GetDefaultStyleSheet then chooses the first sheet still registered.
  if (FDefaultStyleSheet == Sheet) FDefaultStyleSheet = nullptr;
  // Every observer must hear of it, even after one failed: a map that keeps using the sheet would
  // use it after it is freed. The sheet goes once all have heard, also on failure.
  const std::vector<TStyleManagerObserver*> Snapshot = FObservers;
  ForEachRunningAll(Snapshot, [this, Sheet](TStyleManagerObserver* O) {
    if (IsObserver(O) && O->OnStyleSheetDeleted) O->OnStyleSheetDeleted(*Sheet);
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
  // The legacy key is translated here, so all lookups by key, and old keys in the order file, find
  // the present sheet.
  if (SameTextAscii(Key, LegacyChartStyleSheetKey)) Key = "system.basic-chart";
  for (int I = 0; I < GetStyleSheetCount(); ++I)
    if (SameTextAscii(FStyleSheets[static_cast<size_t>(I)]->GetKey(), Key)) return I;
  return -1;
}

bool TStyleManager::FindStyleSheetIndex(std::string_view Key, int& Index) const {
  Index = IndexOfStyleSheet(Key);
  return Index >= 0;
}

// An unknown key gives the first registered sheet, and nil comes back only when there are no
// sheets. Callers that must tell an unknown key apart use IndexOfStyleSheet or
// FindStyleSheetIndex.
TStyleSheet* TStyleManager::FindStyleSheet(std::string_view Key) const {
  if (FStyleSheets.empty()) return nullptr;
  const int Index = IndexOfStyleSheet(Key);
  return FStyleSheets[static_cast<size_t>(Index < 0 ? 0 : Index)].get();
}

TStyleSheet* TStyleManager::GetDefaultStyleSheet() {
  // The choice is remembered once made, so later registrations do not alter it.
  if (!FDefaultStyleSheet && !FStyleSheets.empty()) FDefaultStyleSheet = FStyleSheets.front().get();
  return FDefaultStyleSheet;
}

void TStyleManager::SetDefaultStyleSheet(TStyleSheet* Sheet) {
  // Nil and unregistered sheets are ignored. Together with the reset in DeleteStyleSheet this
  // keeps the default from pointing at a freed sheet.
  if (IsRegistered(Sheet)) FDefaultStyleSheet = Sheet;
}

// ---- Order

TStyleSheet* TStyleManager::GetOrderedStyleSheet(int Index) const {
  if (Index < 0 || Index >= GetOrderedStyleSheetCount()) RaiseListIndexError(Index);
  return FOrderedStyleSheets[static_cast<size_t>(Index)];
}

int TStyleManager::IndexOfOrderedStyleSheet(const TStyleSheet* Sheet) const {
  auto It = std::find(FOrderedStyleSheets.begin(), FOrderedStyleSheets.end(), Sheet);
  return It == FOrderedStyleSheets.end() ? -1 : static_cast<int>(It - FOrderedStyleSheets.begin());
}

void TStyleManager::MoveStyleSheet(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex) return;
  if (FromIndex < 0 || FromIndex >= GetOrderedStyleSheetCount()) RaiseListIndexError(FromIndex);
  // Both indexes are checked before the list is touched, so a bad one leaves the order whole.
  if (ToIndex < 0 || ToIndex >= GetOrderedStyleSheetCount()) RaiseListIndexError(ToIndex);
  TStyleSheet* Sheet = FOrderedStyleSheets[static_cast<size_t>(FromIndex)];
  FOrderedStyleSheets.erase(FOrderedStyleSheets.begin() + FromIndex);
  // ToIndex is the sheet's final position, counted after the removal. Moving 0 to 2 in A, B, C, D
  // first leaves B, C, D and then gives B, C, A, D. The largest allowed ToIndex equals the
  // shortened list's size, which inserts at the end.
  FOrderedStyleSheets.insert(FOrderedStyleSheets.begin() + ToIndex, Sheet);
  SaveStyleSheetOrder();
}

std::string TStyleManager::GetStyleSheetOrderFileName() const {
  // A name set explicitly comes before the settings folder. With neither, the result is empty:
  // loading then uses the registration order and saving does nothing.
  if (!FOrderFileName.empty()) return FOrderFileName;
  const TAppPaths* Paths = AppPaths();
  return Paths ? Paths->SettingsFolder + StyleSheetOrderFileName : std::string();
}

void TStyleManager::LoadStyleSheetOrder() {
  FOrderedStyleSheets.clear();
  const std::string FileName = GetStyleSheetOrderFileName();
  std::string Text;
  TTextEncodingKind Kind;
  bool Read = false;
  try {
    Read = !FileName.empty() && FileExistsQuiet(FileName) && TryLoadTextFile(FileName, Text, Kind);
  } catch (const Exception&) {
    // An unreadable file counts as an empty one: the registration order.
  }
  if (Read) {
    for (const std::string& Line : SplitLines(Text)) {
      // Keys that match no sheet are skipped, so an order file that still names a deleted sheet
      // does no harm.
      const int Index = IndexOfStyleSheet(Line);
      if (Index < 0) continue;
      TStyleSheet* Sheet = FStyleSheets[static_cast<size_t>(Index)].get();
      // A key written twice by hand must not list its sheet twice.
      if (IndexOfOrderedStyleSheet(Sheet) < 0) FOrderedStyleSheets.push_back(Sheet);
    }
  }
  // Appends the sheets the file did not name, so the order holds each registered sheet once. With
  // A, B, C registered and the lines C, X, C in the file, the result is C, A, B.
  for (const auto& Sheet : FStyleSheets)
    if (IndexOfOrderedStyleSheet(Sheet.get()) < 0) FOrderedStyleSheets.push_back(Sheet.get());
}

void TStyleManager::SaveStyleSheetOrder() const {
  const std::string FileName = GetStyleSheetOrderFileName();
  if (FileName.empty()) return;
  std::vector<std::string> Keys;
  Keys.reserve(FOrderedStyleSheets.size());
  for (const TStyleSheet* Sheet : FOrderedStyleSheets) Keys.push_back(Sheet->GetKey());
  std::error_code Ignored;
  // The settings folder may not exist yet on a first save. The error code overload keeps a failure
  // here from throwing; the write below is then what meets the problem.
  std::filesystem::create_directories(ExtractFilePath(FileName), Ignored);
  SaveStringsUtf8(Keys, FileName);
}

// ---- Colour schemes

void TStyleManager::AddColorScheme(std::unique_ptr<TColorScheme> Scheme) {
  // Unlike a new sheet, a new scheme is not announced to the observers.
  if (Scheme) FColorSchemes.push_back(std::move(Scheme));
}

TColorScheme* TStyleManager::GetColorScheme(int Index) const {
  if (Index < 0 || Index >= GetColorSchemeCount()) RaiseListIndexError(Index);
  return FColorSchemes[static_cast<size_t>(Index)].get();
}

int TStyleManager::IndexOfColorScheme(std::string_view Key) const {
  for (size_t I = 0; I < FColorSchemes.size(); ++I)
    if (SameTextAscii(FColorSchemes[I]->GetKey(), Key)) return static_cast<int>(I);
  return -1;
}

// Falls back like FindStyleSheet: an unknown key gives the first scheme, nil means there are none.
TColorScheme* TStyleManager::GetColorSchemeByKey(std::string_view Key) const {
  if (FColorSchemes.empty()) return nullptr;
  const int Index = IndexOfColorScheme(Key);
  return FColorSchemes[static_cast<size_t>(Index < 0 ? 0 : Index)].get();
}

// ---- Options

void TStyleManager::NotifyOptionsChanged() {
  // The exchange returns the old flag, so Outer is true only for the outermost call. A nested call
  // finds the flag set, gets false and leaves it alone; otherwise the flag would drop while the
  // outer round is still running. The scope exit clears it also when a callback throws.
  const bool Outer = !std::exchange(FNotifyingOptions, true);
  TScopeExit Done([this, Outer] {
    if (Outer) FNotifyingOptions = false;
  });
  // Copied: a sheet's change report may reach code that registers further sheets.
  std::vector<TStyleSheet*> Sheets;
  Sheets.reserve(FStyleSheets.size());
  for (const auto& S : FStyleSheets) Sheets.push_back(S.get());
  // The sheets are updated before the observers are told, so these see sheets that already follow
  // the new options. A sheet removed by an earlier report is skipped.
  for (TStyleSheet* S : Sheets)
    if (IsRegistered(S)) S->OptionsChanged();
  Broadcast([](TStyleManagerObserver& O) {
    if (O.OnOptionsChanged) O.OnOptionsChanged();
  });
}

void TStyleManager::ObserveUIAppearance(IStyleAppearanceSource& Source) {
  // The first source stays until StopObservingUIAppearance is called; a second one is ignored
  // meanwhile.
  if (FAppearanceSource) return;
  // Set before UpdateDarkStyles, which reads it through GetAppearanceSource. Only the address is
  // kept, so the source must live until observing stops.
  FAppearanceSource = &Source;
  FAppearanceRegistration = Source.AddImageSizeObserver([this] { FOptions->UpdateDarkStyles(); });
  // Takes over the present state at once, since the registration brings only later signals.
  FOptions->UpdateDarkStyles();
}

void TStyleManager::StopObservingUIAppearance() {
  // FDarkStyles is not computed again here, so the styles keep their last look. A later
  // computation in automatic mode finds no source and gives light.
  FAppearanceRegistration.reset();
  FAppearanceSource = nullptr;
}

// ---- Text style data

TMindNodeStyleData& TStyleManager::GetDataForLevel(int Level) const {
  // Negative levels count as the central theme. Level 1 is the main branch, and 2, 5 or deeper
  // share the sub-branch data.
  if (Level <= 0) return *FCentralThemeData;
  if (Level == 1) return *FMainBranchData;
  return *FSubBranchData;
}

void TStyleManager::StyleDataChanged(TMindNodeStyleData& Data) {
  // The object is recognised by its address. Text data has an event of its own, outline data is
  // reported to nobody, and the rest, numbering included, is announced as a node style change.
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

std::string TStyleManager::GetDefaultFontName() {
  // The system is asked on first need. An empty answer is not remembered as one, so the next call
  // asks again.
  if (FDefaultFontName.empty()) FDefaultFontName = SystemDefaultFontName();
  return FDefaultFontName;
}

void TStyleManager::LoadSettings(const TConfigStore& Store, std::string_view Section) {
  for (const TDataSection& Item : StoredData) {
    TMindNodeStyleData& Data = (this->*Item.Data)();
    const std::string Name = DataSectionName(Section, Item.Name);
    // The current value serves as the default for each read, so an entry missing from the settings
    // leaves that property unchanged.
    std::string FontName = Trim(Store.ReadString(Name, "fontname", Data.GetFontName()));
    double FontSize = Store.ReadFloat(Name, "fontsize", Data.GetFontSize());
    const bool Bold = Store.ReadBool(Name, "boldfont", Data.IsBold());
    const bool Italic = Store.ReadBool(Name, "italicfont", Data.IsItalic());
    // The settings file is the user's to edit: a blank name or a size no font has keeps or bounds
    // the current value instead of reaching the measuring and drawing code.
    if (FontName.empty()) FontName = Data.GetFontName();
    // Infinity and NaN are sorted out first, because clamp would let a NaN through: its
    // comparisons are all false. Such a size keeps the current one, while a finite one is brought
    // to the nearer bound.
    FontSize =
        std::isfinite(FontSize) ? std::clamp(FontSize, MinDefaultFontSize, MaxDefaultFontSize) : Data.GetFontSize();
    Data.BeginUpdate();
    Data.SetFontName(FontName);
    Data.SetFontSize(FontSize);
    Data.SetBold(Bold);
    Data.SetItalic(Italic);
    Data.EndUpdate();
  }
}

void TStyleManager::SaveSettings(TConfigStore& Store, std::string_view Section) const {
  // The keys and value types must stay the same as in LoadSettings. Border widths are not stored.
  for (const TDataSection& Item : StoredData) {
    const TMindNodeStyleData& Data = (this->*Item.Data)();
    const std::string Name = DataSectionName(Section, Item.Name);
    Store.WriteString(Name, "fontname", Data.GetFontName());
    Store.WriteFloat(Name, "fontsize", Data.GetFontSize());
    Store.WriteBool(Name, "boldfont", Data.IsBold());
    Store.WriteBool(Name, "italicfont", Data.IsItalic());
  }
}

// ---- Observers

void TStyleManager::AddObserver(TStyleManagerObserver* Observer) {
  if (!Observer) return;
  // An observer belongs to one manager at a time. Leaving the old one first matters, because its
  // destructor clears FManager only through its own list. RemoveObserver sets the field to null,
  // so it is assigned after this.
  if (Observer->FManager && Observer->FManager != this) Observer->FManager->RemoveObserver(Observer);
  Observer->FManager = this;
  // Adding the same observer again does not make it hear each event twice.
  if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end()) FObservers.push_back(Observer);
}

void TStyleManager::RemoveObserver(TStyleManagerObserver* Observer) {
  if (!Observer) return;
  // An observer that is not registered must not reach back into a manager that may be gone.
  if (Observer->FManager == this) Observer->FManager = nullptr;
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

// ---- The program-wide manager

namespace {
TStyleDataFactory& GlobalStyleDataFactory() {
  AssertMainThread();
  static TStyleDataFactory Factory;
  return Factory;
}
}  // namespace

void SetStyleDataFactory(TStyleDataFactory Factory) {
  // The fallback manager reads the factory once, when it is built, so this must run before the
  // first StyleManager() call that needs the fallback.
  GlobalStyleDataFactory() = std::move(Factory);
}

TStyleManager& StyleManager() {
  AssertMainThread();
  // The owner is looked up on each call, so the answer can change as owners come and go; an
  // observer stays with the manager it was added to.
  if (const TModelServiceOwner* Owner = TModelServiceOwner::Current()) return Owner->GetStyleManager();
  // Built only when no owner exists at the time of a call, and then kept until the program ends.
  static TStyleManager Instance(GlobalStyleDataFactory());
  return Instance;
}

}  // namespace iw
