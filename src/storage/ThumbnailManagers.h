// Document thumbnails: small pictures of documents for explorers, search lists, the template
// chooser and menus, kept per provider in memory and on disk (one PNG file per document, named by a
// digest of its path, and "access.txt" with the last use of each), rendered on demand and stored at
// once when a document is saved. Rendering a map is the painter's; it reaches this module through a
// hook that the render layer installs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pictures.h"

namespace iw {

class TMindMap;
class TMindMapProvider;

struct TPixelSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TPixelSize&, const TPixelSize&) = default;
};

// The size of document thumbnails at 96 dpi.
inline constexpr TPixelSize DocumentThumbnailSize{144, 80};
// A size given at 96 dpi for a screen of PixelsPerInch, rounded.
TPixelSize ScaleThumbnailSize(TPixelSize Size, int PixelsPerInch);

// ---- The painter's hook

// Paints the whole map into a new opaque picture of Size on the map's background, scaled to fit and
// centred, with the thumbnail frame: the painter's document thumbnail. Raises on failure.
using TDocumentThumbnailRenderer = std::function<TRasterImage(const TMindMap& Map, TPixelSize Size)>;
// Installed by the render layer at start-up; nullptr removes it.
void SetDocumentThumbnailRenderer(TDocumentThumbnailRenderer Renderer);
bool HasDocumentThumbnailRenderer() noexcept;
// Raises EInvalidOperation "No map renderer is installed; thumbnails cannot be made" without one.
TRasterImage CreateDocumentThumbnail(const TMindMap& Map, TPixelSize Size);
// The map painter's document thumbnail as a renderer: what start-up installs.
TRasterImage PaintDocumentThumbnail(const TMindMap& Map, TPixelSize Size);

// ---- The picture list

// Pictures of one size, by index.
class TThumbnailCache {
 public:
  // DocumentThumbnailSize scaled for the screen.
  explicit TThumbnailCache(int PixelsPerInch = 96);

  TPixelSize GetSize() const noexcept { return FSize; }
  // A different size drops every picture; the same size does nothing.
  void SetSize(TPixelSize Size);
  // Appends a picture of the list's size and returns its index; -1 (nothing added) for another size.
  int Add(const TRasterImage& Bitmap);
  // Replaces the picture at Index when Bitmap has the list's size and Index is valid.
  void Replace(int Index, const TRasterImage& Bitmap);
  int GetCount() const noexcept { return static_cast<int>(FImages.size()); }
  // Raises EListError outside 0..count-1.
  const TRasterImage& GetImage(int Index) const;

 private:
  TPixelSize FSize;
  std::vector<TRasterImage> FImages;
};

// The program-wide list made at start-up; it gives the size of the pictures stored when saving.
TThumbnailCache& MakeThumbnailCache(int PixelsPerInch);
TThumbnailCache* ThumbnailCache() noexcept;
void FreeThumbnailCache();
// The program-wide list's size, DocumentThumbnailSize before it is made.
TPixelSize SavedThumbnailSize() noexcept;

// ---- The manager of one provider

class TThumbnailManager;

enum class TThumbnailState : uint8_t {
  tsUnknown = 0,         // not looked at yet
  tsNeedsRendering = 1,  // missing or outdated: the caller renders it
  tsReady = 2,           // ImageIndex is the picture (or -1/the fallback when rendering failed)
};

// One document known to a manager.
class TThumbnailInfoItem {
 public:
  double Date = 0;  // the document file date the picture belongs to
  int ImageIndex = -1;
  TThumbnailManager* Manager = nullptr;
  std::string DocumentPath;
  TThumbnailState State = TThumbnailState::tsUnknown;
  std::string Name;    // a second part of the identity (the template chooser's template name)
  std::string Key;     // 40 upper-case hexadecimal digits: the SHA-1 of DocumentPath + Name
  bool Saved = false;  // the picture was stored by a save in this run
};

class TThumbnailManager {
 public:
  // Makes the cache folder, reads "access.txt", deletes a few pictures unused for 60 days and
  // registers with the managers' list.
  explicit TThumbnailManager(TMindMapProvider& Provider);
  // Unregisters and writes "access.txt" when the folder exists.
  ~TThumbnailManager();
  TThumbnailManager(const TThumbnailManager&) = delete;
  TThumbnailManager& operator=(const TThumbnailManager&) = delete;

  TMindMapProvider& GetProvider() const noexcept { return FProvider; }
  const TThumbnailCache& GetImageList() const noexcept { return FCache; }
  // "<data folder>/.cache/thumbnails/<provider name>/".
  const std::string& GetFolder() const noexcept { return FFolder; }
  void SetThumbnailSize(TPixelSize Size) { FCache.SetSize(Size); }
  TPixelSize GetSize() const noexcept { return FCache.GetSize(); }

  // The item of a document at FileDate: ready with its picture when an up-to-date one is in memory
  // or in the cache folder (dates within 2 s, or not later than a picture stored by a save in this
  // run); otherwise it needs rendering.
  TThumbnailInfoItem& FindThumbnail(const std::string& Path, std::string_view Name, double FileDate);
  // Opens the document through the provider, paints it and stores the picture; any failure gives
  // FallbackIndex and Ready, so that the document is not tried again until its date changes.
  void RenderThumbnail(TThumbnailInfoItem& Item, int FallbackIndex);
  // A picture made by a save: kept in memory and on disk at once.
  void StoreThumbnail(const std::string& Path, const TRasterImage& Bitmap, std::string_view Name, double FileDate);
  // Deletes a provider's thumbnail folder with everything in it, ignoring errors.
  static void DeleteCacheFolder(const TMindMapProvider& Provider);
  // The folder of a provider's thumbnails, with a trailing "/".
  static std::string CacheFolderOf(const TMindMapProvider& Provider);
  // The picture file of an item, and of a document (with its name part).
  std::string PictureFileName(const TThumbnailInfoItem& Item) const;
  std::string PictureFileName(const std::string& Path, std::string_view Name) const;
  // The last-use date of a key (a local calendar date), 0 when none is known.
  double GetAccessDate(std::string_view Key) const;

 private:
  struct TAccessDate {
    double Date = 0;
    bool Seen = false;
  };
  TThumbnailInfoItem& GetItem(const std::string& Path, std::string_view Name);
  void Touch(const std::string& Key);
  void LoadAccess();
  void SaveAccess() const;
  void Purge();
  bool LoadPictureFile(TThumbnailInfoItem& Item);
  void WritePictureFile(TThumbnailInfoItem& Item, const TRasterImage& Bitmap, double Date);
  void PutPicture(TThumbnailInfoItem& Item, const TRasterImage& Bitmap);

  std::map<std::string, TAccessDate> FAccessDates;                    // by upper-case key
  std::map<std::string, std::unique_ptr<TThumbnailInfoItem>> FItems;  // by path + name
  TMindMapProvider& FProvider;
  TThumbnailCache FCache;
  std::string FFolder;
};

// The list of live managers.
class TThumbnailManagerAccess {
 public:
  // The first registered manager of Provider; nullptr when none.
  static TThumbnailManager* FindManager(const TMindMapProvider* Provider);
};

}  // namespace iw
