// Sending maps by mail: the attachment files of each map are written into a private folder of
// their own under the cache folder, and one new message with subject, body and attachments is
// handed to the desktop's mail client through xdg-email (an argument vector, no shell).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document/IWFilerBases.h"
#include "platform/EnumSets.h"

namespace iw {

class TMindMapStorage;

// The attachment formats: bit n is format kind n.
using TMailFormats = TEnumSet<TMindMapFormatKind>;
// The kinds the mail dialog offers, in the order they are written.
inline constexpr TMindMapFormatKind MailFormatOrder[] = {TMindMapFormatKind::mfkPdf,      TMindMapFormatKind::mfkPng,
                                                         TMindMapFormatKind::mfkSvg,      TMindMapFormatKind::mfkNative,
                                                         TMindMapFormatKind::mfkText,     TMindMapFormatKind::mfkHtml,
                                                         TMindMapFormatKind::mfkFreeMind, TMindMapFormatKind::mfkOpml};
// ".pdf", ".iwdx", ...; empty for a kind no attachment is made of.
std::string_view MailFormatExtension(TMindMapFormatKind Kind) noexcept;

struct TMailMessage {
  std::string Subject;
  std::string Body;
  std::vector<std::string> Attachments;
};

// The argument vector that hands Message to the mail client: "xdg-email --subject S --body B
// --attach F1 --attach F2 ...".
std::vector<std::string> MailClientArguments(const TMailMessage& Message);
// Starts xdg-email (found on PATH) with those arguments and returns without waiting for it; raises
// Exception when it cannot be started. The main loop watches the tool: when it ends with a failure
// within a few seconds, its message goes to the central exception handler (platform/Notices.h). A
// mail client that keeps it waiting longer is left running.
void SendToMailClient(const TMailMessage& Message);
// Hands a "mailto:" address (subject and all) to the mail client through xdg-email; fails like
// SendToMailClient. Anything but a mailto address raises at once.
void OpenMailAddress(const std::string& MailtoAddress);
// The mail tools started that the main loop still watches (a program without a window runs its
// main loop until none is left).
int PendingMailClients() noexcept;

// The folder under the cache folder that holds the per-message folders.
std::string MailAttachmentsRoot();
// Removes the per-message folders older than MaxAgeSeconds (a day by default); failures are
// ignored.
void CleanMailAttachments(int64_t MaxAgeSeconds = 24 * 60 * 60);

class TMindMapMailer {
 public:
  TMindMapMailer();

  // Hands the message over; SendToMailClient unless a test installs another.
  std::function<void(const TMailMessage&)> OnSend;

  // Writes the attachments of every storage into a fresh private folder and sends one message.
  // A storage that cannot be opened or a map that cannot be read stops the send with its error:
  // nothing is handed to the mail client then.
  void Send(const std::vector<TMindMapStorage*>& Storages, TMailFormats Formats,
            const std::vector<std::string>* SelectedGuids, double Scale);
  static void SendMindMap(TMindMapStorage& Storage, TMailFormats Formats, const std::vector<std::string>* SelectedGuids,
                          double Scale);

  // Name, else "Name_1", "Name_2", ... whichever is not among the names used in this message
  // (compared ignoring case).
  std::string MakeUniqueName(std::string_view Name) const;

  const std::vector<std::string>& Attachments() const noexcept { return FAttachments; }
  const std::string& Folder() const noexcept { return FFolder; }

 private:
  void WriteAttachments(TMindMapStorage& Storage, TMailFormats Formats, const std::vector<std::string>* SelectedGuids,
                        double Scale);

  std::vector<std::string> FUsedNames;
  std::vector<std::string> FAttachments;
  std::vector<std::string> FTitles;
  std::string FFolder;
};

}  // namespace iw
