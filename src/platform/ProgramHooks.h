// Hooks that lower layers declare for the program to fill (message boxes, dialogs, the painter of
// thumbnails): each setter notes here whether it now holds one, so that a check of the start-up
// can name every hook the program left empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace iw {

// Called by a hook's setter with its own name ("SetNoticeHandler") and whether a hook is now set.
void NoteHookInstalled(std::string_view SetterName, bool Installed);
// Whether the setter of that name last received a hook; false for a setter never called.
bool IsHookInstalled(std::string_view SetterName);
// The setters called so far, in name order.
std::vector<std::string> NotedHooks();

}  // namespace iw
