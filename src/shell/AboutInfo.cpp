// The texts and addresses of the About page and the application menu.
#include "shell/AboutInfo.h"

#include <glib.h>

#include <algorithm>

#include "foundation/VersRes.h"
#include "platform/SysUtils.h"

namespace iw {

// Only a missing version resource turns into the fallback text; other exceptions reach the caller.
std::string VersionTextOf(const std::string& FileName) {
  TVersionRes Version;
  try {
    Version.SetFileName(FileName);
  } catch (const ENoVersionResource&) {
    return "No version information available";
  }
  return Version.GetVersionText();
}

std::string AppStyleText(bool SingleWindow) {
  return SingleWindow ? "Single Window Style" : "Multi Window Style";
}

std::string EditionText() {
  return "Desktop Edition";
}

std::string CopyrightText(int CurrentYear) {
  return Format(
      "Copyright \xC2\xA9 %d-%d Halvorn Tools. All rights reserved.\n"
      "\n"
      "Ideaweave is built with GTK, GLib, cairo, pango, librsvg, gdk-pixbuf, SQLite, libzip, zlib, libpng, "
      "libjpeg, libcurl and Hunspell, each under its own licence. Icons: Tabler Icons (MIT), Fluent UI Emoji "
      "(MIT), Simple Icons (CC0) and Apache-2.0 licensed pictures.",
      CopyrightFirstYear, std::max(CurrentYear, CopyrightFirstYear));
}

int CurrentYear() {
  GDateTime* Now = g_date_time_new_now_local();
  if (!Now) return CopyrightFirstYear;
  const int Year = g_date_time_get_year(Now);
  g_date_time_unref(Now);
  return Year;
}

// Works byte by byte and keeps only the unreserved characters of URIs, so a blank becomes %20 and
// a UTF-8 "é" becomes %C3%A9.
std::string EscapeUriComponent(std::string_view Text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Out;
  for (const char C : Text) {
    // A plain char may be signed; bytes from 0x80 up would then be negative and index outside Hex.
    const auto B = static_cast<unsigned char>(C);
    if ((B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z') || (B >= '0' && B <= '9') || B == '-' || B == '.' ||
        B == '_' || B == '~') {
      Out += C;
    } else {
      Out += '%';
      Out += Hex[B >> 4];
      Out += Hex[B & 15];
    }
  }
  return Out;
}

std::string FeedbackMailAddress(std::string_view FileDescription, std::string_view VersionText, bool SingleWindow) {
  // Description "App", version "1.2" and single window give "App 1.2.SW - information", which the
  // escaping turns into "App%201.2.SW%20-%20information".
  const std::string Subject = Format("%s %s.%s - information", std::string(FileDescription), std::string(VersionText),
                                     SingleWindow ? "SW" : "MW");
  return "mailto:" + std::string(SupportMailAddress) + "?subject=" + EscapeUriComponent(Subject);
}

std::string ProgramFeedbackMailAddress(bool SingleWindow) {
  const TVersionRes& V = VersionRes();
  return FeedbackMailAddress(V.GetFileDescription(), V.GetVersionText(), SingleWindow);
}

}  // namespace iw
