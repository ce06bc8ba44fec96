// The small window shown while the PDF toolkit reads a PDF's bookmarks: the toolkit runs on a
// worker thread, so the window keeps painting and the rest of the program waits in its modal loop.
#pragma once

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exchange/PdfConverters.h"
#include "foundation/gui/FormEx.h"
#include "foundation/gui/SmallControlWidgets.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"

namespace iw {

// How long the toolkit may run before it counts as failed and is killed.
inline constexpr std::chrono::milliseconds PdfToolTimeOut{20000};

// The worker: Work runs the tool of Parameters (an argument vector, the program first) and waits for
// it at most TimeOut, then the worker reports once to Report on the UI thread: whether the tool ended successfully
// in time, and the message of an exception that stopped the worker (empty for none). Destroying the
// worker waits for its thread.
class TPdfThread {
 public:
  using TReport = std::function<void(bool Success, const std::string& Error)>;
  TPdfThread(std::vector<std::string> Parameters, std::chrono::milliseconds TimeOut, TPdfToolRunner Work,
             TPostTarget& Target, TReport Report);
  ~TPdfThread();
  TPdfThread(const TPdfThread&) = delete;
  TPdfThread& operator=(const TPdfThread&) = delete;

 private:
  TSerialQueue FWork;
};

class TPdfProgressForm : public TFormEx {
 public:
  // Work is what runs on the worker thread.
  TPdfProgressForm(std::vector<std::string> Parameters, std::chrono::milliseconds TimeOut,
                   TPdfToolRunner Work = RunPdfToolDirectly);
  ~TPdfProgressForm() override;

  // Shows the window modally while the tool (Parameters[0]) runs; true when it ended successfully
  // within TimeOut. A worker stopped by an exception closes the window with false, and its message
  // is shown then.
  static bool RunTool(const std::vector<std::string>& Parameters, std::chrono::milliseconds TimeOut = PdfToolTimeOut);

  bool Finished() const noexcept { return FFinished; }
  bool Success() const noexcept { return FSuccess; }
  // The message of an exception that stopped the worker; empty for none.
  const std::string& Error() const noexcept { return FError; }
  // The plain themed panel that fills the borderless window and holds its controls.
  const TThemedPanel& Panel() const noexcept { return FPanel; }

  Gtk::Image Picture;
  Gtk::Label HintLabel;
  Gtk::ProgressBar ProgressBar;

 protected:
  void DoShow() override;

 private:
  void StartWorker();
  void WorkerDone(bool Success, const std::string& Error);

  std::vector<std::string> FParameters;
  std::chrono::milliseconds FTimeOut;
  TPdfToolRunner FWork;
  bool FShown = false;
  bool FFinished = false;
  bool FSuccess = false;
  std::string FError;
  TThemedPanel FPanel{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FColumn{Gtk::ORIENTATION_VERTICAL};
  sigc::connection FStartTimer;
  sigc::connection FPulseTimer;
  // Declared before the worker: the worker's thread has ended before the target goes.
  TPostTarget FTarget;
  std::unique_ptr<TPdfThread> FWorker;
};

// Runs the PDF toolkit behind the progress window from now on.
void InstallPdfProgressWindow();

}  // namespace iw
