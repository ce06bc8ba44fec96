// The one-time carry-over of the first version's settings.
#include "shell/SettingsConverters.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/CfgStore.h"
#include "foundation/DirScan.h"
#include "foundation/FileUtil.h"
#include "foundation/GuidUtils.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Notices.h"
#include "platform/Registry.h"

namespace iw {

namespace fs = std::filesystem;

bool CopyFileIfMissing(const std::string& SourceFolder, const std::string& TargetFolder, const std::string& Name) {
  const std::string Source = IncludeTrailingPathDelimiter(SourceFolder) + Name;
  const std::string Target = IncludeTrailingPathDelimiter(TargetFolder) + Name;
  std::error_code Error;
  if (!fs::is_regular_file(Source, Error) || fs::exists(fs::symlink_status(Target, Error))) return true;
  // The copy is made under a temporary name and linked into place, which fails rather than
  // replace a file of that name: a half-written copy never takes the target's name.
  const std::string Temporary = IncludeTrailingPathDelimiter(TargetFolder) + ".copy-" + CreateShortUniqueId() + ".tmp";
  bool Copied = fs::copy_file(Source, Temporary, fs::copy_options::none, Error);
  // Another start may have put the file there meanwhile: it is there, which is what counts.
  if (Copied && ::link(Temporary.c_str(), Target.c_str()) != 0) Copied = errno == EEXIST;
  fs::remove(Temporary, Error);
  return Copied;
}

bool CopyFilesByExt(const std::string& SourceFolder, const std::string& TargetFolder, std::string_view Ext) {
  std::vector<std::string> Files;
  FindFilesByExt(ExcludeTrailingPathDelimiter(SourceFolder), Ext, Files);
  bool All = true;
  for (const std::string& File : Files)
    All = CopyFileIfMissing(SourceFolder, TargetFolder, ExtractFileName(File)) && All;
  return All;
}

TIW2SettingsConverter::TIW2SettingsConverter() : FNeeded(NeedsConversion()) {
  if (!FNeeded) return;
  // The first version's folders are only read: none is made.
  FV1Paths = std::make_unique<TIW1AppPaths>();
  FV2Paths = std::make_unique<TIW2AppPaths>();
  FV2Paths->ForceFolders();
}

TIW2SettingsConverter::~TIW2SettingsConverter() = default;

bool TIW2SettingsConverter::NeedsConversion() {
  TRegistry Reg;
  if (Reg.OpenKeyReadOnly("\\" + GetSettingsRegistryKey(2)) && Reg.ValueExists(V1ConvertedValue) &&
      Reg.ReadBool(V1ConvertedValue))
    return false;
  return TRegistry().OpenKeyReadOnly("\\" + GetSettingsRegistryKey(1));
}

bool TIW2SettingsConverter::Execute() {
  if (!FNeeded) return false;
  // The store's export stays pending until its dialog has ended: a start ended before then offers
  // it again.
  {
    TRegistry Reg;
    Reg.OpenKey("\\" + GetSettingsRegistryKey(2), true);
    Reg.WriteBool(V1StoreExportPendingValue, true);
  }
  // Marked before anything is copied: a later start must never copy the first version's text
  // styles over the ones the user has changed since, nor force the multi-window form again. A
  // copy that fails is therefore reported now, the only time it is tried.
  MarkConverted();
  const bool Copied = CopyFiles();
  ConvertNodeStyles();
  if (!Copied)
    ShowNotice(TNoticeKind::nkError, Translate("settings_conversion_copy_failed",
                                               "Some files of the previous version's settings could not be copied."));
  return true;
}

void TIW2SettingsConverter::MarkConverted() {
  TRegistry Reg;
  Reg.OpenKey("\\" + GetSettingsRegistryKey(2), true);
  Reg.WriteBool(V1ConvertedValue, true);
}

bool TIW2SettingsConverter::CopyFiles() {
  const TIW1AppPaths& V1 = *FV1Paths;
  const TIW2AppPaths& V2 = *FV2Paths;
  bool All = true;
  auto Did = [&All](bool Copied) { All = Copied && All; };
  Did(CopyFilesByExt(V1.MapStoreFolder, V2.StylesFolder, ".iwdstyle"));
  Did(CopyFileIfMissing(V1.SettingsFolder, V2.SettingsFolder, "stylesheet-order.txt"));
  for (const char* Presets : {"group-border-style-presets.xml", "node-style-presets.xml", "relation-style-presets.xml",
                              "text-style-presets.xml"})
    Did(CopyFileIfMissing(V1.MapStoreFolder, V2.SettingsFolder, Presets));
  Did(CopyFilesByExt(V1.CustomIconsFolder, V2.CustomIconsFolder, ".png"));
  Did(CopyFileIfMissing(V1.SettingsFolder, V2.SettingsFolder, "custom-icon-order.txt"));
  Did(CopyFileIfMissing(V1.SettingsFolder, V2.SettingsFolder, "stock-icon-order.txt"));
  Did(CopyFileIfMissing(V1.SettingsFolder, GetLocalAppDataDir(2), "external-providers.xml"));
  Did(CopyFileIfMissing(V1.SpellingFolder, V2.SpellingFolder, "custom_sp.adu"));
  Did(CopyFileIfMissing(V1.SpellingFolder, V2.SpellingFolder, "learning_sp.adl"));
  // User templates only: the built-in ones carry ".system." in their names.
  const std::string V1Templates = GetLocalAppDataDir(1) + "Templates/";
  const std::string V2Templates = GetLocalAppDataDir(2) + "Templates/";
  std::vector<std::string> Templates;
  FindFilesByExt(ExcludeTrailingPathDelimiter(V1Templates), ".iwdx", Templates);
  std::error_code Error;
  for (const std::string& File : Templates) {
    const std::string Name = ExtractFileName(File);
    if (Name.find(".system.") != std::string::npos) continue;
    fs::create_directories(V2Templates, Error);
    Did(CopyFileIfMissing(V1Templates, V2Templates, Name));
  }
  return All;
}

void TIW2SettingsConverter::ConvertNodeStyles() {
  const TConfigStore V1Config(GetSettingsRegistryKey(1));
  StyleManager().LoadSettings(V1Config, NodeStylesSection);
  TConfigStore V2Config(GetSettingsRegistryKey(2));
  StyleManager().SaveSettings(V2Config, NodeStylesSection);
}

namespace {

bool FormerStoreExportPending() {
  TRegistry Reg;
  return Reg.OpenKeyReadOnly("\\" + GetSettingsRegistryKey(2)) && Reg.ValueExists(V1StoreExportPendingValue) &&
         Reg.ReadBool(V1StoreExportPendingValue);
}

}  // namespace

TV1Conversion ConvertVersion1Settings() {
  TIW2SettingsConverter Converter;
  return Converter.Execute() || FormerStoreExportPending() ? TV1Conversion::vcConverted : TV1Conversion::vcNone;
}

void MarkFormerStoreExported() {
  TRegistry Reg;
  if (Reg.OpenKey("\\" + GetSettingsRegistryKey(2), false) && Reg.ValueExists(V1StoreExportPendingValue))
    Reg.DeleteValue(V1StoreExportPendingValue);
}

}  // namespace iw
