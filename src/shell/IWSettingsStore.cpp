// The settings store.
#include "shell/IWSettingsStore.h"

#include <exception>
#include <utility>

#include "editor/EditorOptions.h"
#include "editor/IWMindMapViewer.h"
#include "editor/SnapEngines.h"
#include "editor/SpellCheckers.h"
#include "editor/ViewCompanions.h"
#include "foundation/CfgStore.h"
#include "foundation/ClassEx.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/TB2Config.h"
#include "model/basics/MarkDownParsers.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "shell/ShellServices.h"

namespace iw {

namespace {

// One section of the configuration store as the markdown switch reads and writes it.
class TConfigSection : public ISettingsSection {
 public:
  // Keeps a reference to the store but its own copy of the section name, so the store must outlive
  // this object while the name passed in need not. The markdown row makes one for a single load or
  // save.
  TConfigSection(TConfigStore& Config, std::string_view Section) : FConfig(Config), FSection(Section) {}
  bool ReadValue(std::string_view Name, std::string& Value) const override {
    // The existence test tells a missing value from one stored as empty text: a missing one
    // answers false and leaves Value as the caller set it, a stored "" answers true.
    if (!FConfig.Store().ValueExists(FSection, Name)) return false;
    Value = FConfig.ReadString(FSection, Name, "");
    return true;
  }
  void WriteValue(std::string_view Name, std::string_view Value) override {
    FConfig.WriteString(FSection, Name, Value);
  }

