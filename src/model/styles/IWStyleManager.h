// Style sheets with their colour schemes, and the program-wide style manager that registers them,
// keeps the user's order of the sheets and the style options, holds the text style data of every
// topic level and tells its observers about changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/IntLists32.h"
#include "model/styles/MindMapStyling.h"

namespace iw {

class TConfigStore;
class TMindMap;
class TMindMapNode;
class TMindNodeStyleData;
class TStyleManager;

// ---- Colour schemes

// Decides the palette colours of topics whose style does not set them.
class TColorScheme {
 public:
  TColorScheme() = default;
  TColorScheme(const TColorScheme&) = delete;
  TColorScheme& operator=(const TColorScheme&) = delete;
  virtual ~TColorScheme() = default;

  // The map background of sheets that use the scheme.
  TColor BackgroundColor = clWhite;
  // The text colour of every topic and of the sheet's free texts.
  TColor TextColor = 0x181818;
  // Palette entries follow the topic level instead of the main branch.
  bool LevelBased = false;

  virtual void ResetAssignment() {}
  // Brackets a pass that assigns the colours of many topics, parents before children, while nothing
  // else changes their palette indexes; a scheme may keep what it learns about siblings meanwhile.
  // Brackets nest.
  virtual void BeginAssignmentPass() {}
  virtual void EndAssignmentPass() {}
  virtual int GetPaletteCount() const { return 1; }
  virtual void AssignColors(TMindMapNode& Node);
  virtual TColor GetFillColor(int Index) const;
  virtual bool IsCustom() const { return false; }
  // The key by which sheets and documents name the scheme.
  virtual std::string GetKey() const = 0;
  virtual TColor GetStrokeColor(int Index) const;
};

// One fill and stroke colour for every topic.
class TSimpleColorScheme : public TColorScheme {
 public:
  TSimpleColorScheme(std::string Key, TColor Fill, TColor Stroke);
  TColor FillColor;
  TColor StrokeColor;
  void AssignColors(TMindMapNode& Node) override;
  TColor GetFillColor(int Index) const override;
  std::string GetKey() const override { return FKey; }
  TColor GetStrokeColor(int Index) const override;

 private:
  std::string FKey;
};

// A palette of fill and stroke colours: entry 0 is the central theme's, every main branch takes an
// entry of its own from 1 on (or, level based, every level its entry), deeper topics repeat their
// parent's colours unless their palette index was set.
class TPalettizedColorScheme : public TColorScheme {
 public:
  void ResetAssignment() override { FRotatingSlot = 0; }
  void BeginAssignmentPass() override;
  void EndAssignmentPass() override;
  int GetPaletteCount() const override { return FFillPalette.Count(); }
  void AssignColors(TMindMapNode& Node) override;
  // The entry at the 0-based Index; outside the palette EListError "List index out of bounds (%d)".
  TColor GetFillColor(int Index) const override;
  TColor GetStrokeColor(int Index) const override;

  // The palettes as colour values; a user scheme fills them from its file.
  const TIntList& GetFillPalette() const noexcept { return FFillPalette; }
  const TIntList& GetStrokePalette() const noexcept { return FStrokePalette; }
  TIntList& GetFillPalette() noexcept { return FFillPalette; }
  TIntList& GetStrokePalette() noexcept { return FStrokePalette; }

  // The 0-based entry for a new main branch below Parent: the first entry from 1 on that no child
  // of Parent uses, else the next rotating entry. Within an assignment pass the entries the
  // children use are counted once per parent and kept up to date, so that a pass over many
  // siblings stays linear.
  int FindFreeSlot(const TMindMapNode* Parent);
  // Runs 1, 2, ..., Count - 1, 1, ...; never entry 0.
  int NextRotatingSlot();

 protected:
  TPalettizedColorScheme() = default;
  // Empties both palettes and builds them with InitPalette. The concrete scheme's constructor calls
  // it once (from this base's constructor the call would not reach the scheme's InitPalette).
  void Init();
  virtual void InitPalette() = 0;
  void AddColors(TColor Fill, TColor Stroke);
  // Appends a darkened fill colour for every fill entry without a stroke partner.
  void CompleteStrokePalette();
  // One "none" fill per stroke entry: topics are drawn as outlines only.
  void MakeStrokeOnly();
  void SetFillColor(int Index, TColor Color);

