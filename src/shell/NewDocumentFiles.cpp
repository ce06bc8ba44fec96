// New document files.
#include "shell/NewDocumentFiles.h"

#include "foundation/FileUtil.h"
#include "foundation/GuidUtils.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "model/filers/IWFilers.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "storage/StorageNames.h"

namespace iw {

std::string NewDocumentProposedName(std::string_view Name) {
  std::string Clean = CleanDocumentName(Name);
  // Tested after the cleaning, so a name of which nothing is left gets the default too.
  if (Clean.empty()) Clean = Translate("mindmap_default_mind_map_name", "New Mind Map");
  return Clean + std::string(storagenames::DocumentExt);
}

std::string WithDocumentExtension(const std::string& Path) {
  const std::string_view Ext = storagenames::DocumentExt;
  // The length test comes first: for a shorter path the unsigned subtraction would wrap and substr
  // would throw.
  if (Path.size() >= Ext.size() && SameTextAscii(std::string_view(Path).substr(Path.size() - Ext.size()), Ext))
    return Path;
  return Path + std::string(Ext);
}

void WriteNewDocumentFile(const std::string& Path, const std::string& SourceFile) {
  if (!SourceFile.empty()) {
    // The source is read completely before the write starts, so a failed read leaves Path as it
    // was.
    WriteFileAtomic(Path, ReadFileBytes(SourceFile));
    return;
  }
  // The three bytes are the UTF-8 byte order mark.
  WriteFileAtomic(Path, "\xEF\xBB\xBF" + TIwdxMindMapWriter::CreateEmptyDocumentText(CreateUniqueId()));
}

}  // namespace iw
