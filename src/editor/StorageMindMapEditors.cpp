#include "editor/StorageMindMapEditors.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "editor/CloudLinkConverters.h"
#include "editor/LinkLaunchers.h"
#include "foundation/ClassEx.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FileUtil.h"
#include "foundation/GuidUtils.h"
#include "foundation/HVStrUtils.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/StartDocumentPrefetch.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapSlides.h"
#include "model/filers/IWFilers.h"
#include "model/filers/SlidesFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/FileIdentity.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/ProgramHooks.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iw {

namespace {

// The live storage-bound controls, in creation order: the candidates of the write lock.
std::vector<TStorageMindMapEditor*>& StorageEditors() {
  static std::vector<TStorageMindMapEditor*> List;
  return List;
}

TDocumentFileUsedHook& DocumentFileUsedSlot() {
  static TDocumentFileUsedHook Hook;
  return Hook;
}

// The hook's failure is the desktop's affair: the document opened or saved all the same.
void TellDocumentFileUsed(const TMindMapStorage& Storage) noexcept {
  if (!DocumentFileUsedSlot()) return;
  try {
    DocumentFileUsedSlot()(Storage.GetPath());
  } catch (...) {
    // The desktop's recent list only; the user asked for the document, not for that.
  }
}

void ReportCurrentException() {
  HandleException(std::current_exception());
}

// Reports the current exception of opening or reading the document at Path with the file named:
// of several documents opened at once, the user learns which one failed.
void ReportOpenFailure(const std::string& Path) {
  std::string Message = ExceptionMessage(std::current_exception());
  try {
    throw;
  } catch (const EMapFormatError&) {
    // Silent elsewhere; a file that is no map is what the user has to hear of here.
  } catch (const EAbort&) {
    return;
  } catch (...) {
    // Every other failure is reported below, with the file named.
  }
  if (!Path.empty() && Message.find(Path) == std::string::npos)
    Message = Format(Translate("error_document_not_opened", "Unable to open %s"), Path) + "\n" + Message;
  HandleException(std::make_exception_ptr(ZADIzuzaVevudurov(Message)));
}

}  // namespace

void SetDocumentFileUsedHook(TDocumentFileUsedHook Hook) {
  NoteHookInstalled("SetDocumentFileUsedHook", static_cast<bool>(Hook));
  DocumentFileUsedSlot() = std::move(Hook);
}

TStorageMindMapEditor::TStorageMindMapEditor() : FSlides(std::make_unique<TMapSlides>(MindMap())) {
  StorageEditors().push_back(this);
  // The view must not keep a slide that is freed (nil: all of them went).
  FSlides->OnSlideDeleted = [this](TMapSlides&, TMapSlide* Slide) {
    if (!Slide || Slide == FocusedSlide()) SetFocusedSlide(nullptr);
  };
  FHistory.OnNavigate = [this](const TStorageHistoryPointRef& Point) { OpenHistoryPoint(Point); };
  OnFollowMapLink = [this](TMindMapViewer&) {
    try {
      FollowLink();
    } catch (...) {
      ReportCurrentException();
    }
  };
  OnPlayVoiceMemo = [this](TMindMapViewer&, TMindMapNode& Topic) {
    try {
      PlayVoiceMemoLink(Topic.GetVoiceMemo(), FStorage.get());
    } catch (const EAbort&) {
    }
  };
  LoadDocument();
}

TStorageMindMapEditor::~TStorageMindMapEditor() {
  FDestroying = true;
  ReleaseCurrentEditor(this);
  CloseDocument();
  std::erase(StorageEditors(), this);
  FHistory.OnNavigate = nullptr;
}

std::shared_ptr<IMindMapStorageDelegate> TStorageMindMapEditor::SelfDelegate() {
  // The storage holds its owner by a reference that owns nothing: the control owns the storage.
  return std::shared_ptr<IMindMapStorageDelegate>(std::shared_ptr<void>(), &FNews);
}

TMindMapProvider* TStorageMindMapEditor::GetProvider() {
  return FStorage ? FStorage->GetProvider() : nullptr;
}

void TStorageMindMapEditor::BeginDocumentChange() {
  if (FDestroying) return;
  if (OnDocumentChanging) OnDocumentChanging(*this);
}

// ---- Write lock

