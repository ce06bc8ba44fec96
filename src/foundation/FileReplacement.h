// Replacing a document file with a freshly written file beside it or elsewhere: by a move where the
// system can rename, else by copying into a replacement file beside the document that is then
// renamed over it, so that a failure at any step leaves the old document whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/SysUtils.h"

namespace iw {

class TRegistryHive;

// An operating-system error of a file replacement, with the system's message for the code.
class EOSError : public Exception {
 public:
  EOSError(int ACode, const std::string& AMessage) : Exception(AMessage), Code(ACode) {}
  int Code;
};
[[noreturn]] void RaiseOSError(int Code);

// How a replacement takes the new file: moved (renamed) onto the document when both lie on one
// file system, or copied (the new file stays where it is until the copy is in place, then goes).
bool UseMoveFileEx() noexcept;
void SetUseMoveFileEx(bool Value) noexcept;
// Reads the setting from Root followed by "\ExternalFiles", value "UseMoveFileEx", when it is
// text: the words True or False or a number (0 is false). Anything else keeps the setting.
void LoadFileReplacementSetting(TRegistryHive& Hive, std::string_view Root) noexcept;

// Puts Source in place of Target (which need not exist): 0 on success, else the errno value of the
// step that failed, EBUSY while another program holds Target locked. On failure Target is left as
// it was and Source is kept.
int ReplaceFile(const std::string& Source, const std::string& Target);
// The codes for which waiting may help: the document is held by another program, or its folder
// (a network share) is busy for the moment.
bool IsLockedFileError(int Code) noexcept;

// Puts a complete new document file Source in place of the document Target through ReplaceFile:
// true once it is there, false when the user gave up waiting for a document held by another
// program (Source is kept then); other failures raise EOSError. Saves of documents go through this,
// so that the user can wait for a held document instead of losing the save. The program installs
// the waiting (the "Saving Mind Map" window); without it a held document fails at once with EOSError.
bool ReplaceDocumentFile(const std::string& Source, const std::string& Target);
using TReplaceFileWaiting = std::function<bool(const std::string& Source, const std::string& Target)>;
void SetReplaceFileWaiting(TReplaceFileWaiting Waiting);

}  // namespace iw
