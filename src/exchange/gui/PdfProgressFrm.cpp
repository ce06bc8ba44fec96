// The PDF toolkit's progress window and its worker thread.
#include "exchange/gui/PdfProgressFrm.h"

#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>

#include "exchange/PdfConverters.h"
#include "foundation/Localization.h"
#include "foundation/gui/CondMsgDlg.h"
#include "platform/Notices.h"
#include "platform/Processes.h"
#include "platform/Screen.h"

namespace iw {

namespace {

constexpr int PictureSize = 96;
constexpr int PanelBorder = 4;
// Used on both sides of the progress bar and again in the width calculation of the window, which
// must stay in step.
constexpr int LabelMargin = 32;
// The window is painted before the tool starts.
constexpr unsigned StartDelayMs = 20;
constexpr unsigned PulseMs = 100;

}  // namespace

// ---- Worker

TPdfThread::TPdfThread(std::vector<std::string> Parameters, std::chrono::milliseconds TimeOut, TPdfToolRunner Work,
                       TPostTarget& Target, TReport Report) {
  // The job owns its parameters, the tool function and the report, so the constructor's arguments
  // may go. Target is only referenced and must outlive the worker.
  FWork.Post([Parameters = std::move(Parameters), TimeOut, Work = std::move(Work), &Target,
              Report = std::move(Report)](std::stop_token) {
    bool Success = false;
    std::string Error;
    try {
      Success = Work(Parameters, TimeOut);
    } catch (...) {
      Error = ExceptionMessage(std::current_exception());
      // An empty error text means that no exception occurred, so an exception without a message
      // needs some text to count as one.
      if (Error.empty()) Error = "?";
    }
    // Only this posted call touches the form, and it runs on the UI thread. The results are copied
    // into it because the worker's locals are gone by then.
    Target.Post([Report, Success, Error] { Report(Success, Error); });
  });
}

TPdfThread::~TPdfThread() {
  // The tool runs at most its time-out, so this wait ends.
  FWork.Wait();
}

// ---- Window

TPdfProgressForm::TPdfProgressForm(std::vector<std::string> Parameters, std::chrono::milliseconds TimeOut,
                                   TPdfToolRunner Work)
    : TFormEx("TPdfProgressForm"), FParameters(std::move(Parameters)), FTimeOut(TimeOut), FWork(std::move(Work)) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetPosition(TPosition::poOwnerFormCenter);
  // The window refuses to close until WorkerDone has set FFinished, so the modal loop cannot end
  // while the tool is running.
  OnCloseQuery = [this] { return FFinished; };

