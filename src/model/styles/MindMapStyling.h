// The style model of maps: element styles with assigned bits and parent fallback, the per-level
// styles of style sheets, map-wide styles and the group-border style.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Editable.h"
#include "model/basics/FontStyles.h"
#include "model/basics/ModelServices.h"
#include "platform/Colors.h"

namespace iw {

// Bit numbers of the font styles, for the operations that take one bit.
inline constexpr int fsBoldBit = 0;
inline constexpr int fsItalicBit = 1;
inline constexpr int fsUnderlineBit = 2;
inline constexpr int fsStrikeOutBit = 3;

// The stored numbers of these enumerations are part of the document format.
enum TNodeBorderStyle : uint8_t {
  sbsRoundRect,
  sbsHalfRound,
  sbsDropRoundRect,
  sbsEllipse,
  sbsCircle,
  sbsRectangle,
  sbsDiamond,
  sbsCloud,
  sbsRightArrow,
  sbsLeftArrow,
  sbsParallelogram,
  sbsNone
};
enum TRelationLineStyle : uint8_t {
  penCable,
  penSolidThick,
  penDouble,
  penSolidThin,
  penWideCable,
  penDashedDouble,
  penDashedThin,
  penTapered,
  penReverseTapered,
  penAutoTapered
};
enum TRelationPathStyle : uint8_t { rpsBezier, rpsOrtho, rpsRounded, rpsStraight };
enum TRelationArrowStyle : uint8_t {
  rasNone,
  rasSingleArrow,
  rasFilledArrow,
  rasOpenArrow,
  rasInhibit,
  rasOpenCircle,
  rasFilledCircle,
  rasOpenDiamond,
  rasFilledDiamond
};
enum TStyleTextAlign : uint8_t { staAuto, staCenter, staLeft, staRight };
enum TTextCalloutStyle : uint8_t { tcsNone, tcsTapered, tcsLine };
enum TBorderStrokeStyle : uint8_t { bssSolid, bssDashS, bssDashM, bssDashL };
enum TMapConnectionStyle : uint8_t { mcsCentered, mcsBaseline, mcsLeftRight };
enum TNodeGroupBorderStyle : uint8_t {
  ngbRoundRect,
  ngbRectangle,
  ngbEllipse,
  ngbCircle,
  ngbDiamond,
  ngbCloud,
  ngbHull,
  ngbCloudHull
};

// Assigned bits of topic styles.
inline constexpr uint32_t nsaFillColor = 0x01;
inline constexpr uint32_t nsaTextColor = 0x02;
inline constexpr uint32_t nsaAlign = 0x04;
inline constexpr uint32_t nsaFont = 0x08;
inline constexpr uint32_t nsaStrokeColor = 0x20;
inline constexpr uint32_t nsaShape = 0x40;
inline constexpr uint32_t nsaBorderWidth = 0x80;
inline constexpr uint32_t nsaStrokeStyle = 0x100;
inline constexpr uint32_t nsaMinWidth = 0x200;
inline constexpr uint32_t nsaMinHeight = 0x400;
// Assigned bits of free-text styles.
inline constexpr uint32_t tsaFillColor = 0x01;
inline constexpr uint32_t tsaTextColor = 0x02;
inline constexpr uint32_t tsaAlign = 0x04;
inline constexpr uint32_t tsaFont = 0x08;
inline constexpr uint32_t tsaCallout = 0x10;
// Bit numbers of relation styles (bit n has the value 1 shl n).
inline constexpr int rsaLineStyle = 0;
inline constexpr int rsaLineWidth = 1;
inline constexpr int rsaPathStyle = 2;
inline constexpr int rsaSourceArrow = 3;
inline constexpr int rsaTargetArrow = 4;
inline constexpr int rsaColor = 5;
// Bit numbers of map styles.
inline constexpr int msaConnectionStyle = 0;
inline constexpr int msaBackgroundColor = 1;
inline constexpr int msaCheckboxColor = 2;
inline constexpr int msaNoteIndicatorColor = 3;

struct TStyleFontInfo {
  uint8_t Align = 0;
  bool FontDefined = false;
  float FontSize = 0;
  TFontStyles FontStyles = 0;
};

// Round(Scale × 10) with halves to the even neighbour: the font size shown to the user.
int FontScaleToSize(float Scale) noexcept;
// The default line width of a relation line style.
float DefaultRelationLineWidth(TRelationLineStyle LineStyle) noexcept;

// Base of every style object. Changes inside a bracket are reported once when the outermost
// bracket closes.
class TElementStyle {
 public:
  using TChangeEvent = std::function<void(TElementStyle& Sender)>;

