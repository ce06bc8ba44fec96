#include "exchange/IWMailers.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "exchange/IWMindMapConverters.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/VersRes.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/KnownFolders.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "storage/Providers.h"

namespace iw {

namespace fs = std::filesystem;

std::string_view MailFormatExtension(TMindMapFormatKind Kind) noexcept {
  switch (Kind) {
    case TMindMapFormatKind::mfkNative:
      return ".iwdx";
    case TMindMapFormatKind::mfkPdf:
      return ".pdf";
    case TMindMapFormatKind::mfkPng:
      return ".png";
    case TMindMapFormatKind::mfkSvg:
      return ".svg";
    case TMindMapFormatKind::mfkHtml:
      return ".html";
    case TMindMapFormatKind::mfkText:
      return ".txt";
    case TMindMapFormatKind::mfkOpml:
      return ".opml";
    case TMindMapFormatKind::mfkFreeMind:
      return ".mm";
    case TMindMapFormatKind::mfkNative2:
    case TMindMapFormatKind::mfkIThoughts:
    case TMindMapFormatKind::mfkNone:
      break;
  }
  return {};
}

std::vector<std::string> MailClientArguments(const TMailMessage& Message) {
  std::vector<std::string> Args{"xdg-email", "--subject", Message.Subject, "--body", Message.Body};
  for (const std::string& File : Message.Attachments) {
    Args.emplace_back("--attach");
    Args.push_back(File);
  }
  return Args;
}

namespace {

// Closes a descriptor when it goes.
struct TFd {
  int Fd = -1;
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
};

std::string ReadAll(int Fd) {
  std::string Text;
  char Buffer[4096];
  off_t At = 0;
  for (ssize_t N; (N = pread(Fd, Buffer, sizeof Buffer, At)) > 0 && Text.size() < 65536; At += N)
    Text.append(Buffer, static_cast<size_t>(N));
  return Text;
}

constexpr unsigned MailClientPollMs = 20;
constexpr unsigned MailClientWaitMs = 3000;

Exception MailClientFailed(const std::string& Why) {
  return Exception(Format(Translate("mail_client_failed", "The mail client could not be started: %s"), Why));
}

// xdg-email's exit code when it found nothing on this computer that writes mail.
constexpr int MailToolMissing = 3;

// A started xdg-email that the main loop looks after until it ends or is left to run.
struct TMailClientRun {
  GPid Pid = 0;
  TFd Err;
  unsigned Waited = 0;
  // Where the attachments stay, or the address written to when there are none: what the user can
  // still use by hand when no mail program takes the message.
  std::string Folder;
  std::string Address;
};

// The desktop's helpers print dozens of lines when they find no mail program (every browser they
// tried); the user needs to know only that and what is left to do.
std::string NoMailProgramText(const TMailClientRun& Run) {
  if (!Run.Folder.empty())
    return Format(Translate("mail_no_program_files",
                            "No mail program is set up on this computer; the files stay in %s for you to attach "
                            "to a message in the mail program you use."),
                  Run.Folder);
  return Format(Translate("mail_no_program_address",
                          "No mail program is set up on this computer; write to %s from the mail program you use."),
                Run.Address);
}

// The last line the tool wrote: the one that says why; the lines before it tell what it tried.
std::string LastLine(const std::string& Text) {
  const std::string Trimmed = Trim(Text);
  const size_t Break = Trimmed.find_last_of('\n');
  return Break == std::string::npos ? Trimmed : Trim(Trimmed.substr(Break + 1));
}

int RunningMailClients = 0;

gboolean PollMailClient(gpointer Data) {
  auto* Run = static_cast<TMailClientRun*>(Data);
  int Status = 0;
  const pid_t Done = waitpid(Run->Pid, &Status, WNOHANG);
  if (Done == 0 && (Run->Waited += MailClientPollMs) < MailClientWaitMs) return G_SOURCE_CONTINUE;
  const std::unique_ptr<TMailClientRun> Ended(Run);
  --RunningMailClients;
  if (Done == 0) {
    // Still waiting for a compose window: it is left to the mail client, and reaped when it ends.
    g_child_watch_add(
        Run->Pid, [](GPid Child, gint, gpointer) { g_spawn_close_pid(Child); }, nullptr);
    return G_SOURCE_REMOVE;
  }
  g_spawn_close_pid(Run->Pid);
  if (Done == Run->Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0) return G_SOURCE_REMOVE;
  if (Done == Run->Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == MailToolMissing) {
    HandleException(std::make_exception_ptr(Exception(NoMailProgramText(*Run))));
    return G_SOURCE_REMOVE;
  }
  std::string Text = Run->Err.Fd >= 0 ? LastLine(ReadAll(Run->Err.Fd)) : std::string();
  if (Text.empty()) Text = Format("xdg-email ended with %d", WIFEXITED(Status) ? WEXITSTATUS(Status) : -1);
  HandleException(std::make_exception_ptr(MailClientFailed(Text)));
  return G_SOURCE_REMOVE;
}

void RunMailClient(const std::vector<std::string>& Args, std::string Folder, std::string Address) {
  std::vector<char*> Argv;
  for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  // What the tool says on failure goes into an unnamed file, read once it ended.
  auto Run = std::make_unique<TMailClientRun>();
  Run->Folder = std::move(Folder);
  Run->Address = std::move(Address);
  std::string ErrName = std::string(g_get_tmp_dir()) + "/ideaweave-mail-XXXXXX";
  Run->Err.Fd = mkstemp(ErrName.data());
  if (Run->Err.Fd >= 0) unlink(ErrName.c_str());
  const TFd Null{open("/dev/null", O_WRONLY | O_CLOEXEC)};
  GError* Error = nullptr;
  if (!g_spawn_async_with_fds(nullptr, Argv.data(), nullptr,
                              static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                              nullptr, &Run->Pid, -1, Null.Fd, Run->Err.Fd, &Error)) {
    const std::string Text = Error ? Error->message : "xdg-email";
    if (Error) g_error_free(Error);
    throw MailClientFailed(Text);
  }
  // xdg-email ends at once when it finds no mail client; some clients keep it waiting while their
  // compose window is open. The window must not freeze meanwhile: the main loop looks at the tool
  // now and then, and reports a failure it ends with in its first seconds.
  ++RunningMailClients;
  g_timeout_add(MailClientPollMs, PollMailClient, Run.release());
}

}  // namespace

int PendingMailClients() noexcept {
  return RunningMailClients;
}

void SendToMailClient(const TMailMessage& Message) {
  const std::string Folder =
      Message.Attachments.empty() ? std::string() : fs::path(Message.Attachments.front()).parent_path().string();
  RunMailClient(MailClientArguments(Message), Folder, {});
}

void OpenMailAddress(const std::string& MailtoAddress) {
  if (!StartsText("mailto:", MailtoAddress))
    throw Exception(Format("Refused to open \"%s\": not a mail address", MailtoAddress));
  std::string Address = MailtoAddress.substr(7);
  Address = Address.substr(0, Address.find('?'));
  if (char* Plain = g_uri_unescape_string(Address.c_str(), nullptr)) {
    Address = Plain;
    g_free(Plain);
  }
  RunMailClient({"xdg-email", MailtoAddress}, {}, Address);
}

std::string MailAttachmentsRoot() {
  return GetUserCacheDir() + "/HalvornTools/Ideaweave/mail";
}

void CleanMailAttachments(int64_t MaxAgeSeconds) {
  std::error_code Ec;
  const fs::path Root = MailAttachmentsRoot();
  if (!fs::is_directory(Root, Ec)) return;
  const auto Now = fs::file_time_type::clock::now();
  for (fs::directory_iterator It(Root, Ec), End; !Ec && It != End; It.increment(Ec)) {
    std::error_code E2;
    if (!It->is_directory(E2) || It->is_symlink(E2)) continue;
    const auto Written = fs::last_write_time(It->path(), E2);
    if (E2) continue;
    if (Now - Written > std::chrono::seconds(MaxAgeSeconds)) fs::remove_all(It->path(), E2);
  }
}

TMindMapMailer::TMindMapMailer() : OnSend(SendToMailClient) {}

std::string TMindMapMailer::MakeUniqueName(std::string_view Name) const {
  auto Used = [this](const std::string& N) {
    for (const std::string& U : FUsedNames)
      if (Utf8LowerCase(U) == Utf8LowerCase(N)) return true;
    return false;
  };
  std::string Result(Name);
  for (int I = 1; Used(Result); ++I) Result = Format("%s_%d", Name, I);
  return Result;
}

void TMindMapMailer::WriteAttachments(TMindMapStorage& Storage, TMailFormats Formats,
                                      const std::vector<std::string>* SelectedGuids, double Scale) {
  Storage.Open();
  TScopeExit Close([&Storage] { Storage.Close(); });
  TMindMap Map(&Storage.GetImageStore());
  // A map that cannot be read is not mailed: an empty map in its place would go out as the user's.
  Map.LoadFromText(Storage.ReadMindMapXml(), Storage.GetPath(), TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  if (SelectedGuids) Map.Selection().SelectNodesByGuids(*SelectedGuids);
  FTitles.push_back(Map.GetSingleLineTitle());
  std::string Base = CleanDocumentName(Map.GetSuggestedFileName());
  if (Base.empty()) Base = "Mind Map";
  Base = MakeUniqueName(Base);
  FUsedNames.push_back(Base);
  Map.SetFullSizeImageResolver(std::make_shared<TFullSizeImageResolver>(Map, &Storage));
  TScopeExit Release([&Map] { Map.SetFullSizeImageResolver(nullptr); });
  for (TMindMapFormatKind Kind : MailFormatOrder) {
    if (!Formats.Contains(Kind)) continue;
    const std::string File = FFolder + "/" + Base + std::string(MailFormatExtension(Kind));
    if (Kind == TMindMapFormatKind::mfkNative) {
      if (!Storage.SaveCopyAs(File))
        throw ZADIzuzaVevudurov(
            Format(Translate("export_copy_failed", "The Mind Map could not be copied to %s"), File));
    } else {
      const bool Picture = Kind == TMindMapFormatKind::mfkPdf || Kind == TMindMapFormatKind::mfkPng ||
                           Kind == TMindMapFormatKind::mfkSvg;
      const TMapScope Scope = SelectedGuids && Picture ? TMapScope::msSelectedBranches : TMapScope::msWholeMap;
      ExportMapToFile(Map, File, Scope, Scale);
    }
    FAttachments.push_back(File);
  }
}

void TMindMapMailer::Send(const std::vector<TMindMapStorage*>& Storages, TMailFormats Formats,
                          const std::vector<std::string>* SelectedGuids, double Scale) {
  if (Storages.empty()) return;
  CleanMailAttachments();
  const std::string Root = MailAttachmentsRoot();
  std::error_code Ec;
  fs::create_directories(Root, Ec);
  std::string Pattern = Root + "/send-XXXXXX";
  // mkdtemp makes the folder for this user only.
  if (!mkdtemp(Pattern.data()))
    throw Exception(
        Format(Translate("mail_folder_failed", "The folder for the attachments could not be made: %s"), Root));
  FFolder = Pattern;
  bool Sent = false;
  TScopeExit Drop([&] {
    // Attachments of a message that never went out are of no use to anyone.
    if (!Sent) fs::remove_all(FFolder, Ec);
  });
  for (TMindMapStorage* Storage : Storages)
    if (Storage && !Formats.Empty()) WriteAttachments(*Storage, Formats, SelectedGuids, Scale);
  const std::string Product = VersionRes().GetFileDescription();
  TMailMessage Message;
  Message.Subject = Format("%s Mind Maps", Product);
  Message.Body = Format("%s Mind Maps:", Product) + "\r\n";
  for (const std::string& Title : FTitles) Message.Body += Title + "\r\n";
  Message.Attachments = FAttachments;
  if (OnSend) OnSend(Message);
  // The mail client reads the files after it was handed them; they stay until a later clean-up.
  Sent = true;
}

void TMindMapMailer::SendMindMap(TMindMapStorage& Storage, TMailFormats Formats,
                                 const std::vector<std::string>* SelectedGuids, double Scale) {
  TMindMapMailer Mailer;
  Mailer.Send({&Storage}, Formats, SelectedGuids, Scale);
}

}  // namespace iw
