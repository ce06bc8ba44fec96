// Hints of the map view and the cursor and hint over its elements.
#include "editor/ViewHints.h"

#include "editor/LayoutModeChoices.h"
#include "editor/NodeCreatorTools.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iw {

using enum TShiftStateItem;

// ---- Hints

std::string TrimHintText(std::string_view Text) {
  // Splits the text, cuts it by line count, then by total length, then line by line, and joins
  // what is left. Lengths count UTF-16 units although the strings are UTF-8, so a non-ASCII letter
  // does not count once for each of its bytes.
  std::vector<std::string> Lines;
  size_t Start = 0;
  for (size_t I = 0; I <= Text.size(); ++I)
    if (I == Text.size() || Text[I] == '\r' || Text[I] == '\n') {
      Lines.emplace_back(Text.substr(Start, I - Start));
      // A carriage return with its line feed is one break; without this skip it would leave an
      // empty line between the two.
      if (I + 1 < Text.size() && Text[I] == '\r' && Text[I + 1] == '\n') ++I;
      Start = I + 1;
    }
  bool Dropped = false;
  // Lines go from the end, so the first ten stay: a text of 12 lines loses its last two.
  while (Lines.size() > 10) {
    Lines.pop_back();
    Dropped = true;
  }
  size_t Sum = 0;
  for (size_t I = 0; I < Lines.size(); ++I) {
    // The line that takes the sum past 512 stays and only those after it go. With six lines of 120
    // units the sums are 120, 240, 360, 480 and 600, so the fifth is kept and the sixth is
    // dropped.
    Sum += static_cast<size_t>(Utf16Length(Lines[I]));
    if (Sum > 512) {
      if (I + 1 < Lines.size()) Dropped = true;
      Lines.resize(I + 1);
      break;
    }
  }
  // The mark gets a line of its own after both cuts, so it counts towards neither limit and a hint
  // can have eleven lines.
  if (Dropped) Lines.emplace_back("[\u2026]");
  std::string Result;
  for (size_t I = 0; I < Lines.size(); ++I) {
    std::string& L = Lines[I];
    // The mark comes on top of the 128 units kept. A single line of 600 units passes the sum above
    // with nothing dropped and is cut here.
    if (Utf16Length(L) > 128) L = Utf16Left(L, 128) + " [\u2026]";
    // Lines are joined by a carriage return, whatever break the text had; DisplayHint makes line
    // feeds of them for the tooltip.
    if (I) Result += "\r";
    Result += L;
  }
  while (!Result.empty() && static_cast<unsigned char>(Result.back()) <= ' ') Result.pop_back();
  // Trailing spaces, control characters and breaks are gone by now. The bytes were compared as
  // unsigned because those of a non-ASCII letter can be negative as char and would have been taken
  // for blanks.
  return Result;
}

// Reads a titled hint back into its two parts. "@Date|Click" gives the title "Date" and the text
// "Click"; a hint without the leading "@" is all text.
TDisplayHint DisplayHint(std::string_view Hint) {
  TDisplayHint H;
  std::string Text(Hint);
  if (!Hint.empty() && Hint[0] == '@') {
    const size_t Bar = Hint.find('|');
    // The title starts after the "@", so its length is Bar - 1: in "@Date|Click" the bar is at 5
    // and the title takes 4 characters. Without a bar the whole rest is the title and the text is
    // empty.
    H.Title = Hint.substr(1, Bar == std::string_view::npos ? std::string_view::npos : Bar - 1);
    // Only the text behind the bar is unescaped; an untitled hint goes to the next step as it
    // stands.
    Text = Bar == std::string_view::npos ? std::string() : UnescapeLineBreaks(Hint.substr(Bar + 1));
  }
  Text = ReplaceLineBreaks(Text, "\n");
  const size_t First = Text.find_first_not_of('\n');
  // A text of nothing but line feeds has no first character to start from and becomes empty.
  H.Text = First == std::string::npos ? std::string() : Text.substr(First);
  return H;
}

std::string DescribeLinkTarget(std::string_view Target, const TMindMapStorage* Storage) {
  if (!Storage) return std::string(Target);
  const std::string Path = ResolveStoragePath(Target, *Storage);
  // The cast gives null both for a missing provider and for one of another kind, and the resolved
  // path is then returned in full.
  if (const auto* Folder = dynamic_cast<const TExternalProvider*>(Storage->GetProvider());
      Folder && Folder->ContainsPath(Path))
    return Format("[%s]%s", Folder->Title, Folder->MakeRelativePath(Path));
  return Path;
}