  TElementStyle() = default;
  TElementStyle(const TElementStyle&) = delete;
  TElementStyle& operator=(const TElementStyle&) = delete;
  virtual ~TElementStyle() = default;

  TChangeEvent OnChange;

  void BeginUpdate();
  void EndUpdate();
  void Changed();
  bool IsUpdating() const noexcept { return FUpdateCount > 0; }
  virtual bool HasAssignedValues() const = 0;

 protected:
  virtual void SetUpdateState(bool Updating);
  bool FPendingChange = false;

 private:
  int FUpdateCount = 0;
};

// Pairs BeginUpdate with EndUpdate on every path.
class TStyleUpdate {
 public:
  explicit TStyleUpdate(TElementStyle& Style) : FStyle(Style) { FStyle.BeginUpdate(); }
  ~TStyleUpdate() { FStyle.EndUpdate(); }
  TStyleUpdate(const TStyleUpdate&) = delete;
  TStyleUpdate& operator=(const TStyleUpdate&) = delete;

 private:
  TElementStyle& FStyle;
};

class TRelationStyleBase : public TElementStyle {
 public:
  virtual TColor GetColorForLevel(int L) const = 0;
  virtual TRelationLineStyle GetLineStyleForLevel(int L) const = 0;
  virtual float GetLineWidthForLevel(int L) const = 0;
  virtual TRelationPathStyle GetPathStyleForLevel(int L) const = 0;
  virtual TRelationArrowStyle GetSourceArrowForLevel(int L) const = 0;
  virtual TRelationArrowStyle GetTargetArrowForLevel(int L) const = 0;
  virtual void Assign(const TRelationStyleBase& Source) = 0;
  virtual void Clear() = 0;
};

class TNodeStyleBase : public TElementStyle {
 public:
  virtual TStyleTextAlign GetAlignForLevel(int L) const = 0;
  virtual TNodeBorderStyle GetBorderStyleForLevel(int L) const = 0;
  virtual double GetBorderWidthForLevel(int L) const = 0;
  virtual TColor GetFillColorForLevel(int L) const = 0;
  virtual float GetFontScaleForLevel(int L) const = 0;
  virtual TFontStyles GetFontStylesForLevel(int L) const = 0;
  virtual TColor GetStrokeColorForLevel(int L) const = 0;
  virtual TBorderStrokeStyle GetStrokeStyleForLevel(int L) const = 0;
  virtual TColor GetTextColorForLevel(int L) const = 0;
  virtual bool IsDefinedForLevel(uint32_t Mask, int L) const = 0;
  virtual void Assign(const TNodeStyleBase& Source) = 0;
  virtual void Clear() = 0;
};

// The style of a topic and of each level of a style sheet.
class TNodeStyle : public TNodeStyleBase {
 public:
  explicit TNodeStyle(TNodeStyleBase* Parent = nullptr);

  // Getters at the style's own Level.
  TStyleTextAlign GetAlign() const { return GetAlignForLevel(FLevel); }
  TNodeBorderStyle GetBorderStyle() const { return GetBorderStyleForLevel(FLevel); }
  double GetBorderWidth() const { return GetBorderWidthForLevel(FLevel); }
  TColor GetFillColor() const { return GetFillColorForLevel(FLevel); }
  float GetFontScale() const { return GetFontScaleForLevel(FLevel); }
  TFontStyles GetFontStyles() const { return GetFontStylesForLevel(FLevel); }
  TColor GetStrokeColor() const { return GetStrokeColorForLevel(FLevel); }
  TBorderStrokeStyle GetStrokeStyle() const { return GetStrokeStyleForLevel(FLevel); }
  TColor GetTextColor() const { return GetTextColorForLevel(FLevel); }
  double GetMinWidth() const;
  double GetMinHeight() const;
  int GetFontSize() const { return FontScaleToSize(GetFontScale()); }

