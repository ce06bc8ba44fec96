// Topic data and properties: construction, text and note, colours and style, check box, date,
// icon, link, voice memo, embedded picture and layout kind, each setter with its invalidation.
#include "model/document/IWMindMapsNodes.h"

#include <algorithm>
#include <utility>

#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsWrap.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {
// SetCloudLink takes a path with this ending for a link to another map and stores it as such;
// other paths become plain document links.
constexpr std::string_view NativeDocumentExtension = ".iwdx";
}

// ---- Construction and destruction

TMindMapNode::TMindMapNode(TMindMap* Map, TNodeCreation Creation, const TFloatPoint& Position, TMindMapNode* Parent,
                           TMindNodeStyleData* StyleData)
    : TCompositeElement(Map),
      FStyle(Map ? &Map->GetMapStyle().GetNodeStyle() : nullptr),
      FPosition(Position),
      FLoading(Creation == TNodeCreation::ncLoading) {
  if (Map) Map->InvalidateLayout();
  // The handler captures the raw topic pointer, so the destructor has to clear it before the topic
  // is gone.
  FStyle.OnChange = [this](TElementStyle&) { StyleChanged(); };
  // GetParentRelation dereferences this pointer without a test, so the relation is made before the
  // topic joins a parent below.
  FParentRelation = std::make_unique<TParentRelation>(*this);
  SetStyleData(StyleData ? StyleData : &StyleManager().GetCentralThemeData());
  ChangeParent(Parent);
  // Assigned outright instead of through Invalidate, so it replaces whatever flags SetStyleData
  // and ChangeParent have set. A loading topic is not listed as stale here; EndLoading does that
  // once the topic is read.
  FInvalidFlags = nfNewTopic;
  if (Map && !FLoading) Map->NoteStaleTopic(this);
}

TMindMapNode::~TMindMapNode() {
  // A topic the map does not own (a preview, a probe) may still be listed as stale.
  if (FMap && FStaleNoted) FMap->ForgetStaleTopic(this);
  // From here on, methods of this topic that test FMap treat it as having no map, also when the
  // calls below lead back into it.
  FMap = nullptr;
  FStyle.OnChange = nullptr;
  if (FParent) FParent->RemoveChild(this);
  // FChildren does not own the topics it lists: they are not deleted here, but left without a
  // parent so that none keeps a pointer to this one.
  for (TMindMapNode* Child : FChildren) Child->FParent = nullptr;
  FChildren.clear();
  if (FLink) FLink->DetachNode();
}

// ---- Text and note

void TMindMapNode::SetText(std::string_view Text, TTextFormat Format) {
  // The limit applies to the text as given, before its line breaks are normalised, and a shorter
  // result is how a cut is noticed. The cut is reported even if the kept part equals the present
  // text and the method then returns early.
  const std::string_view Kept = CutToTopicTextLimit(Text);
  if (Kept.size() < Text.size()) NoteTopicTextCut(FMap);
  std::string Normalized = NormalizeLineBreaks(Kept);
  if (Normalized == FText && Format == FTextFormat) return;
  // Until the next layout the stored plain text stays the old text's.
  if (FPlainTextIsText) FPlainText = std::move(FText);
  // With FText "a" and the flag set, FPlainText takes over "a" and the flag drops, so
  // GetStoredPlainText goes on answering "a" after FText has become "b", until UpdatePlainText
  // runs.
  FPlainTextIsText = false;
  FText = std::move(Normalized);
  FTextFormat = Format;
  FPlainTextCurrent = false;
  // A reader's text is only stored. The plain text stays marked as not current, so that the first
  // UpdatePlainText makes it, and the map gets no notices.
  if (FLoading) return;
  Invalidate(nfText);
  UpdatePlainText();
  if (!FMap) return;
  if (FMap->GetMainCentralTheme() == this) FMap->TitleChanged();
  FMap->SearchContentChanged();
  FMap->HierarchyChanged();
}

