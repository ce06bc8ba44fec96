// The feedback router.
#include "shell/FeedbackRouters.h"

#include <algorithm>

namespace iw {

// The function is kept, not its result: each notice or hide asks for the windows anew, so no
// window pointer is held between calls.
TFeedbackRouter::TFeedbackRouter(std::function<std::vector<IFeedbackWindow*>()> Windows)
    : FWindows(std::move(Windows)) {}

IFeedbackWindow* TFeedbackRouter::FindTargetWindow() const {
  // Held in a local because the search's iterators must all come from one vector.
  const std::vector<IFeedbackWindow*> Windows = FWindows();
  auto Active = std::find_if(Windows.begin(), Windows.end(), [](IFeedbackWindow* W) { return W->IsActiveWindow(); });
  if (Active != Windows.end()) return *Active;
  return Windows.empty() ? nullptr : Windows.front();
}

void TFeedbackRouter::HideFeedback() {
  // Unlike a notice, this goes to inactive windows too, since an earlier notice may be showing in
  // one.
  for (IFeedbackWindow* W : FWindows()) W->HideFeedback();
}

void TFeedbackRouter::ShowFeedback(const TFeedbackItem& Item) {
  if (IFeedbackWindow* Target = FindTargetWindow()) Target->ShowFeedback(Item);
}

}  // namespace iw
