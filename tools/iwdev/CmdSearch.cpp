// iwdev search: the topics of every document below a folder that match a text and the map search's
// criteria, found through the program's search cache in its data folder.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "IwDev.h"
#include "foundation/FileUtil.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/format/IwdxFormat.h"
#include "storage/ExternalProviders.h"
#include "storage/SearchCaches.h"
#include "storage/StorageNames.h"

namespace {

using namespace iw;

// "YYYY-MM-DD" as a date-time at midnight.
std::optional<double> ParseDay(const std::string& Text) {
  int Y = 0, M = 0, D = 0;
  char Tail = 0;
  if (std::sscanf(Text.c_str(), "%4d-%2d-%2d%c", &Y, &M, &D, &Tail) != 3) return std::nullopt;
  double Day = 0;
  if (!TryEncodeDateTime(Y, M, D, 0, 0, 0, Day)) return std::nullopt;
  return Day;
}

// One output line per topic: a line break or a tab inside a text becomes one blank.
std::string OneLine(std::string_view S) {
  std::string Out;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '\r' && I + 1 < S.size() && S[I + 1] == '\n') continue;
    Out += S[I] == '\n' || S[I] == '\r' || S[I] == '\t' ? ' ' : S[I];
  }
  return Out;
}

// Searches every document below FOLDER and prints "<path><TAB><topic guid><TAB><topic text>" per
// matching topic, by path and then in document order. Tells on standard error each document it
// skipped (one that cannot be read or holds no map) and why, and how many documents came from the
// cache and how many were read.
int Search(const iwdev::TArgs& Args) {
  std::vector<std::string> Plain;
  TTopicQuery Query;
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    auto Value = [&]() -> const std::string* { return I + 1 < Args.size() ? &Args[++I] : nullptr; };
    if (A == "--icon") {
      const std::string* V = Value();
      if (!V || V->empty()) return iwdev::UsageError("search");
      Query.IconName = *V;
    } else if (A == "--checked") {
      Query.CheckboxStates |= cbsChecked;
    } else if (A == "--unchecked") {
      Query.CheckboxStates |= cbsUnchecked;
    } else if (A == "--before" || A == "--after") {
      const std::string* V = Value();
      const std::optional<double> Day = V ? ParseDay(*V) : std::nullopt;
      if (!Day) {
        std::fprintf(stderr, "search: %s needs a date as YYYY-MM-DD\n", A.c_str());
        return 2;
      }
      (A == "--before" ? Query.OnOrBefore : Query.OnOrAfter) = *Day;
    } else if (A.starts_with("--")) {
      return iwdev::UsageError("search");
    } else {
      Plain.push_back(A);
    }
  }
  if (Plain.size() != 2) return iwdev::UsageError("search");
  Query.Text = Plain[1];
  char* Real = ::realpath(Plain[0].c_str(), nullptr);
  const std::string Folder = Real ? std::string(Real) : Plain[0];
  std::free(Real);
  if (!IsExistingDirectory(Folder)) {
    std::fprintf(stderr, "search: \"%s\" is no folder\n", Plain[0].c_str());
    return 1;
  }
  // The directory search belongs to the documents provider ("#documents"), whose cache this is.
  TDocumentHistoryProvider Provider;
  TIWSearchServices Services(Provider);
  Services.SetDirectories({Folder});
  const std::vector<TTopicMatch> Matches = Services.SearchTopics(Query);
  if (Services.GetStoreState() == TSearchStoreState::sssDamaged)
    std::fprintf(stderr, "search: the cache file was damaged and was set aside as %s%s\n",
                 Services.GetCache().GetStoreFile().c_str(), std::string(storagenames::DamagedFileSuffix).c_str());
  // A cache that cannot be stored is reported; the search itself stands.
  int Code = 0;
  try {
    Services.GetCache().Save();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "search: the cache could not be stored: %s\n", E.what());
    Code = 1;
  }
  for (const TTopicMatch& M : Matches)
    std::printf("%s\t%s\t%s\n", M.Path.c_str(), M.Guid.c_str(), OneLine(M.Text).c_str());
  for (const TMindMapSearchInfo* Skipped : Services.GetCache().SkippedDocuments())
    std::fprintf(stderr, "search: skipped %s: %s\n", Skipped->GetPath().c_str(),
                 OneLine(Skipped->GetSkipReason()).c_str());
  const int Read = Services.GetCache().GetReadCount();
  std::fprintf(stderr, "search: %d documents from the cache, %d read\n", Services.GetCache().GetCount() - Read, Read);
  return Code;
}

iwdev::TRegister SearchReg("search", "FOLDER TEXT [--icon NAME] [--checked|--unchecked] [--before DATE] [--after DATE]",
                           Search);

}  // namespace