void TMindMapNode::UpdatePlainText() {
  // A layout asks twice for each text it measures: once to measure it with others, once to size
  // the topic.
  if (FPlainTextCurrent) return;
  // Most texts have no markup: their plain text is the text itself, and no copy is kept.
  thread_local std::string Filtered;
  // The buffer keeps its capacity between calls, which spares an allocation for each topic; being
  // thread_local, it is not shared when several threads make plain texts.
  FilterMarkupText(FTextFormat, FText, Filtered);
  FPlainTextIsText = Filtered == FText;
  // The swap with an empty temporary gives the old buffer back, which clear() need not do.
  // GetStoredPlainText reads FText while the flag is set.
  if (FPlainTextIsText)
    std::string().swap(FPlainText);
  else
    FPlainText.assign(Filtered);
  FPlainTextCurrent = true;
}

// Filters the text anew on each call, so the result fits the present text even while the stored
// plain text is still the old one.
std::string TMindMapNode::GetPlainText() const {
  return FilterMarkupText(FTextFormat, FText);
}

// The shared empty string lets the getters return a reference also for a topic without storage.
// Otherwise the reference points into FRare, and the next SetRareText for that field changes what
// it shows.
const std::string& TMindMapNode::RareText(std::string TRareTexts::*Text) const noexcept {
  static const std::string None;
  return FRare ? (*FRare).*Text : None;
}

// Clearing a text on a topic without storage allocates nothing. Once made, the storage stays, and
// an empty value is simply stored in it.
void TMindMapNode::SetRareText(std::string TRareTexts::*Text, std::string Value) {
  if (!FRare) {
    if (Value.empty()) return;
    FRare = std::make_unique<TRareTexts>();
  }
  (*FRare).*Text = std::move(Value);
}

void TMindMapNode::SetNote(std::string_view Text, TTextFormat Format) {
  // Normalised and trimmed before the comparison, so a note that differs only in its line breaks
  // or outer blanks does not count as a change.
  std::string Note = NormalizeLineBreaks(Text);
  if (!NotePreserveWhitespace()) Note = Trim(Note);
  if (Note == GetNote() && Format == FNoteFormat) return;
  // Taken before the new note is stored. Going from "a" to "b" reports changed search content
  // only; going from "a" to nothing also repaints the topic and reports a changed hierarchy.
  const bool Had = HasNote();
  SetRareText(&TRareTexts::Note, std::move(Note));
  FNoteFormat = Format;
  if (FLoading || !FMap) return;
  FMap->SearchContentChanged();
  if (Had != HasNote()) {
    Invalidate(nfRepaint);
    FMap->HierarchyChanged();
  }
  if (Selected) FMap->NotifyNoteChanged(this);
}

// A note of blanks and control characters, such as "\n ", counts as none although GetNote returns
// it. The cast matters: where char is signed, the bytes of non-ASCII UTF-8 letters are negative
// and would pass for blanks.
bool TMindMapNode::HasNote() const noexcept {
  const std::string& Note = GetNote();
  return std::any_of(Note.begin(), Note.end(), [](char C) { return static_cast<unsigned char>(C) > ' '; });
}

// Only rich text is filtered; a note in another format is returned as stored, with its markup.
std::string TMindMapNode::GetNotePlainText() const {
  return FNoteFormat == tfRichText ? FilterMarkupText(tfRichText, GetNote()) : GetNote();
}

// ---- Colours and style

void TMindMapNode::SetPaletteFillColor(TColor Color) {
  if (FPaletteFillColor == Color) return;
  FPaletteFillColor = Color;
  // Palette colours are the fallback for colours the style leaves at clDefault, and they do not
  // bear on the size, so a repaint is enough.
  Invalidate(nfRepaint);
}

void TMindMapNode::SetPaletteStrokeColor(TColor Color) {
  if (FPaletteStrokeColor == Color) return;
  FPaletteStrokeColor = Color;
  Invalidate(nfRepaint);
}

void TMindMapNode::SetPaletteTextColor(TColor Color) {
  if (FPaletteTextColor == Color) return;
  FPaletteTextColor = Color;
  Invalidate(nfRepaint);
}

void TMindMapNode::SetPaletteIndex(int Index) {
  // Stored one higher than given, because 0 stands for no index: SetPaletteIndex(0) stores 1 and
  // ResetPaletteIndex stores 0. GetPaletteIndex and StorePaletteIndex use the stored form.
  FPaletteIndex = Index + 1;
  FStyle.ClearColorValues();
  ApplyStyleSheetToBranch();
}

