// The storage model: providers (places where documents live), storages (one open document of a
// provider), the program-wide provider list, the folder tree a provider builds for choosers and the
// display record of a listed document.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ProtocolUtils.h"

namespace iw {

class TCustomImageStore;
class TMapSlides;
class TMindMap;
class TMindMapStorage;
class TSearchCache;
class TStorageFolder;
class TThumbnailCache;

// The kind of a provider: the index of its scheme in the storage-address scheme table
// (ProviderSchemes).
enum class TProviderKind : uint8_t {
  pkLocal = 0,              // "local": a local folder
  pkDropbox = 1,            // "dropbox"
  pkGoogleDrive = 2,        // "googledrive"
  pkOneDrive = 3,           // "onedrive"
  pkNextCloud = 4,          // "nextcloud"
  pkNutstore = 5,           // "nutstore"
  pkExternalDirectory = 6,  // "external-directory": any other folder, also the templates
  pkDocument = 7,           // "document": the Files providers and the export target
};

// The icon of a kind in the application's tool image list (the kind masked by $7F).
int ProviderKindImageIndex(uint8_t Kind) noexcept;
inline int ProviderKindImageIndex(TProviderKind Kind) noexcept {
  return ProviderKindImageIndex(static_cast<uint8_t>(Kind));
}

// What a storage's owner shows: the document is there, or its file has gone from the disk while it
// was open (the owner keeps what it shows and offers to save it elsewhere; the state returns to
// ssReady when the file comes back).
enum class TStorageState : uint8_t { ssReady = 0, ssFileMissing = 1 };

// How a listed document is shown: a title, a path for hints and a picture.
struct TMindMapListInfo {
  std::string DisplayPath;
  int ImageIndex = -1;
  // The thumbnail list that ImageIndex refers to; nullptr for the application's tool images.
  const TThumbnailCache* ImageList = nullptr;
  std::string Title;
};

// The owner of a storage (the storage-bound editor): how a storage reaches it.
class IMindMapStorageDelegate {
 public:
  virtual ~IMindMapStorageDelegate() = default;
  // The document was deleted through the program or its provider goes away; the owner closes the
  // storage when it is its own.
  virtual void StorageClosed(TMindMapStorage& Storage) = 0;
  // The document's file is about to go to the trash, its file and provider still whole: the owner
  // writes its changes now, so that the file in the trash holds them. Raising keeps the file where
  // it is and the storage open.
  virtual void StorageClosing(TMindMapStorage& /*Storage*/) {}
  // The storage's State changed; the owner reads it again.
  virtual void StorageStateChanged(TMindMapStorage& Storage) = 0;
  // The document file was changed outside the program.
  virtual void StorageChangedExternally(TMindMapStorage& Storage) = 0;
  // Targets of the map's links may have appeared or disappeared.
  virtual void StorageLinksChanged(TMindMapStorage& Storage) = 0;
};

// A place where documents live.
class TMindMapProvider {
 public:
  explicit TMindMapProvider(TProviderKind Kind);
  // Every open storage, the last first, hears StorageClosed while the provider still exists; those
  // still listed afterwards lose their provider. The storages themselves belong to their owners.
  virtual ~TMindMapProvider();
  TMindMapProvider(const TMindMapProvider&) = delete;
  TMindMapProvider& operator=(const TMindMapProvider&) = delete;

  // The identifier the provider is found by ("#documents", "#templates", "#export" or a folder
  // provider's id); also names its thumbnail folder.
  std::string Name;
  std::string Title;

  TProviderKind GetKind() const noexcept { return FKind; }
  int GetImageIndex() const noexcept { return ProviderKindImageIndex(FKind); }
  int GetStorageCount() const noexcept { return static_cast<int>(FStorages.size()); }
  // Raises EListError outside 0..count-1.
  TMindMapStorage* GetStorage(int Index) const;
  // The open storages in creation order.
  const std::vector<TMindMapStorage*>& Storages() const noexcept { return FStorages; }

