// The topic: its text, note, decorations and own style, its place in the tree, visibility and
// size. Derived sizes are recomputed lazily from invalidation flags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/basics/BranchGrowth.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsWrap.h"
#include "platform/EnumSets.h"

namespace iw {

class TDiagramLink;
class TEmbeddedImage;
class TMindNodeStyleData;
class TShapedText;
class TTextMeasureBatch;
class TNodeIcon;
class TNodeWordWrapState;

// Invalidation flags of a topic. The sets named like the flags let callers combine them
// (nfText | nfSize).
enum class TNodeFlag : uint8_t { nfStyleSheet, nfLineSize, nfText, nfSize, nfRepaint, nfNumbering, nfDate };
using TNodeFlags = TEnumSet<TNodeFlag>;
inline constexpr TNodeFlags nfStyleSheet{TNodeFlag::nfStyleSheet};  // apply the style sheet to the topic again
inline constexpr TNodeFlags nfLineSize{TNodeFlag::nfLineSize};      // the font changed; implies nfText
inline constexpr TNodeFlags nfText{TNodeFlag::nfText};              // re-measure the text; implies nfSize
inline constexpr TNodeFlags nfSize{TNodeFlag::nfSize};              // recompute the size
inline constexpr TNodeFlags nfRepaint{TNodeFlag::nfRepaint};        // repaint only
inline constexpr TNodeFlags nfNumbering{TNodeFlag::nfNumbering};    // the outline number changed
inline constexpr TNodeFlags nfDate{TNodeFlag::nfDate};              // the date text changed
// What a loaded topic redoes; a new one also recomputes its size.
inline constexpr TNodeFlags nfAfterLoading = nfStyleSheet | nfLineSize | nfNumbering | nfDate;
inline constexpr TNodeFlags nfNewTopic = nfAfterLoading | nfSize;

// Check-box modes.
enum TCheckboxMode : uint8_t { cbmNone, cbmCheckbox, cbmProgress, cbmRollUpProgress };

// What a point inside a topic hits.
enum TNodeHitPart : uint8_t {
  nhpNone,
  nhpBody,
  nhpIcon,
  nhpLinkIcon,
  nhpVoiceMemo,
  nhpCheckbox,
  nhpEmbeddedImage,
  nhpDate,
  nhpDateIcon
};

// Values that the readers and the painter keep on a topic while they run. They are not part of the
// document: never written, copied with the topic or restored by undo.
struct TNodeScratch {
  // The topic's id in the document being read; -1 otherwise.
  int DocumentId = -1;
  // The level a pasted topic had in the document it was copied from (-1 when unknown).
  int SourceLevel = 0;
  // The colour under the topic, written by the painter on every paint.
  TColor UnderColor = clDefault;
  // Where the painter's cache keeps the box of the topic's branch (render/MapPaintCaches.h).
  uint32_t PaintSlot = UINT32_MAX;
  // The number label below the topic, written by the painter.
  TFloatRect NumberingLabelRect;
};

// The branch border of a topic.
struct TNodeHullStyle {
  bool HasFill = false;
  TColor FillColor = clNone;
};

// What the layout driver keeps of a topic's last branch measure, so that a later pass can take the
// branch box of a branch in which nothing changed instead of measuring the branch again.
struct TBranchMeasure {
  // The measure that made the box (a tidy tree's metrics), nil when the box cannot be taken again;
  // the level and the map's layout epoch it was made at, and whether topics were on their lines.
  const void* Measurer = nullptr;
  uint64_t Epoch = 0;
  int Level = -1;
  // The layout pass that made the box, 0 for none: whoever keeps what it derived from the branch
  // tells by it whether the branch was measured again since. Passes are counted across maps; 32
  // bits keep the topic as large as it was, and come round again only after 4e9 passes.
  uint32_t Pass = 0;
  bool Baseline = false;
  // This topic or one below it changed since the box was made.
  bool Stale = true;
  // How the last pass that measured or took the box placed the topics below: whether they grow
  // forward, the flags they were given (NotArranged before any pass placed them) and the point
  // they were placed from. A pass that takes the box and places the topic alike finds them where
  // they are, or shifted as that point is.
  bool ArrangedForward = true;
  uint8_t ArrangedFlags = NotArranged;
  TFloatPoint ArrangedAt;
  static constexpr uint8_t NotArranged = 0xFF;
};

// How a topic comes to be: made by an edit, or read by a filer, which measures and places it
// only once the whole document is read.
enum class TNodeCreation : uint8_t { ncNew, ncLoading };

class TMindMapNode final : public TCompositeElement {
 public:
  // StyleData: the style data the topic starts with; nil for the style manager's central theme's
  // (a topic made away from the main thread is given it).
  TMindMapNode(TMindMap* Map, TNodeCreation Creation, const TFloatPoint& Position, TMindMapNode* Parent,
               TMindNodeStyleData* StyleData = nullptr);
  ~TMindMapNode() override;

