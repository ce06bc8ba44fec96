// The providers whose documents are files on the local disk: the shared base, the folder provider
// (a root folder, watched for outside changes) and the two "Files" providers of the multi-window
// and the single-window application forms.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FileUtil.h"
#include "storage/Providers.h"

namespace iw {

class TDirectoryWatch;
class TFileWatches;
class TMindMapEditorObserver;
class TOneShotTimer;

// The document operations every file-based provider shares.
class TExternalProviderBase : public TSearchableProvider {
 public:
  using TSearchableProvider::TSearchableProvider;

  // Points Storage (one of this provider's) at the first free name beside its file, which is taken
  // at once with an empty document; its next save writes the whole document there. Work folder,
  // pictures and file date stay.
  void ForkStorage(TMindMapStorage& Storage) override;
  // A new TExternalMindMapStorage on a fresh work folder.
  std::unique_ptr<TMindMapStorage> OpenStorage(const std::string& Path) override;
  // Copies the file beside itself as name + " Copy" (made unique) with the native extension;
  // empty for a missing file. Raises the file errors of copying.
  std::string DuplicateDocument(const std::string& Path) override;
  // Title, display path and thumbnail (rendered now when the provider has a thumbnail manager and
  // the document's picture is missing or outdated); none for a missing file.
  std::optional<TMindMapListInfo> GetFileInfo(const std::string& Path) override;
  bool DocumentExists(const std::string& Path) const override;
  // The map XML of a document file: the archive's map entry, or the whole file for plain XML,
  // decoded by its byte-order mark. Raises file, archive and decoding errors.
  std::string ReadDocumentXml(const std::string& Path) override;
  // The path as shown to the user; the base shows it unchanged.
  virtual std::string GetDisplayPath(const std::string& Path) const;

  // Deletes a document file: to the trash, or for good. Every open storage of it hears
  // StorageClosed (the last first) before the file goes; bound for the trash, each first hears
  // StorageClosing, so that its owner's changes go with the file. Raises EFileError, with the
  // storages untouched when the folder does not allow deleting, when the file could not be deleted
  // (or the trash refused it: the file is never deleted for good in its place); what an owner
  // raises while it writes its changes leaves the file and every storage as they were.
  void DeleteDocument(const std::string& Path, TDeleteDisposal Disposal);
  // Renames or moves a document file without replacing anything at NewPath; then its open storages
  // follow the file and the editor observers hear that they moved. Raises EFileError, with
  // nothing changed, when the file cannot be moved. Nothing for a missing file.
  void MoveDocument(const std::string& OldPath, const std::string& NewPath);
  // Renames a folder without replacing anything at NewPath; then the open storages of documents
  // below it follow (their paths take the new folder) and the editor observers hear that they
  // moved. Raises EFileError, with nothing changed, when the folder cannot be renamed.
  void MoveFolder(const std::string& OldPath, const std::string& NewPath);
  // Checks every open storage, the last first: when its file exists, for an outside change (a
  // storage whose file had gone is ready again first); else its state becomes ssFileMissing, so
  // that its owner keeps what it shows and offers to save it elsewhere.
  void CheckStorages();
};

// Copies Source to the first free name of Wanted's form ("name(n).ext"): into a hidden file beside
// it first, which takes the name only once complete and never replaces a file; a copy that fails
// or is interrupted leaves no file under a document's name. Returns the name. Raises the file
// errors of creating and copying.
std::string CopyToUniqueFile(const std::string& Source, const std::string& Wanted);

// Renames OldPath to NewPath, never replacing anything there; across file systems the file is
// copied into a hidden file beside NewPath, which takes the name once complete, and the source is
// removed after that. A link whose stored target is relative is made anew at NewPath, relative
// again, so that it reaches the same file from its new folder. Raises EFileError with nothing
// changed.
void MoveFileWithoutReplacing(const std::string& OldPath, const std::string& NewPath);

// Deletes the hidden files that interrupted copies, moves and saves of documents left in Folder
// (older than StaleSaveFileAge and held by no writer); adds the document paths they were meant for
// to Removed. The number of files deleted.
int RemoveInterruptedCopies(const std::string& Folder, std::vector<std::string>* Removed);

// Asks the user for a document name (the file-name dialog), pre-filled with Name; false when
// cancelled. The GUI installs it; without one the name is taken as it is.
using TFileNameQuery = std::function<bool(std::string& Name)>;
void SetFileNameQuery(TFileNameQuery Query);

// Whether CreateNewDocument asks the user for the name first.
enum class TNewDocumentNaming : uint8_t { ndnAskName, ndnUseName };

// A folder root (the Documents folder, a cloud client's sync folder, a folder the user added),
// watched below its root so that outside changes to open documents are noticed within about 100 ms.
class TExternalProvider : public TExternalProviderBase {
 public:
  // Root is kept without a trailing "/"; watching starts at once (a root that cannot be watched
  // leaves the provider working without watching). Name and Title are "External" until the maker
  // sets them.
  TExternalProvider(TProviderKind Kind, std::string Root);
  ~TExternalProvider() override;

