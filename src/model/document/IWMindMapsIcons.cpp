// Topic icons, the embedded picture and topic links.
#include "model/document/IWMindMapsIcons.h"

#include <algorithm>
#include <cmath>

#include "foundation/HVStrUtils.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Loads the pictures a topic shows, works out their size in map units and keeps the topic's link.
// A new name triggers Load, which fetches a surface or the missing-picture sign. Custom icons and
// embedded pictures pass that surface through SetSurface to UpdateSize, which invalidates the
// topic if the shown size changed. The link setters all end in SetFields and Changed, where the
// link icon is rebuilt and compared with the old one. Icons and links point to their topic without
// owning it.
constexpr double IconUnit = 0.5333333333333333;
constexpr std::string_view MissingPicture = "missing_32_png";

// The sign itself may not be found, so the result can still be null and callers have to cope with
// that.
TIconSurface OrMissing(TIconSurface Surface) {
  return Surface ? Surface : FindPictureResource(MissingPicture);
}

// True for a letter and colon, as in "C:/a", and for two leading separators in any mix, as in
// "//host/a"; a single leading slash is not enough.
bool HasDrive(std::string_view Path) {
  const auto IsLetter = [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); };
  if (Path.size() >= 2 && Path[1] == ':' && IsLetter(Path[0])) return true;
  return Path.size() >= 2 && (Path[0] == '\\' || Path[0] == '/') && (Path[1] == '\\' || Path[1] == '/');
}

}  // namespace

// ---- TNodeIcon

void TNodeIcon::SetName(std::string_view Name) {
  // An unchanged name loads nothing; to fetch the same picture again, call Load directly, as
  // ImageStoreChanged does.
  if (Name == FName) return;
  FName = Name;
  Load();
}

// ---- TStockIcon

TStockIcon::TStockIcon(std::string_view Name) {
  SetName(Name);
}

TFloatPoint TStockIcon::GetSize() const {
  return FSurface ? TFloatPoint{FSize, FSize} : TFloatPoint{};
}

void TStockIcon::Load() {
  FSize = 20.0;
  FSurface = OrMissing(FindStockIcon(FName));
  if (!FSurface) return;
  const int W = FSurface->GetWidth();
  // Only the width counts, as the icon is drawn square: 32 pixels give 20 units, 64 give 32.
  FSize = W <= 32 ? W * 5.0 / 8.0 : W / 2.0;
}

// ---- TLinkIcon

TLinkIcon::TLinkIcon(std::string_view ResourceName) {
  SetName(ResourceName);
}

TFloatPoint TLinkIcon::GetSize() const {
  return FSurface ? TFloatPoint{FSize, FSize} : TFloatPoint{};
}

void TLinkIcon::Load() {
  FSize = 16.0;
  FSurface = OrMissing(FindPictureResource(FName));
  if (FSurface) FSize = FSurface->GetWidth() / 2.0;
}

// ---- TCustomIcon

TCustomIcon::TCustomIcon(TMindMapNode* Node, std::string_view, int HorizontalMargin, int VerticalMargin, TDeferInit)
    : TNodeIcon(HorizontalMargin, VerticalMargin), FNode(Node) {}

TCustomIcon::TCustomIcon(TMindMapNode* Node, std::string_view Name, int HorizontalMargin, int VerticalMargin)
    : TCustomIcon(Node, Name, HorizontalMargin, VerticalMargin, TDeferInit{}) {
  Init(Name);
}

// The scale comes first because the size depends on it. No surface exists yet, so UpdateSize gives
// zero; SetName then loads the picture and the size is worked out again.
void TCustomIcon::Init(std::string_view Name) {
  InitScale();
  UpdateSize();
  SetName(Name);
}

double TCustomIcon::GetImageScale() const {
  // UpdateSize multiplies by IconUnit, so the division makes FIconScale plain map units per pixel.
  // The unscaled value gives 1.171875 * IconUnit = 0.625, which shows 32 pixels as 20 units.
  return IsScaled() ? FIconScale / IconUnit : 1.171875;
}

std::string TCustomIcon::GetKey() const {
  // The first character is cut off without a check, so a name lacking the "#" would lose part of
  // its key.
  return FName.empty() ? std::string() : FName.substr(1);
}

void TCustomIcon::SetScale(double Scale) {
  if (Scale == FIconScale) return;
  FIconScale = Scale;
  UpdateSize();
}

void TCustomIcon::Load() {
  if (FName.empty() || !FNode) return;
  // A topic without a map, or a map without an image cache, shows the missing-picture sign.
  TNamedPngSurfaceCache* Cache = FNode->GetMap() ? FNode->GetMap()->GetImageCache() : nullptr;
  SetSurface(OrMissing(Cache ? Cache->GetSurface(GetKey()) : nullptr));
}

void TCustomIcon::SetClip(TImageClipShape Clip) {
  if (Clip == FClip) return;
  FClip = Clip;
  UpdateSize();
}

