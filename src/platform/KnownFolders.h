// The user's folders as the XDG base-directory and user-dirs conventions name them. Read from the
// environment on every call (GLib caches its answers per process), so tests can move them with HOME
// and the XDG_* variables. Results carry no trailing "/".
#pragma once

#include <string>

namespace iw {

// $HOME, else the home folder of the user's password entry.
std::string GetHomeDir();
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
std::string GetUserDataDir();
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::string GetUserConfigDir();
// $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache.
std::string GetUserCacheDir();
// XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (a "$HOME/..." or absolute value), else
// $HOME/Documents, the default that xdg-user-dirs would have chosen.
std::string GetUserDocumentsDir();
// $TMPDIR when it is an absolute path, else /tmp.
std::string GetTempDir();

}  // namespace iw
