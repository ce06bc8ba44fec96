// Files, folders and the shell: names of documents made from topic text, unique names, relative
// links between documents, the user's data folders, temporary files, quiet tests and deletions,
// and opening files and web addresses with their default handlers. Paths use "/".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace iw {

// --- Names and paths

// The file name part of a path without its extension ("/a/map.iwdx" gives "map").
std::string FileNameWithoutExt(std::string_view Path);
// The extension of the file name part with its dot, "" when none.
std::string ExtractFileExt(std::string_view Path);
// The folder part with its trailing "/", "" when the path has none.
std::string ExtractFilePath(std::string_view Path);
std::string ExtractFileName(std::string_view Path);
// Path with a trailing "/" (unchanged when it has one or is empty).
std::string IncludeTrailingPathDelimiter(std::string_view Path);
std::string ExcludeTrailingPathDelimiter(std::string_view Path);

// Linux has no drive letters or network shares: a path is rooted when it is absolute, so this is
// true for a path that starts with "/".
bool HasDrive(std::string_view Path);
// The relative path from the folder FromFolder to the file ToFile, as "./sub/x.iwdx" or
// "../x.iwdx"; both must be absolute (false and "" otherwise, or when the result would be longer
// than a path may be). "." and ".." segments are resolved by text; links are not followed.
bool GetRelativePath(std::string_view ToFile, std::string_view FromFolder, std::string& Relative);
// Folder + "/" + Relative with "." and ".." resolved by text; "\" in Relative is taken as "/"
// (links written by the Windows version). False and "" when Folder is empty or ".." climbs above
// the root.
bool CombineAndCanonicalize(std::string_view Folder, std::string_view Relative, std::string& Path);
// True when the path exists and is a folder (a link to a folder counts).
bool IsExistingDirectory(const std::string& Path);
// Whether a file (not a folder) exists; never raises and never waits for an answer from the user.
bool FileExistsQuiet(const std::string& FileName);

// True for #0..#31, double quote, "*", "/", ":", "<", ">", "?", "\" and "|": the characters that
// would make a name unusable on some system a document may travel to. Characters above #127 are
// always valid.
bool HasInvalidFileNameChars(std::string_view Name);
// Each such character replaced by Replacement ("" removes it).
std::string ReplaceInvalidFileNameChars(std::string_view Name, std::string_view Replacement);
// A name of 80 or more characters (UTF-16 code units, as the stored formats count) cut to its first
// 79, never inside a character; the result also stays within MaxFileNameBytes so that an extension
// and a "(n)" counter still fit the 255 bytes a file name may have.
constexpr size_t MaxFileNameBytes = 240;
std::string LimitFileNameLength(std::string_view Name);
// A document's file name (without extension) made from text the user or a document wrote: on one
// line, without the characters above nor DEL, without leading or trailing blanks and dots (so that
// "..", ".hidden" or "name." never result), cut by LimitFileNameLength. "" when nothing is left.
std::string CleanDocumentName(std::string_view Text);
// FileName when nothing of that name exists; otherwise "folder/name(N).ext" for the first N = 1,
// 2, 3, ... that is free.
std::string MakeUniqueFileName(const std::string& FileName);
// S with every %NAME% of a set environment variable replaced by its value (others stay).
std::string ExpandEnvironmentVars(std::string_view S);

// --- Program and special folders (all with a trailing "/", except as noted)

// The folder of the program file.
std::string GetExeFolder();
// The full file name of the program.
std::string GetModuleFileNameStr();
std::string GetModuleFolder();
// The user's data folder ($XDG_DATA_HOME); Linux knows no roaming, local and shared variants, so
// all three give it. No trailing "/".
std::string GetAppDataPath();
std::string GetLocalAppDataPath();
std::string GetCommonAppDataPath();
// The user's documents folder (XDG). No trailing "/".
std::string GetDocumentsPath();
// "data folder/Company/Product/Major.Minor" without a trailing "/".
std::string GetAppDataVersionPath(std::string_view Company, std::string_view Product, int Major, int Minor);
std::string GetLocalAppDataVersionPath(std::string_view Company, std::string_view Product, int Major, int Minor);

