// The small element reads that the parts of the native reader share.
#pragma once

#include <string>
#include <string_view>

#include "foundation/HVXMLDOM.h"

namespace iw::iwdxread {

using TEl = TXMLElement;

// The content of an element: its text children joined (a text may come in several pieces when
// another edition wrote CDATA sections or comments into it).
inline std::string ElementContent(const TEl& E) {
  std::string Out;
  for (auto& C : E.GetChildren())
    if (C->Kind == TXMLNodeKind::xnkText) Out += C->Text;
  return Out;
}

inline const TEl* Child(const TEl& E, std::string_view Name) {
  const TEl* C = E.ChildByName(Name);
  return C && C->Kind == TXMLNodeKind::xnkElement ? C : nullptr;
}

template <class F>
void ForEachChild(const TEl& E, std::string_view Name, F Visit) {
  for (auto& C : E.GetChildren())
    if (C->IsElement(Name)) Visit(*C);
}

inline bool ReadBool(const TEl& E, std::string_view Name) {
  return E.Attributes.GetBool(Name, false);
}

inline int ReadInt(const TEl& E, std::string_view Name, int Default) {
  return E.Attributes.GetInteger(Name, Default);
}

inline const std::string& AttrText(const TEl& E, std::string_view Name) {
  return E.Attributes.GetValue(Name);
}

}  // namespace iw::iwdxread
