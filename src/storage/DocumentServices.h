// The history of the document files opened, through the "Files" provider or a folder provider: at
// most 20 paths, newest first, kept in "document-services.xml" between runs, with the "Files"
// provider that opens them from the history. The files are watched: deleted ones leave the
// history, changed ones are noticed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ExternalProviders.h"

namespace iw {

class TFileWatches;
class TOneShotTimer;
class TMindMapEditorObserver;

inline constexpr int MaxDocumentHistory = 20;
inline constexpr const char* DocumentServicesFileName = "document-services.xml";

// One entry of the history: the path and the file date seen at the last check (0 before it).
struct TDocumentInfoItem {
  std::string Path;
  double Date = 0;
};

// Asks where a new document of the history goes (the application's save dialog, starting in Folder
// or its own folder, Name proposed) and writes it there: a copy of TemplateFile, or an empty map.
// Returns its path; "" when cancelled. The GUI installs it.
void SetHistoryNewDocumentFile(TNewDocumentFileFunc Dialog);

class TDocumentServices {
 public:
  // Makes the "Files" provider (registered in MindMapProviders, which owns it), reads the history
  // file and starts the checks.
  TDocumentServices();
  ~TDocumentServices();
  TDocumentServices(const TDocumentServices&) = delete;
  TDocumentServices& operator=(const TDocumentServices&) = delete;

  // Fired after every change of the history; one listener (the recent-files list).
  std::function<void(TDocumentServices& Sender)> OnChange;

  // nullptr once the provider list has freed the provider.
  TDocumentHistoryProvider* GetProvider() const noexcept;
  const std::vector<TDocumentInfoItem>& Items() const noexcept { return FItems; }
  bool HasDocuments() const noexcept { return !FItems.empty(); }
  // All paths, newest first.
  std::vector<std::string> GetPaths() const;
  // The entry with exactly that path (made absolute and normal); -1 when none.
  int IndexOf(std::string_view Path) const;

  // Puts Path at the front (moving its entry when it is there), keeps the 20 newest and fires
  // OnChange.
  void AddDocument(const std::string& Path);
  // Empties the history (the files stay); OnChange when it was not empty.
  void Clear();
  // Deletes the file through the provider, to the trash or for good (its open documents are closed
  // first), and drops the entry; fires OnChange. Raises the provider's file errors, with the
  // history unchanged.
  void DeleteDocument(const std::string& Path, TDeleteDisposal Disposal);
  // Drops the entry of Path, leaving its file alone (one out of reach, say); OnChange when there was one.
  void ForgetDocument(const std::string& Path);
  // Renames the file through the provider (open documents follow); the entry takes the new path and
  // OnChange fires. Raises the provider's file errors, with the history unchanged.
  void MoveDocument(const std::string& OldPath, const std::string& NewPath);
  // A new document through the installed dialog, starting in Folder; Name (else "New Mind Map")
  // cleaned as a file name is proposed. "" when cancelled or without a dialog.
  std::string NewDocument(const std::string& Folder, const std::string& TemplateFile, std::string_view Name);
  // The first registered folder provider whose root contains Path, else the Files provider.
  TMindMapProvider* FindProviderOfPath(const std::string& Path) const;

  // The check, run when the services start and shortly after a change to the file of a history
  // entry or an open storage: the provider's open storages, then the files of the history (gone:
  // dropped; another date: noted); OnChange when anything changed.
  void CheckFiles();
  // The files whose changes start the check.
  const TFileWatches& Watch() const noexcept { return *FWatch; }

  // GetLocalAppDataDir(2) + "document-services.xml".
  static std::string FileName();
  // Replaces the history with the file's (existing files only); every error gives an empty history.
  void Load();
  // Writes the history file atomically. Raises the file errors of writing.
  void Save() const;

 private:
  void Changed();
  void EditorDocumentChanged(TMindMapStorage* Storage);
  // Watches the files of the history and of the provider's open storages.
  void WatchFiles();

  std::vector<TDocumentInfoItem> FItems;
  TMindMapProviders* FProviders = nullptr;
  TDocumentHistoryProvider* FProvider = nullptr;  // owned by the provider list
  std::unique_ptr<TOneShotTimer> FCheckTimer;
  std::unique_ptr<TFileWatches> FWatch;
  std::unique_ptr<TMindMapEditorObserver> FObserver;
};

// The program-wide instance, made on first use.
TDocumentServices& GetDocumentServices();
// Whether the instance exists (without making it).
TDocumentServices* DocumentServicesIfMade() noexcept;
// Frees the instance (at the end of the program, and in tests); its provider stays registered.
void FreeDocumentServices();

}  // namespace iw
