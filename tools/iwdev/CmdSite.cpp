// iwdev export-site and export-ical: the web site zip of a map (with the maps it links to) and the
// iCalendar file of its dated topics, through the program's own exporters.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "IwDev.h"
#include "MapDocuments.h"
#include "exchange/CalendarExporters.h"
#include "exchange/HtmlExporters.h"
#include "foundation/FileUtil.h"
#include "model/document/IWMindMaps.h"
#include "storage/ExternalProviders.h"

namespace {

using namespace iw;

int Fail(const char* Command, std::string Message, int Code = 1) {
  std::replace(Message.begin(), Message.end(), '\r', '\n');
  std::fprintf(stderr, "iwdev %s: %s\n", Command, Message.c_str());
  return Code;
}

std::string AbsolutePath(const std::string& Path) {
  if (char* Real = ::realpath(Path.c_str(), nullptr)) {
    std::string R = Real;
    std::free(Real);
    return R;
  }
  return Path;
}

// Prints {"pages":n,"files":n,"warnings":[...]}: the pages of the site, every file of the zip and
// the warning lines.
int ExportSite(const iwdev::TArgs& Args) {
  if (Args.size() != 2) return iwdev::UsageError("export-site");
  try {
    devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
    const std::string File = AbsolutePath(Args[0]);
    // A folder provider on the map's folder, as the editor has for a document it opened there.
    TExternalProvider Provider(TProviderKind::pkLocal, ExtractFilePath(File));
    THtmlExportOptions Options;
    THtmlExporter Exporter(&Provider, Options);
    Exporter.Export(File, Args[1]);
    int Pages = 0;
    for (const auto& Map : Exporter.Maps()) Pages += Map->HasPage() ? 1 : 0;
    devtool::TJson J;
    J.Open('{');
    J.Key("pages");
    J.Int(Pages);
    J.Key("warnings");
    J.Open('[');
    for (const std::string& Line : Exporter.Warnings()) J.Str(Line);
    J.Close(']');
    J.Close('}');
    std::printf("%s\n", J.Out.c_str());
    return 0;
  } catch (const std::exception& E) {
    return Fail("export-site", E.what());
  }
}

// Prints {"events":n}. Without --all-day the events last an hour from --hour (9 unless given);
// --alert sets the days of the alarm before each event (1 unless given, 0 for none).
int ExportIcal(const iwdev::TArgs& Args) {
  std::vector<std::string> Files;
  TCalendarExportChoices Choices;
  Choices.AllDay = false;
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    if (A == "--all-day") {
      Choices.AllDay = true;
    } else if (A == "--hour" || A == "--alert") {
      int Value = 0;
      if (I + 1 >= Args.size() || !TryStrToInt(Args[I + 1], Value) || Value < 0 || (A == "--hour" && Value > 22))
        return Fail("export-ical", A + " needs a number (hours 0 to 22)", 2);
      (A == "--hour" ? Choices.Hour : Choices.AlertDays) = Value;
      ++I;
    } else if (A.starts_with("--")) {
      return Fail("export-ical", "unknown option: " + A, 2);
    } else {
      Files.push_back(A);
    }
  }
  if (Files.size() != 2) return iwdev::UsageError("export-ical");
  try {
    devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
    devtool::TOpenDocument Doc(Files[0]);
    const std::string Title = FileNameWithoutExt(Files[0]);
    const std::optional<std::string> Text = CalendarText(Doc.Map, Title, Choices, CalendarTimeStamp());
    if (!Text) return Fail("export-ical", "No topics with a date found");
    WriteFileAtomic(Files[1], *Text);
    int Events = 0;
    for (size_t Pos = 0; (Pos = Text->find("BEGIN:VEVENT", Pos)) != std::string::npos; ++Pos) ++Events;
    std::printf("{\"events\":%d}\n", Events);
    return 0;
  } catch (const std::exception& E) {
    return Fail("export-ical", E.what());
  }
}

iwdev::TRegister SiteReg("export-site", "MAP OUT.zip  (the web site of the map and the maps it links to)", ExportSite);
iwdev::TRegister IcalReg("export-ical", "MAP OUT.ics [--all-day] [--hour H] [--alert DAYS]", ExportIcal);

}  // namespace
