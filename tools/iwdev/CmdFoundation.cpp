// iwdev sha1, content-key, hull, uid and translate: digests, hulls, ids and texts by key.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "IwDev.h"
#include "foundation/GrahamScan.h"
#include "foundation/GuidUtils.h"
#include "foundation/Localization.h"
#include "foundation/SHA.h"
#include "platform/SysUtils.h"

namespace {

std::ifstream OpenInput(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  if (!In) throw iw::Exception("Cannot open \"" + FileName + "\"");
  return In;
}

// sha1 FILE: the SHA-1 of the file's bytes, as sha1sum prints it.
iwdev::TRegister Sha1("sha1", "FILE", [](const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("sha1");
  std::ifstream In = OpenInput(Args[0]);
  iw::TSHA Sha;
  std::vector<char> Buf(65536);
  while (In) {
    In.read(Buf.data(), std::streamsize(Buf.size()));
    Sha.Update(Buf.data(), size_t(In.gcount()));
  }
  if (In.bad()) throw iw::Exception("Cannot read \"" + Args[0] + "\"");
  Sha.Final();
  std::printf("%s\n", iw::AsciiLowerCase(Sha.GetDigestHex()).c_str());
  return 0;
});

// content-key FILE: the key under which the image stores keep the file's picture.
iwdev::TRegister ContentKey("content-key", "FILE", [](const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("content-key");
  std::ifstream In = OpenInput(Args[0]);
  std::string Key = iw::AsciiLowerCase(iw::StreamHashHex(In));
  if (In.bad()) throw iw::Exception("Cannot read \"" + Args[0] + "\"");
  std::printf("%s\n", Key.c_str());
  return 0;
});

// hull [MARGIN]: "x y" points from standard input, one per line; prints the convex hull's points in
// order. MARGIN (default 0) is the half-side of the square added around every point.
iwdev::TRegister Hull("hull", "[MARGIN] < POINTS", [](const iwdev::TArgs& Args) {
  if (Args.size() > 1) return iwdev::UsageError("hull");
  iw::TGrahamScan Scan;
  Scan.Margin = 0;
  if (Args.size() == 1 && !iw::TryStrToFloat(Args[0], Scan.Margin)) {
    std::fprintf(stderr, "iwdev hull: \"%s\" is not a margin\n", Args[0].c_str());
    return 1;
  }
  std::string Line;
  for (int LineNo = 1; std::getline(std::cin, Line); ++LineNo) {
    std::string T = iw::Trim(Line);
    if (T.empty()) continue;
    std::istringstream Fields(T);
    std::string XText, YText, Extra;
    double X = 0, Y = 0;
    if (!(Fields >> XText >> YText) || (Fields >> Extra) || !iw::TryStrToFloat(XText, X) ||
        !iw::TryStrToFloat(YText, Y) || !Scan.AddPoint(X, Y)) {
      std::fprintf(stderr, "iwdev hull: line %d: expected two numbers \"x y\"\n", LineNo);
      return 1;
    }
  }
  for (const iw::TGrahamPoint& P : Scan.CalcHull()) std::printf("%d %d\n", P.X, P.Y);
  return 0;
});

// uid: a document id and an element id.
iwdev::TRegister Uid("uid", "", [](const iwdev::TArgs& Args) {
  if (!Args.empty()) return iwdev::UsageError("uid");
  std::printf("%s\n%s\n", iw::CreateUniqueId().c_str(), iw::CreateShortUniqueId().c_str());
  return 0;
});

// translate LANG KEY DEFAULT: the text Translate gives in LANG ("de", "DE", "lanDE", "zh_hant").
iwdev::TRegister TranslateCmd("translate", "LANG KEY DEFAULT", [](const iwdev::TArgs& Args) {
  if (Args.size() != 3) return iwdev::UsageError("translate");
  iw::TUILanguage Language;
  if (!iw::TryUILanguageFromEnumName(Args[0], Language) && !iw::TryUILanguageFromEnumName("lan" + Args[0], Language)) {
    std::fprintf(stderr, "iwdev translate: unknown language \"%s\"\n", Args[0].c_str());
    return 1;
  }
  iw::TranslationManager().SetLanguage(Language);
  std::printf("%s\n", iw::TranslationManager().Translate(Args[1], Args[2]).c_str());
  return 0;
});

}  // namespace