  const std::string& GetRoot() const noexcept { return FRoot; }
  bool IsWatching() const noexcept;
  // Whether the root folder is there now; a provider whose folder is away lists nothing but is kept.
  bool IsAvailable() const;

  // "" for an empty path; else Root, a "/" unless RelativePath starts with one, and RelativePath.
  std::string ExpandPath(std::string_view RelativePath) const;
  // Path lies below Root.
  bool ContainsPath(std::string_view Path) const;
  // The rest of a path below Root after Root (beginning with "/"), "/" for Root itself; other
  // paths unchanged.
  std::string MakeRelativePath(std::string_view Path) const;
  std::string GetDisplayPath(const std::string& Path) const override;

  // A root folder titled with the provider's Title, with every folder below it.
  void BuildFolderTree(TStorageFolder& Parent) override;
  // Adds the folders of Directory below Folder, titled with their names, in the file system's
  // order. Names beginning with "." and symbolic links are left out, so the walk never leaves the
  // tree or loops; it goes by a list rather than by recursion.
  void AddFolderTree(TStorageFolder& Folder, const std::string& Directory) const;
  // In the folder of Storage's file when Storage is one of this provider's, else in Root; asks for
  // the name.
  std::string NewDocument(TMindMapStorage* Storage, const std::string& TemplateFile, std::string_view Name) override;
  // A new document in Folder (Root when it is no folder) named after Name (the translated default
  // name when blank; line breaks become blanks, characters not allowed in file names go, cut to 79
  // characters), made unique; the template's copy, or an empty map written as plain XML. Returns
  // its path; "" when the user cancelled or it failed (the failure goes to the central handler).
  std::string CreateNewDocument(const std::string& Folder, const std::string& TemplateFile, TNewDocumentNaming Naming,
                                std::string_view Name);
  // The cache of every document below Root, made on first use and scanned again on every call.
  TSearchCache* GetSearchCache() override;

 private:
  void WatchNotified();

  std::string FRoot;
  std::unique_ptr<TSearchCache> FSearchCache;
  std::unique_ptr<TOneShotTimer> FCheckTimer;
  std::unique_ptr<TDirectoryWatch> FWatch;
};

// Makes a new document file for the multi-window "Files" provider through the save dialog:
// starting in Folder (none: the default folder) with Name suggested, a copy of SourceFile or,
// without one, an empty map. Returns its path; "" when cancelled. Set by the application object.
using TNewDocumentFileFunc =
    std::function<std::string(const std::string& Folder, const std::string& SourceFile, std::string_view Name)>;

// The "Files" provider of the multi-window form: documents anywhere on disk; the files of open
// storages are watched, and checked shortly after a change.
class TDocumentsProvider : public TExternalProviderBase {
 public:
  TDocumentsProvider();
  ~TDocumentsProvider() override;

  TNewDocumentFileFunc OnNewDocumentFile;

  void BuildFolderTree(TStorageFolder& Parent) override;
  // Through OnNewDocumentFile, in the folder of Storage's file when Storage is one of this
  // provider's; "" without it.
  std::string NewDocument(TMindMapStorage* Storage, const std::string& TemplateFile, std::string_view Name) override;
  // Through OnNewDocumentFile with the copy's suggested name, so that the user confirms name and
  // folder; "" for a missing file or without it.
  std::string DuplicateDocument(const std::string& Path) override;
  // The files of the open storages, whose changes start the check.
  const TFileWatches& Watch() const noexcept { return *FWatch; }

 private:
  void WatchStorages();

  std::unique_ptr<TOneShotTimer> FCheckTimer;
  std::unique_ptr<TFileWatches> FWatch;
  std::unique_ptr<TMindMapEditorObserver> FObserver;
};

// The "Files" provider of the single-window form, owned by the document services, which check its
// storages and make its new documents.
class TDocumentHistoryProvider : public TExternalProviderBase {
 public:
  TDocumentHistoryProvider();
  ~TDocumentHistoryProvider() override;

  std::function<std::string(TMindMapStorage* Storage, const std::string& TemplateFile, std::string_view Name)>
      OnNewDocument;
  // The paths of the history, newest first; set by the document services.
  std::function<std::vector<std::string>()> OnGetPaths;

  void BuildFolderTree(TStorageFolder& Parent) override;
  std::string NewDocument(TMindMapStorage* Storage, const std::string& TemplateFile, std::string_view Name) override;
  // The cache of the history's documents, made on first use and brought up to the history on every
  // call.
  TSearchCache* GetSearchCache() override;

 private:
  std::unique_ptr<TSearchCache> FSearchCache;
};

}  // namespace iw
