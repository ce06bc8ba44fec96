// The first version's private store of maps: one folder of map XML files with a folder index of
// its own. It is read only so that its maps can be exported into ordinary document files once;
// loading it repairs what the first version left inconsistent (ids in braces, headers that do not
// match their file, unreadable files, the oldest index format).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class TMindMapStoreFolder;
class TMindMapInfoItem;

// Stored names of the store folder.
inline constexpr std::string_view StoreMapExt = ".iwdx";
inline constexpr std::string_view StoreSlidesExt = ".iwpx";
inline constexpr std::string_view StoreIndexFileName = "folder-index.xml";
inline constexpr std::string_view StoreOldIndexFileName = "folderinfo.xml";
inline constexpr std::string_view StoreBadFileSuffix = ".bad.xml";
inline constexpr std::string_view StoreRootFolderId = "/.root";
inline constexpr std::string_view StoreRecyclerId = "/.recycler";
inline constexpr std::string_view StoreDropboxId = "/.dropbox";
// A map file larger than this is not read (it could not become a document entry either).
inline constexpr size_t MaxStoreMapBytes = size_t(256) << 20;

// A folder or a map of the store. Items belong to their parent folder.
class TMindMapStoreItem {
 public:
  virtual ~TMindMapStoreItem() = default;
  TMindMapStoreItem(const TMindMapStoreItem&) = delete;
  TMindMapStoreItem& operator=(const TMindMapStoreItem&) = delete;

  virtual bool IsFolder() const noexcept { return false; }
  // The title to show: a map with a blank title answers the translated "Unnamed Mind Map".
  virtual std::string GetTitle() const { return FTitle; }
  void SetTitle(std::string_view Title);
  const std::string& GetId() const noexcept { return FId; }
  TMindMapStoreFolder* GetParent() const noexcept { return FParent; }
  // Moves the item to the end of Parent's folders or maps. A parent that is the item or lies
  // below it raises "Cannot move to folder as this would cause a recursive structure".
  void SetParent(TMindMapStoreFolder& Parent);

 protected:
  explicit TMindMapStoreItem(std::string Id) : FId(std::move(Id)) {}
  virtual void Changed() {}

 private:
  friend class TMindMapStoreFolder;
  friend class TMindMapStore;
  std::string FId;
  std::string FTitle;
  TMindMapStoreFolder* FParent = nullptr;
};

// The kind of a folder.
enum class TStoreFolderKind : uint8_t { sfkOrdinary = 0, sfkRoot = 1, sfkRecycleBin = 2, sfkDropbox = 3 };

class TMindMapStoreFolder : public TMindMapStoreItem {
 public:
  TMindMapStoreFolder(std::string Id, std::string_view Title);
  ~TMindMapStoreFolder() override;

  bool IsFolder() const noexcept override { return true; }
  bool Collapsed = false;
  TStoreFolderKind Kind = TStoreFolderKind::sfkOrdinary;
  const std::vector<std::unique_ptr<TMindMapStoreFolder>>& Folders() const noexcept { return FFolders; }
  const std::vector<std::unique_ptr<TMindMapInfoItem>>& Maps() const noexcept { return FMaps; }
  // Takes Item as its last folder or map.
  TMindMapStoreFolder& AddFolder(std::unique_ptr<TMindMapStoreFolder> Folder);
  TMindMapInfoItem& AddMap(std::unique_ptr<TMindMapInfoItem> Map);

 private:
  friend class TMindMapStoreItem;
  friend class TMindMapStore;
  // Hands the child back to the caller, its parent link cleared.
  std::unique_ptr<TMindMapStoreItem> Take(TMindMapStoreItem& Child);
  std::vector<std::unique_ptr<TMindMapStoreFolder>> FFolders;
  std::vector<std::unique_ptr<TMindMapInfoItem>> FMaps;
};

class TMindMapInfoItem : public TMindMapStoreItem {
 public:
  // The id is the file name without folder and extension.
  explicit TMindMapInfoItem(std::string FileName);

  std::string GetTitle() const override;
  const std::string& GetFileName() const noexcept { return FFileName; }
  bool HasImages() const noexcept { return FHasImages; }
  // The map file as text.
  std::string GetMapText() const;
  // The map file with the extension ".iwpx".
  std::string GetSlidesFileName() const;
  // Reads title and images from the header; a map whose header does not fit its file is loaded
  // whole and written back with its id as document GUID. An empty file raises "Empty Mind Map
  // file %s"; a zip archive is renamed to name + ".zip" and raises "Archive Mind Map file %s".
  // False when the map could not be read.
  bool Load();

 private:
  friend class TMindMapStore;
  std::string FFileName;
  bool FHasImages = false;
};

class TMindMapStore {
 public:
  // Loads the store in Folder (made when missing), repairing it on the way.
  explicit TMindMapStore(std::string Folder);
  ~TMindMapStore();
  TMindMapStore(const TMindMapStore&) = delete;
  TMindMapStore& operator=(const TMindMapStore&) = delete;

  // With a trailing "/".
  const std::string& GetFolderPath() const noexcept { return FFolder; }
  TMindMapStoreFolder& Root() noexcept { return *FRoot; }
  // Every map, sorted by id (compared exactly).
  const std::vector<TMindMapInfoItem*>& Maps() const noexcept { return FMaps; }
  TMindMapInfoItem* GetFirstMap() const noexcept { return FMaps.empty() ? nullptr : FMaps.front(); }
  // nullptr for an empty or unknown id.
  TMindMapInfoItem* FindMap(std::string_view Id) const;
  // A blank id becomes "/" + a new unique id; Parent nullptr is the root.
  TMindMapStoreFolder& CreateFolder(TMindMapStoreFolder* Parent, std::string_view Title, std::string Id);
  // Forgets the map and deletes its map file and its slides file.
  void DeleteMap(TMindMapInfoItem& Map);
  // Writes "folder-index.xml" from the folder tree.
  void SaveIndex() const;

 private:
  TMindMapInfoItem& AddToList(std::unique_ptr<TMindMapInfoItem> Map, TMindMapStoreFolder& Folder);
  std::unique_ptr<TMindMapInfoItem> Forget(TMindMapInfoItem& Map);
  void ScanMaps();
  void ReadIndex();
  void MarkSpecialFolders();

  std::string FFolder;
  std::unique_ptr<TMindMapStoreFolder> FRoot;
  std::vector<TMindMapInfoItem*> FMaps;
};

// The store folder of the first version (with a trailing "/"), without loading the store: the
// provider dialog refuses it as a provider root.
std::string FormerStoreFolder();
// The program's store of the first version's maps, loaded on first use.
TMindMapStore& MindMapStore();
void FreeMindMapStore();

}  // namespace iw
