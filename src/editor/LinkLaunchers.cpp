/*
 * Opens what topics point to (web addresses, local files, places inside a PDF, voice memos)
 * through the replaceable functions in LinkLaunchHooks. OpenTopicUrl tries a PDF destination
 * first, then the site redirector, then a local file through OpenLinkedFile, and last the default
 * handler for a short list of schemes. OpenLinkedFile and PlayAudioFile both ask IsExecutableFile
 * before OpenFile is called, whereas a PDF destination is parsed into an argument vector for
 * Spawn. The playback functions end a failure with a notice and Abort; the others return false or
 * a message, so their callers must look at the result.
 */
#include "editor/LinkLaunchers.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "foundation/FeedbackCenters.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/ProtocolUtils.h"
#include "foundation/UrlRedirectors.h"
#include "platform/GLibMemory.h"
#include "platform/SysUtils.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"

namespace iw {

namespace {

bool DefaultOpenFile(const std::string& FileName) {
  return ShellExecuteFile(nullptr, "", FileName, true);
}

bool DefaultSpawn(const std::vector<std::string>& Argv) {
  std::vector<char*> Args;
  // The pointers borrow from Argv, which outlives the call; GLib wants non-const strings but does
  // not change them.
  for (const std::string& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
  // GLib finds the end of the vector by this null pointer.
  Args.push_back(nullptr);
  GError* Error = nullptr;
  // G_SPAWN_SEARCH_PATH lets a bare program name be found through PATH. Success means that the
  // process started, not that it could show the document.
  const bool Ok = g_spawn_async(nullptr, Args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &Error);
  if (Error) g_error_free(Error);
  return Ok;
}

std::string DefaultFindProgram(std::string_view ContentType) {
  GAppInfo* Info = g_app_info_get_default_for_type(std::string(ContentType).c_str(), FALSE);
  if (!Info) return {};
  const char* Exe = g_app_info_get_executable(Info);
  // The executable's name belongs to Info, so it is copied before the reference is given up.
  std::string Result = Exe ? Exe : "";
  g_object_unref(Info);
  return Result;
}

std::string LowerExt(const std::string& FileName) {
  return AsciiLowerCase(ExtractFileExt(FileName));
}

// Judges by the extension alone; PlayAudioFile adds IsExecutableFile to look at the mode bits and
// the content.
bool IsAudioFile(const std::string& FileName) {
  static constexpr std::array<std::string_view, 15> Audio{".m4a", ".mp3",  ".wav",  ".aac",  ".ogg",
                                                          ".oga", ".opus", ".flac", ".caf",  ".amr",
                                                          ".3gp", ".wma",  ".aif",  ".aiff", ".mp4"};
  const std::string Ext = LowerExt(FileName);
  return std::find(Audio.begin(), Audio.end(), Ext) != Audio.end();
}

// Content types whose default handler runs the file as a program, installs it, or follows it to
// one (subtypes count too).
bool IsProgramContentType(const char* ContentType) {
  static constexpr std::array<const char*, 21> Kinds{"application/x-executable",
                                                     "application/x-sharedlib",
                                                     "application/x-pie-executable",
                                                     "application/x-ms-dos-executable",
                                                     "application/x-ms-ne-executable",
                                                     "application/vnd.microsoft.portable-executable",
                                                     "application/x-msdownload",
                                                     "application/x-msi",
                                                     "application/x-ms-shortcut",
                                                     "application/x-mswinurl",
                                                     "application/x-desktop",
                                                     "application/x-shellscript",
                                                     "application/x-csh",
                                                     "application/x-java-archive",
                                                     "application/x-java-jnlp-file",
                                                     "application/vnd.appimage",
                                                     "application/x-iso9660-appimage",
                                                     "application/x-python-bytecode",
                                                     "text/x-python",
                                                     "text/x-python3",
                                                     "application/x-perl"};
  return std::any_of(Kinds.begin(), Kinds.end(),
                     [&](const char* Kind) { return g_content_type_is_a(ContentType, Kind); });
}

// Whether the desktop may take the file for a program, by its name or by its first bytes (as its
// launcher does for a name that tells nothing). Only regular files are read, without waiting.
bool GuessesAProgram(const std::string& FileName) {
  // Without data the guess rests on the name alone, which spares opening the file when the
  // extension already settles it.
  const TGMemory<gchar> ByName(g_content_type_guess(FileName.c_str(), nullptr, 0, nullptr));
  if (ByName && IsProgramContentType(ByName.get())) return true;
  // O_NONBLOCK keeps a named pipe without a writer from blocking the open, O_NOCTTY keeps a
  // terminal device from becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out
  // of programs started meanwhile.
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) return false;
  std::array<guchar, 4096> Head{};
  struct stat St {};
  ssize_t Got = 0;
  // The type is taken from the open descriptor, not from the path, so the file tested is the one
  // that is read.
  if (::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode)) Got = ::read(Fd, Head.data(), Head.size());
  ::close(Fd);
  // Covers an empty file, a failed read and anything that is not a regular file: there are no
  // bytes to guess from.
  if (Got <= 0) return false;
  // The name is withheld here so that a harmless extension cannot outweigh what the bytes say.
  const TGMemory<gchar> ByContent(g_content_type_guess(nullptr, Head.data(), static_cast<gsize>(Got), nullptr));
  return ByContent && IsProgramContentType(ByContent.get());
}

// Does not return, so callers go on without a return statement, as PlayVoiceMemoLink does after
// its null checks.
[[noreturn]] void ShowPlaybackError(const std::string& Title, const std::string& Message) {
  FeedbackCenter().ShowFeedback(Title, Message, TFeedbackKind::fkError);
  Abort();
}

std::string PlaybackTitle() {
  return Translate("audio_playback_error", "Cannot play back");
}

[[noreturn]] void RaisePlaybackError(const std::string& Detail) {
  ShowPlaybackError(PlaybackTitle(), Detail);
}

bool IsAsciiDigit(char C) {
  return C >= '0' && C <= '9';
}

bool IsNameStart(char C) {
  return IsAsciiDigit(C) || C == '_' || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

// Text after "Key=" when Text starts with it (ignoring case).
std::optional<std::string_view> ValueOf(std::string_view Text, std::string_view Key) {
  // The length test comes first so that Text[Key.size()] exists. For the key "page", "Page=12"
  // gives "12", "page=" gives an empty view rather than nullopt, and "pages=3" fails because an
  // "s" stands where "=" must be. The view returned points into Text.
  if (Text.size() <= Key.size() || Text[Key.size()] != '=' || !SameTextAscii(Text.substr(0, Key.size()), Key))
    return std::nullopt;
  return Text.substr(Key.size() + 1);
}

}  // namespace

// One set is built on first use and shared by the whole program; a member replaced through the
// reference stays replaced until ResetLinkLaunchHooks. ConfirmExecutable starts empty, so
// OpenLinkedFile refuses executable files until one is installed.
TLinkLaunchHooks& LinkLaunchHooks() {
  static TLinkLaunchHooks Hooks{DefaultOpenFile, DefaultSpawn, DefaultFindProgram, nullptr};
  return Hooks;
}

// This also removes an installed ConfirmExecutable, after which executable files are refused
// again.
void ResetLinkLaunchHooks() {
  LinkLaunchHooks() = {DefaultOpenFile, DefaultSpawn, DefaultFindProgram, nullptr};
}

bool IsExecutableFile(const std::string& FileName) {
  static constexpr std::array<std::string_view, 28> Launchers{
      ".desktop", ".sh",   ".bash", ".run", ".appimage", ".bin", ".exe", ".bat", ".cmd", ".jar",
      ".py",      ".pl",   ".com",  ".scr", ".pif",      ".cpl", ".msi", ".msp", ".lnk", ".vbs",
      ".ps1",     ".jnlp", ".pyw",  ".pyc", ".ksh",      ".zsh", ".csh", ".fish"};
  // Blanks, control characters and dots at the end of a name hide its extension from a list but not
  // from every system the file is opened on ("setup.exe." runs setup.exe on Windows).
  std::string_view Name(FileName);
  // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and be
  // trimmed as if they were blanks.
  while (!Name.empty() && (static_cast<unsigned char>(Name.back()) <= ' ' || Name.back() == '.' || Name.back() == 0x7F))
    Name.remove_suffix(1);
  // Only the last extension counts, so "photo.jpg.exe" is a launcher. The trimmed name serves this
  // test alone; the checks below use the real one.
  if (std::find(Launchers.begin(), Launchers.end(), LowerExt(std::string(Name))) != Launchers.end()) return true;
  struct stat St {};
  // One execute bit for owner, group or others is enough. Directories usually carry these bits
  // too, hence the test for a regular file.
  if (::stat(FileName.c_str(), &St) == 0 && S_ISREG(St.st_mode) && (St.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
    return true;
  return GuessesAProgram(FileName);
}

// False stands for a refusal as well as for a failed open, so a caller cannot tell the two apart.
bool OpenLinkedFile(const std::string& FileName) {
  TLinkLaunchHooks& H = LinkLaunchHooks();
  if (IsExecutableFile(FileName) && !(H.ConfirmExecutable && H.ConfirmExecutable(FileName))) return false;
  return H.OpenFile && H.OpenFile(FileName);
}

void PlayVoiceMemoLink(std::string_view Link, const TMindMapStorage* Storage) {
  // A missing storage or a blank link ends quietly, without a notice.
  if (!Storage || Trim(Link).empty()) return;
  std::string Scheme, Rest;
  if (!SplitUrl(Link, Scheme, Rest)) RaisePlaybackError(std::string(Link));
  std::string Path;
  if (SameTextAscii(Scheme, "cloud")) {
    // A "cloud" link is resolved against the document's own storage; the other schemes are
    // resolved by a provider below.
    Path = ResolveStoragePath(Rest, *Storage);
  } else {
    uint8_t Kind = 0;
    // A scheme that is not known shows the link itself as the detail, while a known one without a
    // provider is reported as not connected.
    if (!SchemeToProviderKind(Scheme, Kind)) RaisePlaybackError(std::string(Link));
    TMindMapProvider* P = FindProviderOfScheme(Scheme);
    if (!P)
      ShowPlaybackError(PlaybackTitle(), Format(Translate("not_connected_to_cloud", "Not connected to %s"), Scheme));
    // ExpandPath is called on external providers only, so a provider of another type ends with a
    // notice.
    auto* Folder = dynamic_cast<TExternalProvider*>(P);
    if (!Folder)
      ShowPlaybackError(PlaybackTitle(), Translate("only_cloud_voice_memos_supported",
                                                   "Only voice memos stored in cloud are supported"));
    Path = Folder->ExpandPath(Rest);
  }
  PlayAudioFile(Path);
}

void PlayAudioFile(const std::string& FileName) {
  struct stat St {};
  // Existence is tested before the type, so a missing memo is reported as not found even when its
  // extension is wrong too.
  if (::stat(FileName.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
    ShowPlaybackError(PlaybackTitle(), Translate("file_not_found", "File not found") + "\r" + FileName);
  // A memo is a sound: anything else in its place is not opened from a shared map.
  if (!IsAudioFile(FileName) || IsExecutableFile(FileName))
    ShowPlaybackError(PlaybackTitle(),
                      Translate("file_type_not_supported", "File type not supported") + "\r" + FileName);
  TLinkLaunchHooks& H = LinkLaunchHooks();
  if (!H.OpenFile || !H.OpenFile(FileName))
    ShowPlaybackError(PlaybackTitle(), Translate("file_open_failed", "The file could not be opened."));
}

bool CrackFileUrl(std::string_view Url, std::string& Path, std::string& Extra) {
  // Both results are cleared before Url is read, so Url must not be a view into either of them.
  // After a failure Path is empty, but Extra may be filled.
  Path.clear();
  Extra.clear();
  const size_t Cut = Url.find_first_of("#?");
  const std::string Base(Url.substr(0, Cut));
  if (Cut != std::string_view::npos) Extra = std::string(Url.substr(Cut));
  GError* Error = nullptr;
  TGMemory<gchar> File(g_filename_from_uri(Base.c_str(), nullptr, &Error));
  if (Error) g_error_free(Error);
  if (!File) return false;
  Path = File.get();
  // Overlong parts are shortened, not refused: the path to 2048 bytes and the extra to 1024.
  if (Path.size() > 2048) Path.resize(2048);
  if (Extra.size() > 1024) Extra.resize(1024);
  return true;
}

bool OpenPdfLink(std::string_view Link) {
  std::string Scheme, Rest;
  if (SplitUrl(Link, Scheme, Rest)) {
    if (!SameTextAscii(Scheme, "file")) return false;
    std::string Path, Extra;
    if (!CrackFileUrl(Link, Path, Extra)) return false;
    // A file address without a destination is left to the caller, and OpenTopicUrl then opens it
    // as an ordinary linked file.
    if (LowerExt(Path) != ".pdf" || Trim(Extra).empty()) return false;
    std::string Dest = Trim(Extra);
    if (!Dest.empty() && (Dest.front() == '#' || Dest.front() == '?')) Dest.erase(0, 1);
    return OpenPdfAtDestination(Path, Dest);
  }
  const std::string Text(Link);
  if (!HasDrive(Text)) return false;
  const std::string File = PdfLinkFile(Text);
  // Equal lengths mean that PdfLinkFile found no place to cut off. Otherwise the character after
  // the file is the marker, which the + 1 below skips: "/d/a.pdf#page=2" has a file of 8
  // characters and the destination starts at 9.
  if (File.size() == Text.size()) return false;
  return OpenPdfAtDestination(File, Text.substr(File.size() + 1));
}

std::string PdfLinkFile(std::string_view Path) {
  const std::string Lower = AsciiLowerCase(std::string(Path));
  // Lowering ASCII letters keeps every offset, so a position found in Lower also fits Path:
  // "/d/A.PDF#page=2" is found at 4 and cut at 8, with its capitals kept. "#" is looked for first,
  // so in "a.pdf?b.pdf#page=1" the file is "a.pdf?b.pdf".
  size_t At = Lower.find(".pdf#");
  if (At == std::string::npos) At = Lower.find(".pdf?");
  return std::string(At == std::string::npos ? Path : Path.substr(0, At + 4));
}

bool UrlTargetGone(const std::string& Url) {
  const std::string Link = Trim(Url);
  if (Link.empty()) return false;
  std::string Path, Scheme, Rest, Extra;
  if (Link.front() == '/') {
    Path = PdfLinkFile(Link);
  } else {
    const bool FileAddress = SplitUrl(Link, Scheme, Rest) && SameTextAscii(Scheme, "file");
    // Other schemes, and paths that do not start with "/", end here and are not taken for gone.
    if (!FileAddress || !CrackFileUrl(Link, Path, Extra)) return false;
  }
  return !FileExistsQuiet(Path) && !IsExistingDirectory(Path);
}

std::optional<TPdfDestination> ParsePdfDestination(std::string_view Text) {
  if (std::optional<std::string_view> Page = ValueOf(Text, "page")) {
    // Nine digits keep the number below a billion. As the whole value must be digits,
    // "page=3&zoom=100" is refused, not cut to 3.
    if (Page->empty() || Page->size() > 9 || !std::all_of(Page->begin(), Page->end(), IsAsciiDigit))
      return std::nullopt;
    // Leading zeros are dropped, so "page=007" gives "7"; "page=000" has nothing left and is
    // refused, as there is no page zero.
    const size_t First = Page->find_first_not_of('0');
    if (First == std::string_view::npos) return std::nullopt;
    return TPdfDestination{TPdfDestinationKind::pdkPage, std::string(Page->substr(First))};
  }
  if (std::optional<std::string_view> Name = ValueOf(Text, "nameddest")) {
    // The first character may not be "-", although later ones may.
    if (Name->empty() || Name->size() > 128 || !IsNameStart(Name->front())) return std::nullopt;
    const bool Safe = std::all_of(Name->begin(), Name->end(),
                                  [](char C) { return IsNameStart(C) || C == '-' || C == '.' || C == ':'; });
    if (!Safe) return std::nullopt;
    return TPdfDestination{TPdfDestinationKind::pdkNamed, std::string(*Name)};
  }
  return std::nullopt;
}

std::vector<std::string> PdfViewerArguments(const std::string& Program, const TPdfDestination& Destination,
                                            const std::string& PdfFile) {
  // Compares the bare file name, so "/usr/bin/evince" and "evince" are treated alike.
  const std::string Name = AsciiLowerCase(ExtractFileName(Program));
  const bool Page = Destination.Kind == TPdfDestinationKind::pdkPage;
  if (Name == "evince") return {Program, (Page ? "--page-label=" : "--named-dest=") + Destination.Value, PdfFile};
  // These two are given pages only; a named destination falls through to the empty vector, and
  // OpenPdfAtDestination then opens the file plainly.
  if ((Name == "okular" || Name == "zathura") && Page) return {Program, "--page", Destination.Value, PdfFile};
  return {};
}

bool OpenPdfAtDestination(const std::string& PdfFile, const std::string& Destination) {
  struct stat St {};
  if (::stat(PdfFile.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return false;
  if (Trim(Destination).empty()) return false;
  TLinkLaunchHooks& H = LinkLaunchHooks();
  const std::string Program = H.FindProgram ? H.FindProgram("application/pdf") : std::string();
  // Without a registered viewer the answer is false and OpenFile is not tried, which leaves the
  // link to the caller.
  if (Program.empty()) return false;
  // A destination the viewer cannot take, or one that is not plainly a page or a name, is dropped:
  // the document still opens, at its start.
  const std::optional<TPdfDestination> Parsed = ParsePdfDestination(Trim(Destination));
  const std::vector<std::string> Argv =
      Parsed ? PdfViewerArguments(Program, *Parsed, PdfFile) : std::vector<std::string>();
  // For example, okular with "nameddest=intro" yields no arguments, so the document opens through
  // OpenFile.
  if (Argv.empty()) return H.OpenFile && H.OpenFile(PdfFile);
  return H.Spawn && H.Spawn(Argv);
}

std::string OpenTopicUrl(const std::string& Url) {
  const std::string Link = Trim(Url);
  if (Link.empty()) return Translate("file_open_failed", "The file could not be opened.");
  // The PDF destination is tried first because the steps below cut it off and keep only the file.
  if (OpenPdfLink(Link) || UrlRedirector().OpenOldSiteLink(Link)) return {};
  std::string Scheme;
  const size_t Colon = Link.find(':');
  // This is merely the text before the first colon, so "/d/a:b.txt" yields "/d/a"; the test for a
  // leading "/" below still makes it a path.
  if (Colon != std::string::npos) Scheme = AsciiLowerCase(Link.substr(0, Colon));
  // A file opens as a linked file, so that a program or a launcher never starts unasked: the
  // desktop's handler would run it.
  std::string Path;
  if (Scheme == "file") {
    std::string Extra;
    if (!CrackFileUrl(Link, Path, Extra))
      return Translate("file_open_failed", "The file could not be opened.") + "\r" + Link;
  } else if (Scheme.empty() || Link.front() == '/') {
    // The place inside a PDF that no viewer was found for is no part of the file's name.
    Path = PdfLinkFile(Link);
  }
  if (!Path.empty()) {
    if (!FileExistsQuiet(Path)) return Translate("file_not_found", "File not found") + "\r" + Path;
    return OpenLinkedFile(Path) ? std::string()
                                : Translate("file_open_failed", "The file could not be opened.") + "\r" + Path;
  }
  // Only links that named no local file come this far, and a scheme outside these three is refused
  // instead of being handed to the desktop.
  if (Scheme != "http" && Scheme != "https" && Scheme != "mailto")
    return Translate("error_link_kind_not_opened", "Links of this kind are not opened") + "\r" + Link;
  return OpenWithDefaultHandler("", Link);
}

}  // namespace iw
