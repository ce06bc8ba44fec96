// The program-wide outlet for short notices that need no answer and for progress reports, shown by
// one registered delegate, with a history of the last 50 notices.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace iw {

// Kinds of a notice.
enum class TFeedbackKind : uint8_t { fkInformation, fkWarning, fkError };

inline constexpr int DefaultFeedbackDisplayTime = 6000;  // ms
inline constexpr int MaxFeedbackHistory = 50;

class TFeedbackItem {
 public:
  TFeedbackItem(std::string ATitle, std::string AMessage, TFeedbackKind AKind, std::string ADetail);

  int DisplayTime = DefaultFeedbackDisplayTime;  // ms the notice stays visible
  std::string Detail;                            // kept with history entries; empty for transient notices
  std::string Message;
  TFeedbackKind Kind = TFeedbackKind::fkInformation;
  double Created = 0;  // local time at construction, in days since 1899-12-30
  std::string Title;
};

// The receiver that shows notices and progress (the main window, or a router to the active editor
// window). The 64-bit value of the progress calls is passed through and ignored.
class IFeedbackProgressDelegate {
 public:
  virtual ~IFeedbackProgressDelegate() = default;
  virtual void HideFeedback() = 0;
  virtual void EndProgress() = 0;
  // Item belongs to the caller and may be freed right after the call.
  virtual void ShowFeedback(const TFeedbackItem& Item) = 0;
  virtual void BeginProgress(const std::string& Text, int64_t Value) = 0;
  virtual void SetProgressText(const std::string& Text, int64_t Value) = 0;
};

class TFeedbackCenter {
 public:
  TFeedbackCenter() = default;
  TFeedbackCenter(const TFeedbackCenter&) = delete;
  TFeedbackCenter& operator=(const TFeedbackCenter&) = delete;

  // Not owned; set and cleared by whoever registers itself (it clears it before it goes away).
  IFeedbackProgressDelegate* Delegate = nullptr;
  // Fired after the history changed.
  std::function<void(TFeedbackCenter& Sender)> OnChange;

  // Adds a notice at the front of the history (dropping the oldest beyond 50) without showing it.
  // The history keeps owning the item; it stays valid until 50 newer items have been added.
  TFeedbackItem* AddFeedback(const std::string& Title, const std::string& Message, TFeedbackKind Kind,
                             const std::string& Detail = {});
  // Shows a transient notice that does not enter the history; DisplayTime <= 0 means 6000 ms.
  void ShowFeedback(const std::string& Title, const std::string& Message, TFeedbackKind Kind, int DisplayTime = 0);
  // Hands the item to the delegate; nothing without one.
  void ShowFeedbackItem(const TFeedbackItem& Item);
  void HideFeedback();
  // Progress, forwarded to the delegate when there is one.
  void BeginProgress(const std::string& Text, int64_t Value = 0);
  void SetProgressText(const std::string& Text, int64_t Value = 0);
  void EndProgress();

  // Newest first.
  const std::deque<std::unique_ptr<TFeedbackItem>>& History() const noexcept { return FHistory; }

 private:
  std::deque<std::unique_ptr<TFeedbackItem>> FHistory;
};

// The program-wide centre, made on first use.
TFeedbackCenter& FeedbackCenter();

// The local time now in days since 1899-12-30 (the date-time form stored in documents).
double NowAsDateTime();

}  // namespace iw
