// The user-interface side of the start-up: what the toolkit supplies to the display-free stages.
#pragma once

#include "shell/IWStartup.h"

namespace iw {

// The hooks of the program: message boxes for notices, exceptions and the failure message, the
// default editor box, the touch query and the screen, and the application object of the form the
// editor option SingleWindowApp chooses.
TStartupHooks ProgramStartupHooks();

}  // namespace iw