void TCustomIcon::SetSurface(TIconSurface Surface) {
  if (Surface == FSurface) return;
  FSurface = std::move(Surface);
  UpdateSize();
  // A picture of the same size as the one before (one that arrives in place of the missing-picture
  // sign) changes no size, yet the topic looks different.
  if (FNode) FNode->Invalidate(nfRepaint);
}

void TCustomIcon::UpdateSize() {
  const TFloatPoint Old = FShownSize;
  if (!FSurface) {
    FShownSize = {0, 0};
    FClipOffset = {0, 0};
  } else {
    const double W = FSurface->GetWidth(), H = FSurface->GetHeight();
    const double MinSide = std::min(W, H), MaxSide = std::max(W, H);
    double S = GetImageScale() * IconUnit;
    // A smaller side that would fall below 1 unit is raised to 24; the inner max keeps a zero side
    // from dividing by zero.
    if (S * MinSide < 1) S = 24 / std::max(MinSide, 1.0);
    // The larger side is limited in every case, also after the smaller one was raised: a picture
    // of extreme proportions would otherwise make the topic (and every surface drawn of it) grow
    // without bound.
    const double Limit = MaxShownSide();
    // With a limit of 96, a 2000 x 1 picture at 0.625 is first raised to a scale of 24, then cut
    // to 96 / 2000 = 0.048. It ends 96 units wide, before margins.
    if (MaxSide > 0 && S * MaxSide > Limit) S = Limit / MaxSide;
    FShownSize = {W * S + 2.0 * GetHorizontalMargin(), H * S + 2.0 * GetVerticalMargin()};
    // These clips show a centred square with the smaller side: 100 x 60 becomes 60 x 60 with an
    // offset of (20, 0). The margins are already included in the sides.
    if (FClip == TImageClipShape::icsCircle || FClip == TImageClipShape::icsSquare) {
      const double M = std::min(FShownSize.X, FShownSize.Y);
      FClipOffset = {(FShownSize.X - M) / 2, (FShownSize.Y - M) / 2};
      FShownSize = {M, M};
    } else {
      FClipOffset = {0, 0};
    }
  }
  // Comparing with the old size avoids a new layout when a change of scale, clip or surface makes
  // no difference.
  if (FNode && !(FShownSize == Old)) FNode->Invalidate(nfSize);
}

void TCustomIcon::ImageStoreChanged(std::string_view Key, TImageStoreChange Change) {
  // Changes to other keys are ignored. A removed picture leaves no surface and so a size of zero,
  // not the missing-picture sign.
  if (Key != GetKey()) return;
  if (Change == TImageStoreChange::iscReplaced)
    Load();
  else if (Change == TImageStoreChange::iscRemoved)
    SetSurface(nullptr);
}

// ---- TEmbeddedImage

TEmbeddedImage::TEmbeddedImage(TMindMapNode* Node, std::string_view Key) : TCustomIcon(Node, Key, 0, 0, TDeferInit{}) {
  // Init runs here, not in the base constructor, so that the overrides apply: the key is the whole
  // name and the side limit is 2000.
  Init(Key);
}

void TEmbeddedImage::SetPictureScaleWithin(double Scale, double Lo, double Hi) {
  // NaN would pass through clamp and never equal the stored scale, so it is replaced by the
  // default. 1.875 * IconUnit is 1, one map unit per pixel.
  Scale = std::isnan(Scale) ? 1.875 : std::clamp(Scale, Lo, Hi);
  if (Scale == FPictureScale) return;
  FPictureScale = Scale;
  UpdateSize();
}

void TEmbeddedImage::SetPictureScale(double Scale) {
  SetPictureScaleWithin(Scale, 0.5, 15);
}
// Same path as SetPictureScale with a wider range: 0.2 is kept here but becomes 0.5 there.
void TEmbeddedImage::SetDisplayScale(double Scale) {
  SetPictureScaleWithin(Scale, 0.05, 100);
}

int TEmbeddedImage::GetResolution() const {
  // The default scale of 1.875 gives 160; a larger scale gives a lower resolution.
  return Round(300 / std::max(GetImageScale(), 0.01));
}

void TEmbeddedImage::SetSource(const TImageSource* Source) {
  // Keeps a copy of its own, so the caller's object may go away. Pointers from an earlier
  // GetSource end here.
  FSource = Source ? std::make_unique<TImageSource>(*Source) : nullptr;
}

void TEmbeddedImage::SetLink(std::string_view Link) {
  if (Link == FLink) return;
  FLink = Link;
  if (GetNode()) GetNode()->Invalidate(nfSize);
}

// ---- TDiagramLink

TDiagramLink::TDiagramLink(TMindMapNode* Node) : FNode(Node) {}

TDiagramLink::~TDiagramLink() = default;