  TStyleTextAlign GetAlignForLevel(int L) const override;
  TNodeBorderStyle GetBorderStyleForLevel(int L) const override;
  double GetBorderWidthForLevel(int L) const override;
  TColor GetFillColorForLevel(int L) const override;
  float GetFontScaleForLevel(int L) const override;
  TFontStyles GetFontStylesForLevel(int L) const override;
  TColor GetStrokeColorForLevel(int L) const override;
  TBorderStrokeStyle GetStrokeStyleForLevel(int L) const override;
  TColor GetTextColorForLevel(int L) const override;
  bool IsDefinedForLevel(uint32_t Mask, int L) const override;

  bool IsAssigned(uint32_t Mask) const noexcept { return (FAssignedFlags & Mask) != 0; }
  bool IsDefined(uint32_t Mask) const { return IsDefinedForLevel(Mask, FLevel); }
  bool IsFontDefined() const { return IsDefined(nsaFont); }
  bool HasAssignedValues() const override { return FAssignedFlags != 0; }
  void GetFontInfo(TStyleFontInfo& Info) const;
  // True with the parent's font styles and size when the parent chain defines a font at Level.
  bool GetParentFont(TFontStyles& Styles, int& Size) const;

  // Raw values and setters: they leave the assigned bits alone.
  uint32_t GetAssignedFlags() const noexcept { return FAssignedFlags; }
  int GetLevel() const noexcept { return FLevel; }
  TNodeStyleBase* GetParent() const noexcept { return FParent; }
  void SetParent(TNodeStyleBase* Parent) noexcept { FParent = Parent; }
  TStyleTextAlign RawAlign() const noexcept { return FAlign; }
  TNodeBorderStyle RawBorderStyle() const noexcept { return FBorderStyle; }
  double RawBorderWidth() const noexcept { return FBorderWidth; }
  TColor RawFillColor() const noexcept { return FFillColor; }
  float RawFontScale() const noexcept { return FFontScale; }
  TFontStyles RawFontStyles() const noexcept { return FFontStyles; }
  double RawMinWidth() const noexcept { return FMinWidth; }
  double RawMinHeight() const noexcept { return FMinHeight; }
  TColor RawStrokeColor() const noexcept { return FStrokeColor; }
  TBorderStrokeStyle RawStrokeStyle() const noexcept { return FStrokeStyle; }
  TColor RawTextColor() const noexcept { return FTextColor; }

  void SetAlign(TStyleTextAlign Value);
  void SetBorderStyle(TNodeBorderStyle Value);
  void SetBorderWidth(double Value);
  void SetAssignedFlags(uint32_t Value);
  void SetFillColor(TColor Value);
  void SetFontScale(float Value);
  void SetFontSize(double Size) { SetFontScale(static_cast<float>(Size / 10)); }
  void SetFontStyles(TFontStyles Value);
  void SetLevel(int Value);
  void SetMinHeight(double Value);
  void SetMinWidth(double Value);
  void SetStrokeColor(TColor Value);
  void SetStrokeStyle(TBorderStrokeStyle Value);
  void SetTextColor(TColor Value);
  void SetAssigned(uint32_t Mask, bool Value);
  void ClearColorValues();

  void Assign(const TNodeStyleBase& Source) override;
  void Merge(const TNodeStyle& Source);
  void Clear() override;