 private:
  // The entries the children of one parent use, while an assignment pass runs.
  struct TSlotTally {
    const TMindMapNode* Parent = nullptr;
    std::vector<int> Uses;
    // No entry below it is free; entries only become used during a pass.
    int FirstFree = 1;
  };
  void CountSlots(const TMindMapNode* Parent);

  TIntList FFillPalette;
  int FRotatingSlot = 0;
  TIntList FStrokePalette;
  int FPassDepth = 0;
  TSlotTally FTally;
};

// ---- Style sheets

// The named look of a whole map: per-level topic and connector styles, the cross-link and
// free-text styles, the map-wide options and one colour scheme (owned by the style manager).
class TStyleSheet : public TLeveledMindMapStyle {
 public:
  // Looks ColorSchemeKey up in Manager (the program-wide manager when none is given): the first
  // registered scheme when the key is unknown, no scheme when none is registered or the key is empty.
  TStyleSheet(std::string Key, std::string_view ColorSchemeKey, TNodeBorderStyle Shape, TRelationLineStyle LineStyle,
              TStyleManager* Manager = nullptr);

  // The scheme's background, whatever the sheet's own background option says.
  TColor GetBackgroundColor() const override;
  virtual std::string GetName() const { return FName; }
  // A user's sheet deletes its file and answers true when it is gone; built-in sheets stay.
  virtual bool DeleteFile() { return false; }
  virtual bool IsCustom() const { return false; }
  // The style options changed: built-in sheets rebuild themselves and report the change.
  virtual void OptionsChanged() {}

  const std::string& GetKey() const noexcept { return FKey; }
  void SetName(std::string Name) { FName = std::move(Name); }
  TColorScheme* GetColorScheme() const noexcept { return FColorScheme; }
  void SetColorScheme(TColorScheme* Scheme) noexcept { FColorScheme = Scheme; }
  TStyleManager& GetManager() const noexcept { return *FManager; }
  TNodeStyle& GetTopicStyle() const;
  TRelationStyle& GetHierarchicalRelationStyle() const;
  TRelationLineStyle GetLineStyle() const;
  // The level-0 connector's line style; the cross-link style follows it.
  void SetLineStyle(TRelationLineStyle LineStyle);
  // The free-text colour.
  void SetTextColor(TColor Color);

  // Connector level presets of the built-in sheets.
  void UseSingleThinLevel();
  void UseTaperedLevels();
  void UseTaperedThinLevels();

  void ApplyTo(TMindMap& Map);
  void ApplyToBranch(TMindMapNode& Node);
  void ApplyToNode(TMindMapNode& Node);
  // What applying a sheet does to a topic apart from colours: the level of its style and of its
  // parent relation's style, and the text style data of its level. Also used for maps without
  // a sheet.
  static void ApplyLevel(TMindMapNode& Node);

 protected:
  void SetKey(std::string Key) { FKey = std::move(Key); }

 private:
  std::string FName;
  TColorScheme* FColorScheme = nullptr;
  std::string FKey;
  TStyleManager* FManager;
};

// ---- Options

enum TStyleColorMode : uint8_t { scmAutomatic, scmLightMode, scmDarkMode };

// What the style manager needs of the application's image module, which the user interface
// installs: whether the interface is dark, and a call after every change of the image size or the
// appearance.
class IStyleAppearanceSource {
 public:
  // Freeing a registration unregisters its callback; freeing it after the source is gone must do no
  // harm.
  class IRegistration {
   public:
    virtual ~IRegistration() = default;
  };

  virtual ~IStyleAppearanceSource() = default;
  virtual bool IsDarkMode() const = 0;
  virtual std::unique_ptr<IRegistration> AddImageSizeObserver(std::function<void()> Callback) = 0;
};

// The two options that choose the variant of every built-in sheet.
class TStyleOptions {
 public:
  explicit TStyleOptions(TStyleManager& Manager) : FManager(Manager) {}
  TStyleOptions(const TStyleOptions&) = delete;
  TStyleOptions& operator=(const TStyleOptions&) = delete;