std::string TDiagramLink::NormalizeCloudPath(std::string_view Path) {
  std::string Result = ReplaceChar(Path, '\\', '/');
  // Runs after the backslashes are turned: "docs\a" becomes "/docs/a", while "./a", "C:/a" and an
  // empty path stay as they are. A normalized path passes through unchanged, so Assign can send it
  // through the setters again.
  if (!Result.empty() && Result[0] != '/' && Result[0] != '.' && !HasDrive(Result)) Result.insert(0, "/");
  return Result;
}

void TDiagramLink::SetFields(TDiagramLinkKind Kind, std::string_view Target, std::string_view Element,
                             std::string_view NativePath, std::string_view Thumbnail) {
  FKind = Kind;
  FTarget = Target;
  FElement = Element;
  FNativePath = NativePath;
  FThumbnail = Thumbnail;
  // A bookmark belongs to the former target, so callers must set a new one after the link setter,
  // not before. The caption is kept.
  FBookmark.clear();
  Changed();
}

void TDiagramLink::SetDiagramRef(std::string_view Target, std::string_view Element) {
  SetFields(dlkDiagramRef, Target, Element, "", "");
}

void TDiagramLink::SetCloudMapRef(std::string_view Path, std::string_view NativePath, std::string_view Element) {
  SetFields(dlkCloudMapRef, NormalizeCloudPath(Path), Element, NativePath, "");
}

void TDiagramLink::SetUrlLink(std::string_view Url) {
  SetFields(dlkUrl, Url, "", "", "");
}

void TDiagramLink::SetCloudDocRef(std::string_view Path, std::string_view NativePath) {
  SetFields(dlkCloudDocRef, NormalizeCloudPath(Path), "", NativePath, "");
}

void TDiagramLink::SetPhoneContact(std::string_view Number, std::string_view Thumbnail) {
  SetFields(dlkPhoneContact, Number, "", "", Thumbnail);
}

void TDiagramLink::SetEmailContact(std::string_view Address, std::string_view Thumbnail) {
  SetFields(dlkEmailContact, Address, "", "", Thumbnail);
}

void TDiagramLink::Assign(const TDiagramLink* Source) {
  if (!Source) {
    Clear();
    return;
  }
  switch (Source->FKind) {
    case dlkDiagramRef:
      SetDiagramRef(Source->FTarget, Source->FElement);
      break;
    case dlkCloudMapRef:
      SetCloudMapRef(Source->FTarget, Source->FNativePath, Source->FElement);
      break;
    case dlkUrl:
      SetUrlLink(Source->FTarget);
      break;
    case dlkCloudDocRef:
      SetCloudDocRef(Source->FTarget, Source->FNativePath);
      break;
    case dlkPhoneContact:
      SetPhoneContact(Source->FTarget, Source->FThumbnail);
      break;
    case dlkEmailContact:
      SetEmailContact(Source->FTarget, Source->FThumbnail);
      break;
  }
  // Must follow the switch, because each setter clears the bookmark.
  FBookmark = Source->FBookmark;
}

void TDiagramLink::Clear() {
  FCaption.clear();
  SetDiagramRef("", "");
}

void TDiagramLink::Changed() {
  bool ChangedFlag = false;
  if (FKind != dlkDiagramRef) {
    const bool Valid = !FTarget.empty();
    ChangedFlag = Valid != FValid;
    FValid = Valid;
  }
  // The old size has to be read before UpdateIcon frees the old icon. Without an earlier icon it
  // counts as zero, so a first icon with a size invalidates the topic.
  const TFloatPoint OldSize = FIcon ? FIcon->GetSize() : TFloatPoint{};
  UpdateIcon();
  if (!ChangedFlag) ChangedFlag = !(FIcon->GetSize() == OldSize);
  if (ChangedFlag && FNode) FNode->Invalidate(nfSize);
}

TNodeIcon& TDiagramLink::GetIcon() {
  // The icon is made on first use. The reference holds only until the next UpdateIcon, which every
  // link setter reaches through Changed.
  if (!FIcon) UpdateIcon();
  return *FIcon;
}

// Both branches make an icon, so FIcon is never null afterwards; GetIcon and Changed dereference
// it on that ground.
void TDiagramLink::UpdateIcon() {
  FIcon.reset();
  const bool Contact = FKind == dlkPhoneContact || FKind == dlkEmailContact;
  if (Contact && !FThumbnail.empty()) {
    // Custom icons are named "#" + image key.
    const std::string Name = FThumbnail.front() == '#' ? FThumbnail : "#" + FThumbnail;
    // The margin of 3 on each side counts in the width only: a 64 x 64 thumbnail shows as 46 x 40
    // units.
    FIcon = std::make_unique<TCustomIcon>(FNode, Name, 3, 0);
  } else {
    FIcon = std::make_unique<TLinkIcon>(Contact ? "ic8_96_id_card" : "link_png");
  }
}

std::string TDiagramLink::GetDisplayName() const {
  if (!FCaption.empty()) return FCaption;
  // A valid link without a caption gives an empty name; an invalid one shows its raw target.
  return FValid ? std::string() : FTarget;
}

}  // namespace iw