void TMindMapNode::ResetPaletteIndex() {
  FPaletteIndex = 0;
  ApplyStyleSheetToBranch();
}

void TMindMapNode::ApplyStyleSheetToBranch() {
  if (FLoading || !FMap) return;
  if (TStyleSheet* Sheet = FMap->GetStyleSheet()) {
    Sheet->ApplyToBranch(*this);
    return;
  }
  // Without a style sheet, each topic of the branch still gets the style of its level, parents
  // before their children.
  std::vector<TMindMapNode*> Branch;
  AddSubtreeToList(Branch);
  for (TMindMapNode* N : Branch) TStyleSheet::ApplyLevel(*N);
}

// clDefault means leave this colour alone; it does not reset a colour the topic already has.
void TMindMapNode::SetColors(TColor Fill, TColor Stroke, TColor Text) {
  TStyleUpdate Update(FStyle);
  if (Fill != clDefault) {
    FStyle.SetAssigned(TNodeStyleAttr::nsaFillColor, true);
    FStyle.SetFillColor(Fill);
  }
  if (Stroke != clDefault) {
    FStyle.SetAssigned(TNodeStyleAttr::nsaStrokeColor, true);
    FStyle.SetStrokeColor(Stroke);
  }
  if (Text != clDefault) {
    FStyle.SetAssigned(TNodeStyleAttr::nsaTextColor, true);
    FStyle.SetTextColor(Text);
  }
}

void TMindMapNode::SetColor(TColor Color) {
  SetColors(Color, DarkenColor(Color), clDefault);
}

void TMindMapNode::ApplyStyle(const TElementStyle& Style) {
  // A style of another element kind is ignored, so one style can be applied to a mixed selection.
  const auto* Source = dynamic_cast<const TNodeStyle*>(&Style);
  if (!Source) return;
  TStyleUpdate Update(FStyle);
  FStyle.Merge(*Source);
  // A width alone would show nothing on a topic without a border. A style with width 3 and no
  // shape of its own therefore gives such a topic a rounded rectangle; if the style assigns a
  // shape, even none, that shape stands.
  if (Source->IsAssigned(TNodeStyleAttr::nsaBorderWidth) && Source->GetBorderWidth() > 0 &&
      !Source->IsAssigned(TNodeStyleAttr::nsaShape) && FStyle.GetBorderStyle() == sbsNone) {
    FStyle.SetAssigned(TNodeStyleAttr::nsaShape, true);
    FStyle.SetBorderStyle(sbsRoundRect);
  }
}

void TMindMapNode::ClearStyleValues(const TElementStyleAttrs& Attrs) {
  FStyle.SetAssigned(Attrs.Node, false);
}

void TMindMapNode::ClearStyle() {
  std::vector<TMindMapNode*> Branch;
  AddSubtreeToList(Branch);
  for (TMindMapNode* N : Branch) {
    // Topics at levels 0 and 1 keep their palette index; deeper ones lose it.
    if (N->GetLevel() >= 2) N->FPaletteIndex = 0;
    // The sheet is applied to each topic of the branch below; the style's own change report must
    // not apply it to the whole branch again for every topic.
    const bool Old = std::exchange(N->FInBranchApplication, true);
    N->FStyle.Clear();
    // The former value is put back, not false, so that a call made during an outer branch
    // application leaves the flag set.
    N->FInBranchApplication = Old;
    if (!N->FMap) continue;
    if (TStyleSheet* Sheet = N->FMap->GetStyleSheet())
      Sheet->ApplyToNode(*N);
    else
      TStyleSheet::ApplyLevel(*N);
    N->FMap->ElementChanged(N);
  }
}

void TMindMapNode::SetStyleLevel(int Level) {
  // A change reported by SetLevel arrives in StyleChanged, which would apply the sheet to the
  // branch and so could set levels again. The flag breaks that circle.
  const bool Old = std::exchange(FInBranchApplication, true);
  FStyle.SetLevel(Level);
  FInBranchApplication = Old;
}

