// The multi-window form's feedback router: which editor window shows a notice, hiding in all of
// them, and no progress.
#include "shell/FeedbackRouters.h"

#include <gtest/gtest.h>

using namespace iw;

namespace {

// Checks which window a notice reaches, using windows that record each message and count each
// hide. The router asks a callback for the current window list, and a feedback centre forwards to
// it through Delegate, so a call travels from the centre through the router into the records that
// the tests compare.
class TWindow : public IFeedbackWindow {
 public:
  explicit TWindow(std::string AName) : Name(std::move(AName)) {}
  bool IsActiveWindow() const override { return Active; }
  void ShowFeedback(const TFeedbackItem& Item) override { Shown.push_back(Item.Message); }
  void HideFeedback() override { ++Hides; }
  std::string Name;
  bool Active = false;
  std::vector<std::string> Shown;
  int Hides = 0;
};

TEST(FeedbackRouter, TheActiveEditorWindowElseTheFirstElseNone) {
  TWindow A("A"), B("B"), C("C");
  const struct {
    const char* Name;
    std::vector<TWindow*> Windows;
    TWindow* Active;  // the editor window that is active; nullptr while another window is
    TWindow* Target;
  } Cases[] = {
      {"the active editor window", {&A, &B, &C}, &B, &B},
      {"another window is active (a dialog)", {&A, &B, &C}, nullptr, &A},
      {"one window", {&C}, nullptr, &C},
      {"no editor window (shutdown)", {}, nullptr, nullptr},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The three windows serve all rows, so the flag and the messages left by the previous row are
    // reset first. With Active null no window matches, and all three count as inactive.
    for (TWindow* W : {&A, &B, &C}) {
      W->Active = W == Case.Active;
      W->Shown.clear();
    }
    // A vector of TWindow pointers does not convert to a vector of interface pointers, so the list
    // is rebuilt element by element.
    TFeedbackRouter Router([&] { return std::vector<IFeedbackWindow*>(Case.Windows.begin(), Case.Windows.end()); });
    EXPECT_EQ(Router.FindTargetWindow(), static_cast<IFeedbackWindow*>(Case.Target));
    // Through the feedback centre, as the program raises notices.
    TFeedbackCenter Center;
    Center.Delegate = &Router;
    Center.ShowFeedback("Error", "No Topic selected", TFeedbackKind::fkWarning);
    // Silent windows are checked too: in the second row A holds the one message while B and C stay
    // empty.
    for (TWindow* W : {&A, &B, &C})
      EXPECT_EQ(W->Shown, W == Case.Target ? std::vector<std::string>{"No Topic selected"} : std::vector<std::string>{})
          << W->Name;
  }
}

TEST(FeedbackRouter, HidesInEveryEditorWindowAndShowsNoProgress) {
  TWindow A("A"), B("B");
  TFeedbackRouter Router([&] { return std::vector<IFeedbackWindow*>{&A, &B}; });
  TFeedbackCenter Center;
  Center.Delegate = &Router;
  Center.HideFeedback();
  EXPECT_EQ(A.Hides, 1);
  EXPECT_EQ(B.Hides, 1);
  Center.BeginProgress("Exporting", 5);
  Center.SetProgressText("Still exporting", 6);
  Center.EndProgress();
  EXPECT_TRUE(A.Shown.empty());
  EXPECT_TRUE(B.Shown.empty());
  // Still the one hide per window from above: ending the progress added none.
  EXPECT_EQ(A.Hides + B.Hides, 2);
}

}  // namespace
