// What the web link dialog decides, without a window: when OK and "Test Link" may be pressed, what
// a drop puts into the address, what the caller's link becomes when the dialog ends, the label's
// text and the address the dialog starts with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class TMindMapNode;

// How the dialog was left.
enum class TUrlLinkClose : uint8_t { ucOk, ucRemoveLink, ucCancel };

class TUrlLinkChoice {
 public:
  explicit TUrlLinkChoice(std::string Text) : FText(std::move(Text)) {}

  const std::string& Text() const noexcept { return FText; }
  void SetText(std::string Value) { FText = std::move(Value); }
  // At least one character above the blank; blanks and control characters alone are no link.
  bool OkEnabled() const noexcept;
  bool TestLinkEnabled() const noexcept { return OkEnabled(); }
  // Files dropped from the file manager: the first path replaces the text. False for no files.
  bool DropFiles(const std::vector<std::string>& Files);
  // The caller's new link: the text on OK, empty on "Remove Link" (the link goes), nothing when
  // the dialog was cancelled or closed, or OK came without a link to take.
  std::optional<std::string> Result(TUrlLinkClose How) const;

 private:
  std::string FText;
};

// The label's text: every "http:" of Message, in any case, becomes "https:".
std::string UrlLinkLabelText(std::string_view Message);
// The address the dialog starts with: Topic's web link, else "https://".
std::string UrlLinkProposal(const TMindMapNode& Topic);

}  // namespace iw