std::string DescribeCloudPath(std::string_view Link, const TMindMapStorage* Storage) {
  constexpr std::string_view Cloud = "cloud://";
  if (Link.size() >= Cloud.size() && SameTextAscii(Link.substr(0, Cloud.size()), Cloud))
    return DescribeLinkTarget(Link.substr(Cloud.size()), Storage);
  return std::string(Link);
}

namespace {

std::string ProgressHint(std::string_view Title, int Progress) {
  // The doubled percent sign prints as one, so a progress of 40 reads "Progress: 40%".
  return MakeTitledHint(Title, Format(Translate("checkbox_progress_value", "Progress: %d%%"), Progress));
}

// A part with something of its own to say returns from the switch; one that breaks out of it, such
// as a link icon without a link, gets the hint of the whole topic at the end.
THoverInfo TopicPartHover(const TMindMapNode& N, TNodeHitPart Part, const THoverContext& Context) {
  const TViewCursor Hand = TViewCursor::vcHandPoint;
  switch (Part) {
    case nhpIcon:
      return {Hand, MakeTitledHint(Translate("undoable_op_change_icon", "Change Icon"),
                                   Translate("click_to_change_icon_hint", "Click to change Icon"))};
    case nhpLinkIcon: {
      const TDiagramLink* L = N.GetLink();
      if (!L) break;
      const std::string Target = L->GetTarget();
      // An invalid link still shows the hand, since a click on it is answered with an error; the
      // hint names the stored target unresolved.
      if (!L->IsValid())
        return {Hand, MakeTitledHint(Translate("editor_link_error_dialog_title", "Cannot navigate"),
                                     TrimHintText(Translate("editor_linked_invalid_doc_link", "Invalid Document Link") +
                                                  "\r" + Target))};
      std::string Text;
      // Cloud targets go through DescribeLinkTarget, which resolves them against the open
      // document. A diagram shows its display name, and URLs and contacts show the target as
      // stored.
      switch (L->GetKind()) {
        case dlkDiagramRef:
          Text = Translate("hyperlink_navigate_to_mindmap", "Navigate to MindMap") + "\r" + L->GetDisplayName();
          break;
        case dlkCloudMapRef:
          Text = Translate("hyperlink_navigate_to_mindmap", "Navigate to MindMap") + "\r" +
                 DescribeLinkTarget(Target, Context.Storage);
          break;
        case dlkUrl:
          Text = Translate("hyperlink_navigate_to_linked_document_hint", "Navigate to the linked document") + "\r" +
                 Target;
          break;
        case dlkCloudDocRef:
          Text = Translate("hyperlink_navigate_to_linked_document_hint", "Navigate to the linked document") + "\r" +
                 DescribeLinkTarget(Target, Context.Storage);
          break;
        case dlkPhoneContact:
          Text = Translate("hyperlink_navigate_to_phone_contact", "Navigate to Phone Contact") + "\r" + Target;
          break;
        case dlkEmailContact:
          Text = Translate("hyperlink_navigate_to_email_contact", "Navigate to Email Contact") + "\r" + Target;
          break;
      }
      // Trimming comes after the target is added, so a very long address is cut to 128 units like
      // any other line.
      return {Hand, MakeTitledHint(Translate("hyperlink_navigate_to_linked_document", "Navigate"), TrimHintText(Text))};
    }
    case nhpVoiceMemo:
      return {Hand, MakeTitledHint(Translate("voice_memo", "Voice Memo"),
                                   Translate("voice_memo_play_back_hint", "Play back Voice Memo") + "\r" +
                                       DescribeCloudPath(N.GetVoiceMemo(), Context.Storage))};
    case nhpCheckbox:
      switch (N.GetCheckboxMode()) {
        case cbmCheckbox:
          return {Hand,
                  N.IsChecked()
                      ? MakeTitledHint(Translate("checkbox_mode_checkbox_checked", "Checkbox - Checked"), "")
                      : MakeTitledHint(Translate("checkbox_mode_checkbox_unchecked", "Checkbox - Unchecked"), "")};
        case cbmProgress:
          return {Hand, ProgressHint(Translate("checkbox_mode_progress", "Progress bar"), N.GetProgress())};
        case cbmRollUpProgress:
          return {Hand, ProgressHint(Translate("checkbox_mode_roll_up_progress", "Roll-Up Progress"), N.GetProgress())};
        case cbmNone:
          return {Hand, ""};
      }
      break;
    case nhpDate:
      // The date of an empty topic gets no hand because ClickTopicPart refuses that click; the
      // date icon beside it still reacts.
      if (N.IsEmpty()) return {TViewCursor::vcDefault, MakeTitledHint(Translate("topic_date", "Date"), "")};
      [[fallthrough]];
    case nhpDateIcon:
      return {Hand,
              MakeTitledHint(Translate("topic_date", "Date"), Translate("topic_date_hint", "Click to change date."))};
    case nhpEmbeddedImage:
      // The size lines need a loaded surface; without one the topic's hint is shown instead.
      if (const TEmbeddedImage* I = N.GetEmbeddedImage(); I && I->GetSurface())
        return {Hand, MakeTitledHint(Translate("embedded_image_entity", "Embedded Image"),
                                     PictureSizeHintLines(I->GetSurface()->GetWidth(), I->GetSurface()->GetHeight(),
                                                          I->GetPictureScale()))};
      break;
    case nhpNone:
    case nhpBody:
      break;
  }
  // A note goes before the topic's own text. In a read-only view a topic without a note adds no
  // text here.
  std::string Text = TrimHintText(Trim(N.HasNote()        ? N.GetNotePlainText()
                                       : Context.ReadOnly ? std::string()
                                                          : N.GetPlainText()));
  // The layout is named only where the topic sets its own instead of taking its parent's. It is
  // added after trimming, so a long note cannot push it out.
  if (N.GetLayoutMode() != TLayoutMode::lmParent) {
    const TLayoutOptions& O = N.GetLayoutOptions();
    std::string Layout = Translate("layout_mode_title", "Layout mode") + ": " + GetLayoutKindCaption(O.Mode) + " - " +
                         GetLayoutDirectionCaption(O.Direction);
    // The flow is mentioned only when it differs from the default of the layout mode.
    if (O.Flow != DefaultLayoutFlow(O.Mode)) Layout += " - " + GetLayoutFlowCaption(O.Flow);
    Text = Text.empty() ? Layout : Layout + "\r" + Text;
  }
  return {TViewCursor::vcDefault, MakeTitledHint(Translate("mindmap_topic", "Topic"), Text)};
}

}  // namespace

