// The program as the desktop knows it: the icon its windows carry (the one its desktop entry names)
// and the desktop's list of recently used files, which hears of every map the editors open or save
// beside the program's own history.
#pragma once

#include <string>

namespace iw {

// Adds the file at Path to the desktop's recently used files (GtkRecentManager); nothing for a
// path that names no existing file. The list is read and written on a later turn of the main loop,
// not in the middle of opening a document.
void AddToDesktopRecentFiles(const std::string& Path);

// The start-up's part: the windows' default icon and the editors' hook that reports opened and
// saved documents to the recently used files.
void InstallDesktopIntegration();

}  // namespace iw
