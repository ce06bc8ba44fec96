// The folder-backed document storage: a document file in an ordinary folder, unpacked into a
// private work folder while it is open and packed back into the file on save; its file date, so
// that outside changes are noticed; the work folders; and the routines that turn links stored in
// maps into file paths and back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ClassEx.h"
#include "storage/Providers.h"

namespace iw {

class TFileBasedImageStore;

// The document file could not be replaced: "Unable to save %s" with the document's path.
class EExternalStorageSaveError : public ZADIzuzaVevudurov {
 public:
  using ZADIzuzaVevudurov::ZADIzuzaVevudurov;
  explicit EExternalStorageSaveError(std::string_view Path);
};

// The map was read from a document of a newer format version and would be saved over that file,
// losing what this version does not know. Nothing was written. The owner asks the user; when the
// user agrees to replace the file, it clears the map's newer-version mark and saves again, or it
// saves a copy under another name (Fork), which is always allowed.
class ENewerDocumentSaveRefused : public EExternalStorageSaveError {
 public:
  ENewerDocumentSaveRefused();
};

// ---- File dates: days since 1899-12-30 (UTC), with the file system's sub-second precision.

// Two dates further apart than this (50 ms) mean the file was changed.
inline constexpr double ExternalChangeTolerance = 50.0 / 86400000.0;

// The modification date of a file (a link's target); none when it cannot be read.
std::optional<double> FileDateOf(const std::string& FileName);
// Sets the modification (and access) date of a file; false when that fails.
bool SetFileDate(const std::string& FileName, double Date);

// Leftovers of interrupted saves beside a document older than this, and not locked by a writer,
// are deleted at the next open or save of the document.
inline constexpr std::chrono::seconds StaleSaveFileAge{300};

// ---- Work folders

// "<data folder of version 2>/.cache/providers/", with a trailing "/".
std::string ProviderWorkFoldersRoot();
// Deletes every work folder, ignoring errors (at every start, before any document opens).
void ClearProviderWorkFolders();
// Closing a storage deletes its work folder in the background; this waits until that is done.
void FlushWorkFolderDeletions();
// Makes the first free work folder "iwdx_" + n (n = 0, 1, ...; only this user may enter it) and
// returns it with a trailing "/". Raises EFileError when no folder can be made.
std::string CreateWorkFolder();

// The map XML of a document file, decoded by its byte-order mark: the archive's map entry (read
// within the archive reader's bounds), or the whole file for plain map XML. Raises the file,
// archive and decoding errors.
std::string ReadDocumentFileXml(const std::string& Path);

// True while a save of the document at Path runs.
bool IsDocumentBeingSaved(std::string_view Path);

// ---- The storage

class TExternalMindMapStorage : public TMindMapStorage {
 public:
  // Registers with Provider. WorkFolder must exist; its "images" folder is made for the image store.
  TExternalMindMapStorage(TMindMapProvider* Provider, std::string WorkFolder, std::string Path);
  // Closes the storage (its work folder goes when it was opened).
  ~TExternalMindMapStorage() override;

  // With a trailing "/".
  const std::string& GetWorkFolder() const noexcept { return FWorkFolder; }
  // The document file's date at the last open or save; 0 when none is known.
  double GetFileDate() const noexcept { return FStamp.Date; }

