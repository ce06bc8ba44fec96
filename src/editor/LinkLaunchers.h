// Opening what a topic points to with other programs: voice memos with the desktop's player and
// links into a PDF at a named destination or page. Nothing from a document reaches a shell: files
// open through the desktop's default handler, programs start with an argument vector, and an
// executable file never starts without the user's consent.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class TMindMapStorage;

// How links reach other programs; tests replace the members.
struct TLinkLaunchHooks {
  // Opens a file with the desktop's default handler; false on failure.
  std::function<bool(const std::string& FileName)> OpenFile;
  // Starts a program with these arguments (the first is the program); false on failure.
  std::function<bool(const std::vector<std::string>& Argv)> Spawn;
  // The program the desktop uses for a content type; empty when none.
  std::function<std::string(std::string_view ContentType)> FindProgram;
  // Asks the user whether an executable file may be started; none installed refuses.
  std::function<bool(const std::string& FileName)> ConfirmExecutable;
};
TLinkLaunchHooks& LinkLaunchHooks();
// Restores the desktop's handlers.
void ResetLinkLaunchHooks();

// A file that would run as a program when opened: marked executable, a launcher, installer,
// shortcut or script by its extension (blanks and dots after it ignored), or taken for one by the
// desktop's content type guess from its name or first bytes.
bool IsExecutableFile(const std::string& FileName);
// Opens a linked file; an executable one only after ConfirmExecutable agreed.
bool OpenLinkedFile(const std::string& FileName);

// Plays a topic's voice memo ("cloud://" relative to the document, or a storage scheme relative to
// its provider's folder). Every failure is one error notice "Cannot play back" and a silent abort.
void PlayVoiceMemoLink(std::string_view Link, const TMindMapStorage* Storage);
void PlayAudioFile(const std::string& FileName);

// Opens a topic's web address: a link into a PDF at its destination, a link into the product's
// former web site at the page's current address, an existing file (a path or a "file:" address) as
// a linked file, so an executable one only with consent, and http, https and mailto addresses with
// the desktop's default handler; every other kind is refused. Why it failed; "" when opened.
std::string OpenTopicUrl(const std::string& Url);

// A place inside a PDF that a link may name.
enum class TPdfDestinationKind : uint8_t { pdkPage, pdkNamed };
struct TPdfDestination {
  TPdfDestinationKind Kind = TPdfDestinationKind::pdkPage;
  std::string Value;  // the page number, or the destination's name
  bool operator==(const TPdfDestination&) const = default;
};
// "page=N" (N a positive number of at most nine digits) or "nameddest=NAME" (at most 128 letters,
// digits, "_", "-", ".", ":", the first a letter, digit or "_"); keys ignore case. Nothing else.
std::optional<TPdfDestination> ParsePdfDestination(std::string_view Text);
// The argument vector that starts the PDF viewer Program (a path or a bare name) at Destination;
// empty when the viewer is not known to take that kind of destination.
std::vector<std::string> PdfViewerArguments(const std::string& Program, const TPdfDestination& Destination,
                                            const std::string& PdfFile);

// A link into a PDF (a "file:" address or a path followed by "#" or "?" and a destination):
// true when a program was started for it; false leaves the link to the caller.
bool OpenPdfLink(std::string_view Link);
// Starts the desktop's PDF viewer at Destination when it is one it takes, else opens the file as
// it is; false for a missing file, a blank destination or when no viewer is registered.
bool OpenPdfAtDestination(const std::string& PdfFile, const std::string& Destination);
// The file that a path into a PDF names: Path without the "#" or "?" and what follows ".pdf";
// Path itself when it names no place inside a PDF.
std::string PdfLinkFile(std::string_view Path);
// Whether a topic's web address names a local file (a path or a "file:" address; the place inside a
// PDF is no part of its name) that is not there. Other addresses are never taken for gone.
bool UrlTargetGone(const std::string& Url);
// Splits a "file:" address into its decoded path and its fragment or query (with "#" or "?").
bool CrackFileUrl(std::string_view Url, std::string& Path, std::string& Extra);

}  // namespace iw