  // The changes of the style commands: a value equal to the inherited one returns to inheritance
  // only when it was assigned before.
  void ChangeAlign(TStyleTextAlign Value);
  void ChangeBorderStyle(TNodeBorderStyle Value);
  void ChangeStrokeStyle(TBorderStrokeStyle Value);
  void ChangeBorderWidth(double Width);
  void ChangeMinWidth(double Width);
  void ChangeMinHeight(double Height);
  void ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize);
  void ChangeFontStyle(int StyleBit, bool Include, TFontStyles InheritedStyles, double InheritedSize);
  void ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize);

 private:
  template <class TValue, class TGetter, class TSetter>
  void ChangeValue(uint32_t Bit, TValue Value, TGetter ParentValue, TSetter Setter);
  void ApplyFontResult(TFontStyles Result, TFontStyles InheritedStyles, double InheritedSize);

  TStyleTextAlign FAlign = staAuto;
  TNodeBorderStyle FBorderStyle = sbsDropRoundRect;
  double FBorderWidth = 0;
  uint32_t FAssignedFlags = 0;
  TColor FFillColor = clDefault;
  float FFontScale = 1.0f;
  TFontStyles FFontStyles = 0;
  int FLevel = 0;
  double FMinHeight = 0;
  double FMinWidth = 0;
  TNodeStyleBase* FParent = nullptr;
  TColor FStrokeColor = clDefault;
  TBorderStrokeStyle FStrokeStyle = bssSolid;
  TColor FTextColor = clDefault;
};

// The style of a free text or label; no levels.
class TTextStyle : public TElementStyle {
 public:
  explicit TTextStyle(TTextStyle* Parent = nullptr);

  TStyleTextAlign GetAlign() const;
  TTextCalloutStyle GetCallout() const;
  TColor GetFillColor() const;
  TColor GetTextColor() const;
  float GetFontScale() const;
  TFontStyles GetFontStyles() const;
  int GetFontSize() const { return FontScaleToSize(GetFontScale()); }

  bool IsAssigned(uint32_t Mask) const noexcept { return (FAssignedFlags & Mask) != 0; }
  bool IsDefined(uint32_t Mask) const;
  bool IsFontDefined() const { return IsDefined(tsaFont); }
  bool HasAssignedValues() const override { return FAssignedFlags != 0; }
  void GetFontInfo(TStyleFontInfo& Info) const;
  bool GetParentFont(TFontStyles& Styles, int& Size) const;

  uint32_t GetAssignedFlags() const noexcept { return FAssignedFlags; }
  TTextStyle* GetParent() const noexcept { return FParent; }
  void SetParent(TTextStyle* Parent) noexcept { FParent = Parent; }
  TStyleTextAlign RawAlign() const noexcept { return FAlign; }
  TTextCalloutStyle RawCallout() const noexcept { return FCallout; }
  TColor RawFillColor() const noexcept { return FFillColor; }
  float RawFontScale() const noexcept { return FFontScale; }
  TFontStyles RawFontStyles() const noexcept { return FFontStyles; }
  TColor RawTextColor() const noexcept { return FTextColor; }

  void SetAlign(TStyleTextAlign Value);
  void SetCallout(TTextCalloutStyle Value);
  void SetAssignedFlags(uint32_t Value);
  void SetFillColor(TColor Value);
  void SetFontScale(float Value);
  void SetFontSize(double Size) { SetFontScale(static_cast<float>(Size / 10)); }
  void SetFontStyles(TFontStyles Value);
  void SetTextColor(TColor Value);
  void SetAssigned(uint32_t Mask, bool Value);

  void Assign(const TTextStyle& Source);
  void Merge(const TTextStyle& Source);
  virtual void Clear();

  void ChangeAlign(TStyleTextAlign Value);
  void ChangeCallout(TTextCalloutStyle Value);
  void ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize);
  void ChangeFontStyle(int StyleBit, bool Include, TFontStyles InheritedStyles, double InheritedSize);
  void ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize);

 private:
  void ApplyFontResult(TFontStyles Result, TFontStyles InheritedStyles, double InheritedSize);

  TStyleTextAlign FAlign = staAuto;
  TTextCalloutStyle FCallout = tcsNone;
  uint32_t FAssignedFlags = 0;
  TColor FFillColor = clDefault;
  float FFontScale = 1.0f;
  TFontStyles FFontStyles = 0;
  TTextStyle* FParent = nullptr;
  TColor FTextColor = clDefault;
};

// The style of a parent relation or a cross link.
class TRelationStyle : public TRelationStyleBase {
 public:
  explicit TRelationStyle(TRelationStyleBase* Parent = nullptr);