THoverInfo ElementHover(TMindMapElement& E, const TFloatPoint& P, TShiftState Shift, const THoverContext& Context) {
  const TViewCursor Default = TViewCursor::vcDefault;
  switch (E.GetElementType()) {
    case etNode: {
      auto& N = static_cast<TMindMapNode&>(E);
      TNodeHitPart Part = N.HitTestPart(P);
      // With Ctrl or Alt held, or while a pick mode runs, a press goes to the topic as a whole, so
      // its parts must not promise a click.
      if ((Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) || Context.Picking) Part = nhpBody;
      // A read-only view leaves only the link and the voice memo to react.
      if (Context.ReadOnly && Part != nhpLinkIcon && Part != nhpVoiceMemo) Part = nhpBody;
      return TopicPartHover(N, Part, Context);
    }
    case etImage: {
      std::string Text = Translate("double_click_to_open_image", "Double click to open image");
      if (!Context.ReadOnly) {
        const TIconSurface& S = static_cast<TMindMapImage&>(E).GetSurface();
        // Two carriage returns leave an empty line between the instruction and the picture's size,
        // or the notice that the picture is missing.
        Text +=
            "\r\r" + (S ? PictureSizeHintLines(S->GetWidth(), S->GetHeight(), static_cast<TMindMapImage&>(E).GetScale())
                        : Translate("image_not_found", "Image not found"));
      }
      return {Default, MakeTitledHint(Translate("editor_menu_share_image_condensed", "Image"), Text)};
    }
    case etText:
      return {Default, MakeTitledHint(Translate("label_dialog_title", "Label"), "")};
    case etCrossLink:
    case etParentRelation: {
      std::string Hint = E.GetElementType() == etCrossLink
                             ? MakeTitledHint(Translate("mindmap_crosslink", "Cross Link"), "")
                             : MakeTitledHint(Translate("mindmap_hierarchical_relation", "Hierarchical Relation"), "");
      // The cast to a relation holds because only the two relation types reach this case.
      if (!Context.ReadOnly && static_cast<TMindMapRelation&>(E).IsPathEditable())
        Hint += "\r" + Translate("relation_drag_to_change_path", "Drag to change relation path");
      return {Default, Hint};
    }
    case etNodeGroup:
      return {Default, MakeTitledHint(Translate("mindmap_group_border", "Group Border"), "")};
    case etNone:
      break;
  }
  return {Default, ""};
}

}  // namespace iw
