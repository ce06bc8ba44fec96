// The user-interface side of the start-up: what the toolkit supplies to the display-free stages.
#pragma once

#include "shell/IWStartup.h"

namespace iw {

// The hooks of the program: message boxes for notices, exceptions and the failure message, the
// default editor box, the touch query and the screen, and the application object of the form the
// editor option SingleWindowApp chooses.
TStartupHooks ProgramStartupHooks();

// The program's answer to a quit signal's question (InstallQuitSignals, shell/QuitSignals.h): every
// open modal dialog, and every form of the program's own that runs modally (the template chooser),
// is answered as if the user had closed it; true when there was one.
bool AnswerModalDialogsAsClosed();

}  // namespace iw
