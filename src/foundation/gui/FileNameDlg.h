// The file-name dialog: asks for the name of a new map, with the name checked as it is typed.
#pragma once

#include <string>

namespace iw {

class TFileNameForm {
 public:
  // Shows the dialog over the active window pre-filled with Name. OK (enabled only while the name
  // is valid, see NewFileNameError) gives true with Name set to the typed text without surrounding
  // blanks; Cancel or closing gives false and leaves Name alone.
  static bool Execute(std::string& Name);
};

}  // namespace iw