  // ---- Overrides of the element bases
  TFloatRect Bounds() const override;
  TMindMapElementType GetElementType() const override { return etNode; }
  bool IsEditing() const override { return EditState >= TEditState::esEditing; }
  bool IsVisible() const override { return FVisible; }
  TFloatPoint Position() const override { return FPosition; }
  void SetPosition(const TFloatPoint& Point) override;
  void ApplyStyle(const TElementStyle& Style) override;
  void ClearStyleValues(const TElementStyleAttrs& Attrs) override;
  void ClearStyle() override;
  void CollectImageKeys(std::vector<std::string>& Keys) const override;
  bool HitTest(const TFloatPoint& Point) const override;
  void SetColor(TColor Color) override;
  void PlaceElement(TContainedElement& Element) override;
  void ElementChanged(TContainedElement* Element) override;
  void ImageStoreChanged(std::string_view Key, TImageStoreChange Change) override;

  // ---- Fields the layouters write and other parts read
  TDirectionFlags DirectionFlags;
  TFloatPoint SubtreeSize;
  TFloatPoint SubtreeOffset;
  TFloatPoint ConnectionPoint;
  TBranchMeasure BranchMeasure;
  // Marks the topic's branch box and those of its ancestors as to be measured again.
  void BranchChanged() noexcept;
  // Mutable: the painter writes it while it draws a map it may not change.
  mutable TNodeScratch Scratch;
  uint8_t ComputedAlign = staCenter;
  TLayoutSide LayoutSide = TLayoutSide::lsCentre;
  TEditState EditState = TEditState::esNotEdited;
  bool NoteMatches = false;
  bool OutlineCollapsed = false;

  // ---- Text, note and format
  const std::string& GetText() const noexcept { return FText; }
  TTextFormat GetTextFormat() const noexcept { return FTextFormat; }
  void SetText(std::string_view Text, TTextFormat Format);
  // Makes the stored plain text from the text, unless it already was made from this text.
  void UpdatePlainText();
  const std::string& GetStoredPlainText() const noexcept { return FPlainTextIsText ? FText : FPlainText; }
  std::string GetPlainText() const;
  const std::string& GetNote() const noexcept { return RareText(&TRareTexts::Note); }
  TTextFormat GetNoteFormat() const noexcept { return FNoteFormat; }
  void SetNote(std::string_view Text, TTextFormat Format);
  bool HasNote() const noexcept;
  std::string GetNotePlainText() const;