  // Points Storage at a new file so that its content is saved there.
  virtual void ForkStorage(TMindMapStorage& Storage) = 0;
  // Adds the provider's folder tree below Parent.
  virtual void BuildFolderTree(TStorageFolder& Parent) = 0;
  // Creates a document (next to Storage's file when Storage is one of this provider's) from
  // TemplateFile (none: an empty map) and returns its path; empty when cancelled.
  virtual std::string NewDocument(TMindMapStorage* Storage, const std::string& TemplateFile, std::string_view Name) = 0;
  // A new storage for Path, registered with this provider and not opened.
  virtual std::unique_ptr<TMindMapStorage> OpenStorage(const std::string& Path) = 0;
  // Copies a document and returns the copy's path; empty when nothing was copied.
  virtual std::string DuplicateDocument(const std::string& Path) = 0;
  // How a document is listed; none (the base): not listed.
  virtual std::optional<TMindMapListInfo> GetFileInfo(const std::string& Path);
  // False: not found.
  virtual bool DocumentExists(const std::string& Path) const;

 private:
  friend class TMindMapStorage;
  TProviderKind FKind;
  std::vector<TMindMapStorage*> FStorages;
};

// A provider whose documents can be searched.
class TSearchableProvider : public TMindMapProvider {
 public:
  using TMindMapProvider::TMindMapProvider;
  // The map XML of a document file; empty in the base.
  virtual std::string ReadDocumentXml(const std::string& Path);
  // The search entries of the provider's documents; nullptr in the base (nothing to search).
  virtual TSearchCache* GetSearchCache();
};

// One open document of a provider. Life: the provider's OpenStorage makes it (closed); the owner
// sets the delegate and gives the map the image store; Open, then ReadMindMapXml and
// GetSlidesFileName; any number of Save, SaveCopyAs, Reopen and Fork; Close; the owner clears the
// delegate and frees the storage, which leaves its provider's list.
class TMindMapStorage {
 public:
  // Appends the storage to Provider's list.
  TMindMapStorage(TMindMapProvider* Provider, std::string Path);
  // Leaves the provider's list when the provider still exists.
  virtual ~TMindMapStorage();
  TMindMapStorage(const TMindMapStorage&) = delete;
  TMindMapStorage& operator=(const TMindMapStorage&) = delete;

  // Set by the owner after OpenStorage and cleared before it frees the storage; may be empty.
  std::shared_ptr<IMindMapStorageDelegate> Delegate;

  // The full path of the document file.
  const std::string& GetPath() const noexcept { return FPath; }
  // Replaces the path; nothing else happens.
  void SetPath(std::string Path) { FPath = std::move(Path); }
  TStorageState GetState() const noexcept { return FState; }
  bool IsOpened() const noexcept { return FOpened; }
  // nullptr once the provider has been destroyed.
  TMindMapProvider* GetProvider() const noexcept { return FProvider; }

  // The store that holds the document's images.
  virtual TCustomImageStore& GetImageStore() = 0;
  // The base gives the title.
  virtual std::string GetDisplayPath() const;
  virtual std::string GetTitle() const = 0;
  // The owner passes the map's title on every change; the base does nothing.
  virtual void SetTitle(std::string_view Title);
  // The base clears Opened.
  virtual void Close();
  // Writes the map (and the slides when given) into the document; false when nothing was written
  // because a save of the same document is already in progress.
  virtual bool Save(TMindMap& Map, TMapSlides* Slides) = 0;
  // Copies the document file to FileName; false when nothing could be copied.
  virtual bool SaveCopyAs(const std::string& FileName) = 0;
  virtual std::string ReadMindMapXml() = 0;
  // The map was read from a tree parsed ahead of the open: what the storage kept to answer
  // ReadMindMapXml goes. The base keeps nothing.
  virtual void ForgetMindMapXml() {}
  virtual std::string GetSlidesFileName() const = 0;
  // The base sets Opened.
  virtual void Open();
  // When opened, Close and Open; nothing when closed.
  virtual void Reopen();
  // The user chose the map over the document file as it is now: the next save replaces it. The
  // base does nothing.
  virtual void KeepOverExternalChange() {}

