// The map control bound to one open document of a storage provider: opening, loading, committing
// and closing it, the write lock that lets at most one control per document write, the history of
// visited documents, and what happens when the document's file changes outside the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/IWMindMapEditor.h"
#include "editor/StorageHistory.h"
#include "foundation/EditorInterfaces.h"
#include "storage/Providers.h"

namespace iw {

class TMapSlides;
class TStartDocumentPrefetch;
class TThumbnailCache;

// Holding one is holding the lock of the document at Path.
struct TStorageWriteLock {
  std::string Path;
  std::string ProviderName;
};

// One entry of the Back button's drop-down: a recent document, or (Tag -1) the note that there is
// none.
struct THistoryMenuItem {
  std::string Caption{};
  std::string Hint{};
  int Tag = -1;  // the entry's index in the recent list
  // The document's picture: in ImageList (nullptr: the tool images) at ImageIndex, with the icon of
  // its provider's kind drawn over its corner.
  const TThumbnailCache* ImageList = nullptr;
  int ImageIndex = -1;
  int ProviderImageIndex = -1;
};

// Told of the file of every document an editor opened and could read, and of every document it
// saved: the start-up passes them on to the desktop's list of recently used files. Empty: nobody is
// told.
using TDocumentFileUsedHook = std::function<void(const std::string& Path)>;
void SetDocumentFileUsedHook(TDocumentFileUsedHook Hook);

// Which command made a new document from the selection.
enum class TNewMapOrigin : uint8_t { nmoCopiedBranch, nmoLinkedBranch };

// The user's answer when a document with local changes changed on disk.
enum class TExternalChangeChoice : uint8_t { eccReload, eccKeepLocal, eccKeepBoth };

class TStorageMindMapEditor : public TMindMapEditor, public IMindMapEditorInterface {
 public:
  TStorageMindMapEditor();
  ~TStorageMindMapEditor() override;

  // Fired before a document is loaded or closed.
  std::function<void(TStorageMindMapEditor& Sender)> OnDocumentChanging;
  // After a recovered map took the document's place (LoadRecoveredMap): its recovery file belongs
  // to the changes now shown, whether or not anything looks at the modified state before they are
  // saved.
  std::function<void(TStorageMindMapEditor& Sender)> OnRecoveredMapLoaded;
  // After unsaved changes were given up for the saved file (RevertToSaved, or the reload the user
  // chose over them after an outside change): nothing may offer them again.
  std::function<void(TStorageMindMapEditor& Sender)> OnChangesDiscarded;
  std::function<void(TStorageMindMapEditor& Sender)> OnEditorOptionsChanged;
  // Asks the user how to resolve an external change; without it both versions are kept, so that
  // nothing is lost.
  std::function<TExternalChangeChoice(TStorageMindMapEditor& Sender)> OnAskExternalChange;
  // Whether a read-only view may still write the changes made before it turned read-only: the
  // presentation modes and the read-only box only stop further editing. Installed by the window
  // that shows the editor, which knows why the view is read-only; without it a read-only view
  // writes nothing. Every commit asks it.
  std::function<bool(TStorageMindMapEditor& Sender)> OnMayWriteWhileReadOnly;

  // ---- The document
  void CommitChanges() override;
  TMindMapProvider* GetProvider() override;
  TMindMapStorage* GetStorage() override { return FStorage.get(); }
  TMindMapStorage* DocumentStorage() const override { return FStorage.get(); }
  void PrepareDocument(TPrepareSteps Steps) override;
  void OpenDocument(TMindMapProvider* Provider, const std::string& Path, const std::string& ElementId) override;
  // The first open of the program's start document: when Prefetch read the file that opens, in
  // the state it is in, its tree is read instead of the storage's text.
  void OpenDocument(TMindMapProvider* Provider, const std::string& Path, const std::string& ElementId,
                    TStartDocumentPrefetch* Prefetch);
  // Closes without saving.
  void CloseDocument();
  // (Re)loads the map and the slides from the open storage (taking Prefetch's tree, see above).
  void LoadDocument(TStartDocumentPrefetch* Prefetch = nullptr);
  // Loads the saved document again, giving up the unsaved changes.
  void RevertToSaved();
  // Shows MapText (a map in the native format, recovered after the program ended without saving
  // it) in place of the open document's map, as changes not saved yet. The file is untouched until
  // the next save. Raises when the text does not read; the saved map is shown again then.
  void LoadRecoveredMap(const std::string& MapText);
  TMapSlides& Slides() noexcept { return *FSlides; }
  // True after the open document could not be read: it is shown empty and never written.
  bool LoadFailed() const noexcept { return FLoadFailed; }
  bool Reopening() const noexcept { return FReopening; }
  bool ResolvingExternalChange() const noexcept { return FResolvingExternalChange; }

