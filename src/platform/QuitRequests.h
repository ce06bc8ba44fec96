// The program told to end from outside (a quit signal), as the code that must give way to it sees it.
#pragma once

namespace iw {

// Whether the program was told to end from outside (a quit signal) during this run. The start-up's
// steps and a dialog that insists on an answer (a wizard that closing does not end) give way to it.
// Once told, the program stays told: it is on its way out.
bool QuitSignalled() noexcept;
void SetQuitSignalled() noexcept;

}  // namespace iw
