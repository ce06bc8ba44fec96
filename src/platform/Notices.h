// Messages that display-free code has for the user (a settings file that cannot be read, a folder
// that cannot be created, an exception in work that runs on its own), handed to whatever shows them.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace iw {

enum class TNoticeKind : unsigned char { nkInformation, nkError };

struct TNotice {
  TNoticeKind Kind = TNoticeKind::nkInformation;
  std::string Text;
};

// Shows one notice (the GUI installs a handler that opens a message box and returns when it is
// closed). Until a handler is installed, notices are kept so that a caller can fetch them.
using TNoticeHandler = std::function<void(const TNotice& Notice)>;

// Installs (or, with nullptr, removes) the handler; notices kept so far are handed to it at once.
void SetNoticeHandler(TNoticeHandler Handler);
void ShowNotice(TNoticeKind Kind, const std::string& Text);
// The notices kept while no handler was installed, oldest first; the list is emptied.
std::vector<TNotice> TakePendingNotices();

// The central handler for exceptions that leave work nobody waits for (posted calls, timer ticks):
// the GUI installs one that shows the message in an error box. By default EAbort is ignored and
// any other exception becomes an error notice.
using TExceptionHandler = std::function<void(std::exception_ptr E)>;
void SetExceptionHandler(TExceptionHandler Handler);
// Never throws.
void HandleException(std::exception_ptr E) noexcept;

// The message of an exception as the user sees it ("Unknown error" for foreign types).
std::string ExceptionMessage(std::exception_ptr E);

}  // namespace iw