  // ---- Colours and style
  TNodeStyle& GetStyle() const noexcept { return FStyle; }
  TColor GetPaletteFillColor() const noexcept { return FPaletteFillColor; }
  TColor GetPaletteStrokeColor() const noexcept { return FPaletteStrokeColor; }
  TColor GetPaletteTextColor() const noexcept { return FPaletteTextColor; }
  void SetPaletteFillColor(TColor Color);
  void SetPaletteStrokeColor(TColor Color);
  void SetPaletteTextColor(TColor Color);
  int GetPaletteIndex() const noexcept { return FPaletteIndex; }
  // Written by the colour scheme without notification.
  void StorePaletteIndex(int Index) noexcept { FPaletteIndex = Index; }
  void SetPaletteIndex(int Index);
  void ResetPaletteIndex();
  void ApplyStyleSheetToBranch();
  // The level the style sheet gives the topic; it does not re-apply the sheet to the branch.
  void SetStyleLevel(int Level);
  void SetColors(TColor Fill, TColor Stroke, TColor Text);
  static bool IsDefaultColor(TColor Color) noexcept { return Color == clDefault; }
  std::unique_ptr<TNodeStyle> GetEffectiveStyle() const;
  int GetFontSize() const;
  TFontStyles GetFontStyles() const;
  TColor GetFillColor() const;
  TColor GetStrokeColor() const;
  TColor GetTextColor() const;
  double GetBorderWidth() const;
  double GetBorderInset() const;
  TStyleTextAlign GetEffectiveAlign() const;
  TMindNodeStyleData* GetStyleData() const noexcept { return FStyleData; }
  void SetStyleData(TMindNodeStyleData* Data);
  // The branch border; nil without one.
  const TNodeHullStyle* GetHullStyle() const noexcept { return FHullStyle.get(); }
  // The branch border, made when the topic has none yet.
  TNodeHullStyle& EnsureHullStyle();
  void SetHullStyle(std::unique_ptr<TNodeHullStyle> Style);
  bool HasHull() const noexcept { return FHullStyle != nullptr; }

  // ---- Check box, progress and date
  TCheckboxMode GetCheckboxMode() const noexcept { return FCheckboxMode; }
  void SetCheckboxMode(TCheckboxMode Mode);
  bool HasCheckbox() const noexcept { return FCheckboxMode != cbmNone; }
  void SetHasCheckbox(bool Value) { SetCheckboxMode(Value ? cbmCheckbox : cbmNone); }
  int GetProgress() const noexcept { return FProgress; }
  void SetProgress(int Value);
  void SetChecked(bool Value) { SetProgress(Value ? 100 : 0); }
  bool IsChecked() const noexcept { return FProgress > 99; }
  void UpdateRollUpProgress();
  double GetDate() const noexcept { return FDate; }
  bool HasDate() const noexcept { return FHasDate; }
  void SetDate(double Date);
  void SetHasDate(bool Value);
  const std::string& GetDateText() const noexcept { return RareText(&TRareTexts::DateText); }
  const TFloatPoint& GetDateBadgeSize() const noexcept { return FDateBadgeSize; }
  void Changed(TNodeFlags Flag);

  // ---- Icon, link, voice memo, embedded picture
  TNodeIcon* GetIcon() const noexcept { return FIcon.get(); }
  std::string GetIconName() const;
  void SetIcon(std::string_view Name);
  void AddIconName(std::vector<std::string>& Names) const;
  TDiagramLink* GetLink() const noexcept { return FLink.get(); }
  bool HasLink() const noexcept { return FLink != nullptr; }
  void SetMapLink(std::string_view Target, std::string_view Element);
  void SetUrlLink(std::string_view Url);
  void SetCloudMapLink(std::string_view Path, std::string_view NativePath, std::string_view Element);
  void SetCloudLink(std::string_view Path, std::string_view NativePath);
  void SetPhoneLink(std::string_view Number, std::string_view Thumbnail);
  void SetEmailLink(std::string_view Address, std::string_view Thumbnail);
  void RemoveLink();
  void RefreshLink();
  const std::string& GetVoiceMemo() const noexcept { return RareText(&TRareTexts::VoiceMemo); }
  void SetVoiceMemo(std::string_view Link);
  bool HasVoiceMemo() const noexcept { return !GetVoiceMemo().empty(); }
  TEmbeddedImage* GetEmbeddedImage() const noexcept { return FEmbeddedImage.get(); }
  std::string GetEmbeddedImageKey() const;
  void SetEmbeddedImage(std::string_view Key);
  TImageClipShape GetEmbeddedImageClip() const;
  void SetEmbeddedImageClip(TImageClipShape Clip);
  bool HasEmbeddedImage() const noexcept { return FEmbeddedImage != nullptr; }
  bool HasEmbeddedImageLink() const;
  TMindMapImage* EmbeddedImageToImage();
  void EmbedImage(TMindMapImage* Image);
  // The topic uses pictures of the map's image store: a custom icon, an embedded picture, or
  // images on the topic or on the line to its parent.
  bool UsesMapImages() const;

