// The pictures a topic shows beside or above its text (stock icons, custom icons, link icons and
// the embedded picture) and the topic's one link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Float2D.h"
#include "model/basics/ImageClipShapes.h"
#include "model/pictures/MapPictures.h"

namespace iw {

class TMindMapNode;

class TNodeIcon {
 public:
  TNodeIcon() = default;
  TNodeIcon(const TNodeIcon&) = delete;
  TNodeIcon& operator=(const TNodeIcon&) = delete;
  virtual ~TNodeIcon() = default;

  const std::string& GetName() const noexcept { return FName; }
  void SetName(std::string_view Name);
  int GetHorizontalMargin() const noexcept { return FHorizontalMargin; }
  int GetVerticalMargin() const noexcept { return FVerticalMargin; }

  virtual double GetScale() const { return 0; }
  virtual bool IsScaled() const { return false; }
  virtual TIconSurface GetSurface() const = 0;
  // The size at which the icon is drawn, in map units.
  virtual TFloatPoint GetSize() const = 0;
  virtual void SetScale(double) {}
  virtual void Load() = 0;

 protected:
  TNodeIcon(int HorizontalMargin, int VerticalMargin)
      : FHorizontalMargin(HorizontalMargin), FVerticalMargin(VerticalMargin) {}
  std::string FName;

 private:
  int FHorizontalMargin = 0;
  int FVerticalMargin = 0;
};

// An icon of the program's icon sets.
class TStockIcon : public TNodeIcon {
 public:
  explicit TStockIcon(std::string_view Name);
  TIconSurface GetSurface() const override { return FSurface; }
  TFloatPoint GetSize() const override;
  void Load() override;

 private:
  TIconSurface FSurface;
  double FSize = 20.0;
};

// The icon of a topic link, from the program's picture resources.
class TLinkIcon : public TNodeIcon {
 public:
  explicit TLinkIcon(std::string_view ResourceName);
  TIconSurface GetSurface() const override { return FSurface; }
  TFloatPoint GetSize() const override;
  void Load() override;

 private:
  TIconSurface FSurface;
  double FSize = 16.0;
};

// A picture of the map's image store shown as a topic's icon; the name is "#" + key.
class TCustomIcon : public TNodeIcon {
 public:
  TCustomIcon(TMindMapNode* Node, std::string_view Name, int HorizontalMargin, int VerticalMargin);

  double GetScale() const override { return FIconScale; }
  bool IsScaled() const override { return FIconScale > 0.01; }
  TIconSurface GetSurface() const override { return FSurface; }
  TFloatPoint GetSize() const override { return FShownSize; }
  void SetScale(double Scale) override;
  void Load() override;
  virtual double GetImageScale() const;
  virtual std::string GetKey() const;

  TImageClipShape GetClip() const noexcept { return FClip; }
  void SetClip(TImageClipShape Clip);
  const TFloatPoint& GetClipOffset() const noexcept { return FClipOffset; }
  void SetSurface(TIconSurface Surface);
  void ImageStoreChanged(std::string_view Key, TImageStoreChange Change);
  TMindMapNode* GetNode() const noexcept { return FNode; }

 protected:
  struct TDeferInit {};
  // For subclasses: they call Init from their own constructor, where their overrides are in place.
  TCustomIcon(TMindMapNode* Node, std::string_view Name, int HorizontalMargin, int VerticalMargin, TDeferInit);
  void Init(std::string_view Name);
  virtual void InitScale() {}
  void UpdateSize();
  // The larger side is limited so that no picture becomes unboundedly large.
  virtual double MaxShownSide() const { return 96; }

  double FIconScale = 0;

 private:
  TFloatPoint FClipOffset;
  TImageClipShape FClip = TImageClipShape::icsNone;
  TIconSurface FSurface;
  TMindMapNode* FNode;
  TFloatPoint FShownSize;
};

// The picture embedded in a topic above its text; the name is the image key itself.
class TEmbeddedImage : public TCustomIcon {
 public:
  TEmbeddedImage(TMindMapNode* Node, std::string_view Key);

  double GetImageScale() const override { return FPictureScale; }
  std::string GetKey() const override { return FName; }
  double GetPictureScale() const noexcept { return FPictureScale; }
  void SetPictureScale(double Scale);
  void SetDisplayScale(double Scale);
  int GetResolution() const;
  const TImageSource* GetSource() const noexcept { return FSource.get(); }
  void SetSource(const TImageSource* Source);
  const std::string& GetLink() const noexcept { return FLink; }
  void SetLink(std::string_view Link);

 protected:
  void InitScale() override { FPictureScale = 1.875; }
  double MaxShownSide() const override { return 2000; }

 private:
  void SetPictureScaleWithin(double Scale, double Lo, double Hi);

  std::unique_ptr<TImageSource> FSource;
  std::string FLink;
  double FPictureScale = 1.875;
};

// Kinds of topic links.
enum TDiagramLinkKind : uint8_t {
  dlkDiagramRef,
  dlkCloudMapRef,
  dlkUrl,
  dlkCloudDocRef,
  dlkPhoneContact,
  dlkEmailContact
};

// A topic's link to another map, a web address, a map or document in a folder, or a contact.
class TDiagramLink {
 public:
  explicit TDiagramLink(TMindMapNode* Node);
  ~TDiagramLink();
  TDiagramLink(const TDiagramLink&) = delete;
  TDiagramLink& operator=(const TDiagramLink&) = delete;

  TDiagramLinkKind GetKind() const noexcept { return FKind; }
  const std::string& GetTarget() const noexcept { return FTarget; }
  const std::string& GetElement() const noexcept { return FElement; }
  const std::string& GetBookmark() const noexcept { return FBookmark; }
  void SetBookmark(std::string_view Bookmark) { FBookmark = Bookmark; }
  const std::string& GetNativePath() const noexcept { return FNativePath; }
  const std::string& GetThumbnail() const noexcept { return FThumbnail; }
  const std::string& GetCaption() const noexcept { return FCaption; }
  bool IsValid() const noexcept { return FValid; }
  TMindMapNode* GetNode() const noexcept { return FNode; }
  // The owner forgets the link before it frees it.
  void DetachNode() noexcept { FNode = nullptr; }

  void SetDiagramRef(std::string_view Target, std::string_view Element);
  void SetCloudMapRef(std::string_view Path, std::string_view NativePath, std::string_view Element);
  void SetUrlLink(std::string_view Url);
  void SetCloudDocRef(std::string_view Path, std::string_view NativePath);
  void SetPhoneContact(std::string_view Number, std::string_view Thumbnail);
  void SetEmailContact(std::string_view Address, std::string_view Thumbnail);
  void Assign(const TDiagramLink* Source);
  void Clear();
  void Changed();
  TNodeIcon& GetIcon();
  TNodeIcon* GetIconIfMade() const noexcept { return FIcon.get(); }
  void UpdateIcon();
  std::string GetDisplayName() const;
  static std::string NormalizeCloudPath(std::string_view Path);

 private:
  void SetFields(TDiagramLinkKind Kind, std::string_view Target, std::string_view Element, std::string_view NativePath,
                 std::string_view Thumbnail);

  std::string FElement;
  std::string FBookmark;
  std::unique_ptr<TNodeIcon> FIcon;
  std::string FThumbnail;
  std::string FTarget;
  TDiagramLinkKind FKind = dlkDiagramRef;
  std::string FNativePath;
  TMindMapNode* FNode;
  std::string FCaption;
  bool FValid = false;
};

}  // namespace iw
