// Single instance and hand-over.
#include "shell/PrevInst.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "foundation/ClassEx.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/filers/IWFilers.h"
#include "platform/Files.h"
#include "platform/Instances.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// What this process holds as the first instance; the texts that arrive before the application's
// stub exists wait in Pending.
struct TInstanceState {
  std::unique_ptr<TInstanceLock> Lock;
  std::unique_ptr<TInstanceServer> Server;
  std::deque<std::shared_ptr<TInstanceCall>> Pending;
  TDotNetStub* Stub = nullptr;
  bool Closed = false;  // CloseHandOver
};

TInstanceState& State() {
  static TInstanceState S;
  return S;
}

void Deliver(std::shared_ptr<TInstanceCall> Call) {
  TInstanceState& S = State();
  if (S.Closed)
    Call->Refuse();
  else if (S.Stub)
    S.Stub->Receive(Call->Text(), Call);
  else if (S.Pending.size() < MaxQueuedCalls) {
    // Before the application is made, the start-up may wait long for the user (the first-run
    // questions, the recovered maps); its application runs the calls that came meanwhile, so the
    // sender hears "taken" now, rather than open its documents in a further instance.
    Call->Take();
    S.Pending.push_back(std::move(Call));
  } else
    Call->Refuse();
}

std::string SocketPathIn(const std::string& RuntimeDir, std::string_view RemoteName) {
  return InstanceFolder(RuntimeDir, InstancesName) + "/" + std::string(RemoteName);
}

// A parameters file holds one path per line. So that a name with a line break (or any byte but
// NUL) arrives as it was sent, "%", control characters and DEL are written as %XX, and so are the
// bytes that are no part of valid UTF-8 (a Latin-1 name): the file is read as UTF-8, which would
// replace them. Valid UTF-8 stays as it is.
std::string EncodeParamsLine(std::string_view Path) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Line;
  Line.reserve(Path.size());
  for (size_t I = 0; I < Path.size();) {
    const auto Byte = static_cast<unsigned char>(Path[I]);
    const size_t Start = I;
    const bool ValidUtf8 = DecodeUtf8(Path, I) != ReplacementChar || I > Start + 1;
    if (Byte == '%' || Byte < 0x20 || Byte == 0x7F || !ValidUtf8) {
      I = Start + 1;
      Line += '%';
      Line += Hex[Byte >> 4];
      Line += Hex[Byte & 15];
    } else
      Line.append(Path.substr(Start, I - Start));
  }
  return Line;
}

std::string DecodeParamsLine(std::string_view Line) {
  auto HexValue = [](char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
  };
  std::string Path;
  Path.reserve(Line.size());
  for (std::size_t I = 0; I < Line.size(); ++I) {
    if (Line[I] == '%' && I + 2 < Line.size() && HexValue(Line[I + 1]) >= 0 && HexValue(Line[I + 2]) >= 0) {
      Path += static_cast<char>(HexValue(Line[I + 1]) * 16 + HexValue(Line[I + 2]));
      I += 2;
    } else {
      Path += Line[I];
    }
  }
  return Path;
}