  FPanel.set_border_width(static_cast<guint>(ScaleToScreen(PanelBorder)));
  // The theme's PDF picture, else its document picture.
  const auto Theme = Gtk::IconTheme::get_default();
  Picture.set_from_icon_name(Theme && Theme->has_icon("application-pdf") ? "application-pdf" : "x-office-document",
                             Gtk::ICON_SIZE_DIALOG);
  Picture.set_pixel_size(ScaleToScreen(PictureSize));
  Picture.set_size_request(ScaleToScreen(PictureSize), ScaleToScreen(PictureSize));
  HintLabel.set_text(Translate("loading_pdf_bookmarks_progress_hint", "Extracting bookmarks from pdf…"));
  auto Css = Gtk::CssProvider::create();
  Css->load_from_data("label { font-size: 12pt; }");
  HintLabel.get_style_context()->add_provider(Css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  HintLabel.set_justify(Gtk::JUSTIFY_CENTER);
  // With one pulse every 100 ms, 20 steps of 0.05 move the block along the bar in about two
  // seconds.
  ProgressBar.set_pulse_step(0.05);
  ProgressBar.set_margin_start(ScaleToScreen(LabelMargin));
  ProgressBar.set_margin_end(ScaleToScreen(LabelMargin));
  FColumn.set_valign(Gtk::ALIGN_CENTER);
  FColumn.set_spacing(ScaleToScreen(8));
  FColumn.pack_start(HintLabel, Gtk::PACK_SHRINK);
  FColumn.pack_start(ProgressBar, Gtk::PACK_SHRINK);
  FPanel.pack_start(Picture, Gtk::PACK_SHRINK);
  FPanel.pack_start(FColumn, Gtk::PACK_EXPAND_WIDGET);
  pack_start(FPanel, Gtk::PACK_EXPAND_WIDGET);

  // The window grows for a longer text, never shrinks below its own size.
  int Min = 0, Natural = 0;
  HintLabel.get_preferred_width(Min, Natural);
  // Margins, picture and borders take 2 * 32 + 96 + 2 * 4 = 168 units, so at a screen scale of 1 a
  // text up to 236 wide fits into 404, and one of 300 gives a window of 468.
  const int Width = std::max(ScaleToScreen(404), Natural + 2 * ScaleToScreen(LabelMargin) + ScaleToScreen(PictureSize) +
                                                     2 * ScaleToScreen(PanelBorder));
  set_size_request(Width, ScaleToScreen(108));
  show_all_children();
}

// The timers go first, because their functions use this form.
TPdfProgressForm::~TPdfProgressForm() {
  FStartTimer.disconnect();
  FPulseTimer.disconnect();
  // Waits for the worker; its report, if still queued, is dropped with the target.
  FWorker.reset();
}

void TPdfProgressForm::DoShow() {
  TFormEx::DoShow();
  // Showing the window again must not start a second worker or second timers.
  if (FShown) return;
  FShown = true;
  FPulseTimer = Glib::signal_timeout().connect(
      [this] {
        ProgressBar.pulse();
        return true;
      },
      PulseMs);
  // Runs once: returning false removes the timer, while the pulse timer above returns true and
  // repeats until it is disconnected.
  FStartTimer = Glib::signal_timeout().connect(
      [this] {
        StartWorker();
        return false;
      },
      StartDelayMs);
}

void TPdfProgressForm::StartWorker() {
  try {
    FWorker =
        std::make_unique<TPdfThread>(FParameters, FTimeOut, FWork, FTarget,
                                     [this](bool Success, const std::string& Error) { WorkerDone(Success, Error); });
  } catch (...) {
    // No thread: the window must not wait for a report that never comes.
    WorkerDone(false, ExceptionMessage(std::current_exception()));
  }
}

// Ends the wait on the UI thread, after a report or a failed start. FFinished has to be set before
// the modal result, or OnCloseQuery would refuse the closing. The result is mrOk even on failure;
// callers read FSuccess and FError.
void TPdfProgressForm::WorkerDone(bool Success, const std::string& Error) {
  FPulseTimer.disconnect();
  FSuccess = Success && Error.empty();
  FError = Error;
  FFinished = true;
  SetModalResult(mrOk);
}

bool TPdfProgressForm::RunTool(const std::vector<std::string>& Parameters, std::chrono::milliseconds TimeOut) {
  std::string Error;
  bool Success = false;
  {
    // The inner block destroys the form, and so waits for the worker, before an error message is
    // shown. A tool that merely fails or times out gives false without a message.
    TPdfProgressForm Form(Parameters, TimeOut);
    Form.ShowModal();
    Success = Form.FSuccess;
    Error = Form.FError;
  }
  if (!Error.empty())
    CustomMessageDlg(
        Error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK},
        {.Caption = Translate("pdf_bookmark_extraction_fatal_error_caption", "Fatal pdf bookmark extraction error")});
  return Success;
}

void InstallPdfProgressWindow() {
  // The form itself runs its default Work, RunPdfToolDirectly, and not the runner installed here;
  // going through the installed one would open window after window.
  SetPdfToolRunner([](const std::vector<std::string>& Parameters, std::chrono::milliseconds TimeOut) {
    return TPdfProgressForm::RunTool(Parameters, TimeOut);
  });
}

}  // namespace iw
