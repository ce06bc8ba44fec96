// The getting-started map in the user's language.
#include "storage/DefaultMaps.h"

#include <algorithm>
#include <cassert>

#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// The mark is spelled as UTF-8 byte escapes (C2 BB is U+00BB), so it does not depend on how the
// compiler reads the encoding of the source file.
constexpr std::string_view LinkMark = " -\xC2\xBB";  // " -»"

// The one ordering for both the sort in DefineTexts and the binary search in Find. The two must
// agree, or the search would miss entries that exist.
bool KeyLess(const TMapInfo& A, const TMapInfo& B) {
  return A.Key < B.Key;
}

}  // namespace

// The texts are fetched here, once, so an instance keeps the language that was current when it was
// made. The other methods only read the table.
TDefaultMapCreator::TDefaultMapCreator() {
  DefineTexts();
}

// Both sides of a comparison pass through here: the keys when the table is built and the topic's
// text when it is looked up. Line breaks are replaced before trimming, so one at either end goes
// too: "Editing\r\nText\n" gives "editing text".
std::string TDefaultMapCreator::NormalizeKey(std::string_view Text) {
  return Utf8LowerCase(Trim(ReplaceLineBreaks(Text, " ")));
}

// The first argument of each entry has to match the wording in the built-in document, which may
// differ from the English text handed to Translate: the document's "Click to select" is shown as
// "Tap to select". Changing a text in the document means changing its key here, or that topic
// stays untranslated.
void TDefaultMapCreator::DefineTexts() {
  using K = TMapInfoKind;
  auto Add = [this](std::string_view Key, TMapInfoKind Kind, std::string Text) {
    FInfos.push_back({NormalizeKey(Key), Kind, std::move(Text)});
  };
  Add("Welcome", K::mikTranslate, Translate("getting_started_getting_started", "Welcome"));
  Add("What is Mind Mapping", K::mikTranslate,
      Translate("getting_started_what_is_mind_mapping", "What is Mind Mapping"));
  Add("Adding topics", K::mikTranslate, Translate("getting_started_adding_topics", "Adding topics"));
  Add("Drag or click adds child topic", K::mikTranslate,
      Translate("getting_started_node_well", "Drag or tap\\nadds child topic"));
  Add("Drag or click adds sibling topic", K::mikTranslate,
      Translate("getting_started_sibling_well", "Drag or tap\\nadds sibling topic"));
  Add("Editing Text", K::mikTranslate, Translate("getting_started_editing_text", "Editing text"));
  Add("Double click edits text", K::mikTranslate,
      Translate("getting_started_dbl_tap_edit_text", "Double tap edits text"));
  Add("Word Wrap tool", K::mikTranslate, Translate("getting_started_word_wrap_tool", "Word Wrap tool"));
  Add("Adjust line breaks and width", K::mikTranslate,
      Translate("getting_started_word_wrap_tool_details", "Adjust\\nline breaks\\nand width"));
  Add("Selecting", K::mikTranslate, Translate("getting_started_selecting", "Selecting"));
  Add("Click to select", K::mikTranslate, Translate("getting_started_tap_to_select", "Tap to select"));
  Add("Long press topic to select topics in branch", K::mikTranslate,
      Translate("getting_started_long_press_branch_select", "Long press topic to\\nselect topics in branch"));
  Add("Saving Mind Maps", K::mikDelete, Translate("getting_started_saving_mind_maps", "Saving Mind Maps"));
  Add("Local", K::mikTranslate, Translate("provider_local_title", "Local"));
  Add("Stored on device only", K::mikTranslate,
      Translate("getting_started_stored_on_device_only", "Stored on device only"));
  Add("Clouds", K::mikTranslate, Translate("clouds_title", "Clouds"));
  Add("Auto sync across devices", K::mikTranslate,
      Translate("getting_started_sync_across_devices", "Auto sync across devices"));
  Add("Files", K::mikDelete, Translate("getting_started_sync_across_devices", "Auto sync across devices"));
  Add("Style", K::mikTranslate, Translate("style_title", "Style"));
  Add("Select a style sheet for the entire mind map", K::mikTranslate,
      Translate("getting_started_stylesheet", "Select a style sheet\\nfor the entire mind map"));
  Add("Customize topics and lines", K::mikTranslate,
      Translate("getting_started_customize_elements", "Customize topics\\nand lines"));
  Add("Topic toolbar", K::mikTranslate, Translate("getting_started_topic_toolbar", "Topic toolbar"));
  Add("Add images", K::mikTranslate, Translate("getting_started_add_images", "Add images"));
  Add("Add icon", K::mikTranslate, Translate("getting_started_add_icon", "Add icon"));
  Add("Add navigation link", K::mikTranslate, Translate("getting_started_add_link", "Add navigation link"));
  Add("Layout", K::mikTranslate, Translate("action_layout", "Layout"));
  Add("Free form", K::mikTranslate, Translate("getting_started_layout_free_form", "Free form"));
  Add("Auto arrange", K::mikTranslate, Translate("getting_started_layout_auto_arrange", "Auto arrange"));
  Add("Add cross link", K::mikTranslate, Translate("getting_started_add_crosslink", "Add cross link"));
  Add("Drag (+) also adds cross link", K::mikTranslate,
      Translate("getting_started_node_well_crosslink", "Drag (+) also adds\\ncross link"));
  Add("More features and help on website", K::mikMarkAsLink,
      Translate("getting_started_more_help", "More features and help on website"));
  Add("Pro edition only", K::mikDelete, Translate("getting_started_pro_edition_only", "Pro edition only"));
  Add("click to open", K::mikTranslate, Translate("getting_started_click_to_open", "click to\\nopen"));
  // Entries may be added in any order above, but no Add may follow this sort, since Find relies on
  // it.
  std::sort(FInfos.begin(), FInfos.end(), KeyLess);
  // After sorting, equal keys are neighbours, so comparing adjacent pairs finds every duplicate.
  // Keys that differ only in case or line breaks count as equal here.
  assert(std::adjacent_find(FInfos.begin(), FInfos.end(),
                            [](const TMapInfo& A, const TMapInfo& B) { return A.Key == B.Key; }) == FInfos.end() &&
         "two texts of the getting-started map have one key");
}