  TCustomImageStore& GetImageStore() override;
  // The provider's display form of the path (relative to a folder provider's root).
  std::string GetDisplayPath() const override;
  // The file name without extension.
  std::string GetTitle() const override;
  // Deletes the work folder of an opened storage (in the background, errors ignored) and clears
  // Opened.
  void Close() override;
  // Writes the map into the work folder (made again when it went) and packs the document anew: the
  // map XML, the slides when Slides holds any (a slides file the map could not read is packed again
  // unchanged; without slides the document has none and the work folder's slides file goes), and
  // every picture the map uses. A picture missing from the work folder is taken from the document
  // last opened or saved; one that is in neither was lost before and stays out. A picture that
  // cannot be packed fails the save. The new archive replaces the document file atomically in
  // its own folder, so the old file stays byte for byte on any failure. Then the file date is
  // remembered and a thumbnail stored when the provider has a thumbnail manager.
  // False, without writing, while a save of the same document runs, and when the file changed
  // since the storage last read or wrote it (a change the file watch missed: a document opened
  // through a link, a network file system); the owner is told then, as CheckExternalChange tells
  // it, and a choice to keep the map goes through KeepOverExternalChange. Raises
  // ENewerDocumentSaveRefused for a newer-version map over its own file, and the file, archive and
  // picture errors of writing.
  bool Save(TMindMap& Map, TMapSlides* Slides) override;
  // Copies the document file to FileName (replaced atomically); false, with nothing copied, when
  // the file cannot be read or the copy cannot be written.
  bool SaveCopyAs(const std::string& FileName) override;
  std::string ReadMindMapXml() override;
  void ForgetMindMapXml() override;
  std::string GetSlidesFileName() const override;
  // Unpacks the document into the work folder (a plain XML document is copied as the map file) and
  // remembers its date; raises the file and archive errors, also for a picture that cannot be
  // unpacked (a full disk), and stays closed then. An opened storage
  // is unpacked again over its map and slides files; pictures already in the work folder stay.
  void Open() override;
  // Open again, without Close, so that the work folder and its pictures stay.
  void Reopen() override;
  // The document file was renamed or moved to NewPath: the storage follows it, and so does what it
  // knows of that file (a map of a newer format version read from it is still never saved over it;
  // missing pictures still come from it). A new file for the content (a fork, a save elsewhere)
  // takes SetPath instead.
  void FollowFile(std::string NewPath);
  // Takes the document file as it is now for the one last read or written.
  void KeepOverExternalChange() override;

  // Tells the owner when the document file changed since the last open or save: its date moved by
  // more than 50 ms, or it is another file (a rewrite renamed over it) or of another size, whatever
  // its date says; nothing when closed, without a known date or when the file cannot be read. The
  // remembered state is not updated, so the news repeats until the owner reopens or saves.
  void CheckExternalChange();

  // The file is at least 4 bytes long and starts like a zip archive.
  static bool IsZipFile(const std::string& FileName);

 private:
  void Unpack();
  void CopyPlainDocument();
  std::vector<std::string> PackedPictureKeys(const TMindMap& Map);

  // What tells one state of the document file from another.
  struct TFileStamp {
    double Date = 0;  // 0: not known
    uint64_t Device = 0, Inode = 0, Size = 0;
  };
  // The file's stamp; an unknown date when it cannot be read.
  static TFileStamp StampOf(const std::string& Path);
  // Whether Now is another state of the file than Known: its date moved by more than 50 ms, or it
  // is another file or of another size, whatever its date says.
  static bool IsOtherState(const TFileStamp& Now, const TFileStamp& Known) noexcept;
  // Whether the file at the path changed since it was last read or written here; false without a
  // known state of that path or when the file cannot be read.
  bool ChangedSinceKnown() const;

  std::string FWorkFolder;
  std::unique_ptr<TFileBasedImageStore> FImageStore;
  // The document file at the last open or save, and the path it was taken at (a fork, a save
  // elsewhere and a path given anew have no known state yet).
  TFileStamp FStamp;
  std::string FStampPath;
  // The document that holds every picture of the map: the file last opened or saved.
  std::string FPictureSource;
  // The pictures (file stems) that document holds: one of them the map uses is never left out of a
  // save.
  std::set<std::string> FSourcePictures;
  // The file the map was last read from: a map of a newer format version is never saved over it.
  std::string FReadPath;
  // The map file's bytes as the last unpacking wrote them, until the map is read: reading a large
  // document back from the file just written would cost a second copy of it.
  std::string FUnpackedMapXml;
};

// After a rename or a move of its document file: a folder-backed storage follows the file
// (FollowFile), any other storage takes the new path.
void FollowMovedDocument(TMindMapStorage& Storage, std::string NewPath);

// ---- Links stored in maps

// A stored link as an absolute path: blank links unchanged; "\" read as "/"; "." is the map's own
// file; "./…" and "../…" are resolved against the map's folder; an absolute path stays; other
// relative links are below the root of a folder provider.
std::string ResolveDocumentPath(std::string_view Link, std::string_view MapFile, const TMindMapProvider* Provider);
// The inverse: "." for the map's own file, else the path relative to the map's folder ("./…" or
// "../…"), else the path unchanged. Provider is not used.
std::string MakeRelativeDocumentPath(std::string_view Path, std::string_view MapFile, const TMindMapProvider* Provider);
std::string ResolveStoragePath(std::string_view Link, const TMindMapStorage& Storage);
// Path unchanged without a storage.
std::string MakeStorageRelativePath(std::string_view Path, const TMindMapStorage* Storage);

}  // namespace iw