  TColor GetColor() const { return GetColorForLevel(FLevel); }
  TRelationLineStyle GetLineStyle() const { return GetLineStyleForLevel(FLevel); }
  float GetLineWidth() const { return GetLineWidthForLevel(FLevel); }
  TRelationPathStyle GetPathStyle() const { return GetPathStyleForLevel(FLevel); }
  TRelationArrowStyle GetSourceArrow() const { return GetSourceArrowForLevel(FLevel); }
  TRelationArrowStyle GetTargetArrow() const { return GetTargetArrowForLevel(FLevel); }

  TColor GetColorForLevel(int L) const override;
  TRelationLineStyle GetLineStyleForLevel(int L) const override;
  float GetLineWidthForLevel(int L) const override;
  TRelationPathStyle GetPathStyleForLevel(int L) const override;
  TRelationArrowStyle GetSourceArrowForLevel(int L) const override;
  TRelationArrowStyle GetTargetArrowForLevel(int L) const override;

  bool HasArrows() const { return GetSourceArrow() != rasNone || GetTargetArrow() != rasNone; }
  bool IsAssigned(int Index) const noexcept;
  bool HasAssignedValues() const override { return FAssignedFlags != 0; }

  uint8_t GetAssignedFlags() const noexcept { return FAssignedFlags; }
  int GetLevel() const noexcept { return FLevel; }
  TRelationStyleBase* GetParent() const noexcept { return FParent; }
  TColor RawColor() const noexcept { return FColor; }
  TRelationLineStyle RawLineStyle() const noexcept { return FLineStyle; }
  float RawLineWidth() const noexcept { return FLineWidth; }
  TRelationPathStyle RawPathStyle() const noexcept { return FPathStyle; }
  TRelationArrowStyle RawSourceArrow() const noexcept { return FSourceArrow; }
  TRelationArrowStyle RawTargetArrow() const noexcept { return FTargetArrow; }

  void SetColor(TColor Value);
  void SetAssignedFlags(uint8_t Value);
  void SetLevel(int Value);
  void SetLineStyle(TRelationLineStyle Value);
  void SetLineWidth(float Value);
  void SetParent(TRelationStyleBase* Value);
  void SetPathStyle(TRelationPathStyle Value);
  void SetSourceArrow(TRelationArrowStyle Value);
  void SetTargetArrow(TRelationArrowStyle Value);
  void SetAssigned(int Index, bool Value);
  // The style of a parent relation takes the level of the relation's upper end.
  void SetChildLevel(int ChildLevel);
  void SetNodeLevel(int NodeLevel) { SetChildLevel(NodeLevel); }
  // Derives the cross-link look from the hierarchical line style.
  void InitCrossLinkStyle(TRelationLineStyle LineStyle, bool WithArrow);
  void SetCrossLinkLineStyle(TRelationLineStyle LineStyle, bool WithArrow) { InitCrossLinkStyle(LineStyle, WithArrow); }

  void Assign(const TRelationStyleBase& Source) override;
  void Merge(const TRelationStyle& Source);
  void Clear() override;

  void ChangeLineStyle(TRelationLineStyle Value);
  void ChangePathStyle(TRelationPathStyle Value);
  void ChangeSourceArrow(TRelationArrowStyle Value);
  void ChangeTargetArrow(TRelationArrowStyle Value);
  void ChangeLineWidth(float Width);

 private:
  template <class TValue, class TGetter, class TSetter>
  void ChangeValue(int Index, TValue Value, TGetter ParentValue, TSetter Setter);

  TColor FColor = clDefault;
  uint8_t FAssignedFlags = 0;
  int FLevel = 0;
  TRelationLineStyle FLineStyle = penCable;
  float FLineWidth = 0;
  TRelationStyleBase* FParent = nullptr;
  TRelationPathStyle FPathStyle = rpsBezier;
  TRelationArrowStyle FSourceArrow = rasNone;
  TRelationArrowStyle FTargetArrow = rasNone;
};