void TMindMapNode::StyleChanged() {
  if (FLoading) return;
  // The sizes are invalidated during a branch application too; the flag holds back only the sheet.
  Invalidate(nfLineSize | nfSize);
  // A level set while a sheet is applied to the branch needs no second application.
  if (!FInBranchApplication) ApplyStyleSheetToBranch();
}

void TMindMapNode::SetStyleData(TMindNodeStyleData* Data) {
  // Compares pointers only: a change inside the same style data is not noticed here. The topic
  // does not own the data.
  if (Data == FStyleData) return;
  FStyleData = Data;
  StyleDataChanged();
}

void TMindMapNode::StyleDataChanged() {
  if (FStyleData) Invalidate(nfLineSize);
}

std::unique_ptr<TNodeStyle> TMindMapNode::GetEffectiveStyle() const {
  auto Result = std::make_unique<TNodeStyle>();
  TNodeStyle& Style = *Result;
  TStyleUpdate Update(Style);
  // The copy comes first, as it would overwrite the values filled in below, which come from the
  // palette and the style data where the style has none. The topic's own style stays unchanged.
  Style.Assign(FStyle);
  Style.SetBorderWidth(GetBorderWidth());
  Style.SetStrokeColor(GetStrokeColor());
  Style.SetTextColor(GetTextColor());
  if (!FStyle.IsAssigned(TNodeStyleAttr::nsaFont) && FStyleData) {
    Style.SetFontStyles(FStyleData->GetFontStyles());
    Style.SetFontSize(FStyleData->GetFontSize());
  }
  return Result;
}

int TMindMapNode::GetFontSize() const {
  if (FStyle.IsFontDefined() || !FStyleData) return FStyle.GetFontSize();
  return Round(FStyleData->GetFontSize());
}

TFontStyles TMindMapNode::GetFontStyles() const {
  if (FStyle.IsFontDefined() || !FStyleData) return FStyle.GetFontStyles();
  return FStyleData->GetFontStyles();
}

TColor TMindMapNode::GetFillColor() const {
  const TColor C = FStyle.GetFillColor();
  return C == clDefault ? FPaletteFillColor : C;
}

TColor TMindMapNode::GetStrokeColor() const {
  const TColor C = FStyle.GetStrokeColor();
  return C == clDefault ? FPaletteStrokeColor : C;
}

TColor TMindMapNode::GetTextColor() const {
  const TColor C = FStyle.GetTextColor();
  return C == clDefault ? FPaletteTextColor : C;
}

double TMindMapNode::GetBorderWidth() const {
  if (FStyle.IsDefined(TNodeStyleAttr::nsaBorderWidth) || !FStyleData) return FStyle.GetBorderWidth();
  return FStyleData->GetDefaultBorderWidth();
}

double TMindMapNode::GetBorderInset() const {
  // The inset shrinks by half of the border width: width 2 gives 4, width 10 gives 0, and a wider
  // border gives a negative inset.
  return FStyle.GetBorderStyle() == sbsNone ? 0 : 5 - GetBorderWidth() / 2;
}

TStyleTextAlign TMindMapNode::GetEffectiveAlign() const {
  const TStyleTextAlign A = FStyle.GetAlign();
  if (A != staAuto) return A;
  // ComputedAlign is a plain byte written by the layouters, so its range is checked before the
  // cast. An alignment set in the style wins over it, and centre is the last resort.
  if (EditorPreferences().AutoTextAlignment && ComputedAlign != staAuto && ComputedAlign <= staRight)
    return static_cast<TStyleTextAlign>(ComputedAlign);
  return staCenter;
}

TNodeHullStyle& TMindMapNode::EnsureHullStyle() {
  // Made through SetHullStyle so that the size is invalidated. Later changes through the returned
  // reference bring no invalidation, and the reference ends with the next SetHullStyle.
  if (!FHullStyle) SetHullStyle(std::make_unique<TNodeHullStyle>());
  return *FHullStyle;
}

void TMindMapNode::SetHullStyle(std::unique_ptr<TNodeHullStyle> Style) {
  FHullStyle = std::move(Style);
  if (!FLoading) Invalidate(nfSize);
}

// ---- Check box, progress and date

