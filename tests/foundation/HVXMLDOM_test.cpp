// The in-memory XML tree: ownership, lookups and freeing.
#include "foundation/HVXMLDOM.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "foundation/ClassEx.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set when the compiler reports the address sanitizer; it turns on the allocation hooks below and
// the body of the test that needs them, which is skipped otherwise.
#define IW_MALLOC_HOOKS 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

using namespace iw;

TEST(XMLTree, LooksUpChildrenByNameIgnoringAsciiCase) {
  TXMLElement Root("root");
  // Create adds the new node to its parent, which owns it from then on. The pointers kept here are
  // borrowed and end with Root.
  TXMLElement* A = TXMLElement::Create(Root, "Alpha");
  TXMLElement* Text = Root.AddText("hello");
  TXMLElement* B = TXMLElement::Create(Root, "beta");
  TXMLElement* C = TXMLElement::Create(*B, "gamma");
  B->AddText("second");

  EXPECT_EQ(Root.ChildByName("ALPHA"), A);
  EXPECT_EQ(Root.ChildByName(""), Text);  // the first child without a name is a text
  EXPECT_EQ(Root.ChildByName("delta"), nullptr);
  int Index = -1;
  EXPECT_TRUE(Root.FindChild("Beta", Index));
  // The index counts texts too: Alpha is 0, the text 1 and beta 2.
  EXPECT_EQ(Index, 2);
  // An empty path leads to the node it starts from.
  EXPECT_EQ(Root.ChildByPath({}), &Root);
  EXPECT_EQ(Root.ChildByPath({"beta", "GAMMA"}), C);
  // The search ends at the first name that is not found, even though a later one exists under
  // beta.
  EXPECT_EQ(Root.ChildByPath({"beta", "missing", "gamma"}), nullptr);
  EXPECT_EQ(Root.ChildByPath(std::vector<std::string>{"beta", "gamma"}), C);
  // the text of an element whose first child is an element is that of its first text child
  EXPECT_EQ(B->GetText(), "second");
  EXPECT_EQ(A->GetText(), "");
  EXPECT_TRUE(A->IsElement("alpha"));
  // A text has an empty name, but a matching name is not enough: the node must also be an element.
  EXPECT_FALSE(Text->IsElement(""));
  EXPECT_EQ(C->GetParent(), B);
  EXPECT_EQ(Root.GetChild(1), Text);
  try {
    Root.GetChild(3);
    FAIL();
  } catch (const EListError& E) {
    // With three children the valid indexes are 0 to 2, and the message carries the index asked
    // for.
    EXPECT_EQ(E.Message, "List index out of bounds (3)");
  }
  EXPECT_THROW(Root.GetChild(-1), EListError);
}

TEST(XMLTree, BoolAttributesReadOnAMissingNode) {
  // The method is static so that a lookup result can be passed on unchecked; without a node the
  // default is returned.
  EXPECT_TRUE(TXMLElement::GetBoolAttribute(nullptr, "x", true));
  TXMLElement E("e");
  E.Attributes.Add("Flag", "True");
  EXPECT_TRUE(TXMLElement::GetBoolAttribute(&E, "flag", false));
  EXPECT_FALSE(TXMLElement::GetBoolAttribute(&E, "other", false));
}

TEST(XMLTree, RemovingAndFreeingDetachFromTheParent) {
  TXMLElement Root("root");
  TXMLElement* A = TXMLElement::Create(Root, "a");
  TXMLElement::Create(*A, "child");
  // RemoveChild hands ownership to the caller. The node keeps its own children and stays valid
  // through A as long as Removed holds it.
  std::unique_ptr<TXMLElement> Removed = Root.RemoveChild(A);
  ASSERT_EQ(Removed.get(), A);
  EXPECT_EQ(Root.GetChildCount(), 0);
  EXPECT_EQ(A->GetParent(), nullptr);
  EXPECT_EQ(A->GetChildCount(), 1);
  EXPECT_EQ(Root.RemoveChild(A), nullptr);  // not a child any more

  TXMLElement* B = TXMLElement::Create(Root, "b");
  TXMLElement::Create(Root, "c");
  // The destructor has to unlink the node. If it did not, Root would keep a pointer to freed
  // memory and free it a second time at the end of the test.
  delete B;  // freeing an attached node takes it out of its parent
  ASSERT_EQ(Root.GetChildCount(), 1);
  EXPECT_EQ(Root.GetChild(0)->Name, "c");

  TXMLElement::Create(Root, "d");
  // All children change owner in one step, in their order, and forget their parent, so they can be
  // freed later in isolation.
  std::vector<std::unique_ptr<TXMLElement>> Taken = Root.TakeChildren();
  EXPECT_EQ(Root.GetChildCount(), 0);
  ASSERT_EQ(Taken.size(), 2u);
  EXPECT_EQ(Taken[0]->Name, "c");
  EXPECT_EQ(Taken[1]->GetParent(), nullptr);
  Taken.clear();  // freed without a parent to leave
  EXPECT_EQ(Root.GetChildCount(), 0);
}