  // The provider's ForkStorage of this storage.
  void Fork();
  void NotifyClosing();
  void NotifyClosed();
  void NotifyChangedExternally();
  // Changes State and tells the delegate when it differs.
  void SetState(TStorageState State);
  // The storage's provider is Provider and its path equals Path.
  bool IsSameDocument(const TMindMapProvider* Provider, std::string_view Path) const;

 protected:
  bool FOpened = false;

 private:
  friend class TMindMapProvider;
  TMindMapProvider* FProvider;
  std::string FPath;
  TStorageState FState = TStorageState::ssReady;
};

// The program-wide list of providers, in registration order; it owns them.
class TMindMapProviders : public IProviderRegistry {
 public:
  TMindMapProviders() = default;
  // Frees every provider still registered, the last first.
  ~TMindMapProviders() override;
  TMindMapProviders(const TMindMapProviders&) = delete;
  TMindMapProviders& operator=(const TMindMapProviders&) = delete;

  // The provider to use when the caller names none (set by the shell object of the application's
  // form, cleared when it goes away).
  std::function<TMindMapProvider*()> OnGetDefaultProvider;

  int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
  // Raises EListError outside 0..count-1.
  TMindMapProvider* GetItem(int Index) const;
  // The first provider whose Name equals Name exactly; nullptr when none.
  TMindMapProvider* FindByName(std::string_view Name) const;
  TMindMapProvider* FindByKind(TProviderKind Kind) const;
  TMindMapProvider* FindByKind(uint8_t Kind) const override;
  // OnGetDefaultProvider's answer, else the first Files-kind provider.
  TMindMapProvider* GetDefaultProvider() const;
  // Takes the provider and returns it; a provider already registered stays registered once.
  TMindMapProvider* Add(std::unique_ptr<TMindMapProvider> Provider);
  // Unregisters the provider and frees it; nothing for a provider not registered.
  void Remove(TMindMapProvider* Provider);
  bool Contains(const TMindMapProvider* Provider) const noexcept;

 private:
  std::vector<std::unique_ptr<TMindMapProvider>> FItems;
};

// The program-wide provider list, made on first use and installed as the provider registry that
// storage addresses are resolved with. Main thread only.
TMindMapProviders& MindMapProviders();
// The list when it was made already; nullptr before (nothing is made).
TMindMapProviders* MadeMindMapProviders() noexcept;
// Frees the list and every provider in it (at the end of the program, and in tests).
void FreeMindMapProviders();

// A node of a provider's folder tree. A folder owns its children; a root belongs to its maker.
class TStorageFolder {
 public:
  explicit TStorageFolder(std::string Path);
  // Frees the children, the last first.
  ~TStorageFolder();
  TStorageFolder(const TStorageFolder&) = delete;
  TStorageFolder& operator=(const TStorageFolder&) = delete;

  std::string Title;

  const std::string& GetPath() const noexcept { return FPath; }
  TStorageFolder* GetParent() const noexcept { return FParent; }
  int GetCount() const noexcept { return static_cast<int>(FChildren.size()); }
  // Raises EListError outside 0..count-1.
  TStorageFolder* GetItem(int Index) const;

  // Appends Child and returns it. Raises ZADIzuzaVevudurov when Child is this folder or one of its
  // parents (which cannot happen for a folder made by the caller).
  TStorageFolder& AddChild(std::unique_ptr<TStorageFolder> Child);
  // A new child with that path and title.
  TStorageFolder& AddChild(std::string Path, std::string Title);
  // Takes Child out of the list and hands it over; nullptr when it is not a child.
  std::unique_ptr<TStorageFolder> RemoveChild(TStorageFolder* Child);
  // Moves this folder below NewParent (appended). Nothing when NewParent is the parent already.
  // Raises ZADIzuzaVevudurov "Cannot move to folder as this would cause a recursive structure"
  // when NewParent is this folder or lies below it, and EInvalidOperation for a root (its maker
  // owns it) or a nullptr parent; the tree is unchanged then.
  void SetParent(TStorageFolder* NewParent);
  // Frees every child, the last first.
  void Clear();

 private:
  std::string FPath;
  TStorageFolder* FParent = nullptr;
  std::vector<std::unique_ptr<TStorageFolder>> FChildren;
};

}  // namespace iw
