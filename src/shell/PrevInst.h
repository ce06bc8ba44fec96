// Single instance and hand-over: the first start holds the instance lock and listens on the
// instance socket; a later start brings the first one forward, writes the documents of its command
// line into a parameters file and sends the file's name as a remote call, "@01031:<file>".
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/SysUtils.h"

namespace iw {

class TInstanceCall;

inline constexpr std::string_view InstancesName = "halvorntools.Ideaweave2.Instances";
inline constexpr std::string_view AppRemoteName = "Ideaweave2_Application";
inline constexpr std::string_view ParamsFilePrefix = "IdeaweaveParams";
inline constexpr int OpenDocumentsCall = 1031;
// How long a later start waits for the first one: to start listening, and to answer.
inline constexpr std::chrono::milliseconds HandOverTimeout{10000};
// Calls that wait for the main loop at most; a flood of later starts cannot take all memory.
inline constexpr std::size_t MaxQueuedCalls = 64;

// Where the instance lock and sockets live: the user's runtime folder and the data folder that
// parameters files go to. The program uses the user's folders; tests give their own.
struct TInstanceFolders {
  std::string RuntimeDir;
  std::string DataFolder;  // ends with "/"
  std::chrono::milliseconds Timeout = HandOverTimeout;
};
TInstanceFolders UserInstanceFolders();

// "@" + the call number in five digits + ":" + the arguments; the number is kept to 0..99999.
std::string FormatCallText(int CallNumber, std::string_view Arguments);
// The answer a stub gives a text: 1 for a call (a text longer than five characters that starts
// with "@"), else 0. For a call with a number in characters 2..6, Call and Arguments (the text from
// character 8 on) are filled and the answer is still 1; Call stays -1 otherwise.
int ParseCallText(std::string_view Text, int& Call, std::string& Arguments);

// The calling side of a remote object reached by its name.
class TDotNetProxy {
 public:
  TDotNetProxy(std::string RemoteName, std::string RuntimeDir, std::chrono::milliseconds Timeout = HandOverTimeout);
  virtual ~TDotNetProxy() = default;

  std::string RemoteName;

  // The arguments as comma text (items with blanks, commas or quotes in double quotes).
  virtual std::string Marshal(const std::vector<std::string>& Arguments) const;
  // The remote's answer. Raises "Undefined remote name", "Cannot find remote: %s" when nothing
  // listens, and an error when the remote does not answer within the time-out.
  int Call(int CallNumber, const std::vector<std::string>& Arguments) const;
  int Send(int CallNumber, std::string_view ArgumentText) const;

 protected:
  std::string SocketPath() const;

 private:
  std::string FRuntimeDir;
  std::chrono::milliseconds FTimeout;
};

class TIdeaweaveAppProxy : public TDotNetProxy {
 public:
  explicit TIdeaweaveAppProxy(std::string RuntimeDir, std::chrono::milliseconds Timeout = HandOverTimeout);
  int OpenDocuments(const std::string& FileName) const { return Call(OpenDocumentsCall, {FileName}); }
};

class TDotNetMarshaller {
 public:
  virtual ~TDotNetMarshaller() = default;
  virtual void Unmarshal(std::string_view Text);
  int GetArgCount() const noexcept { return static_cast<int>(FArgs.size()); }
  // "" when there is no such argument.
  std::string GetArg(int Index) const;

 private:
  std::vector<std::string> FArgs;
};

// The receiving side: takes the texts that reach the instance socket, queues the calls among them
// and runs them one at a time, in arrival order, from the main loop. A call that came with the
// sender waiting (From) is taken as it runs, so that the sender hears "taken" only then; one the
// stub cannot run is refused.
class TDotNetStub {
 public:
  TDotNetStub();
  virtual ~TDotNetStub();
  TDotNetStub(const TDotNetStub&) = delete;
  TDotNetStub& operator=(const TDotNetStub&) = delete;

  virtual std::string GetStubName() const { return "DEFAULT_STUB"; }
  // Runs for every text that arrives, call or not (another start of the program).
  std::function<void()> OnActivate;

  // One text as it arrived; answers as ParseCallText, or 0 for a call that finds the queue full
  // (MaxQueuedCalls), which is dropped.
  int Receive(std::string_view Text);
  int Receive(std::string_view Text, std::shared_ptr<TInstanceCall> From);
  std::size_t QueueCount() const noexcept { return FQueue.size(); }
  // Refuses the calls that wait in the queue and empties it.
  void RefuseQueuedCalls();

 protected:
  virtual void Invoke(int CallNumber, std::string_view ArgumentText);
  TDotNetMarshaller& Marshaller() const { return *FMarshaller; }

 private:
  void PostProcessQueue();
  void ProcessQueue();

  struct TQueuedCall {
    int Call;
    std::string Arguments;
    std::shared_ptr<TInstanceCall> From;
  };
  std::deque<TQueuedCall> FQueue;
  std::unique_ptr<TDotNetMarshaller> FMarshaller;
  std::shared_ptr<bool> FAlive;
};

class TIdeaweaveAppStub : public TDotNetStub {
 public:
  // Attaches to the instance server of this process when there is one (texts that arrived before
  // are received now) and detaches when destroyed.
  TIdeaweaveAppStub();
  ~TIdeaweaveAppStub() override;
  std::string GetStubName() const override { return std::string(AppRemoteName); }
  // Call 1031: the parameters file name.
  std::function<void(const std::string& FileName)> OnOpenDocuments;

 protected:
  void Invoke(int CallNumber, std::string_view ArgumentText) override;
};

// A running instance was found but did not take this start's documents in time (it does not
// listen, or does not answer): the start may then open them itself.
class EHandOverError : public Exception {
 public:
  using Exception::Exception;
};

// True when another instance runs (it has been asked to come forward); false when this process is
// the first one: it now holds the instance lock and listens for later starts, whose texts wait until
// the application's stub exists. When it cannot listen, it says so (standard error and a notice)
// and goes on as the only instance. Waits up to Folders.Timeout for a lock holder to start listening;
// raises EHandOverError "Cannot find remote: %s" when it does not, and any failure of the instance
// folder or the lock (a start that cannot tell must not go on as the first instance).
bool CheckPreviousInstance(const TInstanceFolders& Folders);
// For tests: releases this process's lock and stops listening.
void ReleaseInstance();
// The application is about to end: from now on later starts are told at once that their documents
// were not taken (they open them themselves), and calls not yet run are refused. ReopenHandOver
// takes calls again (a close that was called off); so does a new application stub.
void CloseHandOver();
void ReopenHandOver();

// The later start's side: the listed files that exist and can be opened go into a new parameters
// file in the data folder, whose name is sent to the running instance. Nothing is written or sent
// when no file qualifies. Raises EHandOverError when the running instance does not take the file
// (the parameters file is removed then), and other errors when the file cannot be written.
void PassParamsToRunningInstance(const std::vector<std::string>& Params, const TInstanceFolders& Folders);
// Creates the first free DataFolder + "IdeaweaveParams<n>.txt" exclusively and writes the paths
// (UTF-8 with byte-order mark, CR LF; "%", control characters, DEL and bytes that are not valid
// UTF-8 as %XX so that any byte but NUL survives); answers its name.
std::string WriteParamsFile(const std::string& DataFolder, const std::vector<std::string>& Paths);
// The receiving side: the paths of a parameters file, which is deleted (also when it cannot be
// read). Only a file of the parameters-file name inside DataFolder is taken; others raise. Lines
// that are not full paths are dropped.
std::vector<std::string> TakeParamsFile(const std::string& DataFolder, const std::string& FileName);

}  // namespace iw