  TStyleColorMode GetStyleColorMode() const noexcept { return FStyleColorMode; }
  // A change recomputes DarkStyles and tells the sheets and observers once.
  void SetStyleColorMode(TStyleColorMode Mode);
  bool GetUseClassicStyles() const noexcept { return FUseClassicStyles; }
  void SetUseClassicStyles(bool Value);
  // The effective dark flag: the appearance's for automatic mode (light while no appearance source
  // is known), else the mode's.
  bool GetDarkStyles() const noexcept { return FDarkStyles; }
  // Recomputes DarkStyles; a change tells the sheets and observers.
  void UpdateDarkStyles();

 private:
  bool ComputeDarkStyles() const;

  TStyleManager& FManager;
  TStyleColorMode FStyleColorMode = scmAutomatic;
  bool FUseClassicStyles = false;
  bool FDarkStyles = false;
};

// ---- Observers

// Forwards the style manager's notifications; registers when made, unregisters when freed.
class TStyleManagerObserver {
 public:
  // On the program-wide manager.
  TStyleManagerObserver();
  explicit TStyleManagerObserver(TStyleManager& Manager);
  ~TStyleManagerObserver();
  TStyleManagerObserver(const TStyleManagerObserver&) = delete;
  TStyleManagerObserver& operator=(const TStyleManagerObserver&) = delete;

  // The text data of central themes, main branches, sub branches or numbers changed.
  std::function<void()> OnNodeStyleDataChanged;
  std::function<void()> OnOptionsChanged;
  std::function<void(TStyleSheet& Sheet)> OnStyleSheetAdded;
  std::function<void(TStyleSheet& Sheet)> OnStyleSheetChanged;
  // The sheet is still alive during the call and freed right after it.
  std::function<void(TStyleSheet& Sheet)> OnStyleSheetDeleted;
  // The free-text data changed.
  std::function<void()> OnTextStyleDataChanged;

  // The manager observed; nullptr once it is gone.
  TStyleManager* Manager() const noexcept { return FManager; }

 private:
  friend class TStyleManager;
  TStyleManager* FManager;
};

// ---- The style manager

// Makes the text style data objects; the graphics binding installs one that measures with pango.
using TStyleDataFactory = std::function<std::unique_ptr<TMindNodeStyleData>()>;

// Settings section of the text style data, below the program settings.
inline constexpr const char* NodeStylesSection = "NodeStyles";
// The file of the user's sheet order in the settings folder.
inline constexpr const char* StyleSheetOrderFileName = "stylesheet-order.txt";
// Looked up as "system.basic-chart".
inline constexpr const char* LegacyChartStyleSheetKey = "system.system.basic-chart";
// Font sizes in points that the default text data accept from the settings.
inline constexpr double MinDefaultFontSize = 2;
inline constexpr double MaxDefaultFontSize = 72;

class TStyleManager {
 public:
  explicit TStyleManager(const TStyleDataFactory& Factory = nullptr);
  TStyleManager(const TStyleManager&) = delete;
  TStyleManager& operator=(const TStyleManager&) = delete;
  ~TStyleManager();

  // ---- Sheets, in registration order; the manager owns them.
  // Appends to the sheets and to the user's order and tells the observers. Keys are not checked
  // for repeats: callers look them up first.
  void AddStyleSheet(std::unique_ptr<TStyleSheet> Sheet);
  // Only a sheet whose DeleteFile answers true (a user's sheet) is removed and forgotten as default;
  // every observer hears of it, then the sheet is freed. An exception of an observer is passed on
  // after that. False when nothing was deleted.
  bool DeleteStyleSheet(TStyleSheet* Sheet);
  void NotifyStyleSheetChanged(TStyleSheet& Sheet);
  int GetStyleSheetCount() const noexcept { return static_cast<int>(FStyleSheets.size()); }
  TStyleSheet* GetStyleSheet(int Index) const;
  // Ignoring the case of a-z; -1 when none.
  int IndexOfStyleSheet(std::string_view Key) const;
  bool FindStyleSheetIndex(std::string_view Key, int& Index) const;
  // The sheet with Key, else the first registered sheet; nil while none is registered.
  TStyleSheet* FindStyleSheet(std::string_view Key) const;
  // When none was chosen, the first registered sheet becomes and stays the default.
  TStyleSheet* GetDefaultStyleSheet();
  // Only a registered sheet becomes the default.
  void SetDefaultStyleSheet(TStyleSheet* Sheet);
  void SetDefaultStyleSheetKey(std::string_view Key) { SetDefaultStyleSheet(FindStyleSheet(Key)); }

