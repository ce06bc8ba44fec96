// Opening what a topic points to with other programs: voice memos with the desktop's player and
// links into a PDF at a named destination or page. Nothing from a document reaches a shell: files
// open through the desktop's default handler, programs start with an argument vector, and an
// executable file never starts without the user's consent.
#pragma once

#include <functional>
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

// A file that would run as a program when opened: marked executable, or a launcher or script by
// its extension.
bool IsExecutableFile(const std::string& FileName);
// Opens a linked file; an executable one only after ConfirmExecutable agreed.
bool OpenLinkedFile(const std::string& FileName);

// Plays a topic's voice memo ("cloud://" relative to the document, or a storage scheme relative to
// its provider's folder). Every failure is one error notice "Cannot play back" and a silent abort.
void PlayVoiceMemoLink(std::string_view Link, const TMindMapStorage* Storage);
void PlayAudioFile(const std::string& FileName);

// A link into a PDF (a "file:" address or a path followed by "#" or "?" and a destination):
// true when a program was started for it; false leaves the link to the caller.
bool OpenPdfLink(std::string_view Link);
bool OpenPdfAtDestination(const std::string& PdfFile, const std::string& Destination);
// Splits a "file:" address into its decoded path and its fragment or query (with "#" or "?").
bool CrackFileUrl(std::string_view Url, std::string& Path, std::string& Extra);

}  // namespace iw
