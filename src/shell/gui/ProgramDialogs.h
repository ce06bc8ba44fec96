// The program's answers to the questions and warnings that lower layers leave to it: the
// confirmation before a deletion would empty a map, the warning about characters missing from a
// PDF, the name of a new document, documents dropped outside any editor, and titled tooltips.
#pragma once

namespace iw {

// Installed by the start-up once the toolkit runs.
void InstallProgramDialogs();

}  // namespace iw
