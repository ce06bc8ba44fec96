// The check for newer versions of the program: the published versions document is downloaded from
// the vendor's site on a worker thread (time-outs, a size cap, only a 2xx answer counts), read with
// the program's XML reader and compared with the running version. The automatic check runs every
// ten days when the user allows it; the schedule and the user's choice live in the registry under
// "Updates". What is shown to the user is installed by the dialog's side (shell/gui/UpdatesCheckFrm).
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HttpDownloads.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"

namespace iw {

class TRegistryHive;

inline constexpr std::string_view UpdatesKey = "Updates";
inline constexpr std::string_view AutoCheckValue = "AutoCheck";
inline constexpr std::string_view NextGlobalUpdateDueValue = "NextGlobalUpdateDue";
// The vendor's site (a reserved name that never resolves), the versions document on it, and the
// page the user downloads new versions from.
inline constexpr char UpdateSiteAddress[] = "https://ideaweave.halvorntools.example";
inline constexpr char VersionsDocumentPath[] = "/ideaweave/appdata/iwpwin1-versions.xml";
inline constexpr char UpdateDownloadPage[] = "https://ideaweave.halvorntools.example/download/";
inline constexpr int UpdateCheckIntervalDays = 10;
// Larger answers are no versions document.
inline constexpr size_t MaxVersionsDocumentBytes = 256 * 1024;
inline constexpr long UpdateConnectTimeoutMs = 10000;
inline constexpr long UpdateTotalTimeoutMs = 30000;

struct TFileVersion {
  int Major = 0;
  int Minor = 0;
  int Release = 0;
  int Build = 0;
};
// The running program's file version.
TFileVersion RunningFileVersion();
// "Version %d.%d.%d build %d".
std::string FileVersionText(const TFileVersion& Version);
// Major, then minor, then release, then build decide; an equal version is not newer.
bool IsNewerVersion(const TFileVersion& Candidate, const TFileVersion& Running) noexcept;

// What a versions document offers over the running version.
struct TVersionsOffer {
  bool NewerFound = false;
  // Per newer version in document order: "Version a.b.c build d", its changes as "• " lines, and an
  // empty line. Empty when nothing is newer.
  std::vector<std::string> Changes;
};
// Reads a versions document: root "versions", children "version" with the attributes "major",
// "minor", "release" and "build" (missing or not a number: 0) and an optional "changes" child
// (names ignoring case). Raises ZADIzuzaVevudurov "Invalid update document received" for another
// root or none, and the reader's error for text that is no XML.
TVersionsOffer ReadVersionsDocument(std::string_view Text, const TFileVersion& Running);

// The user's choice and the schedule of the automatic check.
class TUpdatesCheckOptions {
 public:
  // On the "Updates" subkey of Root in Hive; AutoCheck is on before Load.
  TUpdatesCheckOptions(TRegistryHive& Hive, std::string Root);

  bool AutoCheck() const noexcept { return FAutoCheck; }
  // A date-time; 0 while not scheduled.
  double NextGlobalUpdateDue() const noexcept { return FNextGlobalUpdateDue; }

  // Reads the values that exist. Registry errors (a value of another type, a key that cannot be
  // read) leave the value as it was; other exceptions go to the central exception handler.
  void Load();
  // Writes both values (creating the subkey); an exception goes to the central exception handler.
  void Save();
  // Store and save at once when the value differs.
  void SetAutoCheck(bool Value);
  void SetNextGlobalUpdateDue(double Value);
  // The next automatic check ten days after Now (a local date-time).
  void ScheduleNextUpdateCheck(double Now);

 private:
  TRegistryHive& FHive;
  std::string FKey;
  bool FAutoCheck = true;
  double FNextGlobalUpdateDue = 0;
};

// The program-wide options, made (and loaded) by the start-up; nullptr before and after.
TUpdatesCheckOptions* UpdatesCheckOptions() noexcept;
TUpdatesCheckOptions& MakeUpdatesCheckOptions(TRegistryHive& Hive, std::string Root);
void FreeUpdatesCheckOptions() noexcept;

// The update checker as the rest of the program calls it: this base checks nothing and offers no
// menu command.
class TUpdatesChecker {
 public:
  virtual ~TUpdatesChecker() = default;
  // The automatic check (the application object's one-shot timer after the start).
  virtual void CheckScheduled() {}
  // The menu command.
  virtual void CheckNow() {}
  // Whether the menu command and the General page's check box are offered.
  virtual bool IsSupported() const { return false; }
};

// The registered checker: the base one until another is installed.
TUpdatesChecker& UpdateCheckerClass() noexcept;
// Installs Checker (nullptr: the base one again) and answers the one it replaces.
std::unique_ptr<TUpdatesChecker> SetUpdateCheckerClass(std::unique_ptr<TUpdatesChecker> Checker);

// Checks the vendor's versions document. A check runs on a worker thread and never blocks the
// window; its outcome is handed to the UI thread. One check runs at a time: a request while one
// runs is dropped.
class TRetailVersionUpdatesChecker : public TUpdatesChecker {
 public:
  // SiteAddress is where the versions document lies below (VersionsDocumentPath is appended);
  // TimeoutMs bounds a whole download.
  explicit TRetailVersionUpdatesChecker(std::string SiteAddress = UpdateSiteAddress,
                                        long TimeoutMs = UpdateTotalTimeoutMs);
  // Ends a running download at once and waits for its thread.
  ~TRetailVersionUpdatesChecker() override;

  // What the user sees, set by the dialog's side; unset members show nothing.
  // A newer version was found: the dialog with its changes.
  std::function<void(const std::vector<std::string>& Changes)> ShowUpdatesForm;
  // The menu command found nothing newer.
  std::function<void()> ShowNoNewerVersion;
  // The menu command failed.
  std::function<void(std::exception_ptr Error)> ShowCheckError;
  // The local date-time (tests put a clock of their own here).
  std::function<double()> Now;
  // The options worked with; the program-wide ones when nullptr.
  TUpdatesCheckOptions* Options = nullptr;
  // The running version compared with.
  TFileVersion Running;

  // Schedules the first check ten days ahead when none is scheduled; when the user allows it and
  // the check is due, checks quietly: the next check is due ten days after this attempt, whether
  // it succeeds or not, and failures show nothing.
  void CheckScheduled() override;
  // Checks and shows the outcome: the dialog, "No newer version is available", or the error.
  void CheckNow() override;
  bool IsSupported() const override { return true; }

  // Whether a check is running.
  bool Busy() const noexcept { return FBusy; }
  std::string VersionsAddress() const { return FSiteAddress + VersionsDocumentPath; }
  // Downloads and reads the versions document (any thread). Raises "Unable to connect to update
  // site" when the site cannot be reached, answers with another status than 2xx, times out or sends
  // nothing or too much; see ReadVersionsDocument for the document's errors.
  TVersionsOffer FetchVersions() const;

 private:
  void Start(bool Manual);
  void Finish(bool Manual, const TVersionsOffer& Offer, std::exception_ptr Error);
  TUpdatesCheckOptions* WorkingOptions() const noexcept;

  std::string FSiteAddress;
  std::string FUnreachableText;
  THttpLimits FLimits;
  std::atomic<bool> FCancel{false};
  bool FBusy = false;
  std::unique_ptr<TPostTarget> FPost;
  TSerialQueue FWork;
};

}  // namespace iw
