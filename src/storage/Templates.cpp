// Templates.
#include "storage/Templates.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "storage/BuiltInDocuments.h"
#include "storage/ExternalStorages.h"
#include "storage/StorageNames.h"
#include "storage/StorageServices.h"

namespace iw {

namespace {

namespace fs = std::filesystem;

bool IsSystemTemplateName(std::string_view Name) {
  return Name.size() >= SystemTemplatePrefix.size() && Name.starts_with(SystemTemplatePrefix);
}

TTemplateInfo TemplateInfoOf(const fs::path& File) {
  TTemplateInfo Info;
  Info.FileName = File.string();
  const std::string Name = File.filename().string();
  Info.Title = FileNameWithoutExt(Name);
  Info.Date = FileDateOf(Info.FileName).value_or(0);
  Info.IsSystem = IsSystemTemplateName(Name);
  if (Info.IsSystem) {
    // ".system." + id + "_" + version: the id is the title until the definition gives one.
    const std::string Rest = Info.Title.substr(SystemTemplatePrefix.size());
    if (const size_t Split = Rest.rfind('_'); Split != std::string::npos) {
      Info.Title = Rest.substr(0, Split);
      Info.Version = StrToIntDef(Rest.substr(Split + 1), 0);
    }
  }
  return Info;
}

std::unique_ptr<TTemplatesManager>& ProgramManager() {
  return StorageServices().Templates;
}

}  // namespace

TTemplateDefinition::TTemplateDefinition(std::string AResourceName, std::string ATitle, std::string_view Id,
                                         int AVersion)
    : ResourceName(std::move(AResourceName)), Title(std::move(ATitle)), Version(AVersion) {
  if (!Id.empty()) FileName = Format("%s%s_%d.iwdx", SystemTemplatePrefix, Id, Version);
}

TTemplatesProvider::TTemplatesProvider() : TExternalProviderBase(TProviderKind::pkExternalDirectory) {
  Name = std::string(TemplatesProviderName);
  Title = "Templates";
}

void TTemplatesProvider::BuildFolderTree(TStorageFolder&) {}

std::string TTemplatesProvider::NewDocument(TMindMapStorage*, const std::string&, std::string_view) {
  return {};
}

TTemplateInfo BlankTemplateInfo() {
  TTemplateInfo Info;
  Info.IsSystem = true;
  Info.Title = Translate("template_title_blank_mindmap", "Blank");
  return Info;
}

TTemplatesManager::TTemplatesManager(std::string Folder, std::string ScratchFolder)
    : FFolder(IncludeTrailingPathDelimiter(Folder)), FScratchFolder(IncludeTrailingPathDelimiter(ScratchFolder)) {
  DefineBuiltInTemplates();
  try {
    WriteBuiltInTemplates();
  } catch (...) {
    // Templates are optional: a data folder that cannot take them is reported, and the chooser
    // offers what there is.
    HandleException(std::current_exception());
  }
}

TTemplatesManager::~TTemplatesManager() = default;

void TTemplatesManager::DefineBuiltInTemplates() {
  auto Define = [this](const char* Resource, std::string Title, std::string_view Id, int Version) {
    FDefinitions.emplace_back(Resource, std::move(Title), Id, Version);
  };
  Define("template_mind_map", Translate("mindmap_mindmap", "Mind Map"), "mind_map", 6);
  Define("template_timeline", Translate("template_title_timeline", "Timeline"), "timeline", 6);
  Define("template_todo_simple", Translate("template_title_todo_simple", "ToDo simple"), "todo_simple", 6);
  // This one's id is its resource name.
  Define("template_todo_grouped", Translate("template_title_todo_grouped", "ToDo"), "template_todo_grouped", 6);
  Define("template_meeting", Translate("template_title_meeting", "Meeting"), "meeting", 6);
  Define("template_smart", Translate("template_title_smart", "SMART"), "smart", 6);
  Define("template_swot", Translate("template_title_swot_analysis", "SWOT"), "swot", 6);
  Define("template_week_planner", Translate("template_title_week_planner", "Week planner"), "week_planner", 6);
  Define("template_month_planner", Translate("template_title_month_planner", "Month planner"), "month_planner", 7);
  Define("template_flowchart", Translate("template_title_flowchart", "Flowchart"), "flowchart", 7);
  Define("template_organogram", Translate("template_title_organogram", "Organogram"), "organogram", 6);
}

const TTemplateDefinition* TTemplatesManager::FindDefinition(std::string_view FileName) const {
  const std::string Name = ExtractFileName(FileName);
  for (const TTemplateDefinition& D : FDefinitions)
    if (!D.FileName.empty() && CompareTextAscii(D.FileName, Name) == 0) return &D;
  return nullptr;
}

std::vector<TTemplateInfo> TTemplatesManager::ListTemplateFiles() const {
  std::vector<TTemplateInfo> Files;
  std::error_code Error;
  for (fs::directory_iterator It(FFolder, Error), End; !Error && It != End; It.increment(Error)) {
    if (!It->is_regular_file(Error)) continue;
    if (CompareTextAscii(It->path().extension().string(), storagenames::DocumentExt) != 0) continue;
    Files.push_back(TemplateInfoOf(It->path()));
  }
  return Files;
}

void TTemplatesManager::WriteBuiltInTemplates() {
  std::error_code Error;
  fs::create_directories(FFolder, Error);
  if (Error) throw EFileError(Format("Cannot create folder %s", FFolder));
  // Built-ins of an older program, and of templates the program no longer carries, go.
  for (const TTemplateInfo& File : ListTemplateFiles()) {
    if (!File.IsSystem) continue;
    const TTemplateDefinition* D = FindDefinition(File.FileName);
    if (!D || D->Version != File.Version) fs::remove(File.FileName, Error);
  }
  // A built-in the user deleted or damaged comes back; one that exists is never overwritten.
  for (const TTemplateDefinition& D : FDefinitions)
    if (!D.FileName.empty() && !FileExistsQuiet(FFolder + D.FileName))
      WriteBuiltInDocument(D.ResourceName, FFolder + D.FileName);
}

std::optional<TTemplateInfo> TTemplatesManager::ClipboardTemplate() {
  try {
    const std::string Path = FScratchFolder + std::string(ClipboardTemplateFileName);
    std::string WorkFolder;
    // The storage is never opened, so its work folder is not its to delete.
    TScopeExit DeleteWorkFolder([&] {
      if (!WorkFolder.empty()) DeleteFolderQuiet(WorkFolder);
    });
    std::unique_ptr<TMindMapStorage> Storage = GetTemplatesProvider().OpenStorage(Path);
    if (auto* External = dynamic_cast<TExternalMindMapStorage*>(Storage.get())) WorkFolder = External->GetWorkFolder();
    TMindMap Map(&Storage->GetImageStore());
    if (!Map.Clipboard().InitFromClipboard() || Map.GetNodeCount() == 0 || !Storage->Save(Map, nullptr))
      return std::nullopt;
    TTemplateInfo Info;
    Info.IsSystem = true;
    Info.FileName = Path;
    Info.Date = FileDateOf(Path).value_or(0);
    Info.Title = Translate("template_title_from_clipboard", "From Clipboard");
    return Info;
  } catch (...) {
    HandleException(std::current_exception());
    return std::nullopt;
  }
}

std::vector<TTemplateInfo> TTemplatesManager::GetTemplateFiles() {
  std::vector<TTemplateInfo> List{BlankTemplateInfo()};
  if (std::optional<TTemplateInfo> Clipboard = ClipboardTemplate()) List.push_back(std::move(*Clipboard));
  std::vector<TTemplateInfo> Files = ListTemplateFiles();
  for (const TTemplateDefinition& D : FDefinitions) {
    auto Found = std::find_if(Files.begin(), Files.end(), [&](const TTemplateInfo& F) {
      return F.IsSystem && CompareTextAscii(ExtractFileName(F.FileName), D.FileName) == 0;
    });
    if (Found == Files.end()) continue;
    Found->Title = D.Title;
    List.push_back(std::move(*Found));
    Files.erase(Found);
  }
  std::stable_sort(Files.begin(), Files.end(), [](const TTemplateInfo& A, const TTemplateInfo& B) {
    return CompareTextAscii(A.Title, B.Title) < 0;
  });
  for (TTemplateInfo& F : Files)
    if (!F.IsSystem) List.push_back(std::move(F));
  return List;
}

void TTemplatesManager::AddTemplateFile(const std::string& FileName) {
  const std::string Target = FFolder + ExtractFileName(FileName);
  std::error_code Error;
  // A file of the folder added again is already the template.
  if (fs::equivalent(FileName, Target, Error)) return;
  if (!CanMoveToTrash(Target)) {
    // No template of that name, or a file system without a trash: the template is replaced as it
    // always is, without a question.
    CopyFileByStream(FileName, Target);
    return;
  }
  // The template replaced goes to the trash, from where the user can restore it. The new one is read
  // and written beside it first, so that a file that cannot be read or written replaces nothing.
  ReplaceFileTrashingOld(Target, ReadFileBytes(FileName));
}

std::string TTemplatesManager::AddDocumentAsTemplate(const std::string& FileName, std::string_view Title) {
  std::string Name = CleanDocumentName(Title);
  if (Name.empty()) Name = "template";
  return CopyToUniqueFile(FileName, FFolder + Name + std::string(storagenames::DocumentExt));
}

bool TTemplatesManager::DeleteTemplate(const TTemplateInfo& Entry) {
  if (Entry.IsSystem || Entry.FileName.empty()) return false;
  // The chooser deletes without asking, so the file goes to the trash, from where the user can
  // restore it; a trash that refuses it keeps it. Only a file system without a trash deletes it for
  // good.
  if (CanMoveToTrash(Entry.FileName)) {
    try {
      MoveToTrash(Entry.FileName);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  std::error_code Error;
  return fs::remove(Entry.FileName, Error) && !Error;
}

TTemplatesProvider& TTemplatesManager::GetTemplatesProvider() {
  if (!FProvider) FProvider = std::make_unique<TTemplatesProvider>();
  return *FProvider;
}

TTemplatesManager& GetTemplatesManager() {
  std::unique_ptr<TTemplatesManager>& Manager = ProgramManager();
  if (!Manager) {
    const TIW2AppPaths* Paths = AppPaths();
    const std::string Data = IncludeTrailingPathDelimiter(GetLocalAppDataDir(2));
    Manager = std::make_unique<TTemplatesManager>(Data + std::string(TemplatesFolderName),
                                                  Paths ? Paths->ScratchFolder : Data + "Scratch");
  }
  return *Manager;
}

void FreeTemplatesManager() {
  ProgramManager().reset();
}

}  // namespace iw