// --- Files, folders and the shell

// Copies the whole content of Source to Target. Target is replaced atomically, so a failure leaves
// an existing target as it was. Raises EFileError.
void CopyFileByStream(const std::string& Source, const std::string& Target);
// Creates a new empty file in the temporary folder whose name starts with the first three
// characters of Prefix and returns its full name; raises Exception "GetTempFileName API failed. "
// followed by the system's message.
std::string CreateTempFileName(std::string_view Prefix);
// Deletes a folder with everything in it; every error is swallowed. Symbolic links are removed as
// links and never followed, so nothing outside the folder is touched; a link given as Path is
// removed itself. Works without recursion, so any depth is fine.
void DeleteFolderQuiet(const std::string& Path);

// What became of a path the program stored (a folder of the explorer, a favourite, a recent file):
// there; gone, when the folder it lies in is there without it (it was deleted or moved); or out of
// reach, when that folder is missing too (a drive that is not mounted, a share that is away), so
// that the entry is kept for when the place is back, or until the user removes it.
enum class TPlaceState : uint8_t { psPresent, psGone, psUnreachable };
TPlaceState PlaceStateOf(const std::string& Path);

// How a file or folder the user deletes goes: to the desktop's trash, or for good where its file
// system has no trash (and the user was told so).
enum class TDeleteDisposal : uint8_t { ddTrash, ddPermanent };

// Whether the desktop's trash (GIO's) takes Path, a file or a folder: false on a file system without
// a trash, in a folder the user may not change, and for a path that does not exist.
bool CanMoveToTrash(const std::string& Path);
// Moves a file, or a folder with everything in it, to the desktop's trash. Raises EFileError with
// GIO's reason when the trash refuses it; nothing is deleted then.
void MoveToTrash(const std::string& Path);
// Replaces the file FileName with Data and puts the old file in the desktop's trash, from where the
// user can restore it. Data is written to a temporary file beside FileName and flushed to disk
// first; only then does the old file go to the trash and the temporary file take its name. A write
// that fails, or a trash that refuses the old file, leaves the old file where it was and the
// temporary file removed, and raises EFileError. FileName itself is trashed and replaced (a symbolic
// link as the link).
void ReplaceFileTrashingOld(const std::string& FileName, std::string_view Data);

// Opens a file, a folder or a web address with the desktop's default handler (through GIO; no shell
// ever sees the text). Addresses are accepted only with the schemes http, https, mailto and file;
// other texts are taken as paths (relative ones below Directory) and must exist. Verb "" or "open"
// (or "explore" for folders); other verbs, Window, ShowCommand and Parameters are not supported on
// this platform and ignored. With ShowErrors a failure is shown as an error notice.
bool ShellExecuteFile(void* Window, std::string_view Verb, std::string_view FileName, bool ShowErrors,
                      int ShowCommand = 1, std::string_view Directory = {}, std::string_view Parameters = {});
// What ShellExecuteFile hands to the desktop for these arguments: the address to open, or why
// nothing opens (Uri "" then). A path is used exactly as given, blanks and all.
struct TDefaultHandlerTarget {
  std::string Uri;
  std::string Failure;
};
TDefaultHandlerTarget DefaultHandlerTarget(std::string_view Verb, std::string_view FileName,
                                           std::string_view Directory = {});
// As ShellExecuteFile without the notice: why the text could not be opened, "" when its handler
// started.
std::string OpenWithDefaultHandler(std::string_view Verb, std::string_view FileName, std::string_view Directory = {});
// Whether Text would be opened as a web address (scheme on the allow-list).
bool IsAllowedWebAddress(std::string_view Text);

// The program never runs inside another process's address space here.
constexpr bool IsInProcServer() {
  return false;
}

}  // namespace iw
