// The feedback delegate of the multi-window form, where no single window shows the notices: each
// notice goes to one editor window (the active one, else the first), a hide reaches all of them,
// and progress is not shown.
#pragma once

#include <functional>
#include <vector>

#include "foundation/FeedbackCenters.h"

namespace iw {

// An editor window as the router sees it.
class IFeedbackWindow {
 public:
  virtual ~IFeedbackWindow() = default;
  // The window the user works in (it has the keyboard, or a menu of it runs a command).
  virtual bool IsActiveWindow() const = 0;
  virtual void ShowFeedback(const TFeedbackItem& Item) = 0;
  virtual void HideFeedback() = 0;
};

class TFeedbackRouter : public IFeedbackProgressDelegate {
 public:
  // Windows: the editor windows in the order they were opened.
  explicit TFeedbackRouter(std::function<std::vector<IFeedbackWindow*>()> Windows);

  // The active editor window, else the first one (while a dialog of the program is active, say);
  // nullptr when there is none (during shutdown).
  IFeedbackWindow* FindTargetWindow() const;

  void HideFeedback() override;
  void EndProgress() override {}
  // Dropped when there is no editor window.
  void ShowFeedback(const TFeedbackItem& Item) override;
  void BeginProgress(const std::string&, int64_t) override {}
  void SetProgressText(const std::string&, int64_t) override {}

 private:
  std::function<std::vector<IFeedbackWindow*>()> FWindows;
};

}  // namespace iw