  // ---- Layout kind
  TLayoutMode GetLayoutMode() const noexcept { return FLayoutMode; }
  void SetLayout(TLayoutMode Mode, const TLayoutOptions* Options);
  void SetLayoutMode(TLayoutMode Mode);
  const TLayoutOptions& GetLayoutOptions() const;
  const TLayoutOptions* GetOwnLayoutOptions() const noexcept { return FLayoutOptions.get(); }
  // Exchanges the topic's layout choice with the one given, without a change notice: the layout
  // code lays a branch out by another kind for one pass and then gives the topic its own back.
  void SwapLayoutChoice(TLayoutMode& Mode, std::unique_ptr<TLayoutOptions>& Options) noexcept {
    std::swap(FLayoutMode, Mode);
    FLayoutOptions.swap(Options);
  }
  TLayoutMode GetInheritedLayoutMode() const;
  bool IsAutoLayout() const { return GetInheritedLayoutMode() > TLayoutMode::lmFree; }
  TMindMapNode* GetAutoLayoutAncestor() const;
  int GetDirection() const;

  // ---- Collapse, hide and visibility
  bool IsCollapsed() const noexcept { return FCollapsed; }
  void SetCollapsed(bool Value);
  void CollapseBranch();
  void ExpandBranch();
  bool IsHidden() const noexcept { return FHidden; }
  void SetHidden(bool Value);
  void SetVisible(bool Value);
  void UpdateChildrenVisibility();
  bool IsHot() const noexcept { return FHot; }

  // ---- Tree
  TMindMapNode* GetParent() const noexcept { return FParent; }
  int GetChildCount() const noexcept { return static_cast<int>(FChildren.size()); }
  TMindMapNode* GetChild(int Index) const;
  const std::vector<TMindMapNode*>& Children() const noexcept { return FChildren; }
  void AddChild(TMindMapNode* Child);
  void RemoveChild(TMindMapNode* Child);
  void SetParent(TMindMapNode* NewParent);
  void ChangeParent(TMindMapNode* NewParent);
  void MoveChild(int CurIndex, int NewIndex);
  void SortChildren();
  static int CompareByText(const TMindMapNode* A, const TMindMapNode* B);
  void NotifyHierarchyChanged();
  void InvalidateNumbering();
  int GetIndex() const;
  bool IsFirstChild() const;
  bool IsLastChild() const;
  TMindMapNode* GetPrevSibling() const;
  TMindMapNode* GetNextSibling() const;
  TMindMapNode* GetNextInOutline() const;
  // The topic and all its descendants, depth first, each parent before its children.
  void AddSubtreeToList(std::vector<TMindMapNode*>& List);
  bool CanMoveTo(const TMindMapNode* NewParent) const;
  int GetLevel() const;
  int GetHullDepth() const noexcept;
  TParentRelation& GetParentRelation() const noexcept { return *FParentRelation; }

  // ---- Outline numbers
  bool HasNumbering() const;
  std::string GetNumbering() const;
  void UpdateNumbering();
  std::string GetNumberingText() const;
  double GetNumberingWidth() const noexcept { return FNumberingWidth; }
  double GetNumberingHeight() const noexcept { return FNumberingHeight; }