void TMindMapNode::SetCheckboxMode(TCheckboxMode Mode) {
  if (Mode == FCheckboxMode) return;
  const bool Had = HasCheckbox();
  // The map's count of roll-up topics changes only when this mode is entered or left, so the old
  // mode must still be in place here. Topics being loaded are counted too.
  if (FMap && (FCheckboxMode == cbmRollUpProgress) != (Mode == cbmRollUpProgress))
    FMap->CountRollUpTopics(Mode == cbmRollUpProgress ? 1 : -1);
  FCheckboxMode = Mode;
  // A plain check box knows only 0 and 100: a topic at 60 per cent becomes unchecked, one at 100
  // stays checked. Without a box the progress is always dropped.
  if (Mode == cbmNone || (Mode == cbmCheckbox && FProgress < 100)) FProgress = 0;
  if (!FLoading) Changed(Had != HasCheckbox() ? nfSize : nfRepaint);
}

void TMindMapNode::SetProgress(int Value) {
  Value = std::clamp(Value, 0, 100);
  if (Value == FProgress) return;
  FProgress = Value;
  Changed(nfRepaint);
}

void TMindMapNode::UpdateRollUpProgress() {
  if (FCheckboxMode != cbmRollUpProgress) return;
  int64_t Sum = 0;
  int Count = 0;
  // Takes the mean of the direct children that have a check box, rounded down: 100, 50 and 50 give
  // 66, and no such child gives 0. It reads the children's stored progress, so roll-up topics
  // further down have to be updated before their parent.
  for (TMindMapNode* Child : FChildren)
    if (Child->HasCheckbox()) {
      Sum += Child->FProgress;
      ++Count;
    }
  SetProgress(Count > 0 ? static_cast<int>(Sum / Count) : 0);
}

void TMindMapNode::SetDate(double Date) {
  // The same date on a topic whose date is switched off is still a change, as it switches the date
  // on.
  if (Date == FDate && FHasDate) return;
  FDate = Date;
  FHasDate = true;
  if (FLoading) return;
  Invalidate(nfDate);
  if (FMap) FMap->SearchContentChanged();
}

void TMindMapNode::SetHasDate(bool Value) {
  if (Value == FHasDate) return;
  // FDate is kept, so switching the date on again brings the former one back.
  FHasDate = Value;
  if (FLoading) return;
  Invalidate(nfDate);
  if (FMap) FMap->SearchContentChanged();
}

void TMindMapNode::Changed(TNodeFlags Flag) {
  if (FLoading) return;
  if (FMap) FMap->SearchContentChanged();
  Invalidate(Flag);
}

// ---- Icon, link, voice memo, embedded picture

std::string TMindMapNode::GetIconName() const {
  return FIcon ? FIcon->GetName() : std::string();
}

void TMindMapNode::SetIcon(std::string_view Name) {
  if (Name == GetIconName()) return;
  FIcon.reset();
  // A leading # marks a custom icon, which receives the name with the sign; any other name is a
  // stock icon, and an empty one leaves the topic without an icon.
  if (!Name.empty() && Name.front() == '#')
    FIcon = std::make_unique<TCustomIcon>(this, Name, 0, 0);
  else if (!Name.empty())
    FIcon = std::make_unique<TStockIcon>(Name);
  if (FLoading) return;
  Invalidate(nfSize);
  if (FMap) FMap->SearchContentChanged();
}

void TMindMapNode::AddIconName(std::vector<std::string>& Names) const {
  if (FIcon) Names.push_back(FIcon->GetName());
}

void TMindMapNode::ReplaceLink(std::unique_ptr<TDiagramLink> Link) {
  if (FLink) FLink->DetachNode();
  FLink = std::move(Link);
  Invalidate(nfSize);
}

void TMindMapNode::SetMapLink(std::string_view Target, std::string_view Element) {
  std::unique_ptr<TDiagramLink> Link;
  // An empty target leaves Link null, and ReplaceLink then removes the present link. The other
  // link setters treat an empty first argument the same way.
  if (!Target.empty()) {
    Link = std::make_unique<TDiagramLink>(this);
    Link->SetDiagramRef(Target, Element);
  }
  ReplaceLink(std::move(Link));
}