// The result points into FInfos, so it must not outlive this object.
const TMapInfo* TDefaultMapCreator::Find(std::string_view Text) const {
  // KeyLess compares two entries, so the text is wrapped in one; its kind and empty text are never
  // read.
  const TMapInfo Wanted{NormalizeKey(Text), TMapInfoKind::mikTranslate, {}};
  auto Found = std::lower_bound(FInfos.begin(), FInfos.end(), Wanted, KeyLess);
  // lower_bound gives the first key not less than the wanted one, which need not be equal: "add"
  // lands on "add cross link" and is rejected here. An empty text fails the same way.
  return Found != FInfos.end() && Found->Key == Wanted.Key ? &*Found : nullptr;
}

void TDefaultMapCreator::LocalizeMap(TMindMap& Map) const {
  std::vector<TMindMapNode*> Topics;
  for (int I = 0; I < Map.GetNodeCount(); ++I) Topics.push_back(Map.GetNode(I));
  // Deletion waits until the loop is over, because deleting a branch at once could leave pointers
  // in Topics to nodes that are gone.
  std::vector<TMindMapNode*> Deleted;
  for (TMindMapNode* Topic : Topics) {
    const std::string Plain = Topic->GetPlainText();
    if (Plain.empty()) {
      // A picture topic: its free texts carry the words.
      for (int E = 0; E < Topic->GetElementCount(); ++E)
        if (auto* Text = dynamic_cast<TMindMapText*>(Topic->GetElement(E)))
          if (const TMapInfo* Info = Find(Text->GetPlainText())) Text->SetText(Info->Text, tfPlain);
      // The kind of a matching free text is ignored, so a picture topic is never itself deleted or
      // marked as a link.
      continue;
    }
    const TMapInfo* Info = Find(Plain);
    if (!Info) continue;
    Topic->SetText(Info->Text, tfPlain);
    if (Info->Kind == TMapInfoKind::mikDelete) Deleted.push_back(Topic);
    // The mark goes after the translated text, read back from the topic, so the table entry stays
    // unchanged.
    if (Info->Kind == TMapInfoKind::mikMarkAsLink)
      Topic->SetText(Topic->GetPlainText() + std::string(LinkMark), tfPlain);
  }
  // A topic that went with an earlier deleted branch is no longer in the map's list (only its
  // address is compared, never followed).
  for (TMindMapNode* Topic : Deleted)
    if (Map.IndexOfNode(Topic) >= 0) Map.DeleteNode(Topic);
}

// A new table is built on each call, so the language current at that moment applies. The map is
// changed in place.
void LocalizeGettingStartedMap(TMindMap& Map) {
  TDefaultMapCreator().LocalizeMap(Map);
}

}  // namespace iw
