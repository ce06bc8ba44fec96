// A later start of the program as far as the hand-over goes, for the two-process tests:
//   handover_child RUNTIME_DIR DATA_FOLDER TIMEOUT_MS [FILES...]
// Exits 0 after handing the files over, 3 when it found no running instance, 2 on a failure
// (the message on standard error).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/Notices.h"
#include "shell/PrevInst.h"

int main(int argc, char** argv) {
  if (argc < 4) return 64;
  iw::TInstanceFolders Folders{argv[1], argv[2], std::chrono::milliseconds(std::atoi(argv[3]))};
  try {
    if (!iw::CheckPreviousInstance(Folders)) return 3;
    iw::PassParamsToRunningInstance(std::vector<std::string>(argv + 4, argv + argc), Folders);
    return 0;
  } catch (...) {
    std::fprintf(stderr, "%s\n", iw::ExceptionMessage(std::current_exception()).c_str());
    return 2;
  }
}