 private:
  TConfigStore& FConfig;
  std::string FSection;
};

// Answers the slot itself by reference, so that the functions at the end can fill, replace and
// empty it.
std::unique_ptr<TIWSettingsStorer>& SettingsStorerHolder() {
  return ShellServices().SettingsStorer;
}

}  // namespace

// The built-in rows are installed here, so a handler set later with SetRowHandler replaces the
// built-in one for its row.
TIWSettingsStorer::TIWSettingsStorer(TRegistryHive& Hive, std::string Root)
    : FHive(Hive), FRoot(std::move(Root)), FCustomColors(TIStringList::Create()) {
  InstallBuiltInRows();
}

// Destruction stores nothing; changes reach the registry only through an earlier SaveSettings.
TIWSettingsStorer::~TIWSettingsStorer() = default;

// With the root "A\B" and the name "C" the result is "A\B\C". The separator is added
// unconditionally, so the root is given without one at its end.
std::string TIWSettingsStorer::SubkeyPath(std::string_view Name) const {
  std::string Path = FRoot;
  Path += '\\';
  Path += Name;
  return Path;
}

// Made on first use and then kept, so the node style, custom colour and markdown rows all work on
// one store over the same root.
TConfigStore& TIWSettingsStorer::Config() {
  if (!FConfig) FConfig = std::make_unique<TConfigStore>(std::make_unique<TRegistryStore>(FHive, FRoot));
  return *FConfig;
}

// Replaces the load and the save half together and leaves the row's Loaded mark alone: a handler
// set after LoadSettings is not run for loading until the next load, but its save half counts at
// once if the row had loaded.
void TIWSettingsStorer::SetRowHandler(TSettingsRow Row, TSettingsRowHandler Handler) {
  FRows[Index(Row)].Handler = std::move(Handler);
}

void TIWSettingsStorer::InstallBuiltInRows() {
  SetRowHandler(TSettingsRow::srFormStore, {[](TIWSettingsStorer& S) {
                                              TRegistry Registry(S.Hive());
                                              // Loading opens the key read-only and leaves the
                                              // form states untouched when that fails; saving
                                              // passes true to have a missing key created.
                                              if (Registry.OpenKeyReadOnly(S.SubkeyPath(FormStoreKey)))
                                                FormStateStore().LoadFromRegistry(Registry);
                                            },
                                            [](TIWSettingsStorer& S) {
                                              TRegistry Registry(S.Hive());
                                              if (Registry.OpenKey(S.SubkeyPath(FormStoreKey), true))
                                                FormStateStore().SaveToRegistry(Registry);
                                            }});
  SetRowHandler(
      TSettingsRow::srToolbars,
      {[](TIWSettingsStorer& S) { ToolbarConfigStore().LoadFromRegPath(S.Hive(), S.SubkeyPath(ToolbarsKey)); },
       [](TIWSettingsStorer& S) { ToolbarConfigStore().SaveToRegPath(S.Hive(), S.SubkeyPath(ToolbarsKey)); }});
  SetRowHandler(TSettingsRow::srNodeStyles,
                {[](TIWSettingsStorer& S) { StyleManager().LoadSettings(S.Config(), NodeStylesSection); },
                 [](TIWSettingsStorer& S) { StyleManager().SaveSettings(S.Config(), NodeStylesSection); }});
  SetRowHandler(TSettingsRow::srCustomColors,
                {[](TIWSettingsStorer& S) {
                   // The list lives as long as the storer, so a repeated load has to start from an
                   // empty one.
                   S.CustomColors().Clear();
                   S.Config().ReadSectionValues(CustomColorsSection, S.CustomColors());
                 },
                 [](TIWSettingsStorer& S) { S.Config().WriteSectionValues(CustomColorsSection, &S.CustomColors()); }});
  SetRowHandler(TSettingsRow::srMarkDown, {[](TIWSettingsStorer& S) {
                                             TConfigSection Section(S.Config(), MarkDownSectionName);
                                             MarkDownProperties().LoadFrom(Section);
                                           },
                                           [](TIWSettingsStorer& S) {
                                             TConfigSection Section(S.Config(), MarkDownSectionName);
                                             MarkDownProperties().SaveTo(Section);
                                           }});
  // The language is read early in the start-up, when the texts are loaded; only its save is here.
  SetRowHandler(TSettingsRow::srUILanguage,
                {nullptr, [](TIWSettingsStorer& S) { TranslationManager().SaveLanguageSetting(S.Root()); }});
  SetRowHandler(TSettingsRow::srEditorOptions, {[](TIWSettingsStorer& S) { S.LoadEditorOptions(); },
                                                [](TIWSettingsStorer& S) { S.SaveEditorOptions(); }});
  SetRowHandler(TSettingsRow::srImageOptions, {[](TIWSettingsStorer& S) {
                                                 TDictionary Section;
                                                 // A missing section gives an empty dictionary, not
                                                 // an error, so the options object is still called
                                                 // and decides what absent values mean.
                                                 S.ReadSection(Section, ImageOptionsSection);
                                                 ImageStoreOptions().LoadFromDictionary(Section);
                                               },
                                               [](TIWSettingsStorer& S) {
                                                 TDictionary Section;
                                                 ImageStoreOptions().SaveToDictionary(Section);
                                                 S.WriteSection(Section, ImageOptionsSection);
                                               }});
  SetRowHandler(TSettingsRow::srSnapEngine, {[](TIWSettingsStorer& S) {
                                               TDictionary Section;
                                               S.ReadSection(Section, SnapEngineSection);
                                               SnapEngineOptions().LoadSettings(Section);
                                             },
                                             [](TIWSettingsStorer& S) {
                                               TDictionary Section;
                                               SnapEngineOptions().SaveSettings(Section);
                                               S.WriteSection(Section, SnapEngineSection);
                                             }});
}

// The editor's preferences and the program-wide switches kept beside them; a value that is missing
// or does not read as its type leaves the current setting.
void TIWSettingsStorer::LoadEditorOptions() {
  TDictionary Section;
  ReadSection(Section, EditorOptionsSection);
  EditorOptions().LoadFromDictionary(Section);
  // The images object and the spell checker may be absent; their settings are then passed over.
  // Where a default is given below, it is the current setting, which is how a missing value
  // changes nothing.
  if (TIWImagesDM* Images = IWImagesDM())
    Images->SetLargeImages(Section.GetBool(UseLargeImagesValue, Images->LargeImages()));
  if (TIWSpellChecker* Spelling = SpellChecker()) Spelling->SetModeByName(Section.GetValue(SpellCheckerValue));
  TStyleManager& Styles = StyleManager();
  Styles.SetShowFontWarning(Section.GetBool(ShowFontWarningValue, Styles.GetShowFontWarning()));
  TMindMapViewer::SetEditorScaleFactor(Section.GetFloat(EditorScaleFactorValue, TMindMapViewer::EditorScaleFactor()));
  TAutoFocuser::SetIncludeCrossLinkedNodes(
      Section.GetBool(AFIncludeCrossLinkedNodesValue, TAutoFocuser::IncludeCrossLinkedNodes()));
}

void TIWSettingsStorer::SaveEditorOptions() {
  TDictionary Section;
  EditorOptions().SaveToDictionary(Section);
  Section.AddBool(ShowFontWarningValue, StyleManager().GetShowFontWarning());
  Section.AddFloat(EditorScaleFactorValue, TMindMapViewer::EditorScaleFactor());
  // Without the object the value is not added, and since WriteSection removes nothing, the one
  // stored earlier survives this save.
  if (const TIWImagesDM* Images = IWImagesDM()) Section.AddBool(UseLargeImagesValue, Images->LargeImages());
  Section.AddBool(AFIncludeCrossLinkedNodesValue, TAutoFocuser::IncludeCrossLinkedNodes());
  if (const TIWSpellChecker* Spelling = SpellChecker())
    Section.AddIfNotEmpty(SpellCheckerValue, Spelling->GetModeName());
  WriteSection(Section, EditorOptionsSection);
}

void TIWSettingsStorer::ReadSection(TDictionary& Dictionary, std::string_view Section) {
  // Cleared before the key is looked for, so the caller never sees old entries when the section is
  // missing.
  Dictionary.Clear();
  std::string Path = SubkeyPath(Section);
  if (!FHive.KeyExists(Path)) return;
  for (const std::string& Name : FHive.GetValueNames(Path)) {
    const TRegValue* Value = FHive.FindValue(Path, Name);
    if (!Value) continue;
    // Only string values are taken. A number stored as N in section S is left out of the
    // dictionary and noted as "S\N" for the notice at the end of LoadSettings.
    if (Value->Type != TRegDataType::rdString) {
      FSkippedValues.push_back(std::string(Section) + "\\" + Name);
      continue;
    }
    Dictionary.Add(Name, Value->Data);
  }
}

// Writes over or adds the names the dictionary holds and leaves other values of the key in place.
// Everything is written as a string, the one type ReadSection accepts.
void TIWSettingsStorer::WriteSection(const TDictionary& Dictionary, std::string_view Section) {
  TRegistry Registry(FHive);
  if (!Registry.OpenKey(SubkeyPath(Section), true)) return;
  for (int I = 0; I < Dictionary.GetCount(); ++I) Registry.WriteString(Dictionary.GetName(I), Dictionary.GetValueAt(I));
}

void TIWSettingsStorer::LoadSettings() {
  AssertMainThread();
  // Emptied first, so that a second load reports only its own skipped values.
  FSkippedValues.clear();
  for (TRowState& Row : FRows) {
    // Stays false if the handler throws, which keeps SaveSettings from writing over stored values
    // that were never read.
    Row.Loaded = false;
    // Each row has its own try, so a row that fails is reported and the following ones still load.
    try {
      if (Row.Handler.Load) Row.Handler.Load(*this);
      // Reached without a Load handler as well; the language row, which has only a save half,
      // depends on this to be saved.
      Row.Loaded = true;
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
  // Set even when rows failed, because the Loaded mark of each row decides what may be saved.
  FLoaded = true;
  if (!FSkippedValues.empty()) {
    std::string Names;
    for (const std::string& Name : FSkippedValues) Names += "\n" + Name;
    ShowNotice(TNoticeKind::nkError,
               Translate("settings_value_type_error", "These settings are not of the expected type and were ignored:") +
                   Names);
  }
}

void TIWSettingsStorer::SaveSettings() {
  AssertMainThread();
  // Before the first load the objects do not yet reflect the registry, and saving them would
  // replace the user's stored settings.
  if (!FLoaded) return;
  FHive.BeginUpdate();
  {
    // Ends the update when the block is left, also by an exception. Unlike in loading, nothing is
    // caught here: a Save handler that throws ends the loop and the caller gets the exception.
    TScopeExit Save([this] { FHive.EndUpdate(); });
    for (TRowState& Row : FRows)
      if (Row.Loaded && Row.Handler.Save) Row.Handler.Save(*this);
  }
}

// Takes the hive and root as arguments, so it can be asked before a storer exists.
bool TIWSettingsStorer::AppStyleConfirmed(TRegistryHive& Hive, std::string_view Root) {
  try {
    TRegistry Registry(Hive);
    if (!Registry.OpenKeyReadOnly(std::string(Root))) return false;
    // The presence of the value is enough; what it holds is not read.
    if (Registry.ValueExists(AppStyleConfirmedValue)) return true;
    // Opened relative to the root key opened above, so the order of the two calls matters.
    if (!Registry.OpenKeyReadOnly(EditorOptionsSection)) return false;
    if (!Registry.ValueExists(SingleWindowAppValue)) return false;
    bool Value = false;
    // Without the confirmation value, only a stored single-window choice counts: "True" answers
    // true, while "False" or text that is no boolean answers false.
    return TryTextToBool(Registry.ReadString(SingleWindowAppValue), Value) && Value;
  } catch (const ERegistryException&) {
    // A registry error counts as confirmed.
    return true;
  }
}

void TIWSettingsStorer::StoreAppStyle(TRegistryHive& Hive, std::string_view Root, bool MultiWindow) {
  TRegistry Registry(Hive);
  if (!Registry.OpenKey(std::string(Root), true)) return;
  // Written before the next OpenKey, which moves the registry object from the root to the editor
  // section.
  Registry.WriteBool(AppStyleConfirmedValue, true);
  if (!Registry.OpenKey(EditorOptionsSection, true)) return;
  // The stored value has the opposite sense of the parameter: MultiWindow true writes "False". It
  // is text because ReadSection skips other types when it loads this section.
  Registry.WriteString(SingleWindowAppValue, MultiWindow ? "False" : "True");
}

// Answers nullptr before MakeSettingsStorer and after FreeSettingsStorer.
TIWSettingsStorer* SettingsStorer() {
  return SettingsStorerHolder().get();
}

TIWSettingsStorer& MakeSettingsStorer(TRegistryHive& Hive, std::string Root) {
  // The old storer goes before the new one is made, unsaved, and references to it end here.
  FreeSettingsStorer();
  SettingsStorerHolder() = std::make_unique<TIWSettingsStorer>(Hive, std::move(Root));
  return *SettingsStorerHolder();
}

void FreeSettingsStorer() {
  SettingsStorerHolder().reset();
}

}  // namespace iw
