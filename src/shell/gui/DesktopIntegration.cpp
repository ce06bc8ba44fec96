#include "shell/gui/DesktopIntegration.h"

#include <glibmm/convert.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/recentmanager.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <system_error>

#include "IwVersion.h"
#include "editor/StorageMindMapEditors.h"
#include "foundation/FileUtil.h"
#include "platform/MainLoop.h"

namespace iw {

void AddToDesktopRecentFiles(const std::string& Path) {
  std::error_code Error;
  if (Path.empty() || !std::filesystem::is_regular_file(Path, Error)) return;
  const std::filesystem::path Full = std::filesystem::absolute(Path, Error);
  if (Error) return;
  PostToMainLoop([Uri = Glib::filename_to_uri(Full.lexically_normal().string())] {
    Gtk::RecentManager::get_default()->add_item(Uri);
  });
}

void InstallDesktopIntegration() {
  // The icon the desktop entry names, from the icon theme. Installed under a prefix the desktop
  // does not search (/opt/...), the theme learns of the prefix's icons from the program's own place.
  const std::filesystem::path Icons =
      std::filesystem::path(GetModuleFileNameStr()).parent_path().parent_path() / "share" / "icons";
  std::error_code Error;
  if (std::filesystem::is_directory(Icons / "hicolor", Error))
    Gtk::IconTheme::get_default()->append_search_path(Icons.string());
  Gtk::Window::set_default_icon_name(IW_APP_ID);
  SetDocumentFileUsedHook(AddToDesktopRecentFiles);
}

}  // namespace iw
