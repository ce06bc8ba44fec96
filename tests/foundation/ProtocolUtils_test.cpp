// Storage addresses: composing, splitting and the provider of a scheme.
#include "foundation/ProtocolUtils.h"

#include <gtest/gtest.h>

using namespace iw;

// These tests pin how storage addresses are built and taken apart, and how a scheme leads to a
// provider. A scheme is first turned into a small number, ignoring case, and that number is what
// the installed registry is asked for. The registry is shared state set through a global call, so
// the last test checks the lookup before, during and after installing its own.
TEST(ProtocolUtils, ComposeAndSplit) {
  const struct {
    const char* Scheme;
    const char* Path;
    const char* Url;
  } Make[] = {
      {"dropbox", "/Maps/a.iwdx", "dropbox://Maps/a.iwdx"},
      {"dropbox", "Maps/a.iwdx", "dropbox://Maps/a.iwdx"},
      {"local", "", ""},
      {"", "x", "x"},
      {"cloud", "images/x.png", "cloud://images/x.png"},
  };
  for (const auto& C : Make) EXPECT_EQ(MakeProtocolUrl(C.Scheme, C.Path), C.Url) << C.Scheme << " " << C.Path;
  EXPECT_EQ(MakeCloudUrl("a/b.iwdx"), "cloud://a/b.iwdx");

  const struct {
    const char* Url;
    bool Ok;
    const char* Scheme;
    const char* Rest;
  } Split[] = {
      {"cloud://images/x.png", true, "cloud", "images/x.png"},
      {"C:\\Maps\\a.iwdx", false, "", ""},
      {"a://b://c", true, "a", "b://c"},
      {"://x", true, "", "x"},
      {"/home/u/a.iwdx", false, "", ""},
  };
  for (const auto& C : Split) {
    SCOPED_TRACE(C.Url);
    std::string Scheme = "stale", Rest = "stale";
    EXPECT_EQ(SplitUrl(C.Url, Scheme, Rest), C.Ok);
    EXPECT_EQ(Scheme, C.Scheme);
    EXPECT_EQ(Rest, C.Rest);
  }
}

TEST(ProtocolUtils, SchemesNameProviderKinds) {
  // 99 is none of the kinds expected below, so the first check shows that the call wrote the
  // value.
  uint8_t Kind = 99;
  EXPECT_TRUE(SchemeToProviderKind("DropBox", Kind));
  EXPECT_EQ(Kind, 1);
  EXPECT_TRUE(SchemeToProviderKind("document", Kind));
  EXPECT_EQ(Kind, 7);
  EXPECT_TRUE(SchemeToProviderKind("External-Directory", Kind));
  EXPECT_EQ(Kind, 6);
  // "cloud" is a valid address scheme but has no provider kind, which is why looking up its
  // provider below gives null.
  EXPECT_FALSE(SchemeToProviderKind("cloud", Kind));
  EXPECT_FALSE(SchemeToProviderKind("", Kind));
}

TEST(ProtocolUtils, TheProviderOfASchemeComesFromTheRegistry) {
  // the provider class belongs to the storage layer: only its address is used here
  static int Token;
  struct TFake : IProviderRegistry {
    TMindMapProvider* Dropbox = reinterpret_cast<TMindMapProvider*>(&Token);
    TMindMapProvider* FindByKind(uint8_t Kind) const override { return Kind == 1 ? Dropbox : nullptr; }
  } Fake;
  EXPECT_EQ(FindProviderOfScheme("dropbox"), nullptr) << "no registry installed";
  SetProviderRegistry(&Fake);
  EXPECT_EQ(FindProviderOfScheme("DROPBOX"), Fake.Dropbox);
  EXPECT_EQ(FindProviderOfScheme("onedrive"), nullptr);
  EXPECT_EQ(FindProviderOfScheme("cloud"), nullptr);
  // Fake is a local object, so it must be uninstalled before it goes out of scope; otherwise later
  // lookups would use a dangling pointer.
  SetProviderRegistry(nullptr);
}