TEST(XMLTree, DocumentClearKeepsTheWriterFlags) {
  TXMLDocument Doc;
  EXPECT_EQ(Doc.Name, "Document");
  EXPECT_EQ(Doc.Version, "1.0");
  EXPECT_EQ(Doc.Kind, TXMLNodeKind::xnkDocument);
  EXPECT_EQ(Doc.GetDocumentElement(), nullptr);
  Doc.AddText("x");
  TXMLElement* Root = TXMLElement::Create(Doc, "root");
  // The text added before it is passed over: the document element is the first child that is an
  // element.
  EXPECT_EQ(Doc.GetDocumentElement(), Root);
  Doc.Name = "root";
  Doc.Version = "1.1";
  Doc.Encoding = "UTF-8";
  Doc.Standalone = "yes";
  Doc.SetIndent(false);
  Doc.WriteProlog = false;
  Doc.PreserveCase = true;
  Doc.Attributes.Add("a", "b");
  // Clear puts name, version, encoding, standalone, attributes and children back to their initial
  // state, but the three settings for indenting, the prolog and letter case survive it.
  Doc.Clear();
  EXPECT_EQ(Doc.GetChildCount(), 0);
  EXPECT_EQ(Doc.Name, "Document");
  EXPECT_EQ(Doc.Version, "1.0");
  EXPECT_EQ(Doc.Encoding, "");
  EXPECT_EQ(Doc.Standalone, "");
  EXPECT_EQ(Doc.Attributes.GetCount(), 0);
  EXPECT_FALSE(Doc.Indent);
  EXPECT_FALSE(Doc.WriteProlog);
  EXPECT_TRUE(Doc.PreserveCase);
}

TEST(XMLTree, FreesTreesOfAnyDepthWithoutRecursion) {
  // deep enough to overflow the stack if freeing recursed per level
  auto Root = std::make_unique<TXMLElement>("r");
  TXMLElement* E = Root.get();
  // Each round goes one level deeper. On every third round the new node first gets a text, so the
  // chain mixes nodes with one child and nodes with two.
  for (int I = 0; I < 300000; ++I) {
    E = TXMLElement::Create(*E, "n");
    if (I % 3 == 0) E->AddText("t");
  }
  Root->GetChild(0)->Attributes.Add("x", "y");
  Root.reset();
  // There is nothing left to compare: getting here without a crash is the result.
  SUCCEED();
}

#ifdef IW_MALLOC_HOOKS
namespace {
// Allocations can happen on other threads as well, so the switch and the counter are atomic.
std::atomic<bool> CountingAllocations{false};
std::atomic<long> Allocations{0};
// Runs inside the allocator, so it must not allocate itself; it counts only while the switch is
// on.
void OnMalloc(const volatile void*, size_t) {
  if (CountingAllocations) ++Allocations;
}
// The hooks are installed as a pair, so a free hook is needed although frees are not counted.
void OnFree(const volatile void*) {}
}  // namespace
#endif

TEST(XMLTree, FreeingATreeAllocatesNothing) {
  // A tree is freed when reading it ran out of memory: freeing may not need any.
#ifndef IW_MALLOC_HOOKS
  GTEST_SKIP() << "needs the sanitizer's allocation hooks";
#else
  // Static, so that repeating the test in one process does not install the hooks a second time and
  // count each allocation twice.
  static const bool Installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  ASSERT_TRUE(Installed);
  for (bool Through : {false, true}) {
    SCOPED_TRACE(Through ? "the root's destructor" : "Clear");
    auto Doc = std::make_unique<TXMLDocument>();
    TXMLElement* Deep = Doc.get();
    for (int I = 0; I < 2000; ++I) {
      // At each of the 2000 levels there is a wide node with five leaves next to the one that
      // leads deeper, so freeing has to deal with both breadth and depth.
      TXMLElement* Wide = TXMLElement::Create(*Deep, "w");
      // The text is too long for a string's internal buffer and so has memory of its own to free.
      for (int J = 0; J < 5; ++J) TXMLElement::Create(*Wide, "leaf")->AddText("a text longer than a short string");
      Deep = TXMLElement::Create(*Deep, "d");
    }
    Allocations = 0;
    // Counting covers nothing but the freeing itself, since building the tree and the test macros
    // allocate too.
    CountingAllocations = true;
    if (Through)
      Doc.reset();
    else
      Doc->Clear();
    CountingAllocations = false;
    EXPECT_EQ(Allocations, 0);
    // After the destructor path Doc is null and there is no child count left to check.
    if (Doc) EXPECT_EQ(Doc->GetChildCount(), 0);
  }
#endif
}
