// The program's main window.
#include "shell/gui/IW2Main.h"

namespace iw {

TIdeaweave2MainForm::TIdeaweave2MainForm() {
  set_title("Ideaweave");
  set_default_size(1024, 700);
}

}  // namespace iw