  // ---- The write lock
  bool IsWriteLocked() override { return !FWriteLock; }
  const TStorageWriteLock* WriteLock() const noexcept { return FWriteLock.get(); }
  // A control without the lock shows its document read-only.
  bool GetReadOnly() override { return ReadOnly() || (FStorage && !FWriteLock); }

  // ---- New documents
  // A new document of the open document's provider (else the default provider) from Template (""
  // for an empty map), opened here and prepared: its main central theme shown after a template,
  // else a central theme titled after the file and edited in place.
  void NewDocument(const std::string& Template, std::string_view Name);
  // A new document in the open document's folder holding a copy of the selected topic's branch
  // (exactly one topic selected), named after its text; opened through the application.
  void NewMapFromSelection();
  // The same; the topic then links to the new map and loses its child branches (one undo step).
  void LinkNewMapFromSelection();
  // Opens the new document of a selection through the application (the form installs it; the
  // single-window form leaves a linked map closed). Without it a copied branch opens here.
  std::function<void(TMindMapProvider& Provider, const std::string& Path, TNewMapOrigin Origin)> OnOpenNewMap;

  // ---- History
  TStorageHistoryManager& History() noexcept { return FHistory; }
  // The recent documents whose provider and file still exist, at most as many as the list holds,
  // each captioned with the first 64 characters of its title; one note item when there is none.
  std::vector<THistoryMenuItem> BuildHistoryMenu();
  // Opens the recent entry of a history menu item's tag, when it is still in the list.
  void OpenRecentEntry(int Tag);
  TStorageHistoryPointRef CreateHistoryPoint();
  void OpenHistoryPoint(const TStorageHistoryPointRef& Point);
  bool CanGoBack();
  bool CanGoForward();
  void GoBack();
  void GoForward();

  // ---- Links: follows the link the viewer recorded (a map or a file); raises "Linked Mind Map
  // not found" for a missing map.
  void FollowLink();
  // Opens the map a followed link leads to, with the link's element (may be empty) selected. The
  // form installs it: the application decides where the map shows (in the multi-window form its
  // own window, made or raised; the linking map stays). Without it the map opens here.
  std::function<void(TMindMapProvider& Provider, const std::string& Path, const std::string& ElementId)>
      OnOpenLinkedMap;

  // ---- The storage's news (the open storage tells the control through its news member)
  // The document's file goes to the trash: the changes are written into it first. Raises what the
  // save raises, which keeps the file where it is.
  void StorageClosing(TMindMapStorage& Storage);
  void StorageClosed(TMindMapStorage& Storage);
  void StorageStateChanged(TMindMapStorage& Storage);
  void StorageChangedExternally(TMindMapStorage& Storage);
  void StorageLinksChanged(TMindMapStorage& Storage);

  void MapTitleChanged() override;
  void EditorOptionsChanged() override;

 private:
  void BeginDocumentChange();
  bool AcquireWriteLock();
  void ReleaseWriteLock();
  // Tells the user that the document's texts were cut as it was read and that it is read-only.
  static void AnnounceCutDocument();
  static constexpr int CutDocumentNoticeTime = 15000;  // ms
  static bool ShowsSameDocument(const TStorageMindMapEditor& Other, const std::string& Path,
                                const TMindMapProvider* Provider);
  // Saves when the document may be written and holds changes; false when nothing was written.
  bool DoCommit();
  void DropStorage();
  void ConvertCloudLinks();
  void UpdateStorageState();
  std::shared_ptr<IMindMapStorageDelegate> SelfDelegate();
  // The new document of a selection and its point; nil when nothing was made.
  struct TMapFromSelection {
    TMindMapNode* Topic = nullptr;
    TMindMapProvider* Provider = nullptr;
    std::string Path;
  };
  TMapFromSelection CreateMapFromSelection();

  // Hands the open storage's news to the control.
  class TStorageNews final : public IMindMapStorageDelegate {
   public:
    explicit TStorageNews(TStorageMindMapEditor& Editor) noexcept : FEditor(Editor) {}
    void StorageClosing(TMindMapStorage& Storage) override { FEditor.StorageClosing(Storage); }
    void StorageClosed(TMindMapStorage& Storage) override { FEditor.StorageClosed(Storage); }
    void StorageStateChanged(TMindMapStorage& Storage) override { FEditor.StorageStateChanged(Storage); }
    void StorageChangedExternally(TMindMapStorage& Storage) override { FEditor.StorageChangedExternally(Storage); }
    void StorageLinksChanged(TMindMapStorage& Storage) override { FEditor.StorageLinksChanged(Storage); }

   private:
    TStorageMindMapEditor& FEditor;
  };

  TStorageNews FNews{*this};
  std::unique_ptr<TMindMapStorage> FStorage;
  std::unique_ptr<TMapSlides> FSlides;
  std::unique_ptr<TStorageWriteLock> FWriteLock;
  TStorageHistoryManager FHistory;
  bool FReopening = false;
  bool FResolvingExternalChange = false;
  bool FLoadFailed = false;
  bool FDestroying = false;
};

}  // namespace iw
