// The system clipboard through GTK: our formats as X selection targets of the CLIPBOARD selection,
// plain text under GTK's text targets.
#pragma once

#include <memory>

namespace iw {

class TClipboard;

std::unique_ptr<TClipboard> CreateGtkClipboard();
// Makes the GTK clipboard the program's clipboard; safe to call more than once.
void InstallGtkClipboard();

}  // namespace iw