void TMindMapNode::SetUrlLink(std::string_view Url) {
  std::unique_ptr<TDiagramLink> Link;
  if (!Url.empty()) {
    Link = std::make_unique<TDiagramLink>(this);
    Link->SetUrlLink(Url);
  }
  ReplaceLink(std::move(Link));
}

void TMindMapNode::SetCloudMapLink(std::string_view Path, std::string_view NativePath, std::string_view Element) {
  std::unique_ptr<TDiagramLink> Link;
  if (!Path.empty()) {
    Link = std::make_unique<TDiagramLink>(this);
    Link->SetCloudMapRef(Path, NativePath, Element);
  }
  ReplaceLink(std::move(Link));
}

void TMindMapNode::SetCloudLink(std::string_view Path, std::string_view NativePath) {
  if (EndsText(NativeDocumentExtension, Path)) {
    SetCloudMapLink(Path, NativePath, "");
    return;
  }
  std::unique_ptr<TDiagramLink> Link;
  if (!Path.empty()) {
    Link = std::make_unique<TDiagramLink>(this);
    Link->SetCloudDocRef(Path, NativePath);
  }
  ReplaceLink(std::move(Link));
}

void TMindMapNode::SetPhoneLink(std::string_view Number, std::string_view Thumbnail) {
  std::unique_ptr<TDiagramLink> Link;
  if (!Number.empty()) {
    Link = std::make_unique<TDiagramLink>(this);
    Link->SetPhoneContact(Number, Thumbnail);
  }
  ReplaceLink(std::move(Link));
}

void TMindMapNode::SetEmailLink(std::string_view Address, std::string_view Thumbnail) {
  std::unique_ptr<TDiagramLink> Link;
  if (!Address.empty()) {
    Link = std::make_unique<TDiagramLink>(this);
    Link->SetEmailContact(Address, Thumbnail);
  }
  ReplaceLink(std::move(Link));
}

void TMindMapNode::RemoveLink() {
  ReplaceLink(nullptr);
}

void TMindMapNode::RefreshLink() {
  if (FLink) FLink->Changed();
}

void TMindMapNode::SetVoiceMemo(std::string_view Link) {
  std::string Trimmed = Trim(Link);
  if (Trimmed == GetVoiceMemo()) return;
  SetRareText(&TRareTexts::VoiceMemo, std::move(Trimmed));
  if (!FLoading) Invalidate(nfSize);
}

std::string TMindMapNode::GetEmbeddedImageKey() const {
  return FEmbeddedImage ? FEmbeddedImage->GetKey() : "";
}

void TMindMapNode::SetEmbeddedImage(std::string_view Key) {
  if (Key == GetEmbeddedImageKey()) return;
  // A new key makes a new object, so source, scale, clip shape and link of the old picture are not
  // carried over; EmbedImage sets them afterwards.
  FEmbeddedImage.reset();
  if (!Key.empty()) FEmbeddedImage = std::make_unique<TEmbeddedImage>(this, Key);
  // Also with a new picture: having one changes the layout of the topic even before it loads.
  Invalidate(nfText | nfSize);
}

TImageClipShape TMindMapNode::GetEmbeddedImageClip() const {
  return FEmbeddedImage ? FEmbeddedImage->GetClip() : TImageClipShape::icsNone;
}

void TMindMapNode::SetEmbeddedImageClip(TImageClipShape Clip) {
  if (!FEmbeddedImage || FEmbeddedImage->GetClip() == Clip) return;
  FEmbeddedImage->SetClip(Clip);
  if (!FLoading) Invalidate(nfText | nfSize);
}

bool TMindMapNode::HasEmbeddedImageLink() const {
  return FEmbeddedImage && !FEmbeddedImage->GetLink().empty();
}

