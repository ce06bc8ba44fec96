// The feedback centre.
#include "foundation/FeedbackCenters.h"
#include "foundation/FoundationServices.h"
#include "platform/MainLoop.h"

#include <glib.h>

namespace iw {

double NowAsDateTime() {
  GDateTime* Now = g_date_time_new_now_local();
  if (!Now) return 0;
  // GLib gives the UTC offset in microseconds, so it is divided down to seconds: two hours east is
  // 7200000000, or 7200 s. Adding it to the UTC count yields local wall-clock seconds.
  double Seconds = double(g_date_time_to_unix(Now)) + double(g_date_time_get_utc_offset(Now)) / G_TIME_SPAN_SECOND +
                   double(g_date_time_get_microsecond(Now)) / 1e6;
  g_date_time_unref(Now);
  constexpr double UnixEpochAsDateTime = 25569;
  // 25569 is the number of days from 1899-12-30 to 1970-01-01. Local noon on 1970-01-02 is 129600
  // s, giving 25569 + 1.5 = 25570.5.
  return UnixEpochAsDateTime + Seconds / 86400;
}

TFeedbackItem::TFeedbackItem(std::string ATitle, std::string AMessage, TFeedbackKind AKind, std::string ADetail)
    : Detail(std::move(ADetail)),
      Message(std::move(AMessage)),
      Kind(AKind),
      Created(NowAsDateTime()),
      Title(std::move(ATitle)) {}

TFeedbackItem* TFeedbackCenter::AddFeedback(const std::string& Title, const std::string& Message, TFeedbackKind Kind,
                                            const std::string& Detail) {
  FHistory.push_front(std::make_unique<TFeedbackItem>(Title, Message, Kind, Detail));
  // The pointer survives the trimming below, which drops items from the other end, and later
  // insertions, because the deque moves only the owning pointers and not the items.
  TFeedbackItem* Item = FHistory.front().get();
  while (FHistory.size() > size_t(MaxFeedbackHistory)) FHistory.pop_back();
  if (OnChange) OnChange(*this);
  return Item;
}

void TFeedbackCenter::ShowFeedback(const std::string& Title, const std::string& Message, TFeedbackKind Kind,
                                   int DisplayTime) {
  TFeedbackItem Item(Title, Message, Kind, {});
  // Zero or a negative time leaves the default that the item's member initialiser has set.
  if (DisplayTime > 0) Item.DisplayTime = DisplayTime;
  ShowFeedbackItem(Item);
}

void TFeedbackCenter::ShowFeedbackItem(const TFeedbackItem& Item) {
  if (Delegate) Delegate->ShowFeedback(Item);
}

void TFeedbackCenter::HideFeedback() {
  if (Delegate) Delegate->HideFeedback();
}

void TFeedbackCenter::BeginProgress(const std::string& Text, int64_t Value) {
  // Without a delegate the call is dropped and not remembered, so a delegate registered midway
  // does not hear of a progress already begun.
  if (Delegate) Delegate->BeginProgress(Text, Value);
}

void TFeedbackCenter::SetProgressText(const std::string& Text, int64_t Value) {
  if (Delegate) Delegate->SetProgressText(Text, Value);
}

void TFeedbackCenter::EndProgress() {
  if (Delegate) Delegate->EndProgress();
}

TFeedbackCenter& FeedbackCenter() {
  AssertMainThread();
  return *FoundationServices().Feedback;
}

}  // namespace iw