  // ---- Size
  TNodeFlags GetInvalidationFlags() const noexcept { return FInvalidFlags; }
  void Invalidate(TNodeFlags Flags);
  void Validate();
  // Adds the text that the next Validate will measure, in the font it will measure it in.
  void AddTextMeasure(TTextMeasureBatch& Batch);
  TFloatPoint MeasureText(std::string_view Text);
  // Text on one line shaped once for wrapping, with MeasureText's widths; null when the fonts
  // cannot shape it.
  std::unique_ptr<TShapedText> ShapeText(std::string_view Text);
  void UpdateLineSize();
  void SetLineSize(const TFloatPoint& Size);
  const TFloatPoint& GetLineSize() const noexcept { return FLineSize; }
  const TFloatPoint& GetTextSize() const noexcept { return FTextSize; }
  const TFloatPoint& GetSize() const noexcept { return FSize; }
  const TFloatPoint& GetNaturalSize() const noexcept { return FNaturalSize; }
  TFloatPoint GetDecoratedTextSize() const;
  TFloatPoint GetContentSize() const;
  void UpdateSize();
  void SetSize(const TFloatPoint& Size);
  double GetHorizontalInset() const noexcept { return FHorizontalInset; }
  double GetItalicExtraWidth() const noexcept { return FItalicExtraWidth; }
  double GetArrowSlant() const noexcept { return FArrowSlant; }
  double GetHalfRoundRadius() const noexcept { return FHalfRoundRadius; }
  TNodeBorderStyle GetCachedShape() const noexcept { return FCachedShape; }
  void Offset(const TFloatPoint& Delta);
  void MoveBy(const TFloatPoint& Delta) { Offset(Delta); }
  static void OffsetNodes(const std::vector<TMindMapNode*>& List, const TFloatPoint& Delta);
  // The union of the full bounds of the listed topics, with their parent relations' labels and
  // custom paths for rpInclude; an empty rectangle when no topic counts. *AllVisible, when given,
  // tells whether every listed topic is visible.
  static TFloatRect NodesBounds(const std::vector<TMindMapNode*>& List, THiddenElements Hidden,
                                TRelationParts Relations, bool* AllVisible = nullptr);

  // ---- What the decorations are placed by (model/document/NodeDecorations.h places them)
  // The outline number stands inside the topic, before its text.
  bool ShowsNumberInside() const noexcept {
    return FMap && FMap->GetAutoNumberingStyle() == TAutoNumberingStyle::ansInside && FNumberingWidth > 0;
  }
  // The sizes of the icon, the link's icon and the embedded picture; zero for what the topic lacks.
  TFloatPoint IconSize() const;
  TFloatPoint LinkIconSize() const;
  TFloatPoint EmbeddedImageSize() const;
  // The height of the text line with its decorations; zero for a topic that shows only a picture.
  double DecoratedTextHeight() const;

  // ---- Nested labels
  void MeasureNestedLabels();
  void PlaceNestedLabels();
  bool HasNestedLabels() const noexcept { return FNestedLabelsHeight > 0; }
  double GetNestedLabelsWidth() const noexcept { return FNestedLabelsWidth; }
  double GetNestedLabelsHeight() const noexcept { return FNestedLabelsHeight; }
  void GetLabelTexts(std::vector<std::string>& Strings) const;

  // ---- Hit testing
  TNodeHitPart HitTestPart(const TFloatPoint& Point) const;
  TMindMapElement* FindAt(const TFloatPoint& Point, const TMindMapNode* Exclude, TContainedElements Contained) const;
  TMindMapNode* FindIndicatorAt(const TFloatPoint& Point) const;

  // ---- Wrap, loading and editing
  void SetWrapWidth(int Width);
  int GetPendingWrapWidth() const noexcept { return FPendingWrapWidth; }
  void ApplyPendingWrapWidth();
  void ApplyDefaultWrap(TDefaultWrap When);
  bool IsWrappable() const;
  TNodeWordWrapState& CreateWordWrapState();
  void FreeWordWrapState();
  bool HasWordWrapState() const noexcept { return FWordWrapState != nullptr; }
  TNodeWordWrapState* GetWordWrapState() const noexcept { return FWordWrapState.get(); }
  int GetMaxWrapWidth() const;
  int GetMinWrapWidth() const;
  bool IsLoading() const noexcept { return FLoading; }
  void EndLoading();
  bool HasDefaultText() const noexcept { return EditState == TEditState::esDefaultText; }
  bool IsEmpty() const;
  bool IsImageOnly() const;
  bool HasDecorations() const;

