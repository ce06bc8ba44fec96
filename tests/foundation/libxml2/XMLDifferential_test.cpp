// Differential test: XML that nobody on the project wrote must give the same elements, attributes
// and texts with our reader as with libxml2. Only this program links libxml2.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "TestKit.h"
#include "foundation/XMLFilers.h"
#include "platform/Files.h"

using namespace iw;
namespace fs = std::filesystem;

namespace {

// The comparison leaves out what the two readers legitimately treat differently: comments,
// processing instructions and the document type; white space in texts (our reader drops white
// space between tags and trims the line breaks its writer adds, libxml2 keeps all of it);
// the line-end and white-space normalisation libxml2 applies to attribute values; and the order
// of attributes (libxml2 keeps namespace declarations apart).
std::string NormaliseValue(std::string_view V) {
  std::string Out;
  for (size_t I = 0; I < V.size(); ++I) {
    char C = V[I];
    if (C == '\r' && I + 1 < V.size() && V[I + 1] == '\n') continue;
    Out += (C == '\r' || C == '\n' || C == '\t') ? ' ' : C;
  }
  return Out;
}

std::string WithoutWhiteSpace(std::string_view T) {
  std::string Out;
  for (char C : T)
    if (C != ' ' && C != '\t' && C != '\r' && C != '\n') Out += C;
  return Out;
}

struct TCanon {
  std::string Out;
  std::string PendingText;

