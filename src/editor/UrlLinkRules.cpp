/*
 * Keeps the address typed or dropped into the dialog and turns the way it closes into a new link,
 * an empty one or none.
 */
#include "editor/UrlLinkRules.h"

#include <algorithm>

#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/SysUtils.h"

namespace iw {

bool TUrlLinkChoice::OkEnabled() const noexcept {
  // The cast matters where char is signed: the bytes of non-ASCII letters would otherwise be
  // negative and count as blanks.
  return std::any_of(FText.begin(), FText.end(), [](char C) { return static_cast<unsigned char>(C) > 32; });
}

bool TUrlLinkChoice::DropFiles(const std::vector<std::string>& Files) {
  if (Files.empty()) return false;
  FText = Files.front();
  return true;
}

std::optional<std::string> TUrlLinkChoice::Result(TUrlLinkClose How) const {
  switch (How) {
    case TUrlLinkClose::ucOk:
      if (!OkEnabled()) return std::nullopt;
      return FText;
    case TUrlLinkClose::ucRemoveLink:
      return std::string();
    case TUrlLinkClose::ucCancel:
      return std::nullopt;
  }
  return std::nullopt;
}

std::string UrlLinkLabelText(std::string_view Message) {
  std::string Result;
  Result.reserve(Message.size() + 8);
  size_t I = 0;
  while (I < Message.size()) {
    // "https:" passes unchanged, since its first five characters end in "s", not ":".
    if (I + 5 <= Message.size() && SameTextAscii(Message.substr(I, 5), "http:")) {
      Result += "https:";
      I += 5;
    } else {
      Result += Message[I++];
    }
  }
  return Result;
}

std::string UrlLinkProposal(const TMindMapNode& Topic) {
  const TDiagramLink* Link = Topic.GetLink();
  // A link of another kind, or one with an empty target, gets the bare prefix.
  if (Link && Link->GetKind() == dlkUrl && !Link->GetTarget().empty()) return Link->GetTarget();
  return "https://";
}

}  // namespace iw