 private:
  friend class TMindMap;
  void StyleChanged();
  void StyleDataChanged();
  void ChildrenRenumbered(int From, int To);
  void SetBranchCollapsed(bool Value);
  TMindNodeStyleData& MeasuringData();
  void ApplyStyleSheet();
  void ComputeSize(double W, double H);
  void ReplaceLink(std::unique_ptr<TDiagramLink> Link);

  // Texts that few topics have, kept apart so that a topic without any carries one pointer: a
  // map of 100 000 topics is 12 MB smaller for it.
  struct TRareTexts {
    std::string DateText;
    std::string NumberingText;
    std::string Note;
    std::string VoiceMemo;
  };
  const std::string& RareText(std::string TRareTexts::*Text) const noexcept;
  // Sets one of them; an empty value asks for no storage.
  void SetRareText(std::string TRareTexts::*Text, std::string Value);

  // Ordered by size, as the fields above, so that a topic has no padding between its members.
  std::unique_ptr<TRareTexts> FRare;
  // Held in place, as every topic has one.
  mutable TNodeStyle FStyle;
  std::vector<TMindMapNode*> FChildren;
  std::string FPlainText;
  std::string FText;
  std::unique_ptr<TDiagramLink> FLink;
  std::unique_ptr<TEmbeddedImage> FEmbeddedImage;
  std::unique_ptr<TNodeHullStyle> FHullStyle;
  std::unique_ptr<TNodeIcon> FIcon;
  std::unique_ptr<TLayoutOptions> FLayoutOptions;
  std::unique_ptr<TParentRelation> FParentRelation;
  std::unique_ptr<TNodeWordWrapState> FWordWrapState;
  TMindNodeStyleData* FStyleData = nullptr;
  TMindMapNode* FParent = nullptr;
  TFloatPoint FDateBadgeSize;
  TFloatPoint FPosition;
  TFloatPoint FLineSize;
  TFloatPoint FNaturalSize;
  TFloatPoint FSize{100, 20};
  TFloatPoint FTextSize{100, 20};
  double FNumberingWidth = 0;
  double FNumberingHeight = 16;
  double FArrowSlant = 0;
  double FHorizontalInset = 0;
  double FDate = 0;
  double FHalfRoundRadius = 10;
  double FItalicExtraWidth = 0;
  double FNestedLabelsWidth = 0;
  double FNestedLabelsHeight = 0;
  TNodeFlags FInvalidFlags = nfNewTopic;
  mutable uint64_t FLevelEpoch = 0;
  TColor FPaletteFillColor = 0xFF00FF;
  TColor FPaletteStrokeColor = 0xFFFF00;
  TColor FPaletteTextColor = 0;
  int FPaletteIndex = 0;
  int FProgress = 0;
  int FPendingWrapWidth = -1;
  // Cached position among the siblings; checked before use, so a stale value costs one scan.
  mutable int FIndexHint = -1;
  mutable int FLevelCache = 0;
  TNodeBorderStyle FCachedShape = sbsHalfRound;
  TCheckboxMode FCheckboxMode = cbmNone;
  TLayoutMode FLayoutMode = TLayoutMode::lmParent;
  TTextFormat FNoteFormat = tfPlain;
  TTextFormat FTextFormat = tfMarkdown;
  bool FCollapsed = false;
  bool FHasDate = false;
  bool FHot = false;
  bool FHidden = false;
  bool FLoading;
  // The plain text was made from FText in FTextFormat.
  bool FPlainTextCurrent = false;
  // The plain text is FText itself; FPlainText is empty.
  bool FPlainTextIsText = false;
  bool FValidating = false;
  bool FVisible = true;
  // Set while the style sheet is being applied to this topic as part of its branch.
  bool FInBranchApplication = false;
  // Listed among the map's stale topics.
  bool FStaleNoted = false;
};

}  // namespace iw