  // ---- The user's order of the sheets.
  int GetOrderedStyleSheetCount() const noexcept { return static_cast<int>(FOrderedStyleSheets.size()); }
  TStyleSheet* GetOrderedStyleSheet(int Index) const;
  int IndexOfOrderedStyleSheet(const TStyleSheet* Sheet) const;
  // Moves a sheet within the order and saves the order file (its errors are passed on).
  void MoveStyleSheet(int FromIndex, int ToIndex);
  // The known keys of the order file in its order, each once, then every other sheet in
  // registration order; the registration order when the file gives no known key.
  void LoadStyleSheetOrder();
  // Replaces the order file atomically.
  void SaveStyleSheetOrder() const;
  // In the settings folder of the application data; a test may point it elsewhere.
  std::string GetStyleSheetOrderFileName() const;
  void SetStyleSheetOrderFileName(std::string FileName) { FOrderFileName = std::move(FileName); }

  // ---- Colour schemes; the manager owns them.
  void AddColorScheme(std::unique_ptr<TColorScheme> Scheme);
  int GetColorSchemeCount() const noexcept { return static_cast<int>(FColorSchemes.size()); }
  TColorScheme* GetColorScheme(int Index) const;
  int IndexOfColorScheme(std::string_view Key) const;
  // The scheme with Key, else the first one; nil while none is registered.
  TColorScheme* GetColorSchemeByKey(std::string_view Key) const;

  // ---- Style options.
  TStyleOptions& GetOptions() const noexcept { return *FOptions; }
  // Every sheet's OptionsChanged in registration order, then every observer.
  void NotifyOptionsChanged();
  // True while NotifyOptionsChanged runs: a sheet that reports a change then only shows the same
  // styles for other options (the dark or light appearance, the classic look).
  bool NotifyingOptions() const noexcept { return FNotifyingOptions; }
  // Follows the appearance from now on and takes its dark flag at once; a second call does nothing.
  void ObserveUIAppearance(IStyleAppearanceSource& Source);
  // Forgets the appearance source (before it goes away); automatic mode is light again from the
  // next update on.
  void StopObservingUIAppearance();
  IStyleAppearanceSource* GetAppearanceSource() const noexcept { return FAppearanceSource; }

  // ---- Text style data of topic levels and other texts.
  TMindNodeStyleData& GetCentralThemeData() const { return *FCentralThemeData; }
  TMindNodeStyleData& GetMainBranchData() const { return *FMainBranchData; }
  TMindNodeStyleData& GetSubBranchData() const { return *FSubBranchData; }
  TMindNodeStyleData& GetTextData() const { return *FTextData; }
  TMindNodeStyleData& GetOutlineData() const { return *FOutlineData; }
  TMindNodeStyleData& GetNumberingData() const { return *FNumberingData; }
  // Scratch data for a text whose own style sets the font; filled for one measurement.
  TMindNodeStyleData& GetPassiveData() const { return *FPassiveData; }
  TMindNodeStyleData& GetPassiveData2() const { return *FPassiveData2; }
  // Central theme at 0 (and below), main branch at 1, sub branch deeper.
  TMindNodeStyleData& GetDataForLevel(int Level) const;
  // Routes a change of a data object: free text to OnTextStyleDataChanged, outline to nobody, the
  // others to OnNodeStyleDataChanged.
  void StyleDataChanged(TMindNodeStyleData& Data);
  // The font every data object starts with; asked once, then kept.
  std::string GetDefaultFontName();
  // Font name, size (clamped to MinDefaultFontSize..MaxDefaultFontSize), bold and italic of the
  // central-theme, main-branch, sub-branch, free-text and outline data, below Section.
  void LoadSettings(const TConfigStore& Store, std::string_view Section);
  void SaveSettings(TConfigStore& Store, std::string_view Section) const;
  bool GetShowFontWarning() const noexcept { return FShowFontWarning; }
  void SetShowFontWarning(bool Value) noexcept { FShowFontWarning = Value; }

