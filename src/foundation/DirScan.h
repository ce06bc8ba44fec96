// Lists the files of one folder that carry one extension.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace iw {

// Appends Folder + "/" + name for every entry of Folder that is not a folder (symbolic links are
// followed) and whose own extension, from its last ".", equals Ext (with its dot, e.g. ".png")
// ignoring case; "z.png2" does not match ".png". The order is the file system's; List is not
// cleared; a missing or unreadable folder adds nothing.
void FindFilesByExt(const std::string& Folder, std::string_view Ext, std::vector<std::string>& List);

}  // namespace iw
