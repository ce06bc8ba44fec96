// The settings store: reads the user's settings from the registry once at start-up and writes them
// once after the run, in one fixed order of rows. A row whose owner lives in a layer the program
// does not have yet is an empty slot that the start-up fills when that layer is linked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class IStringList;
class TConfigStore;
class TDictionary;
class TRegistryHive;

// Stored names of the settings root (the model's own sections are named beside their owners).
inline constexpr std::string_view AppStyleConfirmedValue = "appStyleConfirmed";
inline constexpr std::string_view FormStoreKey = "FormStore";
inline constexpr std::string_view ConverterSection = "Converter";
inline constexpr std::string_view CustomColorsSection = "CustomColors";
inline constexpr std::string_view ExportAsWebsiteSection = "ExportAsWebsite";
inline constexpr std::string_view ToolbarsKey = "Toolbars";
inline constexpr std::string_view EditorOptionsSection = "EditorOptions";
inline constexpr std::string_view SnapEngineSection = "SnapEngine";
inline constexpr std::string_view SingleWindowAppValue = "SingleWindowApp";
inline constexpr std::string_view ShowFontWarningValue = "ShowFontWarning";
inline constexpr std::string_view UseLargeImagesValue = "UseLargeImages";
inline constexpr std::string_view EditorScaleFactorValue = "EditorScaleFactor";
inline constexpr std::string_view AFIncludeCrossLinkedNodesValue = "AFIncludeCrossLinkedNodes";
inline constexpr std::string_view SpellCheckerValue = "SpellChecker";

// The rows, in the order in which they are read and written.
enum class TSettingsRow : uint8_t {
  srFormStore,
  srNodeStyles,
  srConverter,
  srCustomColors,
  srMarkDown,
  srExportAsWebsite,
  srToolbars,
  srStylePresets,
  srUILanguage,
  srEditorOptions,
  srImageOptions,
  srSnapEngine,
};
inline constexpr int SettingsRowCount = 12;

class TIWSettingsStorer;

// What one row reads and writes. Load runs at start-up, Save after the run; either may be empty.
struct TSettingsRowHandler {
  std::function<void(TIWSettingsStorer& Storer)> Load;
  std::function<void(TIWSettingsStorer& Storer)> Save;
};

class TIWSettingsStorer {
 public:
  // Settings below Root (a key path of the hive); the built-in rows are in place.
  TIWSettingsStorer(TRegistryHive& Hive, std::string Root);
  ~TIWSettingsStorer();
  TIWSettingsStorer(const TIWSettingsStorer&) = delete;
  TIWSettingsStorer& operator=(const TIWSettingsStorer&) = delete;

  const std::string& Root() const noexcept { return FRoot; }
  TRegistryHive& Hive() const noexcept { return FHive; }
  // True once LoadSettings has run through every row.
  bool Loaded() const noexcept { return FLoaded; }
  // True when the row's Load ran without an error; only such rows are written by SaveSettings.
  bool RowLoaded(TSettingsRow Row) const noexcept { return FRows[Index(Row)].Loaded; }

  // Replaces what a row does (the start-up installs the owners of later layers).
  void SetRowHandler(TSettingsRow Row, TSettingsRowHandler Handler);

  // The colours of the colour dialogs, one "name=text" line each, kept in "CustomColors".
  IStringList& CustomColors() const noexcept { return *FCustomColors; }
  // The same list shared, for the colour buttons' program-wide custom colours.
  const std::shared_ptr<IStringList>& SharedCustomColors() const noexcept { return FCustomColors; }

  // Reads every row in order. An error in one row is shown through the central exception handler
  // and leaves that row unread (it is then not written at exit); the other rows are still read.
  // Section values that are not strings are skipped and named together in one error notice.
  void LoadSettings();
  // Writes every row that was read, in the same order, in one registry save; nothing before
  // LoadSettings has run. Errors reach the caller.
  void SaveSettings();

  // The section's string values into Dictionary (cleared first); nothing when the subkey is
  // missing. Values of another type are skipped and remembered for the load's notice.
  void ReadSection(TDictionary& Dictionary, std::string_view Section);
  // Every pair as a string value of the subkey (created); other values of the subkey stay.
  void WriteSection(const TDictionary& Dictionary, std::string_view Section);
  // A configuration store on the root, for the rows that read objects and sections through it.
  TConfigStore& Config();

  // Whether the first-run question of the application form has been answered.
  static bool AppStyleConfirmed(TRegistryHive& Hive, std::string_view Root);
  static void StoreAppStyle(TRegistryHive& Hive, std::string_view Root, bool MultiWindow);

 private:
  struct TRowState {
    TSettingsRowHandler Handler;
    bool Loaded = false;
  };
  static std::size_t Index(TSettingsRow Row) noexcept { return static_cast<std::size_t>(Row); }
  std::string SubkeyPath(std::string_view Name) const;
  void InstallBuiltInRows();
  void LoadEditorOptions();
  void SaveEditorOptions();

  TRegistryHive& FHive;
  std::string FRoot;
  bool FLoaded = false;
  std::array<TRowState, SettingsRowCount> FRows;
  std::shared_ptr<IStringList> FCustomColors;
  std::unique_ptr<TConfigStore> FConfig;
  std::vector<std::string> FSkippedValues;
};

// The program's settings store, made by the start-up on the user's registry below the settings
// root of version 2 (MakeSettingsStorer); nullptr before and after.
TIWSettingsStorer* SettingsStorer();
TIWSettingsStorer& MakeSettingsStorer(TRegistryHive& Hive, std::string Root);
void FreeSettingsStorer();

}  // namespace iw