TMindMapImage* TMindMapNode::EmbeddedImageToImage() {
  if (!FEmbeddedImage || !FMap) return nullptr;
  TMapUpdate Update(*FMap);
  const std::string Key = FEmbeddedImage->GetKey();
  std::string StoreKey;
  // A link into the map's image store means that the embedded picture is a thumbnail of the
  // picture stored there. The new image then shows the stored picture with the embedded one as its
  // thumbnail, and the link, having served its purpose, is not copied. This reverses what
  // EmbedImage does.
  const bool StoreLink = MapImagesLinkToKey(FEmbeddedImage->GetLink(), StoreKey);
  TMindMapImage* Image = StoreLink ? AddImage(StoreKey, Key) : AddImage(Key, "");
  Image->SetSource(FEmbeddedImage->GetSource());
  Image->SetScale(FEmbeddedImage->GetPictureScale());
  Image->SetClip(FEmbeddedImage->GetClip());
  if (!StoreLink) Image->SetLink(FEmbeddedImage->GetLink());
  // Uses the size the topic has with its picture still in it: a height of 40 gives an offset of
  // -40.
  Image->SetRelativePosition({0, -(FSize.Y / 2 + 20)});
  // Comes last, because it destroys the embedded picture that the lines above read from.
  SetEmbeddedImage("");
  return Image;
}

void TMindMapNode::EmbedImage(TMindMapImage* Image) {
  if (!Image || !FMap || Image->GetContainer() != this) return;
  TMapUpdate Update(*FMap);
  // With a thumbnail, the topic embeds that and refers to the full picture by a link made of the
  // scheme and its key; EmbeddedImageToImage finds the full picture again by this link.
  const bool UsesThumbnail = !Image->GetThumbnailKey().empty();
  SetEmbeddedImage(UsesThumbnail ? Image->GetThumbnailKey() : Image->GetImageKey());
  if (FEmbeddedImage) {
    FEmbeddedImage->SetSource(Image->GetSource());
    FEmbeddedImage->SetPictureScale(Image->GetScale());
    FEmbeddedImage->SetClip(Image->GetClip());
    FEmbeddedImage->SetLink(UsesThumbnail ? std::string(MapImagesScheme) + Image->GetImageKey() : Image->GetLink());
  }
  FMap->DeleteContainedElement(Image);
}

void TMindMapNode::CollectImageKeys(std::vector<std::string>& Keys) const {
  // A dynamic_cast of a null pointer gives null, so a topic without an icon needs no test of its
  // own.
  if (auto* Custom = dynamic_cast<const TCustomIcon*>(FIcon.get())) Keys.push_back(Custom->GetKey());
  if (FLink)
    if (auto* Custom = dynamic_cast<const TCustomIcon*>(FLink->GetIconIfMade())) Keys.push_back(Custom->GetKey());
  if (FEmbeddedImage) {
    Keys.push_back(FEmbeddedImage->GetKey());
    std::string StoreKey;
    // The full picture behind an embedded thumbnail is named only in the link, so its key has to
    // be collected from there.
    if (MapImagesLinkToKey(FEmbeddedImage->GetLink(), StoreKey)) Keys.push_back(StoreKey);
  }
  TCompositeElement::CollectImageKeys(Keys);
  // The images on the line to the parent are saved with the topic.
  GetParentRelation().CollectImageKeys(Keys);
}

void TMindMapNode::ImageStoreChanged(std::string_view Key, TImageStoreChange Change) {
  TCompositeElement::ImageStoreChanged(Key, Change);
  if (auto* Custom = dynamic_cast<TCustomIcon*>(FIcon.get())) Custom->ImageStoreChanged(Key, Change);
  if (FLink)
    if (auto* Custom = dynamic_cast<TCustomIcon*>(FLink->GetIconIfMade())) Custom->ImageStoreChanged(Key, Change);
  if (FEmbeddedImage) FEmbeddedImage->ImageStoreChanged(Key, Change);
}

bool TMindMapNode::UsesMapImages() const {
  if (dynamic_cast<const TCustomIcon*>(FIcon.get()) || HasImages() || FEmbeddedImage) return true;
  if (GetParentRelation().HasImages()) return true;
  return FLink && dynamic_cast<const TCustomIcon*>(FLink->GetIconIfMade());
}

// ---- Layout kind

void TMindMapNode::SetLayout(TLayoutMode Mode, const TLayoutOptions* Options) {
  // A topic that follows its parent has no options of its own, so Options does not count in that
  // case.
  if (Mode == FLayoutMode && (Mode == TLayoutMode::lmParent || SameLayoutOptions(FLayoutOptions.get(), Options)))
    return;
  FLayoutMode = Mode;
  FLayoutOptions.reset();
  if (Mode != TLayoutMode::lmParent)
    FLayoutOptions = std::make_unique<TLayoutOptions>(Options ? *Options : TLayoutOptions(Mode));
  if (FLoading) return;
  // Which sub-layouter places which topic changes below this one.
  if (FMap) FMap->InvalidateWholeLayout();
  Invalidate(nfSize);
}

