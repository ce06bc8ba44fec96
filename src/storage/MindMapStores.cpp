// The first version's private store of maps.
#include "storage/MindMapStores.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/ClassEx.h"
#include "foundation/DirScan.h"
#include "foundation/FileUtil.h"
#include "foundation/GuidUtils.h"
#include "foundation/HVStrUtils.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IwdxDataExtractors.h"
#include "model/format/IwdxArchivers.h"
#include "platform/Files.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "storage/StorageServices.h"

namespace iw {

namespace fs = std::filesystem;

namespace {

// Keeps a folder of map files together with an index file that arranges them in a folder tree. The
// constructor scans the files first, which puts each readable map in the root, and then reads the
// index, which only moves maps already found; a map the index does not mention therefore still
// shows up. Folders own their items, while the store's list holds plain pointers sorted by id, so
// a map has to enter and leave both together. Files that cannot be read are renamed, not deleted.
constexpr std::string_view IndexDocType = "diagram-index";
constexpr std::string_view OldIndexDocType = "mm_view_definition";
constexpr std::string_view OldIndexRoot = "mm_view";
constexpr std::string_view FolderElement = "folder";
constexpr std::string_view MapElement = "diagram";
constexpr std::string_view NameAttribute = "name";
constexpr std::string_view IdAttribute = "id";
constexpr std::string_view CollapsedAttribute = "collapsed";
constexpr std::string_view DropboxFolderTitle = "Imported from Dropbox";
// Folder nesting deeper than this in an index is read as if flat below the deepest level.
constexpr size_t MaxIndexDepth = 256;

std::string ChangeExt(const std::string& FileName, std::string_view Ext) {
  return (fs::path(FileName).replace_extension(Ext)).string();
}

std::string StemOf(const std::string& FileName) {
  return fs::path(FileName).stem().string();
}

// Renames without ever replacing a file: false when Target exists or the rename fails.
bool RenameNoReplace(const std::string& From, const std::string& Target) {
  // link refuses an existing Target in one step, where rename would silently replace it. For a
  // moment both names lead to the file, so an interruption between the two calls loses nothing.
  if (::link(From.c_str(), Target.c_str()) != 0) return false;
  ::unlink(From.c_str());
  return true;
}

// Moves a file aside as FileName + Suffix (or the first free numbered variant of it).
void MoveAside(const std::string& FileName, std::string_view Suffix) {
  // A missing file is no error here: a map need not have slides.
  if (!FileExistsQuiet(FileName)) return;
  RenameNoReplace(FileName, MakeUniqueFileName(FileName + std::string(Suffix)));
}

// A map file and its slides file leave together.
void MoveMapAside(const std::string& FileName, std::string_view Suffix) {
  MoveAside(FileName, Suffix);
  MoveAside(ChangeExt(FileName, StoreSlidesExt), Suffix);
}

// Walks from Folder up to the root. Folder itself counts, so moving a folder into itself is caught
// just like moving it into one of its sub-folders.
bool IsDescendantOrSelf(const TMindMapStoreItem& Item, const TMindMapStoreFolder* Folder) {
  for (const TMindMapStoreItem* F = Folder; F; F = F->GetParent())
    if (F == &Item) return true;
  return false;
}

}  // namespace

// ---- TMindMapStoreItem

void TMindMapStoreItem::SetTitle(std::string_view Title) {
  if (FTitle == Title) return;
  FTitle = Title;
  Changed();
}

// Moves the item by handing over its ownership: it leaves the old parent's list and goes to the
// end of the new one's. The store's list of maps needs no change, as the object and its id stay
// the same.
void TMindMapStoreItem::SetParent(TMindMapStoreFolder& Parent) {
  if (FParent == &Parent) return;
  // Checked before anything is taken, so a refused move leaves the tree as it was. A folder placed
  // below itself would be cut off from the root.
  if (IsDescendantOrSelf(*this, &Parent))
    throw Exception("Cannot move to folder as this would cause a recursive structure");
  assert(FParent && "a store item always has a parent folder");
  std::unique_ptr<TMindMapStoreItem> Owned = FParent->Take(*this);
  // IsFolder tells which type the item really has; the casts and the choice of list depend on it.
  if (IsFolder())
    Parent.AddFolder(std::unique_ptr<TMindMapStoreFolder>(static_cast<TMindMapStoreFolder*>(Owned.release())));
  else
    Parent.AddMap(std::unique_ptr<TMindMapInfoItem>(static_cast<TMindMapInfoItem*>(Owned.release())));
}

// ---- TMindMapStoreFolder

TMindMapStoreFolder::TMindMapStoreFolder(std::string Id, std::string_view Title) : TMindMapStoreItem(std::move(Id)) {
  SetTitle(Title);
}

TMindMapStoreFolder::~TMindMapStoreFolder() {
  // Freed level by level, so that deep trees need no deep recursion.
  std::vector<std::unique_ptr<TMindMapStoreFolder>> Pending = std::move(FFolders);
  while (!Pending.empty()) {
    std::unique_ptr<TMindMapStoreFolder> F = std::move(Pending.back());
    Pending.pop_back();
    // Each folder hands its sub-folders to the list before it dies, so its own destructor finds
    // none left to go down into.
    for (auto& Sub : F->FFolders) Pending.push_back(std::move(Sub));
    F->FFolders.clear();
  }
}

TMindMapStoreFolder& TMindMapStoreFolder::AddFolder(std::unique_ptr<TMindMapStoreFolder> Folder) {
  Folder->FParent = this;
  FFolders.push_back(std::move(Folder));
  return *FFolders.back();
}

TMindMapInfoItem& TMindMapStoreFolder::AddMap(std::unique_ptr<TMindMapInfoItem> Map) {
  Map->FParent = this;
  FMaps.push_back(std::move(Map));
  return *FMaps.back();
}

// Gives the child to the caller without freeing it, or null when it is not directly in this
// folder. The store's list of maps still points to a map taken this way; Forget removes it from
// both.
std::unique_ptr<TMindMapStoreItem> TMindMapStoreFolder::Take(TMindMapStoreItem& Child) {
  std::unique_ptr<TMindMapStoreItem> Owned;
  const auto TakeFrom = [&](auto& List) {
    auto It = std::find_if(List.begin(), List.end(), [&](const auto& P) { return P.get() == &Child; });
    if (It == List.end()) return;
    // Ownership goes over before the erase, which then removes only an empty pointer.
    Owned.reset(It->release());
    List.erase(It);
  };
  if (Child.IsFolder())
    TakeFrom(FFolders);
  else
    TakeFrom(FMaps);
  if (Owned) Owned->FParent = nullptr;
  return Owned;
}

// ---- TMindMapInfoItem

TMindMapInfoItem::TMindMapInfoItem(std::string FileName)
    : TMindMapStoreItem(StemOf(FileName)), FFileName(std::move(FileName)) {}

std::string TMindMapInfoItem::GetTitle() const {
  std::string Title = TMindMapStoreItem::GetTitle();
  if (Trim(Title).empty()) return Translate("mindmap_unnamed_map", "Unnamed Mind Map");
  return Title;
}

std::string TMindMapInfoItem::GetMapText() const {
  std::string Text = ReadFileBytes(FFileName, MaxStoreMapBytes);
  if (Text.starts_with("\xEF\xBB\xBF")) Text.erase(0, 3);
  // The text ends at the first zero byte: "abc", a zero and "xyz" give "abc".
  if (const size_t Zero = Text.find('\0'); Zero != std::string::npos) Text.resize(Zero);
  return Text;
}

std::string TMindMapInfoItem::GetSlidesFileName() const {
  return ChangeExt(FFileName, StoreSlidesExt);
}

// Tries the cheap way first: the title and the image flag come from the header when that is
// complete. Otherwise the whole map is read and, if nothing would be lost, written back with the
// right id. ScanMaps treats false and an exception alike: the map leaves the list.
bool TMindMapInfoItem::Load() {
  std::string Bytes = ReadFileBytes(FFileName, MaxStoreMapBytes);
  if (Bytes.empty()) throw Exception(Format("Empty Mind Map file %s", FFileName));
  if (LooksLikeZip(Bytes)) {
    // Once renamed here, the file is no longer found under its old name, so ScanMaps does not add
    // the suffix for bad files.
    MoveMapAside(FFileName, ".zip");
    throw Exception(Format("Archive Mind Map file %s", FFileName));
  }
  if (Bytes.starts_with("\xEF\xBB\xBF")) Bytes.erase(0, 3);
  try {
    TIwdxDataExtractor Header;
    // The id comes from the file name. A file whose document carries another id fails this test
    // and goes through the full read, which sets the id to match.
    if (Header.Extract(Bytes, TExtractionKinds{}) && !Header.DocumentGuid.empty() && Header.DocumentGuid == GetId() &&
        Header.DocVersion >= 3 && Header.Generator != 0) {
      SetTitle(Header.Title);
      FHasImages = Header.ContainsImages;
      return true;
    }
  } catch (const std::exception&) {
    // Read as a whole below.
  }
  try {
    TMindMap Map;
    Map.LoadFromText(Bytes, GetId(), TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    Map.SetDocumentGuid(GetId());
    SetTitle(Map.GetTitle());
    FHasImages = Map.HasImages();
    // The store's file is the map's only copy: one whose texts this version cuts, or whose parts a
    // newer version wrote, stays as it is and is exported as it is.
    if (Map.GetDocumentInfo().ContentCut || Map.GetDocumentInfo().FromNewerVersion) return true;
    try {
      SaveUtf8File(FFileName, Map.SaveToText(TMindMapFormatKind::mfkNative));
    } catch (const std::exception&) {
      // The map reads as it is; only its header stays out of step.
    }
    return true;
  } catch (const std::exception&) {
    // Clears a title the failed read may have set.
    SetTitle("");
    return false;
  }
}

// ---- TMindMapStore

TMindMapStore::TMindMapStore(std::string Folder)
    : FFolder(IncludeTrailingPathDelimiter(Folder)),
      FRoot(std::make_unique<TMindMapStoreFolder>(std::string(StoreRootFolderId),
                                                  Translate("mindmaps_title", "Mind Maps"))) {
  FRoot->Kind = TStoreFolderKind::sfkRoot;
  std::error_code Error;
  fs::create_directories(FFolder, Error);
  ScanMaps();
  ReadIndex();
}

TMindMapStore::~TMindMapStore() = default;

// A binary search, which relies on AddToList keeping the list sorted by id. An empty id finds
// nothing.
TMindMapInfoItem* TMindMapStore::FindMap(std::string_view Id) const {
  if (Id.empty()) return nullptr;
  auto It = std::lower_bound(FMaps.begin(), FMaps.end(), Id,
                             [](const TMindMapInfoItem* M, std::string_view Key) { return M->GetId() < Key; });
  return It != FMaps.end() && (*It)->GetId() == Id ? *It : nullptr;
}

TMindMapInfoItem& TMindMapStore::AddToList(std::unique_ptr<TMindMapInfoItem> Map, TMindMapStoreFolder& Folder) {
  TMindMapInfoItem& Added = Folder.AddMap(std::move(Map));
  // Finds the place that keeps the list sorted: with "a" and "c" present, "b" goes in between.
  auto It =
      std::upper_bound(FMaps.begin(), FMaps.end(), &Added,
                       [](const TMindMapInfoItem* A, const TMindMapInfoItem* B) { return A->GetId() < B->GetId(); });
  FMaps.insert(It, &Added);
  return Added;
}

// Takes the map out of the list and out of its folder and leaves its files alone. A caller that
// drops the result frees the item, so Map must not be used afterwards.
std::unique_ptr<TMindMapInfoItem> TMindMapStore::Forget(TMindMapInfoItem& Map) {
  std::erase(FMaps, &Map);
  std::unique_ptr<TMindMapStoreItem> Owned = Map.GetParent()->Take(Map);
  return std::unique_ptr<TMindMapInfoItem>(static_cast<TMindMapInfoItem*>(Owned.release()));
}

TMindMapStoreFolder& TMindMapStore::CreateFolder(TMindMapStoreFolder* Parent, std::string_view Title, std::string Id) {
  // A blank id, as from an index entry without one, is replaced by a new unique id.
  if (Trim(Id).empty()) Id = "/" + CreateUniqueId();
  return (Parent ? *Parent : *FRoot).AddFolder(std::make_unique<TMindMapStoreFolder>(std::move(Id), Title));
}

void TMindMapStore::DeleteMap(TMindMapInfoItem& Map) {
  // Owned keeps the entry alive, since its file names are still needed below. A file that cannot
  // be removed raises nothing, and the entry is gone all the same.
  std::unique_ptr<TMindMapInfoItem> Owned = Forget(Map);
  std::error_code Error;
  fs::remove(Owned->GetFileName(), Error);
  fs::remove(Owned->GetSlidesFileName(), Error);
}

void TMindMapStore::ScanMaps() {
  std::vector<std::string> Files;
  FindFilesByExt(ExcludeTrailingPathDelimiter(FFolder), StoreMapExt, Files);
  // Makes the result independent of the order in which the folder lists its files, for instance
  // when two braced names lead to the same plain one.
  std::sort(Files.begin(), Files.end());
  // Ids in braces become plain ids; the slides file follows its map, and a plain file of that name
  // that exists already is never replaced (the braced map keeps its name then).
  for (std::string& File : Files) {
    const std::string Stem = StemOf(File);
    if (Stem.size() < 2 || Stem.front() != '{' || Stem.back() != '}') continue;
    const std::string Plain = FFolder + StripNonAlphaNum(Stem) + std::string(StoreMapExt);
    const std::string Slides = ChangeExt(File, StoreSlidesExt), PlainSlides = ChangeExt(Plain, StoreSlidesExt);
    std::error_code Error;
    // Checked before the map is renamed, so that a map does not get a new name its slides cannot
    // follow. symlink_status also notices a link that leads nowhere, which would block the rename
    // just as a file does.
    if (fs::exists(fs::symlink_status(PlainSlides, Error)) && FileExistsQuiet(Slides)) continue;
    if (!RenameNoReplace(File, Plain)) continue;
    if (FileExistsQuiet(Slides)) RenameNoReplace(Slides, PlainSlides);
    // The loop below takes the id from this path, so it must name the renamed file.
    File = Plain;
  }
  for (const std::string& File : Files) {
    // A second file with the same id is passed over and stays on disk, so ids in the list are
    // unique.
    if (FindMap(StemOf(File))) continue;
    TMindMapInfoItem& Map = AddToList(std::make_unique<TMindMapInfoItem>(File), *FRoot);
    bool Loaded = false;
    try {
      Loaded = Map.Load();
    } catch (const std::exception&) {
      Loaded = false;
    }
    if (Loaded) continue;
    if (FileExistsQuiet(File)) MoveMapAside(File, StoreBadFileSuffix);
    ShowNotice(
        TNoticeKind::nkError,
        Format("Error reading Mind Map %s\rMind Map file marked as invalid and renamed to .bad.xml", Map.GetId()));
    // The files were moved aside with their slides: only the entry goes.
    Forget(Map);
  }
}

void TMindMapStore::ReadIndex() {
  std::string File = FFolder + std::string(StoreIndexFileName);
  bool OldFormat = false;
  if (!FileExistsQuiet(File)) {
    // The old index is read only when there is no new one. With neither, the maps stay in the
    // root, where ScanMaps put them.
    File = FFolder + std::string(StoreOldIndexFileName);
    OldFormat = true;
    if (!FileExistsQuiet(File)) return;
  }
  // Every map waits in a holding folder; what the index does not place goes back to the root.
  TMindMapStoreFolder Holding("", "");
  for (TMindMapInfoItem* Map : FMaps) Map->SetParent(Holding);
  // Runs on every way out, early returns and errors included, and before Holding is destroyed,
  // which would free the maps in it while the store's list still points to them. Each SetParent
  // shortens the list, so the loop ends.
  TScopeExit Return([&] {
    while (!Holding.Maps().empty()) Holding.Maps().front()->SetParent(*FRoot);
  });
  try {
    TXMLDocument Doc;
    TXMLFiler::LoadFromFile(File, Doc);
    const TXMLElement* Top = Doc.GetDocumentElement();
    const std::string_view DocType = OldFormat ? OldIndexDocType : IndexDocType;
    const std::string_view RootName = OldFormat ? OldIndexRoot : IndexDocType;
    if (!SameTextAscii(Doc.Name, DocType) || !Top || !SameTextAscii(Top->Name, RootName))
      throw Exception(Format("%s is not a valid folder index document", File));
    // The outermost folder element stands for the root that exists already: its children are read,
    // its own name and id are not.
    const TXMLElement* RootFolder = Top->ChildByName(FolderElement);
    if (!RootFolder) return;
    struct TStep {
      const TXMLElement* Element;
      TMindMapStoreFolder* Folder;
    };
    // Depth first, children in document order: a stack of the elements still to read.
    std::vector<TStep> Stack{{RootFolder, FRoot.get()}};
    while (!Stack.empty()) {
      TStep Step = Stack.back();
      Stack.pop_back();
      std::vector<TStep> Subfolders;
      for (const auto& Child : Step.Element->GetChildren()) {
        if (Child->Kind != TXMLNodeKind::xnkElement) continue;
        if (Child->IsElement(FolderElement)) {
          TMindMapStoreFolder& Sub =
              CreateFolder(Step.Folder, UnescapeLineBreaks(Child->Attributes.GetValue(NameAttribute)),
                           Child->Attributes.GetValue(IdAttribute));
          Sub.Collapsed = TXMLElement::GetBoolAttribute(Child.get(), CollapsedAttribute, false);
          // Counts the folder and all those above it, the root included, so a folder directly
          // below the root has depth 2. One at depth 256 is still created, but its content is not
          // read, and maps listed there go back to the root.
          size_t Depth = 0;
          for (const TMindMapStoreItem* P = &Sub; P; P = P->GetParent()) ++Depth;
          if (Depth < MaxIndexDepth) Subfolders.push_back({Child.get(), &Sub});
        } else if (Child->IsElement(MapElement)) {
          // An id the store does not have is passed over. For a map listed twice, the place read
          // last counts.
          if (TMindMapInfoItem* Map = FindMap(Child->Attributes.GetValue(IdAttribute))) Map->SetParent(*Step.Folder);
        }
      }
      // Pushed backwards because the stack gives back the last one first: for A, B, C the pushes
      // are C, B, A, and A is read next.
      for (auto It = Subfolders.rbegin(); It != Subfolders.rend(); ++It) Stack.push_back(*It);
    }
    MarkSpecialFolders();
    // Reached only when the old index was read without error; the next start then finds the new
    // file. Maps the index did not place are still in the holding folder and are not written, so
    // the next start returns them to the root in the same way.
    if (OldFormat) SaveIndex();
  } catch (const std::exception& E) {
    ShowNotice(TNoticeKind::nkError, std::string("Error reading Mind Map Folder index") + "\r" + E.what());
  }
}

// Searches the whole tree by id. Only when no folder has the Dropbox id does the title decide, and
// then just among the root's direct sub-folders; the folder found gets the id, so that a saved
// index finds it by id.
void TMindMapStore::MarkSpecialFolders() {
  TMindMapStoreFolder* Dropbox = nullptr;
  std::vector<TMindMapStoreFolder*> Pending{FRoot.get()};
  while (!Pending.empty()) {
    TMindMapStoreFolder* F = Pending.back();
    Pending.pop_back();
    if (F->GetId() == StoreRecyclerId) F->Kind = TStoreFolderKind::sfkRecycleBin;
    if (!Dropbox && F->GetId() == StoreDropboxId) Dropbox = F;
    for (const auto& Sub : F->Folders()) Pending.push_back(Sub.get());
  }
  if (!Dropbox)
    for (const auto& Sub : FRoot->Folders())
      if (SameTextAscii(Sub->GetTitle(), DropboxFolderTitle)) {
        Dropbox = Sub.get();
        break;
      }
  if (Dropbox) {
    Dropbox->Kind = TStoreFolderKind::sfkDropbox;
    Dropbox->FId = std::string(StoreDropboxId);
  }
}

void TMindMapStore::SaveIndex() const {
  TXMLDocument Doc;
  Doc.Name = std::string(IndexDocType);
  Doc.Encoding = "UTF-8";
  Doc.PreserveCase = true;
  TXMLElement* Top = TXMLElement::Create(Doc, IndexDocType);
  const auto FolderElementOf = [](TXMLElement& Parent, const TMindMapStoreFolder& Folder) {
    TXMLElement* E = TXMLElement::Create(Parent, FolderElement);
    // An XML reader turns raw line breaks in an attribute into blanks, so they are escaped here;
    // ReadIndex undoes it.
    E->Attributes.SetValue(NameAttribute, EscapeLineBreaks(Folder.GetTitle()));
    E->Attributes.SetValue(IdAttribute, Folder.GetId());
    if (Folder.Collapsed) E->Attributes.SetValue(CollapsedAttribute, "true");
    return E;
  };
  // Each folder's element is made with its parent's, sub-folders before the maps.
  std::vector<std::pair<const TMindMapStoreFolder*, TXMLElement*>> Pending{
      {FRoot.get(), FolderElementOf(*Top, *FRoot)}};
  while (!Pending.empty()) {
    auto [Folder, E] = Pending.back();
    Pending.pop_back();
    // The element is made here and not when the folder is taken from the stack, which keeps
    // sub-folders in their order although the last one is handled first.
    for (const auto& Sub : Folder->Folders()) Pending.push_back({Sub.get(), FolderElementOf(*E, *Sub)});
    for (const auto& Map : Folder->Maps()) {
      TXMLElement* M = TXMLElement::Create(*E, MapElement);
      // Takes the stored title: the map's own GetTitle would write the translated name for unnamed
      // maps into the index.
      M->Attributes.SetValue(NameAttribute, EscapeLineBreaks(Map->TMindMapStoreItem::GetTitle()));
      M->Attributes.SetValue(IdAttribute, Map->GetId());
    }
  }
  TXMLFiler::SaveToFile(FFolder + std::string(StoreIndexFileName), Doc);
}

// ---- The program's store

namespace {
// Gives a reference to the pointer itself, so that the functions below can fill and reset it, and
// both pass the main-thread check.
std::unique_ptr<TMindMapStore>& ProgramStore() {
  AssertMainThread();
  return StorageServices().MindMapStore;
}
}  // namespace

std::string FormerStoreFolder() {
  return GetV1MapStoreFolder();
}

// The first call builds the store, which can rename files and show notices. A call after
// FreeMindMapStore builds it again from disk.
TMindMapStore& MindMapStore() {
  std::unique_ptr<TMindMapStore>& Store = ProgramStore();
  if (!Store) Store = std::make_unique<TMindMapStore>(FormerStoreFolder());
  return *Store;
}

// References to the store, its folders and its maps are invalid afterwards.
void FreeMindMapStore() {
  ProgramStore().reset();
}

}  // namespace iw