// The levels of a style sheet's topic or connector styles (TLevel, each reporting its changes to
// this style); levels deeper than the sheet defines use its deepest style. There is always one.
// Defined for the two kinds in MindMapStylingLevels.cpp.
template <class TBase, class TLevel>
class TLeveledStyle : public TBase {
 public:
  TLeveledStyle();

  int GetLevelCount() const noexcept { return static_cast<int>(FLevels.size()); }
  // EListError outside 0..count-1.
  TLevel& GetLevelStyle(int Index) const;
  TLevel& GetStyleForLevel(int L) const;
  // Counts below 1 are ignored.
  void SetLevelCount(int Count);
  // The levels after Index move up one place; false for the last remaining level or a bad Index.
  bool DeleteLevel(int Index);

  bool HasAssignedValues() const override;
  // Only from a leveled style of the same kind; other sources are ignored.
  void Assign(const TBase& Source) override;
  void Clear() override;

 private:
  void AppendLevel();
  std::vector<std::unique_ptr<TLevel>> FLevels;
};

// Per-level topic styles of a style sheet.
class TLeveledNodeStyle : public TLeveledStyle<TNodeStyleBase, TNodeStyle> {
 public:
  TStyleTextAlign GetAlignForLevel(int L) const override;
  TNodeBorderStyle GetBorderStyleForLevel(int L) const override;
  double GetBorderWidthForLevel(int L) const override;
  TColor GetFillColorForLevel(int L) const override;
  float GetFontScaleForLevel(int L) const override;
  TFontStyles GetFontStylesForLevel(int L) const override;
  TColor GetStrokeColorForLevel(int L) const override;
  TBorderStrokeStyle GetStrokeStyleForLevel(int L) const override;
  TColor GetTextColorForLevel(int L) const override;
  bool IsDefinedForLevel(uint32_t Mask, int L) const override;
};

// Per-level relation styles of a style sheet.
class TLeveledRelationStyle : public TLeveledStyle<TRelationStyleBase, TRelationStyle> {
 public:
  TColor GetColorForLevel(int L) const override;
  TRelationLineStyle GetLineStyleForLevel(int L) const override;
  float GetLineWidthForLevel(int L) const override;
  TRelationPathStyle GetPathStyleForLevel(int L) const override;
  TRelationArrowStyle GetSourceArrowForLevel(int L) const override;
  TRelationArrowStyle GetTargetArrowForLevel(int L) const override;
};

// Map-wide options and the sub-styles every element's style falls back to.
class TMindMapStyleBase : public TElementStyle {
 public:
  using TNodeStyleChangeEvent = std::function<void(TNodeStyleBase& Sender)>;

  ~TMindMapStyleBase() override;

  // Fired when the topic defaults change (levels and palette colours must be applied again).
  TNodeStyleChangeEvent OnNodeStyleChange;

  virtual TColor GetBackgroundColor() const;
  TColor GetCheckboxColor() const;
  TMapConnectionStyle GetConnectionStyle() const;
  TColor GetNoteIndicatorColor() const;
  bool UsesDefaultCheckboxColor() const;
  bool UsesDefaultNoteIndicatorColor() const;

  bool IsAssigned(int Index) const noexcept;
  bool IsDefined(int Index) const;
  bool HasAssignedValues() const override;

  uint8_t GetAssignedFlags() const noexcept { return FAssignedFlags; }
  TMindMapStyleBase* GetParent() const noexcept { return FParent; }
  TColor RawBackgroundColor() const noexcept { return FBackgroundColor; }
  TColor RawCheckboxColor() const noexcept { return FCheckboxColor; }
  TMapConnectionStyle RawConnectionStyle() const noexcept { return FConnectionStyle; }
  TColor RawNoteIndicatorColor() const noexcept { return FNoteIndicatorColor; }
  void SetBackgroundColor(TColor Value);
  void SetCheckboxColor(TColor Value);
  void SetConnectionStyle(TMapConnectionStyle Value);
  void SetNoteIndicatorColor(TColor Value);
  void SetAssignedFlags(uint8_t Value);
  void SetAssigned(int Index, bool Value);

