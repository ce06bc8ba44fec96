// The program's version from the constants the build generates.
#include "foundation/VersRes.h"

#include "IwVersion.h"
#include "foundation/FileUtil.h"

namespace iw {

namespace {
// Fills the version fields and product texts from constants compiled into the program; FileName is
// kept but no file is read. Construction runs LoadFromModule, which ends in ReadVersionInfo.
// GetStringValue depends on Language and CodePage as they stand at the call, so changing those
// public fields changes what it finds.
constexpr uint16_t EnglishUS = 0x0409;
constexpr uint16_t UnicodeCodePage = 0x04B0;
constexpr uint32_t FileTypeApplication = 1;

struct TStringEntry {
  std::string_view Key;
  std::string_view Value;
};
constexpr TStringEntry ProgramStrings[] = {
    {"CompanyName", "Halvorn Tools"},    {"FileDescription", "Ideaweave"},  {"FileVersion", IW_VERSION_TEXT},
    {"InternalName", "Ideaweave"},       {"OriginalFilename", "ideaweave"}, {"ProductName", "Ideaweave"},
    {"ProductVersion", IW_VERSION_TEXT},
};
}  // namespace

TVersionRes::TVersionRes() {
  LoadFromModule();
}

void TVersionRes::LoadFromModule() {
  FileName = GetModuleFileNameStr();
  ReadVersionInfo();
}

void TVersionRes::SetFileName(const std::string& Name) {
  if (Name != GetModuleFileNameStr()) throw ENoVersionResource();
  FileName = Name;
  ReadVersionInfo();
}

void TVersionRes::ReadVersionInfo() {
  Language = EnglishUS;
  CodePage = UnicodeCodePage;
  FileType = FileTypeApplication;
  // File and product numbers come from the same constants and agree after each read. FileDate,
  // FileFlags, FileOS and FileSubtype are not touched here.
  Major = ProductMajor = IW_VERSION_MAJOR;
  Minor = ProductMinor = IW_VERSION_MINOR;
  Release = ProductRelease = IW_VERSION_RELEASE;
  Build = ProductBuild = IW_VERSION_BUILD;
}

std::string TVersionRes::GetStringValue(std::string_view Key) const {
  const std::string Path = Format("\\StringFileInfo\\%s%s\\%s", IntToHex(Language, 4), IntToHex(CodePage, 4), Key);
  const std::string Prefix = Format("\\StringFileInfo\\%s%s\\", IntToHex(EnglishUS, 4), IntToHex(UnicodeCodePage, 4));
  // With the fields as ReadVersionInfo sets them, both texts start with
  // "\StringFileInfo\040904B0\"; another language or code page fails here and gives "". The key
  // must then match exactly, case included.
  if (Path.compare(0, Prefix.size(), Prefix) != 0) return {};
  std::string_view Name = std::string_view(Path).substr(Prefix.size());
  for (const TStringEntry& E : ProgramStrings)
    if (E.Key == Name) return std::string(E.Value);
  return {};
}

std::string TVersionRes::GetVersionText() const {
  return Format("Version %d.%d.%d build %d", Major, Minor, Release, Build);
}

TVersionRes& VersionRes() {
  static TVersionRes Instance;
  return Instance;
}

}  // namespace iw
