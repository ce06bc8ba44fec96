# Run by `cmake --install` (see CMakeLists.txt), with CMAKE_INSTALL_PREFIX that of the install.
if(NOT IW_UPDATE_CACHES)
  # The desktop entry names the program by its full path, so that an install under a prefix outside
  # the user's PATH (/opt/...) still starts from the menu. The path is that of the install, not of
  # the configure step (`cmake --install --prefix` may change it).
  set(IW_INSTALL_BINDIR "${CMAKE_INSTALL_PREFIX}/${IW_BINDIR}")
  configure_file("${IW_DESKTOP_IN}" "${IW_STAGING}/${IW_APP_ID}.desktop" @ONLY)
  file(INSTALL "${IW_STAGING}/${IW_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/${IW_DATADIR}/applications")
  return()
endif()

# An install straight into a prefix (no DESTDIR) brings the desktop's caches of that prefix up to
# date, as a package's triggers do: the file types, the applications of each file type and the icon
# theme's index. A tool that is missing is skipped.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(_share "${CMAKE_INSTALL_PREFIX}/${IW_DATADIR}")
find_program(_mime update-mime-database)
find_program(_desktop update-desktop-database)
find_program(_icons gtk-update-icon-cache)
if(_mime)
  execute_process(COMMAND "${_mime}" "${_share}/mime")
endif()
if(_desktop)
  execute_process(COMMAND "${_desktop}" -q "${_share}/applications")
endif()
if(_icons)
  execute_process(COMMAND "${_icons}" -q -t -f "${_share}/icons/hicolor")
endif()
