// iwdev report and mail: the outline report as a PDF file, and a map handed to the mail client
// (the xdg-email found on PATH) with its attachments, both through the program's own code.
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "IwDev.h"
#include "MapDocuments.h"
#include "exchange/IWMailers.h"
#include "exchange/MindMapReporters.h"
#include "foundation/FileUtil.h"
#include "platform/Notices.h"
#include "storage/ExternalProviders.h"

namespace {

using namespace iw;

int Fail(const char* Command, const std::string& Error, int Code = 2) {
  std::fprintf(stderr, "iwdev %s: %s\n", Command, Error.c_str());
  return Code;
}

int Report(const iwdev::TArgs& Args) {
  std::vector<std::string> Files;
  TPdfOutlineOptions Options;
  Options.Options = {TOutlineOption::ooShowHierarchy, TOutlineOption::ooFilterShowHidden};
  Options.UsePrinterPaper = false;
  Options.Output = TReportOutput::roPdfFile;
  for (size_t I = 0; I < Args.size(); ++I) {
    if (Args[I] == "--notes") {
      Options.Options.Include(TOutlineOption::ooShowNote);
    } else if (Args[I] == "--paper") {
      if (I + 1 >= Args.size()) return Fail("report", "--paper needs a value");
      if (!PageFormatFromName(Args[++I], Options.PageFormat)) return Fail("report", "unknown paper: " + Args[I]);
    } else if (Args[I].starts_with("--")) {
      return Fail("report", "unknown option: " + Args[I]);
    } else {
      Files.push_back(Args[I]);
    }
  }
  if (Files.size() != 2) return iwdev::UsageError("report");
  Options.FileName = Files[1];
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  devtool::TOpenDocument Doc(Files[0]);
  const TFloatPoint Page = PageFormatPoints(Options.PageFormat);
  TMindMapReporter Reporter(Doc.Map, Options);
  Reporter.Render(Page, TMindMapReporter::ContentWithMargin(Page));
  Reporter.WritePdf(Options.FileName, Page);
  std::printf("{\"pages\":%d,\"width\":%g,\"height\":%g,\"unknownGlyphs\":%s}\n", Reporter.PageCount(), Page.X, Page.Y,
              Reporter.UnknownGlyphs() ? "true" : "false");
  return 0;
}

// Sends the native document and a PDF of the map; prints the attachments as JSON.
int Mail(const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("mail");
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  std::string File = Args[0];
  if (char* Real = realpath(File.c_str(), nullptr)) {
    File = Real;
    std::free(Real);
  }
  TExternalProvider Provider(TProviderKind::pkLocal, ExtractFilePath(File));
  std::unique_ptr<TMindMapStorage> Storage = Provider.OpenStorage(File);
  TMindMapMailer Mailer;
  Mailer.Send({Storage.get()}, {TMindMapFormatKind::mfkNative, TMindMapFormatKind::mfkPdf}, nullptr, 1);
  // The program's main loop watches the mail tool; here nothing else runs meanwhile.
  while (PendingMailClients() > 0) g_main_context_iteration(nullptr, TRUE);
  for (const TNotice& Notice : TakePendingNotices())
    if (Notice.Kind == TNoticeKind::nkError) return Fail("mail", Notice.Text, 1);
  devtool::TJson Json;
  Json.Open('{');
  Json.Key("attachments");
  Json.Open('[');
  for (const std::string& A : Mailer.Attachments()) Json.Str(A);
  Json.Close(']');
  Json.Close('}');
  std::printf("%s\n", Json.Out.c_str());
  return 0;
}

iwdev::TRegister ReportReg("report", "MAP OUT.pdf [--notes] [--paper A4|A3|A2|A1|Letter|...]", Report);
iwdev::TRegister MailReg("mail", "MAP", Mail);

}  // namespace
