// iwdev paths, reg-set, reg-get, reg-dump: the data folder layout and the settings registry.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "IwDev.h"
#include "foundation/IWPaths.h"
#include "platform/Notices.h"
#include "platform/Registry.h"

namespace {

using namespace iw;

// Notices the code under test raised go to standard error; true when one was an error.
bool ReportNotices() {
  // All notices are printed, but only an error changes the result. reg-get and reg-dump ignore the
  // result, so there a notice does not alter the exit code.
  bool Error = false;
  for (const TNotice& N : TakePendingNotices()) {
    std::fprintf(stderr, "%s\n", N.Text.c_str());
    Error = Error || N.Kind == TNoticeKind::nkError;
  }
  return Error;
}

// KEY below the settings root, as an absolute registry path.
std::string SettingsPath(const std::string& Key) {
  // Leading backslashes of KEY are dropped, so "\A\B" and "A\B" name the same key. An empty KEY
  // gives the settings root itself, which reg-dump relies on.
  std::string Path = "\\" + GetSettingsRegistryKey(2);
  std::string_view K = Key;
  while (!K.empty() && K.front() == '\\') K.remove_prefix(1);
  if (!K.empty()) Path += "\\" + std::string(K);
  return Path;
}

// The text printed by reg-get and reg-dump, without the type; a value of unknown type gives an
// empty text.
std::string DataText(const TRegValue& V) {
  switch (V.Type) {
    case TRegDataType::rdString:
      return V.Data;
    case TRegDataType::rdInteger:
      return IntToStr(V.Int);
    case TRegDataType::rdDouble: {
      char Buf[64];
      // Without a precision to_chars writes the shortest text that reads back as the same double,
      // whatever the locale, and 64 characters are ample for it. It adds no terminating zero,
      // hence the end pointer.
      auto R = std::to_chars(Buf, Buf + sizeof Buf, V.Float);
      return std::string(Buf, R.ptr);
    }
    case TRegDataType::rdBinary: {
      std::string Hex;
      // Two lower-case digits a byte, the form ParseHex reads: bytes 10 and 255 give "0aff". The
      // unsigned loop variable keeps bytes above 127 from turning negative.
      for (unsigned char B : V.Data) Hex += AsciiLowerCase(IntToHex(B, 2));
      return Hex;
    }
    case TRegDataType::rdUnknown:
      break;
  }
  return {};
}

bool ParseHex(std::string_view Text, std::string& Bytes) {
  // Each byte needs two digits, so an odd length is refused; an empty text is good and gives no
  // bytes.
  if (Text.size() % 2) return false;
  Bytes.clear();
  for (size_t I = 0; I < Text.size(); I += 2) {
    int V = 0;
    auto R = std::from_chars(Text.data() + I, Text.data() + I + 2, V, 16);
    // from_chars stops at the first character that is no digit and still reports success, so the
    // end pointer must be compared too: "1g" would otherwise pass as 1.
    if (R.ec != std::errc() || R.ptr != Text.data() + I + 2) return false;
    Bytes += static_cast<char>(V);
  }
  return true;
}

iwdev::TRegister Paths("paths", "[--create]", [](const iwdev::TArgs& Args) {
  bool Create = false;
  for (const std::string& A : Args) {
    if (A != "--create") return iwdev::UsageError("paths");
    Create = true;
  }
  TIW2AppPaths P;
  if (Create) P.ForceFolders();
  std::printf("ClipboardFolder=%s\n", P.ClipboardFolder.c_str());
  std::printf("CustomIconsFolder=%s\n", P.CustomIconsFolder.c_str());
  std::printf("ImageSourcesFolder=%s\n", P.ImageSourcesFolder.c_str());
  std::printf("LocalImagesFolder=%s\n", P.LocalImagesFolder.c_str());
  std::printf("ScratchFolder=%s\n", P.ScratchFolder.c_str());
  std::printf("SettingsFolder=%s\n", P.SettingsFolder.c_str());
  std::printf("SpellingFolder=%s\n", P.SpellingFolder.c_str());
  std::printf("StylesFolder=%s\n", P.StylesFolder.c_str());
  std::printf("Data=%s\n", GetLocalAppDataDir(2).c_str());
  std::printf("Documents=%s\n", GetDocumentsProductDir().c_str());
  // Asked last, so that errors raised while the folders were made or looked up also decide the
  // exit code.
  return ReportNotices() ? 1 : 0;
});

iwdev::TRegister RegSet("reg-set", "KEY NAME dword|string|binary|double VALUE", [](const iwdev::TArgs& Args) {
  if (Args.size() != 4) return iwdev::UsageError("reg-set");
  const std::string &Name = Args[1], &Type = Args[2], &Value = Args[3];
  TRegistry Reg;
  // Checked before OpenKey, which is told to create the key.
  if (Reg.Hive().ReadOnly()) {
    ReportNotices();
    std::fprintf(stderr, "iwdev: the settings file is not written in this state\n");
    return 1;
  }
  if (!Reg.OpenKey(SettingsPath(Args[0]), true)) {
    std::fprintf(stderr, "iwdev: cannot create the key \"%s\"\n", Args[0].c_str());
    return 1;
  }
  if (Type == "dword") {
    int64_t V = 0;
    // Both the signed and the unsigned 32-bit range are accepted.
    if (!TryStrToInt64(Value, V) || V < INT32_MIN || V > UINT32_MAX) {
      std::fprintf(stderr, "iwdev: \"%s\" is not a 32-bit number\n", Value.c_str());
      return 1;
    }
    // Values above INT32_MAX keep their bits and become negative: 4294967295 is stored as -1, the
    // same as an entered -1.
    Reg.WriteInteger(Name, static_cast<int32_t>(static_cast<uint32_t>(V)));
  } else if (Type == "string") {
    Reg.WriteString(Name, Value);
  } else if (Type == "binary") {
    std::string Bytes;
    if (!ParseHex(Value, Bytes)) {
      std::fprintf(stderr, "iwdev: \"%s\" is not hexadecimal bytes\n", Value.c_str());
      return 1;
    }
    Reg.WriteBinaryData(Name, Bytes);
  } else if (Type == "double") {
    double V = 0;
    if (!TryStrToFloat(Value, V)) {
      std::fprintf(stderr, "iwdev: \"%s\" is not a number\n", Value.c_str());
      return 1;
    }
    Reg.WriteFloat(Name, V);
  } else {
    return iwdev::UsageError("reg-set");
  }
  return ReportNotices() ? 1 : 0;
});

iwdev::TRegister RegGet("reg-get", "KEY NAME", [](const iwdev::TArgs& Args) {
  if (Args.size() != 2) return iwdev::UsageError("reg-get");
  TRegistry Reg;
  ReportNotices();
  const TRegValue* V = Reg.Hive().FindValue(SettingsPath(Args[0]), Args[1]);
  if (!V) {
    std::fprintf(stderr, "iwdev: no value \"%s\" in \"%s\"\n", Args[1].c_str(), Args[0].c_str());
    return 1;
  }
  std::string Text = DataText(*V);
  // Written by length because a string value may contain zero bytes, at which printf would stop.
  std::fwrite(Text.data(), 1, Text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
});

iwdev::TRegister RegDump("reg-dump", "", [](const iwdev::TArgs& Args) {
  if (!Args.empty()) return iwdev::UsageError("reg-dump");
  TRegistryHive& Hive = UserRegistry();
  // Notices go to standard error and so stay out of the dump on standard output.
  ReportNotices();
  const std::string Root = SettingsPath("");
  // Without a settings root there is nothing to list, which counts as success.
  if (!Hive.KeyExists(Root)) return 0;
  // every key below the settings root by its path of names
  std::vector<std::vector<std::string>> Keys{{}};
  // Keys grows while it is walked, starting from the empty path that stands for the root, so each
  // key found is later searched for its own subkeys. The loop uses an index because push_back may
  // move the elements.
  for (size_t I = 0; I < Keys.size(); ++I) {
    std::string Path = Root;
    for (auto& N : Keys[I]) Path += "\\" + N;
    for (auto& Sub : Hive.GetKeyNames(Path)) {
      // A copy, since the parent's path stays in the list and is extended again for the next
      // subkey.
      auto Child = Keys[I];
      Child.push_back(Sub);
      Keys.push_back(std::move(Child));
    }
  }
  // Paths are compared name by name, which puts a key directly before its subkeys. Sorted as
  // joined text, "A B" would come between "A" and "A\B", because a blank sorts before a backslash.
  // Names that CompareTextAscii finds equal are ordered by their bytes, so the order is the same
  // on each run.
  std::sort(Keys.begin(), Keys.end(), [](const auto& A, const auto& B) {
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](const auto& X, const auto& Y) {
      int C = CompareTextAscii(X, Y);
      return C != 0 ? C < 0 : X < Y;
    });
  });
  for (const auto& K : Keys) {
    std::string Rel, Path = Root;
    for (auto& N : K) {
      // The root has no names, so its own section is headed "[]".
      Rel += Rel.empty() ? "" : "\\";
      Rel += N;
      Path += "\\" + N;
    }
    // Names and values as they are, each value after its type as the settings file names it.
    std::string Text = "[" + Rel + "]\n";
    for (const std::string& Name : Hive.GetValueNames(Path))
      if (const TRegValue* V = Hive.FindValue(Path, Name)) {
        const std::string Stored = RegistryValueText(*V);
        // Only the part of the stored text up to and including its first colon is used, followed
        // by the data as DataText writes it. Without a colon npos + 1 is 0, and no type is
        // printed.
        Text += Name + "=" + Stored.substr(0, Stored.find(':') + 1) + DataText(*V) + "\n";
      }
    std::fwrite(Text.data(), 1, Text.size(), stdout);
  }
  return 0;
});

}  // namespace
