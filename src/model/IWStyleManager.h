// Style sheets with their colour schemes, and the program-wide style manager that registers them,
// holds the text style data of every topic level and tells its observers about changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/MindMapStyling.h"

namespace iw {

class TMindMap;
class TMindMapNode;
class TMindNodeStyleData;

// Decides the palette colours of topics whose style does not set them.
class TColorScheme {
 public:
  TColorScheme() = default;
  TColorScheme(const TColorScheme&) = delete;
  TColorScheme& operator=(const TColorScheme&) = delete;
  virtual ~TColorScheme() = default;

  TColor BackgroundColor = clWhite;
  TColor TextColor = 0x181818;
  bool LevelBased = false;

  virtual void ResetAssignment() {}
  virtual int GetPaletteCount() const { return 1; }
  virtual void AssignColors(TMindMapNode& Node);
  virtual TColor GetFillColor(int Index) const;
  virtual bool IsCustom() const { return false; }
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

// The named look of a whole map.
class TStyleSheet : public TLeveledMindMapStyle {
 public:
  TStyleSheet(std::string Key, std::string_view ColorSchemeKey, TNodeBorderStyle Shape, TRelationLineStyle LineStyle);

  TColor GetBackgroundColor() const override;
  virtual std::string GetName() const { return FName; }
  virtual bool DeleteFile() { return false; }
  virtual bool IsCustom() const { return false; }
  virtual void OptionsChanged() {}

  const std::string& GetKey() const noexcept { return FKey; }
  void SetName(std::string Name) { FName = std::move(Name); }
  TColorScheme* GetColorScheme() const noexcept { return FColorScheme; }
  void SetColorScheme(TColorScheme* Scheme) noexcept { FColorScheme = Scheme; }
  TNodeStyle& GetTopicStyle() const;
  TRelationStyle& GetHierarchicalRelationStyle() const;
  TRelationLineStyle GetLineStyle() const;
  void SetLineStyle(TRelationLineStyle LineStyle);
  void SetTextColor(TColor Color);

  void ApplyTo(TMindMap& Map);
  void ApplyToBranch(TMindMapNode& Node);
  void ApplyToNode(TMindMapNode& Node);
  // What applying a sheet does to a topic apart from colours: the level of its style and of its
  // parent relation's style, and the text style data of its level. Also used for maps without
  // a sheet.
  static void ApplyLevel(TMindMapNode& Node);

 private:
  std::string FName;
  TColorScheme* FColorScheme = nullptr;
  std::string FKey;
};

// Forwards the style manager's notifications; registers when made, unregisters when freed.
class TStyleManagerObserver {
 public:
  TStyleManagerObserver();
  ~TStyleManagerObserver();
  TStyleManagerObserver(const TStyleManagerObserver&) = delete;
  TStyleManagerObserver& operator=(const TStyleManagerObserver&) = delete;

  std::function<void()> OnNodeStyleDataChanged;
  std::function<void()> OnOptionsChanged;
  std::function<void(TStyleSheet& Sheet)> OnStyleSheetAdded;
  std::function<void(TStyleSheet& Sheet)> OnStyleSheetChanged;
  std::function<void(TStyleSheet& Sheet)> OnStyleSheetDeleted;
  std::function<void()> OnTextStyleDataChanged;
};

// Makes the text style data objects; the graphics binding installs one that measures with pango.
using TStyleDataFactory = std::function<std::unique_ptr<TMindNodeStyleData>()>;

class TStyleManager {
 public:
  explicit TStyleManager(const TStyleDataFactory& Factory = nullptr);
  TStyleManager(const TStyleManager&) = delete;
  TStyleManager& operator=(const TStyleManager&) = delete;
  ~TStyleManager();

  // Sheets, in registration order; the manager owns them.
  void AddStyleSheet(std::unique_ptr<TStyleSheet> Sheet);
  bool DeleteStyleSheet(TStyleSheet* Sheet);
  void NotifyStyleSheetChanged(TStyleSheet& Sheet);
  int GetStyleSheetCount() const noexcept { return static_cast<int>(FStyleSheets.size()); }
  TStyleSheet* GetStyleSheet(int Index) const;
  int IndexOfStyleSheet(std::string_view Key) const;
  // The sheet with Key, else the first registered sheet; nil while none is registered.
  TStyleSheet* FindStyleSheet(std::string_view Key) const;
  TStyleSheet* GetDefaultStyleSheet();
  void SetDefaultStyleSheet(TStyleSheet* Sheet);
  void SetDefaultStyleSheetKey(std::string_view Key) { SetDefaultStyleSheet(FindStyleSheet(Key)); }

  // Colour schemes; the manager owns them.
  void AddColorScheme(std::unique_ptr<TColorScheme> Scheme);
  int IndexOfColorScheme(std::string_view Key) const;
  TColorScheme* GetColorSchemeByKey(std::string_view Key) const;

  // Text style data of topic levels and other texts.
  TMindNodeStyleData& GetCentralThemeData() const { return *FCentralThemeData; }
  TMindNodeStyleData& GetMainBranchData() const { return *FMainBranchData; }
  TMindNodeStyleData& GetSubBranchData() const { return *FSubBranchData; }
  TMindNodeStyleData& GetTextData() const { return *FTextData; }
  TMindNodeStyleData& GetOutlineData() const { return *FOutlineData; }
  TMindNodeStyleData& GetNumberingData() const { return *FNumberingData; }
  // Scratch data for a text whose own style sets the font; filled for one measurement.
  TMindNodeStyleData& GetPassiveData() const { return *FPassiveData; }
  TMindNodeStyleData& GetPassiveData2() const { return *FPassiveData2; }
  TMindNodeStyleData& GetDataForLevel(int Level) const;
  void StyleDataChanged(TMindNodeStyleData& Data);

  void AddObserver(TStyleManagerObserver* Observer);
  void RemoveObserver(TStyleManagerObserver* Observer);

 private:
  template <class F>
  void Broadcast(F Call);

  std::unique_ptr<TMindNodeStyleData> FNumberingData;
  std::unique_ptr<TMindNodeStyleData> FCentralThemeData;
  std::vector<std::unique_ptr<TColorScheme>> FColorSchemes;
  std::unique_ptr<TMindNodeStyleData> FPassiveData;
  std::unique_ptr<TMindNodeStyleData> FPassiveData2;
  TStyleSheet* FDefaultStyleSheet = nullptr;
  std::unique_ptr<TMindNodeStyleData> FMainBranchData;
  std::vector<TStyleManagerObserver*> FObservers;
  std::unique_ptr<TMindNodeStyleData> FOutlineData;
  std::vector<std::unique_ptr<TStyleSheet>> FStyleSheets;
  std::unique_ptr<TMindNodeStyleData> FSubBranchData;
  std::unique_ptr<TMindNodeStyleData> FTextData;
};

// The program-wide style manager, made on first use with the factory installed before (the
// program installs pango-measuring data; without one texts are measured with fixed metrics).
TStyleManager& StyleManager();
void SetStyleDataFactory(TStyleDataFactory Factory);
// Nil once the program-wide manager is gone (observers freed late must not touch it).
TStyleManager* StyleManagerIfAlive() noexcept;

}  // namespace iw
