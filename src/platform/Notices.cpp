// Messages for the user from display-free code, and the central exception handler.
#include "platform/Notices.h"

#include "platform/MainLoop.h"
#include "platform/ProgramHooks.h"
#include "platform/SysUtils.h"

namespace iw {

// Never destroyed, so that objects torn down at exit can still report.
namespace {
TNoticeHandler& NoticeHandler() {
  AssertMainThread();
  static auto* Handler = new TNoticeHandler;
  return *Handler;
}
std::vector<TNotice>& Pending() {
  AssertMainThread();
  static auto* List = new std::vector<TNotice>;
  return *List;
}
TExceptionHandler& ExceptionHandlerRef() {
  AssertMainThread();
  static auto* Handler = new TExceptionHandler;
  return *Handler;
}
}  // namespace

void SetNoticeHandler(TNoticeHandler Handler) {
  NoteHookInstalled("SetNoticeHandler", static_cast<bool>(Handler));
  NoticeHandler() = std::move(Handler);
  if (!NoticeHandler()) return;
  std::vector<TNotice> Kept = std::move(Pending());
  Pending().clear();
  // a copy: the handler may replace itself while a message box is open
  TNoticeHandler Show = NoticeHandler();
  for (const TNotice& N : Kept) Show(N);
}

void ShowNotice(TNoticeKind Kind, const std::string& Text) {
  TNotice N{Kind, Text};
  if (TNoticeHandler Show = NoticeHandler()) {
    Show(N);
    return;
  }
  Pending().push_back(std::move(N));
}

std::vector<TNotice> TakePendingNotices() {
  std::vector<TNotice> Result = std::move(Pending());
  Pending().clear();
  return Result;
}

void SetExceptionHandler(TExceptionHandler Handler) {
  NoteHookInstalled("SetExceptionHandler", static_cast<bool>(Handler));
  ExceptionHandlerRef() = std::move(Handler);
}

std::string ExceptionMessage(std::exception_ptr E) {
  try {
    std::rethrow_exception(E);
  } catch (const std::exception& Ex) {
    return Ex.what();
  } catch (...) {
    return "Unknown error";
  }
}

void HandleException(std::exception_ptr E) noexcept {
  if (!E) return;
  try {
    if (TExceptionHandler Handler = ExceptionHandlerRef()) {
      Handler(E);
      return;
    }
    try {
      std::rethrow_exception(E);
    } catch (const EAbort&) {
      return;
    } catch (...) {
      // Every other failure is shown by the notice below.
    }
    ShowNotice(TNoticeKind::nkError, ExceptionMessage(E));
  } catch (...) {
    // the handler itself failed; there is nobody left to tell
  }
}

}  // namespace iw
