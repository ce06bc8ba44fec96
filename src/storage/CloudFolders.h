// The folders the desktop sync clients keep on this machine, the user's list of folder providers
// kept between runs ("external-providers.xml"), and the making of folder providers: the default
// one, a new one through the properties dialog, and editing one's title.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Providers.h"

namespace iw {

class TExternalProvider;
class TXMLElement;

// The name of a kind in the "kind" attribute of the provider list file (a table of its own, not
// the storage-address schemes): "local", "dropbox", "google-drive", "one-drive", "nextcloud",
// "nutstore", "external-directory", "documents".
std::string_view ProviderKindName(TProviderKind Kind) noexcept;
// The kind of a name, ignoring case; none for an unknown name.
std::optional<TProviderKind> ProviderKindFromName(std::string_view Name) noexcept;

// ---- Sync folders. Each probe answers a folder without trailing "/", or "" when none is found;
// probes never raise.

// The Dropbox client: the second line of "Dropbox/host.db" in the user's data folder (or of
// "~/.dropbox/host.db", where the Linux client keeps it) is the Base64 of its sync folder, taken
// when that folder exists.
class TDropbox {
 public:
  std::string GetSyncFolder() const;
};
// The program-wide instance, made on first use.
TDropbox& DropboxInfo();

// The Google Drive client: the value of the row "local_sync_root_path" of the "data" table of
// "Google/Drive/sync_config.db" in the user's data folder. The client's database is copied into a
// private temporary folder, opened read-only there, and the folder is deleted afterwards.
std::string GetGoogleDriveFolder();

// The OneDrive client: the value "UserFolder" of the key "Software\Microsoft\SkyDrive" (else
// "Software\Microsoft\Windows\CurrentVersion\SkyDrive") of the user's registry, taken when that
// folder exists.
std::string GetOneDriveFolder();

// The sync folder of a kind's client (Dropbox, Google Drive, OneDrive); "" for other kinds.
std::string ProbeSyncFolder(TProviderKind Kind);

// ---- The provider list file

// GetLocalAppDataDir(2) + "external-providers.xml".
std::string ExternalProvidersFileName();

// One session's reading and writing of the provider list file. A running program has one
// (ProviderListFile); two programs running at once each have their own on the same file.
// - Load reads the file (copying the version-1 file to its place first when only that one exists):
//   every entry with a folder and a known kind becomes a TExternalProvider (also when the folder is
//   missing now: TExternalProvider::IsAvailable), registered in MindMapProviders and appended to
//   List, named by its "id" (a new id when it has none) and titled by its "title". An element the
//   session does not make a provider of (a kind this version does not know, written by a newer one)
//   is kept as it was read. False when there is no file or it is no provider list; a file that
//   cannot be read is reported through HandleException. Reading errors inside the list end the
//   reading and keep the providers made so far.
// - Save writes the providers in List order, then the kept elements unchanged. It reads the file
//   as it is now first: entries another program added meanwhile (ids this session neither read nor
//   wrote) stay, and so does a title changed there where this session left the title as it was;
//   an entry this session still lists is written also when the other program removed it (nothing
//   is dropped that this session did not remove itself). A
//   file that cannot be read is set aside (SetFileAside: "<file>.bad") before the new one replaces
//   it, so its bytes are kept; where that fails nothing is written and EFileError is raised. The
//   file is UTF-8 with byte-order mark, replaced atomically; raises the file errors of writing.
class TProviderListFile {
 public:
  TProviderListFile();
  ~TProviderListFile();
  TProviderListFile(const TProviderListFile&) = delete;
  TProviderListFile& operator=(const TProviderListFile&) = delete;

  bool Load(std::vector<TExternalProvider*>& List);
  void Save(const std::vector<TExternalProvider*>& List);

 private:
  // What the session knows of the file it read; forgotten when it reads or writes another one.
  void Forget(const std::string& FileName);

  std::string FFileName;
  // The ids this session read or wrote: an entry of the file with another id was added elsewhere.
  std::set<std::string> FKnownIds;
  // The title of each id as this session last read or wrote it.
  std::map<std::string, std::string> FTitles;
  // Copies of the elements read but not made providers, as children of a detached element.
  std::unique_ptr<TXMLElement> FKept;
};

// The program's session of the list file.
TProviderListFile& ProviderListFile();

// ProviderListFile().Load(List).
bool LoadExternalProviders(std::vector<TExternalProvider*>& List);
// The caption of a folder provider's tab: its title, marked unavailable while its folder is away.
std::string FolderProviderCaption(const TExternalProvider& Provider);
// ProviderListFile().Save(List).
void SaveExternalProviders(const std::vector<TExternalProvider*>& List);

// The folder provider of the documents folder: kind "external-directory" on Root, titled
// "Documents", with a new id; registered.
TExternalProvider* CreateDefaultProvider(const std::string& Root);
// The folder providers of a start: those of the list file, or the default one on Root when the
// file gave none. While folder providers are registered, a call answers those instead.
std::vector<TExternalProvider*> RegisterFolderProviders(const std::string& Root);

// ---- Provider properties

// What the properties dialog shows and returns.
struct TExternalProviderProps {
  std::string Title;
  TProviderKind Kind = TProviderKind::pkDropbox;  // the dialog offers Dropbox .. Generic Directory
  std::string Directory;
  std::string Id;  // the provider's Name, when it exists
};

enum class TProviderPropsMode : uint8_t { ppmNew, ppmEdit };

// Shows the properties dialog filled from Props; on OK copies the results back and answers true.
// The GUI installs it; without one every request is cancelled.
using TProviderPropsDialog = std::function<bool(TProviderPropsMode Mode, TExternalProviderProps& Props)>;
void SetProviderPropsDialog(TProviderPropsDialog Dialog);

// The captions of the kinds the dialog offers, kinds 1 to 6 in order ("Dropbox", "Google Drive",
// "OneDrive", "NextCloud", "Nutstore" (its Chinese name in a simplified Chinese interface),
// "Generic Directory").
std::vector<std::string> ProviderKindCaptions();
// The checks of OK in new mode: the directory is trimmed (and given back trimmed); raises
// ZADIzuzaVevudurov "No directory selected" for an empty one, "Not allowed to access this
// directory." for one that is no existing folder, and "Mind Map Store directory cannot be used as
// external directory" for the folder of the former internal store.
void CheckNewProviderDirectory(std::string& Directory);

// Offers the first sync folder found (Dropbox, else OneDrive, else Google Drive; with none, Dropbox
// with no directory) in the dialog; on OK makes and registers a folder provider with a new id.
// nullptr when cancelled.
TExternalProvider* CreateNewProvider();
// The dialog in edit mode for Provider; on OK its Title changes (kind and root cannot).
bool EditProviderProperties(TExternalProvider& Provider);

}  // namespace iw
