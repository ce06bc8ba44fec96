// The update check: versions document, options, and the checker's worker thread.
#include "shell/UpdateChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/ClassEx.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/Localization.h"
#include "foundation/VersRes.h"
#include "foundation/XMLFilers.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "shell/ShellServices.h"

namespace iw {

namespace {

std::string UnableToConnectText() {
  return Translate("update_checker_error_unable_to_connect", "Unable to connect to update site");
}

// The element need not be the document's first child: nodes of another kind before it, such as a
// comment, are passed over. The pointer belongs to Document and is valid only as long as Document
// lives.
const TXMLElement* RootElement(const TXMLDocument& Document) {
  for (const auto& Child : Document.GetChildren())
    if (Child->Kind == TXMLNodeKind::xnkElement) return Child.get();
  return nullptr;
}

// A version element that gives only major 3 and minor 2 reads as 3.2.0 build 0, so a partial entry
// still compares.
int VersionPart(const TXMLElement& Version, std::string_view Name) {
  return StrToIntDef(Version.Attributes.GetValue(Name), 0);
}

}  // namespace

// ---- Versions

TFileVersion RunningFileVersion() {
  const TVersionRes& V = VersionRes();
  return {V.Major, V.Minor, V.Release, V.Build};
}

std::string FileVersionText(const TFileVersion& Version) {
  return Format("Version %d.%d.%d build %d", Version.Major, Version.Minor, Version.Release, Version.Build);
}

// The first part that differs decides and later parts are not looked at: 3.1.0 build 5 is newer
// than 3.0.9 build 80, because minor 1 beats 0 before release and build are reached.
bool IsNewerVersion(const TFileVersion& Candidate, const TFileVersion& Running) noexcept {
  const int A[] = {Candidate.Major, Candidate.Minor, Candidate.Release, Candidate.Build};
  const int B[] = {Running.Major, Running.Minor, Running.Release, Running.Build};
  for (int I = 0; I < 4; ++I)
    if (A[I] != B[I]) return A[I] > B[I];
  return false;
}

// Collects the entries newer than Running in a single pass. The document need not be sorted, and
// nothing picks out the newest: with 3.0 running, entries 3.1 and 3.2 both add their blocks in the
// order they stand.
TVersionsOffer ReadVersionsDocument(std::string_view Text, const TFileVersion& Running) {
  TXMLDocument Document;
  TXMLFiler::LoadFromString(Text, Document);
  const TXMLElement* Root = RootElement(Document);
  if (!Root || !Root->IsElement("versions")) throw ZADIzuzaVevudurov("Invalid update document received");
  TVersionsOffer Offer;
  for (const auto& Child : Root->GetChildren()) {
    if (Child->Kind != TXMLNodeKind::xnkElement || !Child->IsElement("version")) continue;
    const TFileVersion V{VersionPart(*Child, "major"), VersionPart(*Child, "minor"), VersionPart(*Child, "release"),
                         VersionPart(*Child, "build")};
    if (!IsNewerVersion(V, Running)) continue;
    Offer.NewerFound = true;
    Offer.Changes.push_back(FileVersionText(V));
    for (const auto& Part : Child->GetChildren())
      if (Part->Kind == TXMLNodeKind::xnkElement && Part->IsElement("changes")) {
        // Trimming the whole text first drops the line breaks next to the tags, which would
        // otherwise become bullets without text.
        for (const std::string& Line : SplitLines(Trim(Part->GetText())))
          Offer.Changes.push_back("\xE2\x80\xA2 " + Line);
        // Only the first "changes" child of a version counts.
        break;
      }
    Offer.Changes.emplace_back();
  }
  return Offer;
}

// ---- Options

TUpdatesCheckOptions::TUpdatesCheckOptions(TRegistryHive& Hive, std::string Root)
    : FHive(Hive), FKey(Root.empty() ? std::string(UpdatesKey) : Root + "\\" + std::string(UpdatesKey)) {}

// Fills the fields directly instead of through the setters, which would write the values back
// while they are being read. A missing key leaves both defaults. Each value has its own try block,
// so that one of the wrong type does not keep the other from being read.
void TUpdatesCheckOptions::Load() {
  try {
    TRegistry Registry(FHive);
    if (!Registry.OpenKeyReadOnly(FKey)) return;
    try {
      if (Registry.ValueExists(AutoCheckValue)) FAutoCheck = Registry.ReadBool(AutoCheckValue);
    } catch (const ERegistryException&) {
    }
    try {
      if (Registry.ValueExists(NextGlobalUpdateDueValue)) {
        const std::string Bytes = Registry.ReadBinaryData(NextGlobalUpdateDueValue);
        double Due = 0;
        // Anything but the eight bytes of a finite date-time is no schedule.
        if (Bytes.size() == sizeof Due) {
          std::memcpy(&Due, Bytes.data(), sizeof Due);
          // An infinite date would never come due, and a NaN compares false with everything, so
          // CheckScheduled would take it as due.
          if (std::isfinite(Due)) FNextGlobalUpdateDue = Due;
        }
      }
    } catch (const ERegistryException&) {
    }
  } catch (const ERegistryException&) {
  } catch (...) {
    HandleException(std::current_exception());
  }
}

// Stores the date as the raw bytes of the double, the form Load expects; the two must change
// together.
void TUpdatesCheckOptions::Save() {
  try {
    TRegistry Registry(FHive);
    if (!Registry.OpenKey(FKey, true)) throw ERegistryException(Format("Failed to create key %s", FKey));
    Registry.WriteBool(AutoCheckValue, FAutoCheck);
    char Bytes[sizeof(double)];
    std::memcpy(Bytes, &FNextGlobalUpdateDue, sizeof Bytes);
    Registry.WriteBinaryData(NextGlobalUpdateDueValue, std::string_view(Bytes, sizeof Bytes));
  } catch (...) {
    HandleException(std::current_exception());
  }
}

// The field changes before Save, so the choice holds for this session even when the registry
// cannot be written.
void TUpdatesCheckOptions::SetAutoCheck(bool Value) {
  if (Value == FAutoCheck) return;
  FAutoCheck = Value;
  Save();
}

void TUpdatesCheckOptions::SetNextGlobalUpdateDue(double Value) {
  if (Value == FNextGlobalUpdateDue) return;
  FNextGlobalUpdateDue = Value;
  Save();
}

// Date-times count in days, so the interval is simply added: 45000.25 becomes 45010.25, the same
// time of day ten days on.
void TUpdatesCheckOptions::ScheduleNextUpdateCheck(double Now) {
  SetNextGlobalUpdateDue(Now + UpdateCheckIntervalDays);
}

TUpdatesCheckOptions* UpdatesCheckOptions() noexcept {
  return ShellServices().UpdatesCheckOptions.get();
}

// A second call destroys the earlier options, and pointers taken from UpdatesCheckOptions before
// it dangle. Hive is kept by reference and must outlive the object.
TUpdatesCheckOptions& MakeUpdatesCheckOptions(TRegistryHive& Hive, std::string Root) {
  std::unique_ptr<TUpdatesCheckOptions>& Options = ShellServices().UpdatesCheckOptions;
  Options = std::make_unique<TUpdatesCheckOptions>(Hive, std::move(Root));
  Options->Load();
  return *Options;
}

void FreeUpdatesCheckOptions() noexcept {
  ShellServices().UpdatesCheckOptions.reset();
}

// ---- Checkers

TUpdatesChecker& UpdateCheckerClass() noexcept {
  // The base checker holds nothing and asks nothing: one for the process.
  static TUpdatesChecker Base;
  const std::unique_ptr<TUpdatesChecker>& Checker = ShellServices().UpdateChecker;
  return Checker ? *Checker : Base;
}

// The swap leaves the former checker in the parameter, so its ownership passes to the caller.
// Dropping the result destroys it, which for a retail checker waits for its worker.
std::unique_ptr<TUpdatesChecker> SetUpdateCheckerClass(std::unique_ptr<TUpdatesChecker> Checker) {
  std::swap(ShellServices().UpdateChecker, Checker);
  return Checker;
}

TRetailVersionUpdatesChecker::TRetailVersionUpdatesChecker(std::string SiteAddress, long TimeoutMs)
    : Now(NowAsDateTime),
      Running(RunningFileVersion()),
      FSiteAddress(std::move(SiteAddress)),
      FUnreachableText(UnableToConnectText()),
      FPost(std::make_unique<TPostTarget>()) {
  // A total limit below the connect limit wins: 5000 ms gives 5000 for both, while the default
  // 30000 leaves 10000 for connecting.
  FLimits.ConnectTimeoutMs = std::min(UpdateConnectTimeoutMs, TimeoutMs);
  FLimits.TotalTimeoutMs = TimeoutMs;
  FLimits.MaxBytes = MaxVersionsDocumentBytes;
  FLimits.Cancel = &FCancel;
}

// The flag goes first, since Wait would otherwise sit out the download. The wait is needed because
// the worker uses this object's members.
TRetailVersionUpdatesChecker::~TRetailVersionUpdatesChecker() {
  FCancel = true;
  FWork.Wait();
}

TUpdatesCheckOptions* TRetailVersionUpdatesChecker::WorkingOptions() const noexcept {
  return Options ? Options : UpdatesCheckOptions();
}

// Failures to download or decode all become the one unreachable message. Reading the document
// stays outside the try block, so that a malformed document reports its own error.
TVersionsOffer TRetailVersionUpdatesChecker::FetchVersions() const {
  std::string Text;
  try {
    Text = DecodeText(HttpGet(VersionsAddress(), FLimits));
  } catch (const Exception&) {
    throw ZADIzuzaVevudurov(FUnreachableText);
  }
  if (Text.empty()) throw ZADIzuzaVevudurov(FUnreachableText);
  return ReadVersionsDocument(Text, Running);
}

void TRetailVersionUpdatesChecker::CheckScheduled() {
  TUpdatesCheckOptions* O = WorkingOptions();
  if (!O || FBusy) return;
  const double Today = Now();
  // The first start schedules the first check instead of checking.
  if (O->NextGlobalUpdateDue() == 0) O->ScheduleNextUpdateCheck(Today);
  // After a first start on day 100 the due date is 110: a start on day 109 returns here, one on
  // day 112 checks and moves the date to 122.
  if (!O->AutoCheck() || Today < O->NextGlobalUpdateDue()) return;
  // The attempt counts, not its success: a site that cannot be reached would otherwise be asked
  // at every start, and a check cut short by quitting would be due again at once.
  O->ScheduleNextUpdateCheck(Today);
  Start(false);
}

void TRetailVersionUpdatesChecker::CheckNow() {
  if (!FBusy) Start(true);
}

// Callers must have tested FBusy: the worker reads FUnreachableText, which is rewritten here and
// so must not change during a check.
void TRetailVersionUpdatesChecker::Start(bool Manual) {
  FBusy = true;
  // The texts are made here: the translations belong to the UI thread.
  FUnreachableText = UnableToConnectText();
  FWork.Post([this, Manual](std::stop_token) {
    TVersionsOffer Offer;
    std::exception_ptr Error;
    try {
      Offer = FetchVersions();
    } catch (...) {
      // An exception must not leave the worker's function; it travels to Finish as a pointer and
      // is shown there.
      Error = std::current_exception();
    }
    FPost->Post([this, Manual, Offer = std::move(Offer), Error] { Finish(Manual, Offer, Error); });
  });
}

// Runs on the UI thread, as the callbacks require. FBusy is cleared before them, so a callback may
// request another check.
void TRetailVersionUpdatesChecker::Finish(bool Manual, const TVersionsOffer& Offer, std::exception_ptr Error) {
  FBusy = false;
  // The outcome is posted from inside the worker's function, which may still be returning when
  // this runs.
  FWork.Wait();
  if (Error) {
    // The automatic check fails quietly; its attempt was recorded as it started.
    if (Manual && ShowCheckError) ShowCheckError(Error);
    return;
  }
  // A successful manual check also puts off the automatic one; a failed one has returned above and
  // leaves the schedule alone.
  if (TUpdatesCheckOptions* O = WorkingOptions()) O->ScheduleNextUpdateCheck(Now());
  // News is shown for both kinds of check, but only a manual one reports that there is none.
  if (Offer.NewerFound) {
    if (ShowUpdatesForm) ShowUpdatesForm(Offer.Changes);
  } else if (Manual && ShowNoNewerVersion) {
    ShowNoNewerVersion();
  }
}

}  // namespace iw