  void AddObserver(TStyleManagerObserver* Observer);
  void RemoveObserver(TStyleManagerObserver* Observer);

 private:
  // Calls Call for each observer of a snapshot of the list, skipping those removed meanwhile.
  template <class F>
  void Broadcast(F Call);
  bool IsObserver(const TStyleManagerObserver* Observer) const;
  bool IsRegistered(const TStyleSheet* Sheet) const;

  std::unique_ptr<TMindNodeStyleData> FNumberingData;
  std::unique_ptr<TMindNodeStyleData> FCentralThemeData;
  std::vector<std::unique_ptr<TColorScheme>> FColorSchemes;
  std::unique_ptr<TMindNodeStyleData> FPassiveData;
  std::unique_ptr<TMindNodeStyleData> FPassiveData2;
  std::string FDefaultFontName;
  TStyleSheet* FDefaultStyleSheet = nullptr;
  IStyleAppearanceSource* FAppearanceSource = nullptr;
  bool FNotifyingOptions = false;
  std::unique_ptr<IStyleAppearanceSource::IRegistration> FAppearanceRegistration;
  std::unique_ptr<TMindNodeStyleData> FMainBranchData;
  std::vector<TStyleManagerObserver*> FObservers;
  std::unique_ptr<TStyleOptions> FOptions;
  std::vector<TStyleSheet*> FOrderedStyleSheets;
  std::unique_ptr<TMindNodeStyleData> FOutlineData;
  bool FShowFontWarning = true;
  std::vector<std::unique_ptr<TStyleSheet>> FStyleSheets;
  std::unique_ptr<TMindNodeStyleData> FSubBranchData;
  std::unique_ptr<TMindNodeStyleData> FTextData;
  std::string FOrderFileName;
};

// The program-wide style manager: the one of the newest service owner alive
// (model/ModelServiceOwner.h), else one made on first use with the factory installed before
// (without one texts are measured with fixed metrics).
TStyleManager& StyleManager();
void SetStyleDataFactory(TStyleDataFactory Factory);

// ---- Default fonts

// The family for a locale name such as "ja_JP.UTF-8": Noto Sans CJK (TC for Taiwan, SC for other
// Chinese, JP, KR) and Noto Sans Devanagari for Hindi, Liberation Sans or DejaVu Sans otherwise,
// the first that IsInstalled knows; else DesktopSansSerif's answer, else "Sans".
std::string ChooseDefaultFontName(std::string_view LocaleName, const std::function<bool(std::string_view)>& IsInstalled,
                                  const std::function<std::string()>& DesktopSansSerif);
// The user's locale name from LANGUAGE, LC_ALL, LC_MESSAGES and LANG (the first set); "C" without.
std::string UserLocaleName();
// ChooseDefaultFontName for the user's locale with the families of pango's font map and the family
// fontconfig gives for "sans-serif"; computed once per process.
std::string SystemDefaultFontName();

// The sizes (points) and boldness of the style manager's built-in text styles, all in the default
// font: numbering, central theme, passive, main branch, outline, sub-branch and free text.
struct TDefaultTextFont {
  double Size;
  bool Bold;
};
inline constexpr TDefaultTextFont NumberingTextFont{9, false};
inline constexpr TDefaultTextFont CentralThemeTextFont{15, true};
inline constexpr TDefaultTextFont PassiveTextFont{10, false};
inline constexpr TDefaultTextFont MainBranchTextFont{12, true};
inline constexpr TDefaultTextFont OutlineTextFont{9, true};
inline constexpr TDefaultTextFont SubBranchTextFont{10, false};
inline constexpr TDefaultTextFont FreeTextFont{10, false};
inline constexpr std::array<TDefaultTextFont, 7> DefaultTextFonts{
    NumberingTextFont, CentralThemeTextFont, PassiveTextFont, MainBranchTextFont,
    OutlineTextFont,   SubBranchTextFont,    FreeTextFont};

}  // namespace iw
