// The map's clipboard commands: copy, paste, paste as central themes and a new document from the
// clipboard. The parcel itself is written and read by the native format.
#include "model/document/IWMindMapsClipboard.h"

#include "model/document/IWMindMapsSelection.h"

#include "foundation/ClassEx.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "foundation/OpmlImportUtils.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/MapClipboard.h"
#include "model/format/IwdxFormat.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ImageSources.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Clipboard.h"
#include "platform/Pictures.h"

namespace iw {

namespace {

TIWFilerFactory& RequireFactory() {
  TIWFilerFactory* Factory = FilerFactory();
  if (!Factory) throw Exception("No reader or writer of map documents is installed");
  return *Factory;
}

std::string PasteCaption() {
  return Translate("action_paste", "Paste");
}

// Reads the clipboard's parcel (or OPML) into Map as one pending step: committed when the read
// succeeds, reloaded when it fails, so that a half-read paste never stays behind.
void ReadClipboardAsStep(TMindMap& Map, TIWMindMapReaderBase& Reader, TPastePlacement Placement) {
  Map.RunAsUndoableStep(PasteCaption(), [&] { TIWMindMapReaderBase::ReadSelectionIntoMap(Reader, Placement); });
}

// A central theme holding pasted text; the title follows when it is the main one.
TMindMapNode* CentralThemeFromText(TMindMap& Map, const std::string& Text) {
  TMindMapNode* Node = Map.CreateCentralTheme(Text);
  Node->EditState = TEditState::esNotEdited;
  if (Node == Map.GetMainCentralTheme()) Map.RequestChanges(mcTitle);
  return Node;
}

void ShowPasted(TMindMap& Map) {
  if (IMindMapEditor* View = Map.GetEditor()) {
    View->ScrollToMapCenter();
    View->ShowSelection();
  }
}

}  // namespace

bool TMapClipboard::CopyToClipboard() {
  TMindMapElement* Primary = FMap.Selection().GetSelectedElement();
  if (!Primary) return false;
  FMap.EndEditorInteraction();
  // Ending the interaction may have taken the element away (a new one left without text).
  if (FMap.Selection().GetSelectedElement() != Primary) return false;
  switch (Primary->GetElementType()) {
    case etNode:
    case etImage:
    case etText:
      break;
    case etNone:
    case etCrossLink:
    case etParentRelation:
    case etNodeGroup:
      throw ZADIzuzaVevudurov("Selected element cannot be copied");
  }
  RequireFactory().CreateWriter(FMap, TMindMapFormatKind::mfkNative)->WriteSelection();
  return true;
}

void TMapClipboard::CutToClipboard() {
  // Only what reached the clipboard is deleted.
  if (CopyToClipboard()) FMap.StructureCommands().DeleteSelection();
}

void TMapClipboard::Paste() {
  FMap.EndEditorInteraction();
  FMap.Selection().KeepPrimarySelection();
  if (std::unique_ptr<TIWMindMapReaderBase> Reader = RequireFactory().CreateClipboardReader(FMap)) {
    ReadClipboardAsStep(FMap, *Reader, TPastePlacement::ppUnderSelection);
    return;
  }
  if (ClipboardHasPicture(Clipboard())) {
    // The view's image command records its own step: a picture pasted is one step, and a picture
    // that could not be inserted leaves none.
    if (!FMap.Selection().GetSelectedNode() && FMap.GetNodeCount() > 0)
      throw ZADIzuzaVevudurov(Translate("error_paste_no_topic_selected", "No topic selected to paste to."));
    if (OnPastePicture) OnPastePicture();
    return;
  }
  TMindMapNode* Target = FMap.PushUndoForSelectedNode(PasteCaption());
  if (!Target && FMap.GetNodeCount() > 0)
    throw ZADIzuzaVevudurov(Translate("error_paste_no_topic_selected", "No topic selected to paste to."));
  // Pasting into an empty map is a step of its own too, so the new map is modified and undoable.
  if (!Target) FMap.RecordUndo(PasteCaption());
  {
    TMapUpdate Update(FMap);
    if (const std::string Text = ReadClipboardText(); !Text.empty()) {
      TMindMapNode* Node;
      if (Target) {
        Target->SetCollapsed(false);
        Node = FMap.NewNode(Target, Target->Position());
        Node->SetText(Text, tfPlain);
        if (!Node->IsAutoLayout() && NodePlacement().PlaceNewTopic) NodePlacement().PlaceNewTopic(*Node);
      } else {
        Node = CentralThemeFromText(FMap, Text);
      }
      FMap.Selection().SelectElement(Node);
      FMap.RequestChanges(mcShowSelection);
    }
  }
  ShowPasted(FMap);
}

void TMapClipboard::PasteAsCentralTheme() {
  FMap.EndEditorInteraction();
  if (std::unique_ptr<TIWMindMapReaderBase> Reader = RequireFactory().CreateClipboardReader(FMap)) {
    ReadClipboardAsStep(FMap, *Reader, TPastePlacement::ppAsCentralThemes);
  } else {
    const std::string Text = ReadClipboardText();
    FMap.RecordUndo(PasteCaption());
    TMapUpdate Update(FMap);
    if (!Text.empty()) {
      TMindMapNode* Node = CentralThemeFromText(FMap, Text);
      Node->Validate();
      if (TFloatPoint Point;
          NodePlacement().FindCentralThemeLocation && NodePlacement().FindCentralThemeLocation(FMap, Point))
        Node->SetPosition(Point);
      FMap.Selection().SelectElement(Node);
      FMap.RequestChanges(mcShowSelection);
    }
  }
  ShowPasted(FMap);
}

bool TMapClipboard::InitFromClipboard() {
  FMap.InitNew("", "", TNewMapContent::nmEmpty);
  TMapUpdate Update(FMap);
  TClipboard& Board = Clipboard();
  if (Board.HasFormat(iwdx::ClipboardSelectionFormat))
    if (std::unique_ptr<TIWMindMapReaderBase> Reader = RequireFactory().CreateClipboardReader(FMap)) {
      TIWMindMapReaderBase::ReadSelectionIntoMap(*Reader, TPastePlacement::ppAsCentralThemes);
      if (const std::string Key = GetClipboardStyleSheetKey(); !Key.empty()) {
        TStyleManager& Styles = StyleManager();
        if (const int I = Styles.IndexOfStyleSheet(Key); I >= 0) FMap.SetStyleSheet(Styles.GetStyleSheet(I));
      }
      return FMap.GetNodeCount() > 0;
    }
  if (ClipboardHasPicture(Board)) {
    TPicture Picture;
    auto* Store = dynamic_cast<TCustomImageStore*>(FMap.GetImageCache());
    if (Store && ReadClipboardPicture(Board, Picture))
      if (const std::string Key = Store->AddImage(&Picture, GetThumbnailSize()); !Key.empty()) {
        const std::unique_ptr<TImageSource> Source = AddImageSource(&Picture);
        FMap.ContentCommands().AddImageTopic(Key, Source.get());
        FMap.UpdateLayout();
        return FMap.GetNodeCount() > 0;
      }
  }
  const std::string Text = ReadClipboardText();
  if (Text.empty()) return false;
  if (IsOpmlText(Text)) {
    try {
      FMap.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkOpml);
    } catch (const EHVXMLException& E) {
      throw Exception(Translate("opml_from_clipboard_error_message",
                                "The copied opml contains an error. Please fix and try again:") +
                      "\r\r" + E.Message);
    }
    if (FMap.GetNodeCount() > 0) {
      ShowTopicTextCutNoticeOf(FMap);
      return true;
    }
  }
  FMap.LoadFromText(Text, "", TFailureMode::fmReport, TMindMapFormatKind::mfkText);
  ShowTopicTextCutNoticeOf(FMap);
  return FMap.GetNodeCount() > 0;
}

}  // namespace iw
