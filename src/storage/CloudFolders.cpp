// Sync folders of the desktop clients, the provider list file and the making of folder providers.
#include "storage/CloudFolders.h"

#include <glib.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/GuidUtils.h"
#include "foundation/HVStrUtils.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/ProgramHooks.h"
#include "platform/Registry.h"
#include "platform/SharedLibraries.h"
#include "storage/ExternalProviders.h"
#include "storage/MindMapStores.h"
#include "storage/StorageServices.h"

namespace iw {

namespace {

constexpr std::array<std::string_view, 8> KindNames = {"local",     "dropbox",  "google-drive",       "one-drive",
                                                       "nextcloud", "nutstore", "external-directory", "documents"};

// Names in the provider list file.
constexpr const char* ProvidersRoot = "providers";
constexpr const char* ProviderElement = "provider";
constexpr const char* IdAttr = "id";
constexpr const char* KindAttr = "kind";
constexpr const char* TitleAttr = "title";
constexpr const char* DirectoryAttr = "directory";

// The copy of the Google Drive database that earlier versions left in the data folder.
constexpr const char* StaleGoogleDriveCopy = "gdrive_sync_config.db";

TProviderPropsDialog& PropsDialogSlot() {
  static TProviderPropsDialog Dialog;
  return Dialog;
}

std::string WithoutTrailingDelimiter(std::string Path) {
  while (Path.size() > 1 && (Path.back() == '/' || Path.back() == '\\')) Path.pop_back();
  return Path;
}

std::string HomeFolder() {
  const char* Home = g_getenv("HOME");
  if (!Home || !*Home) Home = g_get_home_dir();
  return Home ? std::string(Home) : std::string();
}

bool FileExistsHere(const std::string& Path) {
  struct stat St {};
  return ::stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

// The Base64 text of host.db's second line decoded; "" when it is not Base64.
std::string DecodeBase64Line(const std::string& Line) {
  const std::string Text = Trim(Line);
  if (Text.empty()) return {};
  if (!std::all_of(Text.begin(), Text.end(),
                   [](char C) { return g_ascii_isalnum(C) || C == '+' || C == '/' || C == '='; }))
    return {};
  gsize Length = 0;
  guchar* Bytes = g_base64_decode(Text.c_str(), &Length);
  std::string Decoded(reinterpret_cast<const char*>(Bytes), Length);
  g_free(Bytes);
  return Decoded;
}

// SQLite is opened by the first cloud client database the program reads (platform/SharedLibraries.h).
struct TSqliteLibrary {
  decltype(&sqlite3_open_v2) OpenV2 = nullptr;
  decltype(&sqlite3_prepare_v2) PrepareV2 = nullptr;
  decltype(&sqlite3_step) Step = nullptr;
  decltype(&sqlite3_column_count) ColumnCount = nullptr;
  decltype(&sqlite3_column_text) ColumnText = nullptr;
  decltype(&sqlite3_finalize) Finalize = nullptr;
  decltype(&sqlite3_close) Close = nullptr;
};

// Raises ESharedLibraryError when SQLite cannot be loaded; a later call tries again.
const TSqliteLibrary& Sqlite() {
  static const TSqliteLibrary Api = [] {
    const TSharedLibrary Library("libsqlite3.so.0");
    TSqliteLibrary Loaded;
    Library.Resolve("sqlite3_open_v2", Loaded.OpenV2);
    Library.Resolve("sqlite3_prepare_v2", Loaded.PrepareV2);
    Library.Resolve("sqlite3_step", Loaded.Step);
    Library.Resolve("sqlite3_column_count", Loaded.ColumnCount);
    Library.Resolve("sqlite3_column_text", Loaded.ColumnText);
    Library.Resolve("sqlite3_finalize", Loaded.Finalize);
    Library.Resolve("sqlite3_close", Loaded.Close);
    return Loaded;
  }();
  return Api;
}

// Reads the sync root from a database that nobody else uses; empty when there is none to read,
// SQLite included.
std::string QuerySyncRoot(const std::string& Database) {
  const TSqliteLibrary* Api = nullptr;
  try {
    Api = &Sqlite();
  } catch (const ESharedLibraryError&) {
    return {};
  }
  sqlite3* Db = nullptr;
  std::string Found;
  if (Api->OpenV2(Database.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* Stmt = nullptr;
    if (Api->PrepareV2(Db, "select * from data", -1, &Stmt, nullptr) == SQLITE_OK) {
      while (Api->Step(Stmt) == SQLITE_ROW) {
        if (Api->ColumnCount(Stmt) < 3) break;
        const auto* Name = reinterpret_cast<const char*>(Api->ColumnText(Stmt, 0));
        if (!Name || !SameTextAscii(Name, "local_sync_root_path")) continue;
        const auto* Value = reinterpret_cast<const char*>(Api->ColumnText(Stmt, 2));
        Found = Value ? Value : "";
        if (Found.starts_with("\\\\?\\")) Found.erase(0, 4);
        Found = WithoutTrailingDelimiter(Found);
        break;
      }
    }
    Api->Finalize(Stmt);
  }
  Api->Close(Db);
  return Found;
}

TExternalProvider* RegisterProvider(TProviderKind Kind, const std::string& Root, std::string Name, std::string Title) {
  auto Provider = std::make_unique<TExternalProvider>(Kind, Root);
  Provider->Name = Name.empty() ? CreateUniqueId() : std::move(Name);
  Provider->Title = std::move(Title);
  return static_cast<TExternalProvider*>(MindMapProviders().Add(std::move(Provider)));
}

std::string Version1ProvidersFile() {
  return GetLocalAppDataDir(1) + "external-providers.xml";
}

// Copies Source with its subtree as the last child of Parent. Iterative: the tree comes from a file.
void AppendCopy(TXMLElement& Parent, const TXMLElement& Source) {
  std::vector<std::pair<const TXMLElement*, TXMLElement*>> Work{{&Source, &Parent}};
  while (!Work.empty()) {
    const auto [From, To] = Work.back();
    Work.pop_back();
    TXMLElement* Copy = TXMLElement::CreateNode(*To, From->Text, From->Name, From->Kind);
    Copy->Attributes = From->Attributes;
    Copy->TextLayout = From->TextLayout;
    const auto& Children = From->GetChildren();
    for (auto It = Children.rbegin(); It != Children.rend(); ++It) Work.emplace_back(It->get(), Copy);
  }
}

bool IsProviderEntry(const TXMLElement& Node) {
  return Node.Kind == TXMLNodeKind::xnkElement && SameTextAscii(Node.Name, ProviderElement);
}

// The provider list file as it is now.
struct TListFileContent {
  std::unique_ptr<TXMLDocument> Doc = std::make_unique<TXMLDocument>();
  // The "providers" element; nullptr when the file is missing, empty or no provider list.
  const TXMLElement* Root = nullptr;
  // Why a file with content is no provider list; empty otherwise.
  std::string Error;
};

TListFileContent ReadListFile(const std::string& File) {
  TListFileContent Content;
  std::error_code Ec;
  // An empty file holds nothing to keep.
  if (!FileExistsHere(File) || std::filesystem::file_size(File, Ec) == 0) return Content;
  try {
    TXMLFiler::LoadFromFile(File, *Content.Doc);
  } catch (...) {
    Content.Error = ExceptionMessage(std::current_exception());
    return Content;
  }
  const TXMLElement* Root = Content.Doc->GetDocumentElement();
  if (Root && SameTextAscii(Root->Name, ProvidersRoot))
    Content.Root = Root;
  else
    Content.Error = Format("the file holds no element \"%s\"", ProvidersRoot);
  return Content;
}

// The entry of the provider named Id in the list, or nullptr.
const TXMLElement* FindEntry(const TXMLElement& Root, const std::string& Id) {
  for (const auto& Child : Root.GetChildren())
    if (IsProviderEntry(*Child) && Child->Attributes.GetValue(IdAttr) == Id) return Child.get();
  return nullptr;
}

}  // namespace

std::string_view ProviderKindName(TProviderKind Kind) noexcept {
  const auto I = static_cast<size_t>(Kind);
  return I < KindNames.size() ? KindNames[I] : std::string_view();
}

std::optional<TProviderKind> ProviderKindFromName(std::string_view Name) noexcept {
  for (size_t I = 0; I < KindNames.size(); ++I)
    if (SameTextAscii(KindNames[I], Name)) return static_cast<TProviderKind>(I);
  return std::nullopt;
}

// ---- Sync folders

std::string TDropbox::GetSyncFolder() const {
  try {
    for (const std::string& File :
         {IncludeTrailingPathDelimiter(GetAppDataPath()) + "Dropbox/host.db", HomeFolder() + "/.dropbox/host.db"}) {
      if (!FileExistsHere(File)) continue;
      const std::vector<std::string> Lines = LoadStringsFromFile(File);
      if (Lines.size() <= 1) return {};
      const std::string Folder = WithoutTrailingDelimiter(DecodeBase64Line(Lines[1]));
      return !Folder.empty() && IsExistingDirectory(Folder) ? Folder : std::string();
    }
  } catch (...) {
    // An unreadable client database counts as none: there is no sync folder to offer.
  }
  return {};
}

TDropbox& DropboxInfo() {
  static TDropbox Instance;
  return Instance;
}

std::string GetGoogleDriveFolder() {
  // What earlier versions copied into the data folder and left there.
  ::unlink((GetLocalAppDataDir(2) + StaleGoogleDriveCopy).c_str());
  const std::string Source = IncludeTrailingPathDelimiter(GetLocalAppDataPath()) + "Google/Drive/sync_config.db";
  if (!FileExistsHere(Source)) return {};
  // The client may write its database at any time: the query reads a private copy, never the
  // client's own file, and the copy goes with its folder afterwards.
  std::string Folder = IncludeTrailingPathDelimiter(GetTempDir()) + "iw-gdrive-XXXXXX";
  if (!::mkdtemp(Folder.data())) return {};
  std::string Found;
  try {
    const std::string Copy = Folder + "/sync_config.db";
    CopyFileByStream(Source, Copy);
    Found = QuerySyncRoot(Copy);
  } catch (...) {
    Found.clear();
  }
  DeleteFolderQuiet(Folder);
  return Found;
}

std::string GetOneDriveFolder() {
  try {
    TRegistry Reg;
    if (!Reg.OpenKeyReadOnly("Software\\Microsoft\\SkyDrive") &&
        !Reg.OpenKeyReadOnly("Software\\Microsoft\\Windows\\CurrentVersion\\SkyDrive"))
      return {};
    if (!Reg.ValueExists("UserFolder")) return {};
    const std::string Folder = WithoutTrailingDelimiter(Reg.ReadString("UserFolder"));
    return !Folder.empty() && IsExistingDirectory(Folder) ? Folder : std::string();
  } catch (...) {
    return {};
  }
}

std::string ProbeSyncFolder(TProviderKind Kind) {
  switch (Kind) {
    case TProviderKind::pkDropbox:
      return DropboxInfo().GetSyncFolder();
    case TProviderKind::pkGoogleDrive:
      return GetGoogleDriveFolder();
    case TProviderKind::pkOneDrive:
      return GetOneDriveFolder();
    case TProviderKind::pkLocal:
    case TProviderKind::pkNextCloud:
    case TProviderKind::pkNutstore:
    case TProviderKind::pkExternalDirectory:
    case TProviderKind::pkDocument:
      return {};
  }
  return {};
}

// ---- The provider list file

std::string ExternalProvidersFileName() {
  return GetLocalAppDataDir(2) + "external-providers.xml";
}

TProviderListFile::TProviderListFile() : FKept(std::make_unique<TXMLElement>(ProvidersRoot)) {}

TProviderListFile::~TProviderListFile() = default;

void TProviderListFile::Forget(const std::string& FileName) {
  FFileName = FileName;
  FKnownIds.clear();
  FTitles.clear();
  FKept = std::make_unique<TXMLElement>(ProvidersRoot);
}

bool TProviderListFile::Load(std::vector<TExternalProvider*>& List) {
  const std::string File = ExternalProvidersFileName();
  Forget(File);
  if (!FileExistsHere(File)) {
    if (!FileExistsHere(Version1ProvidersFile())) return false;
    try {
      CopyFileByStream(Version1ProvidersFile(), File);
    } catch (...) {
      return false;
    }
  }
  const TListFileContent Content = ReadListFile(File);
  if (!Content.Root) {
    // The user's folders are not shown this time; the file itself stays until the list is saved,
    // and then it is set aside, not written over.
    if (!Content.Error.empty())
      HandleException(std::make_exception_ptr(
          EFileError(Format("Cannot read the list of folders \"%s\": %s. The file is kept: it is renamed with "
                            "\".bad\" appended before the list is written again.",
                            File, Content.Error))));
    return false;
  }
  try {
    for (const auto& Child : Content.Root->GetChildren()) {
      if (Child->Kind != TXMLNodeKind::xnkElement) continue;
      const bool Entry = IsProviderEntry(*Child);
      const std::string Directory = WithoutTrailingDelimiter(Child->Attributes.GetValue(DirectoryAttr));
      const std::optional<TProviderKind> Kind = ProviderKindFromName(Child->Attributes.GetValue(KindAttr));
      // A folder that is missing now (a drive not mounted) keeps its entry, tab, title and id; the
      // tab shows it unavailable until it is back or the user removes it. What this version cannot
      // show (a kind of a newer version) is written back as it was read.
      if (!Entry || Directory.empty() || !Kind) {
        AppendCopy(*FKept, *Child);
        if (const std::string& Id = Child->Attributes.GetValue(IdAttr); Entry && !Id.empty()) FKnownIds.insert(Id);
        continue;
      }
      TExternalProvider* Provider =
          RegisterProvider(*Kind, Directory, Child->Attributes.GetValue(IdAttr), Child->Attributes.GetValue(TitleAttr));
      List.push_back(Provider);
      FKnownIds.insert(Provider->Name);
      FTitles[Provider->Name] = Provider->Title;
    }
  } catch (...) {
    // A broken entry ends the reading; the providers made so far stay, and the entries not read
    // are kept from the file when it is written.
  }
  return true;
}

void TProviderListFile::Save(const std::vector<TExternalProvider*>& List) {
  const std::string File = ExternalProvidersFileName();
  if (File != FFileName) Forget(File);
  // Another program may have written the file since this one read it.
  const TListFileContent Now = ReadListFile(File);
  TXMLDocument Doc;
  Doc.WriteProlog = false;
  Doc.PreserveCase = true;
  TXMLElement* Root = TXMLElement::Create(Doc, ProvidersRoot);
  std::set<std::string> Ids;
  for (const TExternalProvider* P : List) {
    if (!P) continue;
    std::string Title = P->Title;
    // A title this session left as it was is the one the file has now.
    if (const auto Read = FTitles.find(P->Name); Now.Root && Read != FTitles.end() && Read->second == Title)
      if (const TXMLElement* There = FindEntry(*Now.Root, P->Name); There && There->Attributes.Contains(TitleAttr))
        Title = There->Attributes.GetValue(TitleAttr);
    TXMLElement* E = TXMLElement::Create(*Root, ProviderElement);
    E->Attributes.Add(IdAttr, P->Name);
    E->Attributes.Add(KindAttr, ProviderKindName(P->GetKind()));
    E->Attributes.Add(TitleAttr, Title);
    E->Attributes.Add(DirectoryAttr, P->GetRoot());
    Ids.insert(P->Name);
  }
  for (const auto& Kept : FKept->GetChildren()) AppendCopy(*Root, *Kept);
  // Entries added elsewhere: neither read by this session nor removed by it.
  if (Now.Root)
    for (const auto& Child : Now.Root->GetChildren())
      if (const std::string& Id = Child->Attributes.GetValue(IdAttr);
          IsProviderEntry(*Child) && !Id.empty() && !FKnownIds.contains(Id) && !Ids.contains(Id))
        AppendCopy(*Root, *Child);
  if (!Now.Error.empty())
    if (const int Code = SetFileAside(File))
      throw EFileError(
          Format("Cannot move the unreadable file \"%s\" aside, so it is kept as it is: %s", File, ErrnoText(Code)));
  WriteFileAtomic(File, "\xEF\xBB\xBF" + TXMLFiler::SaveToString(Doc));
  for (const TExternalProvider* P : List)
    if (P) {
      FKnownIds.insert(P->Name);
      FTitles[P->Name] = P->Title;
    }
}

TProviderListFile& ProviderListFile() {
  AssertMainThread();
  std::unique_ptr<TProviderListFile>& List = StorageServices().ProviderList;
  if (!List) List = std::make_unique<TProviderListFile>();
  return *List;
}

bool LoadExternalProviders(std::vector<TExternalProvider*>& List) {
  return ProviderListFile().Load(List);
}

std::string FolderProviderCaption(const TExternalProvider& Provider) {
  if (Provider.IsAvailable()) return Provider.Title;
  return Format(Translate("unavailable_place_title", "%s (unavailable)"), Provider.Title);
}

void SaveExternalProviders(const std::vector<TExternalProvider*>& List) {
  ProviderListFile().Save(List);
}

TExternalProvider* CreateDefaultProvider(const std::string& Root) {
  return RegisterProvider(TProviderKind::pkExternalDirectory, WithoutTrailingDelimiter(Root), {}, "Documents");
}

std::vector<TExternalProvider*> RegisterFolderProviders(const std::string& Root) {
  std::vector<TExternalProvider*> List;
  const TMindMapProviders& All = MindMapProviders();
  for (int I = 0; I < All.GetCount(); ++I)
    if (auto* P = dynamic_cast<TExternalProvider*>(All.GetItem(I))) List.push_back(P);
  if (!List.empty()) return List;
  LoadExternalProviders(List);
  if (List.empty()) List.push_back(CreateDefaultProvider(Root));
  return List;
}

// ---- Provider properties

void SetProviderPropsDialog(TProviderPropsDialog Dialog) {
  NoteHookInstalled("SetProviderPropsDialog", static_cast<bool>(Dialog));
  PropsDialogSlot() = std::move(Dialog);
}

std::vector<std::string> ProviderKindCaptions() {
  const bool Chinese = TranslationManager().Language() == TUILanguage::lanZH_HANS;
  return {Translate("provider_dropbox_title", "Dropbox"),
          Translate("gdrive_title", "Google Drive"),
          Translate("onedrive_title", "OneDrive"),
          "NextCloud",
          Chinese ? "\xE5\x9D\x9A\xE6\x9E\x9C\xE4\xBA\x91" : "Nutstore",
          Translate("generic_directory_title", "Generic Directory")};
}

void CheckNewProviderDirectory(std::string& Directory) {
  Directory = Trim(Directory);
  if (Directory.empty())
    throw ZADIzuzaVevudurov(Translate("file_selector_no_directory_selected", "No directory selected"));
  if (!IsExistingDirectory(Directory))
    throw ZADIzuzaVevudurov(Translate("file_selector_no_access_directory", "Not allowed to access this directory."));
  const std::string Store = FormerStoreFolder();
  std::error_code Ec;
  if (!Store.empty() && std::filesystem::equivalent(Directory, Store, Ec) && !Ec)
    throw ZADIzuzaVevudurov("Mind Map Store directory cannot be used as external directory");
}

TExternalProvider* CreateNewProvider() {
  TExternalProviderProps Props;
  Props.Title = Translate("provider_dropbox_title", "Dropbox");
  Props.Kind = TProviderKind::pkDropbox;
  Props.Directory = DropboxInfo().GetSyncFolder();
  if (Props.Directory.empty()) {
    if (std::string OneDrive = GetOneDriveFolder(); !OneDrive.empty()) {
      Props = {Translate("onedrive_title", "OneDrive"), TProviderKind::pkOneDrive, OneDrive, {}};
    } else if (std::string Drive = GetGoogleDriveFolder(); !Drive.empty()) {
      Props = {Translate("gdrive_title", "Google Drive"), TProviderKind::pkGoogleDrive, Drive, {}};
    }
  }
  if (!PropsDialogSlot() || !PropsDialogSlot()(TProviderPropsMode::ppmNew, Props)) return nullptr;
  return RegisterProvider(Props.Kind, WithoutTrailingDelimiter(Props.Directory), {}, Props.Title);
}

bool EditProviderProperties(TExternalProvider& Provider) {
  TExternalProviderProps Props{Provider.Title, Provider.GetKind(), Provider.GetRoot(), Provider.Name};
  if (!PropsDialogSlot() || !PropsDialogSlot()(TProviderPropsMode::ppmEdit, Props)) return false;
  Provider.Title = Props.Title;
  return true;
}

}  // namespace iw
