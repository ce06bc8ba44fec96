// The one-time carry-over of the first version's settings and side files into this version's
// registry root and data folders. Nothing of the first version is changed or deleted.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shell/IWApps.h"

namespace iw {

class TIW1AppPaths;
class TIW2AppPaths;

// The marker in the settings root that the conversion ran.
inline constexpr const char* V1ConvertedValue = "v1Converted";
// The marker that a conversion began whose export of the first version's store has not ended yet.
inline constexpr const char* V1StoreExportPendingValue = "v1StoreExportPending";

class TIW2SettingsConverter {
 public:
  // Decides whether a conversion is needed; only then are the two folder layouts made.
  TIW2SettingsConverter();
  ~TIW2SettingsConverter();
  TIW2SettingsConverter(const TIW2SettingsConverter&) = delete;
  TIW2SettingsConverter& operator=(const TIW2SettingsConverter&) = delete;

  // False when the settings root holds the marker; otherwise whether the first version's settings
  // key exists.
  static bool NeedsConversion();
  bool Needed() const noexcept { return FNeeded; }
  // Marks the store's export pending and sets the marker, then copies the files and the text
  // styles; a failed copy is reported once and not tried again. Answers Needed.
  bool Execute();

 private:
  void MarkConverted();
  // False when a file could not be copied.
  bool CopyFiles();
  void ConvertNodeStyles();

  bool FNeeded = false;
  std::unique_ptr<TIW1AppPaths> FV1Paths;
  std::unique_ptr<TIW2AppPaths> FV2Paths;
};

// Copies SourceFolder + Name to TargetFolder + Name when the source exists and the target does not;
// an existing target is never replaced, not even by a copy racing this one. Failures are ignored.
bool CopyFileIfMissing(const std::string& SourceFolder, const std::string& TargetFolder, const std::string& Name);
// The same for every file directly in SourceFolder whose extension is Ext (ignoring case).
bool CopyFilesByExt(const std::string& SourceFolder, const std::string& TargetFolder, std::string_view Ext);

// Runs a converter once: vcConverted when the settings were converted in this start, or when an
// earlier start converted them but did not see the export of the first version's store to its end
// (it was ended on the way), so that the export is offered again.
TV1Conversion ConvertVersion1Settings();
// The export of the first version's store has ended (done or declined): it is not offered again.
void MarkFormerStoreExported();

}  // namespace iw
