// The display-free rules of the preferences dialog: what the dialog is made with, how a page id
// that a caller asks for is matched against the pages' ids, and on which tab the dialog opens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace iw {

// How the registry builds the dialog.
struct TOptionsShellFormData {
  std::string Caption;
  // 0 keeps the designed size.
  int ClientWidth = 0;
  int ClientHeight = 0;
  int HelpContext = 0;
  // The dialog takes the size of the largest page.
  bool AutoSizePages = false;
  // Only one button, which closes the dialog without applying anything.
  bool OkOnly = false;
};

// Page ids are compared without the characters of code 32 or below and without regard to the case
// of ASCII letters; an empty id equals only an empty id.
bool SameOptionsPageId(std::string_view A, std::string_view B);

// The index of the first of PageIds that matches Id; -1 for none and for an empty Id.
int FindOptionsPage(const std::vector<std::string>& PageIds, std::string_view Id);

// The tab the dialog opens on: the page StartPageId names, else the tab of the last confirmed
// showing when it still exists, else -1 (the page control's own choice).
int OptionsStartPage(const std::vector<std::string>& PageIds, int LastPageIndex, std::string_view StartPageId);

}  // namespace iw