void TMindMapNode::SetLayoutMode(TLayoutMode Mode) {
  if (Mode == TLayoutMode::lmParent) {
    SetLayout(TLayoutMode::lmParent, nullptr);
    return;
  }
  const TLayoutOptions Options(Mode);
  SetLayout(Mode, &Options);
}

const TLayoutOptions& TMindMapNode::GetLayoutOptions() const {
  return FLayoutOptions ? *FLayoutOptions : TLayoutOptions::GetPreset(FLayoutMode);
}

TLayoutMode TMindMapNode::GetInheritedLayoutMode() const {
  // Starts at the parent, so the topic's own layout kind has no part in the answer.
  for (const TMindMapNode* P = FParent; P; P = P->FParent)
    if (P->FLayoutMode != TLayoutMode::lmParent) return P->FLayoutMode;
  return TLayoutMode::lmFree;
}

TMindMapNode* TMindMapNode::GetAutoLayoutAncestor() const {
  for (TMindMapNode* P = FParent; P; P = P->FParent)
    if (P->FLayoutMode != TLayoutMode::lmParent) return P->FLayoutMode > TLayoutMode::lmFree ? P : nullptr;
  return nullptr;
}

int TMindMapNode::GetDirection() const {
  int Result;
  // The layouter's flags come first, and right wins if both are set. Without them the side of the
  // parent decides: parent at X 100 and topic at 40 gives -1, equal X gives 1. The preference
  // below turns the sign round.
  if (DirectionFlags & (dfGrowsRight | dfGrowsLeft))
    Result = (DirectionFlags & dfGrowsRight) ? 1 : -1;
  else
    Result = !FParent || FParent->FPosition.X <= FPosition.X ? 1 : -1;
  return EditorPreferences().TopicsHaveHideTool ? -Result : Result;
}

// ---- Loading and editing state

void TMindMapNode::EndLoading() {
  if (!FLoading) return;
  // Cleared before the steps below, since many methods of the topic skip their notices while it is
  // set.
  FLoading = false;
  // Children read into the topic came without notices: a listener that already shows the topic
  // learns of them with the next one.
  if (FMap && !FChildren.empty()) FMap->NoteChildList(this);
  ApplyPendingWrapWidth();
  // A topic without a parent does not stay hidden after loading.
  if (!FParent && FHidden) {
    FHidden = false;
    SetVisible(true);
  }
  // Added to the flags already pending, so what was invalidated during loading is still redone.
  FInvalidFlags |= nfAfterLoading;
  if (FMap) {
    FMap->NoteStaleTopic(this);
    FMap->LayoutGenerationChanged();
  }
}

bool TMindMapNode::HasDecorations() const {
  const bool NumberInside = ShowsNumberInside();
  return FIcon || HasVoiceMemo() || HasCheckbox() || FLink || NumberInside;
}

bool TMindMapNode::IsEmpty() const {
  // A date, a note or labels do not count: a topic with nothing else is still empty.
  return !FEmbeddedImage && FText.empty() && !HasDecorations();
}

bool TMindMapNode::IsImageOnly() const {
  return FEmbeddedImage && FText.empty() && !HasDecorations();
}

void TMindMapNode::GetLabelTexts(std::vector<std::string>& Strings) const {
  if (!HasElements()) return;
  for (int I = 0; I < GetElementCount(); ++I) {
    TContainedElement* E = GetElement(I);
    if (E->GetElementType() != etText) continue;
    std::string Text = Trim(static_cast<TMindMapText*>(E)->GetPlainText());
    if (Text.empty()) continue;
    Strings.push_back(std::move(Text));
    // Each label is followed by an empty string as separator, and the last separator is removed at
    // the end: labels A and B put into an empty list give A, "", B.
    Strings.emplace_back();
  }
  if (!Strings.empty()) Strings.pop_back();
}

}  // namespace iw