  TNodeStyleBase& GetNodeStyleBase() const { return *FNodeStyle; }
  TRelationStyleBase& GetRelationStyleBase() const { return *FRelationStyle; }
  TRelationStyle& GetCrossLinkStyle() const { return *FCrossLinkStyle; }
  TTextStyle& GetTextStyle() const { return *FTextStyle; }

  void Assign(const TMindMapStyleBase& Source);
  void Clear();

 protected:
  explicit TMindMapStyleBase(TMindMapStyleBase* Parent);
  // Called by the most derived constructor: makes the sub-styles and wires their events.
  void Init();
  virtual void CreateStyles() = 0;
  void SetUpdateState(bool Updating) override;
  void NodeStyleChanged();
  void DeriveCrossLinkStyle();
  void WriteDefaults();

  std::unique_ptr<TNodeStyleBase> FNodeStyle;
  std::unique_ptr<TRelationStyleBase> FRelationStyle;
  std::unique_ptr<TRelationStyle> FCrossLinkStyle;
  std::unique_ptr<TTextStyle> FTextStyle;

 private:
  TColor FBackgroundColor = clWhite;
  TColor FCheckboxColor = clNone;
  TMapConnectionStyle FConnectionStyle = mcsCentered;
  uint8_t FAssignedFlags = 0;
  bool FNodeStyleChangePending = false;
  TColor FNoteIndicatorColor = clNone;
  TMindMapStyleBase* FParent = nullptr;
};

// A map's own customisation on top of its style sheet's copy.
class TMindMapStyle : public TMindMapStyleBase {
 public:
  explicit TMindMapStyle(TMindMapStyleBase* Parent = nullptr);
  TNodeStyle& GetNodeStyle() const;
  TRelationStyle& GetRelationStyle() const;

 protected:
  void CreateStyles() override;
};

// Per-level defaults; the base of style sheets. Always without parent.
class TLeveledMindMapStyle : public TMindMapStyleBase {
 public:
  TLeveledMindMapStyle();
  TLeveledNodeStyle& GetNodeStyle() const;
  TLeveledRelationStyle& GetRelationStyle() const;

 protected:
  void CreateStyles() override;
};

// The look of one group border; no parent and no assigned bits.
class TNodeGroupStyle : public TElementStyle {
 public:
  TNodeGroupStyle() = default;

  TNodeGroupBorderStyle GetBorderStyle() const noexcept { return FBorderStyle; }
  double GetBorderWidth() const noexcept { return FBorderWidth; }
  TColor GetFillColor() const noexcept { return FFillColor; }
  int GetPadding() const noexcept { return FPadding; }
  TColor GetStrokeColor() const noexcept { return FStrokeColor; }
  TBorderStrokeStyle GetStrokeStyle() const noexcept { return FStrokeStyle; }

  void SetBorderStyle(TNodeGroupBorderStyle Value);
  void SetBorderWidth(double Value);
  void SetFillColor(TColor Value);
  void SetPadding(int Value);
  void SetStrokeColor(TColor Value);
  void SetStrokeStyle(TBorderStrokeStyle Value);
  void Assign(const TNodeGroupStyle& Source);

  bool HasStroke() const noexcept { return FBorderWidth > 0 && FStrokeColor != clNone; }
  bool HasFill() const noexcept { return FFillColor != clNone; }
  bool IsInvisible() const noexcept { return !HasFill() && !HasStroke(); }
  bool HasAssignedValues() const override { return true; }

 private:
  TNodeGroupBorderStyle FBorderStyle = ngbRoundRect;
  double FBorderWidth = 4.0;
  TColor FFillColor = 0xB3ECFF;
  int FPadding = 4;
  TColor FStrokeColor = 0x00ABFF;
  TBorderStrokeStyle FStrokeStyle = bssSolid;
};

// The group-border style as an editable object, for the group-border dialog.
class TNodeGroupStyleEditable : public TEditable {
 public:
  TNodeGroupStyle& GetStyle() noexcept { return FStyle; }
  uint16_t GetEditorKind() const override { return 9; }

 private:
  TNodeGroupStyle FStyle;
};

}  // namespace iw