bool TStorageMindMapEditor::ShowsSameDocument(const TStorageMindMapEditor& Other, const std::string& Path,
                                              const TMindMapProvider* Provider) {
  // By the file, not the path: a document opened through a link and through its own path must not
  // be written by two controls.
  return Other.FStorage && Provider && IsSameFile(Other.FStorage->GetPath(), Path);
}

bool TStorageMindMapEditor::AcquireWriteLock() {
  if (!FStorage) return false;
  // A document that could not be read whole is never written over.
  if (FLoadFailed || MindMap().GetDocumentInfo().ContentCut) return false;
  for (TStorageMindMapEditor* E : StorageEditors())
    if (E != this && E->FWriteLock && ShowsSameDocument(*E, FStorage->GetPath(), FStorage->GetProvider())) return false;
  const TMindMapProvider* P = FStorage->GetProvider();
  FWriteLock = std::make_unique<TStorageWriteLock>(TStorageWriteLock{FStorage->GetPath(), P ? P->Name : ""});
  return true;
}

void TStorageMindMapEditor::ReleaseWriteLock() {
  if (!FWriteLock) return;
  const std::string Path = FWriteLock->Path;
  const TMindMapProvider* Provider = MindMapProviders().FindByName(FWriteLock->ProviderName);
  if (!Provider && FStorage) Provider = FStorage->GetProvider();
  FWriteLock.reset();
  for (TStorageMindMapEditor* E : StorageEditors()) {
    if (E == this || E->FDestroying || !ShowsSameDocument(*E, Path, Provider)) continue;
    if (E->AcquireWriteLock()) {
      E->UpdateToolsVisibility();
      E->Invalidate();
      break;
    }
  }
}

// ---- Commit

bool TStorageMindMapEditor::DoCommit() {
  CommitInplaceEdit();
  CancelInteraction();
  TMindMap& M = MindMap();
  // A control that may not write leaves the modified flag alone: the changes are still unsaved.
  if (!FStorage || !FWriteLock || FLoadFailed || !M.IsModified()) return false;
  if (ReadOnly() && !(OnMayWriteWhileReadOnly && OnMayWriteWhileReadOnly(*this))) return false;
  if (!FStorage->Save(M, FSlides.get())) return false;
  M.SetModified(false);
  TellDocumentFileUsed(*FStorage);
  return true;
}

void TStorageMindMapEditor::CommitChanges() {
  DoCommit();
}

// ---- Open, load, close

void TStorageMindMapEditor::DropStorage() {
  if (!FStorage) return;
  FStorage->Delegate.reset();
  MindMap().SetImageCache(&NullImageStore());
  FStorage.reset();
}

void TStorageMindMapEditor::OpenDocument(TMindMapProvider* Provider, const std::string& Path,
                                         const std::string& ElementId) {
  OpenDocument(Provider, Path, ElementId, nullptr);
}

void TStorageMindMapEditor::OpenDocument(TMindMapProvider* Provider, const std::string& Path,
                                         const std::string& ElementId, TStartDocumentPrefetch* Prefetch) {
  // Set once the open document is left: failures before that belong to it, not to Path.
  bool Opening = false;
  try {
    TMindMap& M = MindMap();
    // A text typed in place goes into the map before anything is left: the window's shortcuts
    // (history, new and open) reach here while it is edited.
    CommitInplaceEdit();
    if (FStorage && FStorage->IsSameDocument(Provider, Path)) {
      if (!ElementId.empty() && ElementId != M.Selection().GetSelectedElementGuid()) {
        if (!FHistory.Navigating) FHistory.RecordVisit(CreateHistoryPoint());
        if (M.Selection().SelectElementByGuid(ElementId)) ScrollToSelectedElement();
      }
      return;
    }
    CancelInteraction();
    if (FStorage) {
      // Text typed into a dialog that is still open (a second start handed another document over)
      // goes into the map before it is written: leaving the document ends the dialog as Cancel.
      M.StoreUnstoredEdits();
      // A document whose changes cannot be saved stays open: switching would delete its work
      // folder and the changes with it. The error reaches the handler below.
      DoCommit();
      // Changes that were not written (a view kept read-only, a save already under way) hold the
      // document as a failed save does.
      if (M.IsModified()) throw EExternalStorageSaveError(std::string_view(FStorage->GetPath()));
      const TStorageHistoryPointRef Left = CreateHistoryPoint();
      if (!FHistory.Navigating) FHistory.RecordVisit(Left);
      TStorageHistoryManager::GetRecentList().AddRecent(Left);
      BeginDocumentChange();
      FStorage->Close();
      DropStorage();
      M.SetModified(false);
    }
    Opening = true;
    ReleaseWriteLock();
    FLoadFailed = false;
    if (Provider) FStorage = Provider->OpenStorage(Path);
    if (FStorage) {
      M.SetImageCache(&FStorage->GetImageStore());
      FStorage->Delegate = SelfDelegate();
      try {
        FStorage->Open();
      } catch (...) {
        CloseDocument();
        throw;
      }
    } else {
      M.SetImageCache(&NullImageStore());
    }
    LoadDocument(Prefetch);
    if (FStorage && !FLoadFailed) TellDocumentFileUsed(*FStorage);
    // The lock comes after the load: a document that could not be read is never written.
    AcquireWriteLock();
    ConvertCloudLinks();
    UpdateToolsVisibility();
    if (!ElementId.empty() && M.Selection().SelectElementByGuid(ElementId)) ScrollToSelectedElement();
    EditorObservers().NotifyDocumentChanged(this, FStorage.get());
  } catch (...) {
    if (Opening)
      ReportOpenFailure(Path);
    else
      ReportCurrentException();
  }
}

