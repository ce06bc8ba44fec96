// The rules of a typed file name.
#include "foundation/FileNameChecks.h"

#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "platform/SysUtils.h"

namespace iw {

std::string NewFileNameError(std::string_view Name) {
  if (Trim(Name) != Name || Name.starts_with('.') || Name.ends_with('.'))
    return Translate("filename_should_not_start_with_space_or_dot",
                     "File names should not start or end with spaces or dots.");
  if (Trim(Name).empty()) return Translate("db_upload_empty_filename_error", "File names should not be empty.");
  if (HasInvalidFileNameChars(Name))
    return Translate("db_upload_invalid_filename_error", "File names cannot contain > < : | / \\\\ \" * ?");
  // A longer name would be accepted here and fail only when the map is first saved.
  if (Name.size() > MaxNewFileNameBytes) return Translate("filename_too_long_error", "This file name is too long.");
  return {};
}

}  // namespace iw
