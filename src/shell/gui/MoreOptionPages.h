// The image, keyboard shortcuts and advanced option pages of the application shell.
#pragma once

namespace iw {

// Registers the three pages, in this order, with the program-wide options registry; the shell's
// InstallOptionsPages calls it after the general pages, so that they follow them in tab order.
void RegisterMoreOptionPages();

}  // namespace iw
