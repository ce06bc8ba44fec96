// The program's preferences dialog, for the windows that open it (the About page among them, which
// is itself one of the dialog's pages).
#pragma once

#include <string_view>

namespace iw {

// The page ids, titles and images of the program's pages, and OK's and Cancel's captions, are
// set; the pages are registered in their tab order (About, General, Snap Options, Fonts, Images,
// Keyboard Shortcuts, Advanced: each where it is built). Run once at start-up; again does nothing.
void InstallOptionsPages();
// The preferences dialog on the page of that id (the pages installed first); true on OK.
bool ShowProgramOptions(std::string_view StartPageId);

}  // namespace iw