void TStorageMindMapEditor::LoadDocument(TStartDocumentPrefetch* Prefetch) {
  TMindMap& M = MindMap();
  if (FStorage) {
    BeginDocumentChange();
    const TViewState Kept = GetViewState();
    FLoadFailed = false;
    try {
      FSlides->BeginLoading();
      TScopeExit EndLoading([this] { FSlides->EndLoading(); });
      const std::string Path = FStorage->GetPath();
      try {
        // The storage's text goes unread when the tree or the text of the same file is at hand
        // (the read-ahead makes neither for the first version's maps, which are read from their
        // text, as ever). Its text, unread, goes before the topics are made (8.6 MB of 100 000
        // topics).
        if (std::unique_ptr<TXMLDocument> Parsed = Prefetch ? Prefetch->Take(Path) : nullptr) {
          FStorage->ForgetMindMapXml();
          M.LoadParsed(*Parsed, Path, TFailureMode::fmRaise);
          Prefetch->Dispose(std::move(Parsed));
        } else if (std::optional<std::string> Text = Prefetch ? Prefetch->TakeText(Path) : std::nullopt) {
          FStorage->ForgetMindMapXml();
          M.LoadFromText(*Text, Path, TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
        } else {
          M.LoadFromText(FStorage->ReadMindMapXml(), Path, TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
        }
      } catch (...) {
        // Shown empty and read-only: an empty map must never be saved over the file.
        FLoadFailed = true;
        if (FWriteLock) ReleaseWriteLock();
        M.Close();
        M.SetModified(false);
        ReportOpenFailure(Path);
      }
      if (!FLoadFailed) TSlidesFiler::LoadFromFile(*FSlides, FStorage->GetSlidesFileName());
      if (!FLoadFailed && M.GetDocumentInfo().ContentCut) {
        // Shown read-only, so that the full text stays in the file.
        if (FWriteLock) ReleaseWriteLock();
        AnnounceCutDocument();
      }
    } catch (...) {
      ReportCurrentException();
    }
    if (FReopening) {
      SetViewState(Kept);
    } else {
      ScrollToMapCenter();
      ShowSelection();
    }
  } else {
    M.SetImageCache(&NullImageStore());
    FSlides->BeginLoading();
    FSlides->EndLoading();
    M.Close();
  }
  UpdateStorageState();
}

void TStorageMindMapEditor::RevertToSaved() {
  const bool Discarding = FStorage && MindMap().IsModified();
  LoadDocument();
  if (Discarding && !FLoadFailed && OnChangesDiscarded) OnChangesDiscarded(*this);
}

void TStorageMindMapEditor::LoadRecoveredMap(const std::string& MapText) {
  if (!FStorage || FLoadFailed) throw EAbort();
  TMindMap& M = MindMap();
  // The recovered text was written in this version's format, from the map read from the file: what
  // keeps that file from being saved over (a newer format's, texts cut as they were read) is the
  // file's, and stays with the changes.
  const TDocumentInfo File = M.GetDocumentInfo();
  try {
    M.LoadFromText(MapText, FStorage->GetPath(), TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  } catch (...) {
    LoadDocument();
    throw;
  }
  M.GetDocumentInfo().FromNewerVersion |= File.FromNewerVersion;
  M.GetDocumentInfo().ContentCut |= File.ContentCut;
  M.SetModified(true);
  ScrollToMapCenter();
  ShowSelection();
  UpdateStorageState();
  if (OnRecoveredMapLoaded) OnRecoveredMapLoaded(*this);
}

void TStorageMindMapEditor::AnnounceCutDocument() {
  // A document opened as a window is made is read before the window can show notices: the notice
  // comes once the window is there, and stays in the history of notices.
  PostToMainLoop([] {
    TFeedbackCenter& C = FeedbackCenter();
    if (TFeedbackItem* Item =
            C.AddFeedback(DocumentTextCutTitle(), DocumentTextCutMessage(), TFeedbackKind::fkWarning)) {
      Item->DisplayTime = CutDocumentNoticeTime;
      C.ShowFeedbackItem(*Item);
    }
  });
}

void TStorageMindMapEditor::CloseDocument() {
  if (!FStorage) return;
  BeginDocumentChange();
  MindMap().SetModified(false);
  ReleaseWriteLock();
  FStorage->Close();
  DropStorage();
  FLoadFailed = false;
  LoadDocument();
  if (!FDestroying) EditorObservers().NotifyDocumentChanged(this, nullptr);
}

void TStorageMindMapEditor::PrepareDocument(TPrepareSteps Steps) {
  if (!FStorage) return;
  if (IScrollWindowHost* H = ScrollWindow().GetHost()) H->TakeFocus();
  TMindMap& M = MindMap();
  const bool Writable = !GetReadOnly();
  if (Writable && Steps.Overlaps(pdNewDocument) && M.GetNodeCount() == 0) {
    const std::string& Read = M.GetDocumentInfo().GuidRead;
    const std::string Id = Read.empty() ? CreateUniqueId() : Read;
    M.InitNew(FileNameWithoutExt(FStorage->GetPath()), Id, TNewMapContent::nmCentralTheme);
    M.SetModified(true);
    Steps |= pdEditCentralTheme;
  }
  if (Steps.Overlaps(pdSelectCentralTheme)) {
    if (TMindMapNode* Main = M.GetMainCentralTheme()) {
      M.Selection().SelectElement(Main);
      ScrollToElement(Main, TScrollMotion::smJump);
    }
  }
  if (Steps.Overlaps(pdEditCentralTheme) && Writable) EditSelected();
}

void TStorageMindMapEditor::ConvertCloudLinks() {
  if (!FStorage || GetReadOnly() || !FWriteLock) return;
  if (const auto* P = dynamic_cast<const TExternalProvider*>(FStorage->GetProvider()))
    TCloudLinkConverter::Convert(MindMap(), FStorage->GetPath(), P);
}

void TStorageMindMapEditor::UpdateStorageState() {
  SetShowStorageOverlay(FStorage && FStorage->GetState() != TStorageState::ssReady);
}

// ---- New documents

void TStorageMindMapEditor::NewDocument(const std::string& Template, std::string_view Name) {
  TMindMapProvider* Provider = FStorage ? FStorage->GetProvider() : MindMapProviders().GetDefaultProvider();
  if (!Provider) return;
  const std::string Path = Provider->NewDocument(FStorage.get(), Template, Name);
  if (Path.empty()) return;
  OpenHistoryPoint(TStorageHistoryManager::CreatePoint(Provider->Name, Path));
  PrepareDocument(Template.empty() ? pdNewDocument : pdSelectCentralTheme);
}

TStorageMindMapEditor::TMapFromSelection TStorageMindMapEditor::CreateMapFromSelection() {
  TMindMap& M = MindMap();
  if (!FStorage || !M.IsLoaded() || M.Selection().HasMultiSelection() || !M.Selection().GetSelectedNode()) return {};
  TMindMapProvider* Provider = FStorage->GetProvider();
  if (!Provider) return {};
  TMindMapNode* Topic =
      M.PushUndoForSelectedNode(Translate("editor_menu_map_from_selection", "New Map from selection"));
  if (!Topic) return {};
  // Topic text is anything a user or a document typed: it becomes a plain name of this folder.
  const std::string Name = CleanDocumentName(Topic->GetPlainText());
  const std::string Path = Provider->NewDocument(FStorage.get(), "", Name);
  if (Path.empty()) return {};

  std::unique_ptr<TMindMapStorage> Target = Provider->OpenStorage(Path);
  if (!Target) return {};
  Target->Open();
  TScopeExit CloseTarget([&Target] { Target->Close(); });
  // The branch travels in a parcel of its own, as a copy and paste would take it, but the user's
  // clipboard keeps what it holds.
  M.Selection().SelectElement(Topic);
  TIwdxMindMapWriter Writer(M);
  const TIwdxMindMapWriter::TSelectionCopy Copy = Writer.WriteSelectionParcel();
  TMindMap Scratch(&Target->GetImageStore());
  Scratch.InitNew("", CreateUniqueId(), TNewMapContent::nmEmpty);
  Scratch.SetStyleSheet(M.GetStyleSheet());
  TIwdxMindMapReader Reader(Scratch, {});
  Reader.SetParcel(Copy.Parcel, dynamic_cast<TCustomImageStore*>(M.GetImageCache()));
  TIWMindMapReaderBase::ReadSelectionIntoMap(Reader, TPastePlacement::ppAsCentralThemes);
  Target->Save(Scratch, nullptr);
  return {Topic, Provider, Path};
}

void TStorageMindMapEditor::NewMapFromSelection() {
  const TMapFromSelection Made = CreateMapFromSelection();
  if (!Made.Topic) return;
  if (OnOpenNewMap)
    OnOpenNewMap(*Made.Provider, Made.Path, TNewMapOrigin::nmoCopiedBranch);
  else
    OpenDocument(Made.Provider, Made.Path, "");
}

void TStorageMindMapEditor::LinkNewMapFromSelection() {
  const TMapFromSelection Made = CreateMapFromSelection();
  if (!Made.Topic || !FStorage) return;
  TMindMap& M = MindMap();
  {
    TMapUpdate Update(M);
    Made.Topic->SetCloudMapLink(MakeStorageRelativePath(Made.Path, FStorage.get()), Made.Path, "");
    M.DeleteNodeTree(Made.Topic);
    M.ElementChanged(Made.Topic);
  }
  if (OnOpenNewMap) OnOpenNewMap(*Made.Provider, Made.Path, TNewMapOrigin::nmoLinkedBranch);
}

// ---- History

TStorageHistoryPointRef TStorageMindMapEditor::CreateHistoryPoint() {
  if (!FStorage) return nullptr;
  const TMindMapProvider* P = FStorage->GetProvider();
  TStorageHistoryPointRef Point = TStorageHistoryManager::CreatePoint(P ? P->Name : "", FStorage->GetPath());
  auto Parcel = std::make_unique<TSelectionParcel>();
  TEditorStateWriter(*Parcel, MindMap()).RecordPrimarySelection();
  Point->SetEditorState(std::move(Parcel));
  return Point;
}

void TStorageMindMapEditor::OpenHistoryPoint(const TStorageHistoryPointRef& Point) {
  if (!Point) return;
  TMindMapProvider* P = MindMapProviders().FindByName(Point->GetProviderName());
  if (!P || !P->DocumentExists(Point->GetPath())) return;
  const TMindMapProvider* ShownProvider = GetProvider();
  const std::string ShownPath = FStorage ? FStorage->GetPath() : std::string();
  OpenDocument(P, Point->GetPath(), "");
  // The recorded selection names an element of the point's document only: after an open that did
  // not happen (the shown document's changes could not be saved, the point's document could not be
  // opened) it would pick an unrelated element of what is shown.
  if (!FStorage || !FStorage->IsSameDocument(P, Point->GetPath())) {
    // Still on the document shown before: a step back or forward did not happen either.
    if (FHistory.Navigating && FStorage && FStorage->IsSameDocument(ShownProvider, ShownPath)) FHistory.CancelStep();
    return;
  }
  if (const TSelectionParcel* State = Point->GetEditorState()) {
    TSelectionParcel Copy = *State;
    if (TMindMapElement* E = TEditorStateReader(Copy, MindMap()).FindTargetElement()) {
      MindMap().Selection().SelectElement(E);
      ShowSelection();
    }
  }
}

bool TStorageMindMapEditor::CanGoBack() {
  return FHistory.CanGoBack() || TStorageHistoryManager::GetRecentList().GetCount() > 0;
}

bool TStorageMindMapEditor::CanGoForward() {
  return FHistory.CanGoForward();
}

void TStorageMindMapEditor::GoBack() {
  if (FHistory.CanGoBack()) {
    FHistory.Back(CreateHistoryPoint());
    return;
  }
  TRecentStorageList& Recent = TStorageHistoryManager::GetRecentList();
  Recent.RemoveMissing();
  const std::string NoHistory = Translate("no_history_available", "No history available yet");
  TStorageHistoryPointRef Current;
  if (FStorage) {
    const TMindMapProvider* P = FStorage->GetProvider();
    Current = TStorageHistoryManager::CreatePoint(P ? P->Name : "", FStorage->GetPath());
  }
  for (int I = 0; I < Recent.GetCount(); ++I) {
    const TStorageHistoryPointRef Entry = Recent.GetItem(I);
    if (!Entry->IsSameDocument(Current.get())) {
      OpenHistoryPoint(Entry);
      return;
    }
  }
  throw ZADIzuzaVevudurov(NoHistory);
}

void TStorageMindMapEditor::GoForward() {
  FHistory.Forward(CreateHistoryPoint());
}

std::vector<THistoryMenuItem> TStorageMindMapEditor::BuildHistoryMenu() {
  constexpr size_t MaxCaptionLength = 64;
  std::vector<THistoryMenuItem> Items;
  TRecentStorageList& Recent = TStorageHistoryManager::GetRecentList();
  Recent.RemoveMissing();
  for (int I = 0; I < Recent.GetCount(); ++I) {
    const TStorageHistoryPointRef& Entry = Recent.GetItem(I);
    TMindMapProvider* P = MindMapProviders().FindByName(Entry->GetProviderName());
    if (!P) continue;
    const std::optional<TMindMapListInfo> Info = P->GetFileInfo(Entry->GetPath());
    if (!Info) continue;
    THistoryMenuItem Item;
    Item.Caption = Utf16Left(Info->Title, MaxCaptionLength);
    Item.Hint =
        MakeTitledHint(Item.Caption, Format("%s: %s\r%s: %s", Translate("mindmap_cloud_storage", "Storage"), P->Title,
                                            Translate("mindmap_folder", "Folder"), Info->DisplayPath));
    Item.Tag = I;
    Item.ImageList = Info->ImageList;
    Item.ImageIndex = Info->ImageIndex;
    Item.ProviderImageIndex = P->GetImageIndex();
    Items.push_back(std::move(Item));
  }
  if (Items.empty()) Items.push_back({.Caption = Translate("no_history_available", "No history available yet")});
  return Items;
}

void TStorageMindMapEditor::OpenRecentEntry(int Tag) {
  TRecentStorageList& Recent = TStorageHistoryManager::GetRecentList();
  if (Tag >= 0 && Tag < Recent.GetCount()) OpenHistoryPoint(Recent.GetItem(Tag));
}

// ---- Links

void TStorageMindMapEditor::FollowLink() {
  if (!FStorage) return;
  const TDiagramLink& Link = LinkToFollow();
  const std::string Path = ResolveStoragePath(Link.GetTarget(), *FStorage);
  TMindMapProvider* P = FStorage->GetProvider();
  switch (Link.GetKind()) {
    case TDiagramLinkKind::dlkCloudMapRef: {
      if (!P || !P->DocumentExists(Path))
        throw ZADIzuzaVevudurov(Translate("editor_linked_map_not_found", "Linked Mind Map not found"));
      // A copy: the open may load another map into this very control while the id is still read.
      const std::string Element = Link.GetElement();
      if (OnOpenLinkedMap)
        OnOpenLinkedMap(*P, Path, Element);
      else
        OpenDocument(P, Path, Element);
      break;
    }
    case TDiagramLinkKind::dlkCloudDocRef: {
      if (OpenPdfLink(Path)) break;
      // A link into a PDF names the page after the file: the file alone tells whether the link is
      // broken. One that is there but that no viewer takes opens as any file does, so that the
      // desktop says that nothing can show it.
      const std::string File = PdfLinkFile(Path);
      if (!FileExistsQuiet(File) && !IsExistingDirectory(File)) {
        // The click selected the topic whose link this is.
        if (TMindMapNode* Topic = MindMap().Selection().GetSelectedNode(); Topic && Topic->HasLink())
          ReportLinkError(
              *Topic, Format("%s\r%s", Translate("cannot_open_linked_document", "Cannot open linked Document"), File),
              TLinkFault::lfTargetGone);
        break;
      }
      OpenLinkedFile(File);
      break;
    }
    default:
      break;
  }
}

// ---- Storage news

void TStorageMindMapEditor::StorageClosing(TMindMapStorage& Storage) {
  if (&Storage == FStorage.get()) DoCommit();
}

void TStorageMindMapEditor::StorageClosed(TMindMapStorage& Storage) {
  if (&Storage == FStorage.get()) CloseDocument();
}

void TStorageMindMapEditor::StorageStateChanged(TMindMapStorage&) {
  UpdateStorageState();
}

void TStorageMindMapEditor::StorageChangedExternally(TMindMapStorage& Storage) {
  if (FResolvingExternalChange) return;
  if (&Storage != FStorage.get()) return;
  TMindMap& M = MindMap();
  // A text being typed in place is a change too: committed, it marks the map modified, and the
  // user is asked instead of losing it to a reload. So is the text of a dialog that is still open:
  // it goes into the map only once the dialog is confirmed, but a reload would end the dialog.
  CommitInplaceEdit();
  if (M.HoldsUnstoredEdits()) M.SetModified(true);
  // A view without the write lock can hold edits too: only the modified flag tells whether a
  // reload would throw work away.
  const bool NoLocalChanges = !M.IsModified();
  if (!NoLocalChanges) {
    FResolvingExternalChange = true;
    TScopeExit Done([this] { FResolvingExternalChange = false; });
    const TExternalChangeChoice Choice =
        OnAskExternalChange ? OnAskExternalChange(*this) : TExternalChangeChoice::eccKeepBoth;
    switch (Choice) {
      case TExternalChangeChoice::eccKeepLocal:
        // The storage writes over a file changed since it read it only once told so.
        FStorage->KeepOverExternalChange();
        CommitChanges();
        return;
      case TExternalChangeChoice::eccKeepBoth:
        ReleaseWriteLock();
        try {
          FStorage->Fork();
        } catch (...) {
          // No new file (a full disk, a folder that may not be written): the changes stay in this
          // view, which must still be able to write them.
          AcquireWriteLock();
          throw;
        }
        AcquireWriteLock();
        CommitChanges();
        EditorObservers().NotifyDocumentChanged(this, FStorage.get());
        return;
      case TExternalChangeChoice::eccReload:
        break;
    }
  }
  const bool WasModified = M.IsModified();
  if (FStorage) {
    FStorage->Reopen();
    FReopening = true;
    TScopeExit Done([this] { FReopening = false; });
    LoadDocument();
    if (!FLoadFailed && !FWriteLock) AcquireWriteLock();
    ConvertCloudLinks();
    // The user gave the local changes up for the file's version.
    if (WasModified && !FLoadFailed && OnChangesDiscarded) OnChangesDiscarded(*this);
  }
  if (WasModified) {
    TFeedbackCenter& C = FeedbackCenter();
    if (TFeedbackItem* Item = C.AddFeedback(
            "", Translate("navigator_external_changes_reopened", "Mind Map was externally changed and re-opened"),
            TFeedbackKind::fkInformation))
      C.ShowFeedbackItem(*Item);
  }
}

void TStorageMindMapEditor::StorageLinksChanged(TMindMapStorage& Storage) {
  if (&Storage != FStorage.get()) return;
  TMindMap& M = MindMap();
  for (int I = 0; I < M.GetNodeCount(); ++I)
    if (TDiagramLink* L = M.GetNode(I)->GetLink()) L->Changed();
  Invalidate();
}

void TStorageMindMapEditor::MapTitleChanged() {
  if (FStorage) FStorage->SetTitle(MindMap().GetTitle());
}

void TStorageMindMapEditor::EditorOptionsChanged() {
  TMindMapEditor::EditorOptionsChanged();
  if (OnEditorOptionsChanged) OnEditorOptionsChanged(*this);
}

}  // namespace iw