  void FlushText(int Depth) {
    if (!PendingText.empty()) Out += std::string(static_cast<size_t>(2 * Depth), ' ') + "\"" + PendingText + "\"\n";
    PendingText.clear();
  }
  void Element(int Depth, const std::string& Name, std::vector<std::pair<std::string, std::string>> Attrs) {
    FlushText(Depth);
    std::sort(Attrs.begin(), Attrs.end());
    Out += std::string(static_cast<size_t>(2 * Depth), ' ') + "<" + Name;
    for (auto& [N, V] : Attrs) Out += " " + N + "=\"" + NormaliseValue(V) + "\"";
    Out += ">\n";
  }
  void Text(std::string_view T) { PendingText += WithoutWhiteSpace(T); }
};

void CanonOurs(const TXMLElement& E, int Depth, TCanon& C) {
  std::vector<std::pair<std::string, std::string>> Attrs;
  for (auto& P : E.Attributes) Attrs.emplace_back(P.Name, P.Value);
  C.Element(Depth, E.Name, Attrs);
  for (auto& Child : E.GetChildren()) {
    if (Child->Kind == TXMLNodeKind::xnkElement)
      CanonOurs(*Child, Depth + 1, C);
    else if (Child->Kind == TXMLNodeKind::xnkText)
      C.Text(Child->Text);
  }
  C.FlushText(Depth + 1);
}

std::string QName(const xmlChar* Name, xmlNs* Ns) {
  std::string N = reinterpret_cast<const char*>(Name);
  if (Ns && Ns->prefix) N = std::string(reinterpret_cast<const char*>(Ns->prefix)) + ":" + N;
  return N;
}

// False when the tree holds an entity reference our reader cannot resolve.
bool CanonLibxml(xmlNode* E, int Depth, TCanon& C) {
  std::vector<std::pair<std::string, std::string>> Attrs;
  for (xmlNs* Ns = E->nsDef; Ns; Ns = Ns->next) {
    std::string Name = Ns->prefix ? "xmlns:" + std::string(reinterpret_cast<const char*>(Ns->prefix)) : "xmlns";
    Attrs.emplace_back(Name, Ns->href ? reinterpret_cast<const char*>(Ns->href) : "");
  }
  for (xmlAttr* A = E->properties; A; A = A->next) {
    xmlChar* V = xmlNodeGetContent(reinterpret_cast<xmlNode*>(A));
    Attrs.emplace_back(QName(A->name, A->ns), V ? reinterpret_cast<const char*>(V) : "");
    xmlFree(V);
  }
  C.Element(Depth, QName(E->name, E->ns), Attrs);
  for (xmlNode* N = E->children; N; N = N->next) {
    switch (N->type) {
      case XML_ELEMENT_NODE:
        if (!CanonLibxml(N, Depth + 1, C)) return false;
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        C.Text(reinterpret_cast<const char*>(N->content));
        break;
      case XML_ENTITY_REF_NODE:
        return false;
      default:
        break;
    }
  }
  C.FlushText(Depth + 1);
  return true;
}

enum class TOutcome { Same, Skipped };

// Compares one file; a skipped file is one libxml2 refuses, that is not in an encoding both
// readers decode alike, or that needs entities declared in a DTD.
TOutcome CompareFile(const std::string& File, std::string& Why) {
  const std::string Bytes = ReadFileBytes(File);
  if (Bytes.find("<!ENTITY") != std::string::npos) {
    Why = "declares entities";
    return TOutcome::Skipped;
  }
  xmlDoc* Doc = xmlReadMemory(Bytes.data(), static_cast<int>(Bytes.size()), File.c_str(), nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!Doc) {
    Why = "libxml2 refuses it";
    return TOutcome::Skipped;
  }
  std::string Enc = Doc->encoding ? AsciiLowerCase(reinterpret_cast<const char*>(Doc->encoding)) : "";
  if (!Enc.empty() && Enc != "utf-8" && Enc != "us-ascii" && Enc != "ascii" && Enc != "utf-16") {
    xmlFreeDoc(Doc);
    Why = "encoding " + Enc;
    return TOutcome::Skipped;
  }
  TCanon Theirs;
  bool Resolved = CanonLibxml(xmlDocGetRootElement(Doc), 0, Theirs);
  xmlFreeDoc(Doc);
  if (!Resolved) {
    Why = "entity references";
    return TOutcome::Skipped;
  }
  TXMLDocument Ours;
  TXMLFiler::LoadFromFile(File, Ours);  // a syntax error fails the test
  TCanon Mine;
  TXMLElement* Root = Ours.GetDocumentElement();
  if (Root) CanonOurs(*Root, 0, Mine);
  EXPECT_EQ(Mine.Out, Theirs.Out) << File;
  return TOutcome::Same;
}

bool LooksLikeXml(const fs::path& P) {
  static const char* Exts[] = {".xml", ".conf", ".svg", ".gir", ".its", ".policy", ".ui", ".xsl", ".xsd", ".mm"};
  std::string E = P.extension().string();
  return std::any_of(std::begin(Exts), std::end(Exts), [&](const char* X) { return E == X; });
}

// Up to PerRoot files below each root, smallest size limit, sorted so that runs are repeatable.
std::vector<std::string> SystemFiles() {
  const char* Roots[] = {"/usr/share/fontconfig", "/usr/share/mime",     "/usr/share/glib-2.0/schemas",
                         "/usr/share/dbus-1",     "/usr/share/xml",      "/usr/share/polkit-1",
                         "/usr/share/gettext",    "/usr/share/metainfo", "/usr/share/gir-1.0",
                         "/usr/share/gtk-3.0",    "/usr/share/icons",    "/usr/share/themes"};
  const size_t PerRoot = 40;
  const uintmax_t MaxBytes = 256 * 1024;
  std::vector<std::string> Out;
  for (const char* Root : Roots) {
    std::error_code Ec;
    if (!fs::is_directory(Root, Ec)) continue;
    std::vector<std::string> Found;
    for (auto It = fs::recursive_directory_iterator(Root, fs::directory_options::skip_permission_denied, Ec);
         !Ec && It != fs::recursive_directory_iterator(); It.increment(Ec)) {
      std::error_code E2;
      if (It->is_regular_file(E2) && LooksLikeXml(It->path()) && It->file_size(E2) <= MaxBytes)
        Found.push_back(It->path().string());
    }
    std::sort(Found.begin(), Found.end());
    // spread the pick over the whole folder rather than its first files
    size_t Step = std::max<size_t>(1, Found.size() / PerRoot);
    for (size_t I = 0; I < Found.size() && I / Step < PerRoot; I += Step) Out.push_back(Found[I]);
  }
  return Out;
}

}  // namespace

TEST(XMLDifferential, OwnFixturesMatchLibxml2) {
  std::vector<std::string> Files;
  for (auto& E : fs::directory_iterator(iwtest::FixturePath("xml"))) Files.push_back(E.path().string());
  std::sort(Files.begin(), Files.end());
  ASSERT_GE(Files.size(), 5u);
  for (auto& F : Files) {
    std::string Why;
    EXPECT_EQ(CompareFile(F, Why), TOutcome::Same) << F << ": " << Why;
  }
}

TEST(XMLDifferential, SystemFilesMatchLibxml2) {
  std::vector<std::string> Files = SystemFiles();
  if (Files.empty()) GTEST_SKIP() << "no XML files found under /usr/share";
  std::map<std::string, int> Skipped;
  int Compared = 0;
  for (auto& F : Files) {
    std::string Why;
    if (CompareFile(F, Why) == TOutcome::Same)
      ++Compared;
    else
      ++Skipped[Why];
  }
  std::string Summary = std::to_string(Compared) + " compared";
  for (auto& [Why, N] : Skipped) Summary += ", " + std::to_string(N) + " skipped (" + Why + ")";
  RecordProperty("summary", Summary);
  std::printf("%s\n", Summary.c_str());
  EXPECT_GT(Compared, 0);
}