bool IsParamsFileName(std::string_view Name) {
  if (!Name.starts_with(ParamsFilePrefix) || !Name.ends_with(".txt")) return false;
  std::string_view Number = Name.substr(ParamsFilePrefix.size(), Name.size() - ParamsFilePrefix.size() - 4);
  return !Number.empty() && Number.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

TInstanceFolders UserInstanceFolders() {
  return {UserRuntimeDir(), GetLocalAppDataDir(2)};
}

std::string FormatCallText(int CallNumber, std::string_view Arguments) {
  return Format("@%5.5d:%s", std::clamp(CallNumber, 0, 99999), std::string(Arguments));
}

int ParseCallText(std::string_view Text, int& Call, std::string& Arguments) {
  Call = -1;
  Arguments.clear();
  if (Text.size() <= 5 || Text[0] != '@') return 0;
  std::string_view Number = Text.substr(1, 5);
  int Value = 0;
  if (Number.find_first_not_of("0123456789") == std::string_view::npos && TryStrToInt(Number, Value)) {
    Call = Value;
    Arguments = Text.size() > 7 ? std::string(Text.substr(7)) : std::string();
  }
  return 1;
}

// ---- Proxy

TDotNetProxy::TDotNetProxy(std::string ARemoteName, std::string RuntimeDir, std::chrono::milliseconds Timeout)
    : RemoteName(std::move(ARemoteName)), FRuntimeDir(std::move(RuntimeDir)), FTimeout(Timeout) {}

std::string TDotNetProxy::Marshal(const std::vector<std::string>& Arguments) const {
  TIStringList List;
  for (const std::string& A : Arguments) List.Add(A);
  return List.GetCommaText();
}

std::string TDotNetProxy::SocketPath() const {
  return SocketPathIn(FRuntimeDir, RemoteName);
}

int TDotNetProxy::Call(int CallNumber, const std::vector<std::string>& Arguments) const {
  return Send(CallNumber, Marshal(Arguments));
}

int TDotNetProxy::Send(int CallNumber, std::string_view ArgumentText) const {
  if (RemoteName.empty()) throw Exception("Undefined remote name");
  std::string Text = FormatCallText(CallNumber, ArgumentText);
  TInstanceAnswer Answer = SendInstanceMessage(SocketPath(), Text, FTimeout);
  if (Answer.Result == TSendResult::srNoListener) throw Exception(Format("Cannot find remote: %s", RemoteName));
  return Answer.Value;
}

TIdeaweaveAppProxy::TIdeaweaveAppProxy(std::string RuntimeDir, std::chrono::milliseconds Timeout)
    : TDotNetProxy(std::string(AppRemoteName), std::move(RuntimeDir), Timeout) {}

// ---- Marshaller

void TDotNetMarshaller::Unmarshal(std::string_view Text) {
  TIStringList List;
  List.SetCommaText(Text);
  FArgs = List.GetList();
}

std::string TDotNetMarshaller::GetArg(int Index) const {
  return Index >= 0 && Index < GetArgCount() ? FArgs[static_cast<std::size_t>(Index)] : std::string();
}

// ---- Stubs

TDotNetStub::TDotNetStub() : FMarshaller(std::make_unique<TDotNetMarshaller>()), FAlive(std::make_shared<bool>(true)) {}

TDotNetStub::~TDotNetStub() {
  *FAlive = false;
  RefuseQueuedCalls();
}

void TDotNetStub::Invoke(int, std::string_view) {}

int TDotNetStub::Receive(std::string_view Text) {
  return Receive(Text, nullptr);
}

int TDotNetStub::Receive(std::string_view Text, std::shared_ptr<TInstanceCall> From) {
  if (OnActivate) OnActivate();
  int Call = -1;
  std::string Arguments;
  int Answer = ParseCallText(Text, Call, Arguments);
  // A flood of calls waits in a bounded queue; what does not fit is not taken.
  if (Call >= 0 && FQueue.size() >= MaxQueuedCalls) Answer = 0;
  if (Call < 0 || Answer == 0) {
    // Nothing is left to run: the text is taken (or not) as it is.
    if (From && Answer)
      From->Take();
    else if (From)
      From->Refuse();
    return Answer;
  }
  bool WasIdle = FQueue.empty();
  FQueue.push_back({Call, std::move(Arguments), std::move(From)});
  if (WasIdle) PostProcessQueue();
  return Answer;
}

void TDotNetStub::RefuseQueuedCalls() {
  for (const TQueuedCall& Queued : FQueue)
    if (Queued.From) Queued.From->Refuse();
  FQueue.clear();
}

void TDotNetStub::PostProcessQueue() {
  PostToMainLoop([Alive = FAlive, this] {
    if (*Alive) ProcessQueue();
  });
}

void TDotNetStub::ProcessQueue() {
  if (FQueue.empty()) return;
  TQueuedCall Queued = std::move(FQueue.front());
  FQueue.pop_front();
  // The next call runs in a later turn of the loop, also when this one raises.
  if (!FQueue.empty()) PostProcessQueue();
  // A sender that was told "not taken" (it waited too long, or the program is ending) opens its
  // documents itself.
  if (Queued.From && (State().Closed || !Queued.From->Take())) {
    Queued.From->Refuse();
    return;
  }
  Invoke(Queued.Call, Queued.Arguments);
}

TIdeaweaveAppStub::TIdeaweaveAppStub() {
  TInstanceState& S = State();
  S.Stub = this;
  // A new application takes calls.
  ReopenHandOver();
  // Texts that came before the stub existed are received once the caller has set the callbacks.
  PostToMainLoop([] {
    TInstanceState& St = State();
    while (St.Stub && !St.Pending.empty()) {
      std::shared_ptr<TInstanceCall> Call = std::move(St.Pending.front());
      St.Pending.pop_front();
      St.Stub->Receive(Call->Text(), Call);
    }
  });
}

TIdeaweaveAppStub::~TIdeaweaveAppStub() {
  if (State().Stub == this) State().Stub = nullptr;
}

void TIdeaweaveAppStub::Invoke(int CallNumber, std::string_view ArgumentText) {
  if (CallNumber != OpenDocumentsCall) return;
  Marshaller().Unmarshal(ArgumentText);
  if (OnOpenDocuments) OnOpenDocuments(Marshaller().GetArg(0));
}

// ---- The instance check and the later start's side

bool CheckPreviousInstance(const TInstanceFolders& Folders) {
  TInstanceState& S = State();
  if (S.Lock) return false;
  std::string Folder = InstanceFolder(Folders.RuntimeDir, InstancesName);
  std::string Socket = Folder + "/" + std::string(AppRemoteName);
  auto Deadline = std::chrono::steady_clock::now() + Folders.Timeout;
  for (;;) {
    if (auto Lock = TInstanceLock::TryAcquire(Folder)) {
      S.Lock = std::move(Lock);
      try {
        S.Server = std::make_unique<TInstanceServer>(
            Socket,
            [](std::string_view Text) {
              int Call;
              std::string Arguments;
              return ParseCallText(Text, Call, Arguments);
            },
            [](std::shared_ptr<TInstanceCall> Call) { Deliver(std::move(Call)); });
      } catch (const EInstanceError& E) {
        // The lock is ours, so this is the first instance; later starts just cannot hand over.
        std::string Text = Format(
            Translate("handover_unavailable", "Documents opened later cannot be passed to this window: %s"), E.Message);
        std::fprintf(stderr, "ideaweave: %s\n", Text.c_str());
        ShowNotice(TNoticeKind::nkInformation, Text);
      }
      return false;
    }
    // The holder may still be starting: it listens soon after taking the lock.
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
    try {
      if (Left.count() > 0 && SendInstanceMessage(Socket, "", Left).Result == TSendResult::srAnswered) return true;
    } catch (const EInstanceError& E) {
      // Something listens but does not answer.
      throw EHandOverError(E.Message);
    }
    if (std::chrono::steady_clock::now() >= Deadline)
      throw EHandOverError(Format("Cannot find remote: %s", std::string(AppRemoteName)));
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

void ReleaseInstance() {
  TInstanceState& S = State();
  S.Server.reset();
  S.Lock.reset();
  for (const std::shared_ptr<TInstanceCall>& Call : S.Pending) Call->Refuse();
  S.Pending.clear();
  S.Closed = false;
}

void CloseHandOver() {
  TInstanceState& S = State();
  S.Closed = true;
  if (S.Server) S.Server->SetClosed(true);
  for (const std::shared_ptr<TInstanceCall>& Call : S.Pending) Call->Refuse();
  S.Pending.clear();
  if (S.Stub) S.Stub->RefuseQueuedCalls();
}

void ReopenHandOver() {
  TInstanceState& S = State();
  S.Closed = false;
  if (S.Server) S.Server->SetClosed(false);
}

std::string WriteParamsFile(const std::string& DataFolder, const std::vector<std::string>& Paths) {
  std::string Text = "\xEF\xBB\xBF";
  for (const std::string& P : Paths) Text += EncodeParamsLine(P) + "\r\n";
  for (int N = 1; N < 100000; ++N) {
    std::string FileName = Format("%s%d.txt", DataFolder + std::string(ParamsFilePrefix), N);
    int Fd = open(FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0) {
      if (errno == EEXIST) continue;
      throw Exception(Format("Cannot create %s: %s", FileName, ErrnoText(errno)));
    }
    int Code = WriteAll(Fd, Text);
    if (Code == 0 && fsync(Fd) != 0) Code = errno;
    close(Fd);
    if (Code != 0) {
      unlink(FileName.c_str());
      throw Exception(Format("Cannot write %s: %s", FileName, ErrnoText(Code)));
    }
    return FileName;
  }
  throw Exception(Format("Cannot create a parameters file in %s", DataFolder));
}

void PassParamsToRunningInstance(const std::vector<std::string>& Params, const TInstanceFolders& Folders) {
  std::vector<std::string> Paths;
  for (const std::string& P : Params) {
    std::error_code Error;
    std::filesystem::path Full = std::filesystem::absolute(P, Error);
    if (Error || !std::filesystem::is_regular_file(Full, Error) || !IsImportableFile(P)) continue;
    Paths.push_back(Full.lexically_normal().string());
  }
  if (Paths.empty()) return;
  std::string FileName = WriteParamsFile(Folders.DataFolder, Paths);
  // A file nobody took would only lie about; the failure itself is reported.
  bool Taken = false;
  TScopeExit RemoveUntaken([&] {
    if (!Taken) unlink(FileName.c_str());
  });
  int Answer = 0;
  try {
    Answer = TIdeaweaveAppProxy(Folders.RuntimeDir, Folders.Timeout).OpenDocuments(FileName);
  } catch (const Exception& E) {
    throw EHandOverError(E.Message);
  }
  if (Answer != 1) throw EHandOverError("The running Ideaweave did not take the documents");
  Taken = true;
}

std::vector<std::string> TakeParamsFile(const std::string& DataFolder, const std::string& FileName) {
  std::filesystem::path Path(FileName);
  std::string Folder = Path.parent_path().string() + "/";
  if (Folder != DataFolder || !IsParamsFileName(Path.filename().string()))
    throw Exception(Format("Not a parameters file: %s", FileName));
  TIStringList Lines;
  {
    TScopeExit Remove([&] { unlink(FileName.c_str()); });
    Lines.LoadFromFile(FileName);
  }
  // Only full paths: a relative one would name a file of this process's working folder, not the
  // sender's.
  std::vector<std::string> Paths;
  for (const std::string& Line : Lines.GetList())
    if (std::string Path = DecodeParamsLine(Line); Path.starts_with('/')) Paths.push_back(std::move(Path));
  return Paths;
}

}  // namespace iw
