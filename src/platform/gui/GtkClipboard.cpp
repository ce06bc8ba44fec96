// The CLIPBOARD selection through GTK's clipboard. Reads wait for the owner's answer while GTK
// keeps handling events; writes hand GTK the content, which it serves until another owner comes.
#include "platform/gui/GtkClipboard.h"

#include <gtk/gtk.h>

#include "platform/Clipboard.h"

namespace iw {

namespace {

// The info number of the text targets; the items of a content use their index.
constexpr guint TextInfo = 0x7FFFFFFF;

void ServeContent(GtkClipboard*, GtkSelectionData* Selection, guint Info, gpointer Data) {
  const auto* Content = static_cast<const TClipboardContent*>(Data);
  if (Info == TextInfo) {
    gtk_selection_data_set_text(Selection, Content->Text.data(), static_cast<gint>(Content->Text.size()));
    return;
  }
  if (Info >= Content->Items.size()) return;
  const std::string& Bytes = Content->Items[Info].Data;
  gtk_selection_data_set(Selection, gtk_selection_data_get_target(Selection), 8,
                         reinterpret_cast<const guchar*>(Bytes.data()), static_cast<gint>(Bytes.size()));
}

void FreeContent(GtkClipboard*, gpointer Data) {
  delete static_cast<TClipboardContent*>(Data);
}

class TGtkClipboard : public TClipboard {
 public:
  TGtkClipboard() : FClipboard(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)) {}

  bool HasFormat(std::string_view Format) override {
    return gtk_clipboard_wait_is_target_available(FClipboard, Atom(Format));
  }

  std::optional<std::string> GetData(std::string_view Format, size_t MaxBytes) override {
    GtkSelectionData* Selection = gtk_clipboard_wait_for_contents(FClipboard, Atom(Format));
    if (!Selection) return std::nullopt;
    std::optional<std::string> Result;
    const gint Length = gtk_selection_data_get_length(Selection);
    if (Length >= 0 && static_cast<size_t>(Length) <= MaxBytes)
      Result.emplace(reinterpret_cast<const char*>(gtk_selection_data_get_data(Selection)),
                     static_cast<size_t>(Length));
    gtk_selection_data_free(Selection);
    return Result;
  }

  bool HasText() override { return gtk_clipboard_wait_is_text_available(FClipboard); }

  std::optional<std::string> GetText(size_t MaxBytes) override {
    gchar* Text = gtk_clipboard_wait_for_text(FClipboard);
    // GTK gives nothing for a text that is not valid UTF-8: its bytes go to the caller, which can
    // tell the user what is wrong with them.
    if (!Text) return GetData("UTF8_STRING", MaxBytes);
    std::optional<std::string> Result;
    if (std::string_view View(Text); !View.empty() && View.size() <= MaxBytes) Result.emplace(View);
    g_free(Text);
    return Result;
  }

  void SetContent(TClipboardContent Content) override {
    GtkTargetList* List = gtk_target_list_new(nullptr, 0);
    for (size_t I = 0; I < Content.Items.size(); ++I)
      gtk_target_list_add(List, Atom(Content.Items[I].Format), 0, static_cast<guint>(I));
    if (!Content.Text.empty()) gtk_target_list_add_text_targets(List, TextInfo);
    gint Count = 0;
    GtkTargetEntry* Targets = gtk_target_table_new_from_list(List, &Count);
    auto* Owned = new TClipboardContent(std::move(Content));
    // GTK owns the content from here and frees it when the clipboard is cleared or taken over.
    const bool Set =
        gtk_clipboard_set_with_data(FClipboard, Targets, static_cast<guint>(Count), ServeContent, FreeContent, Owned);
    gtk_target_table_free(Targets, Count);
    gtk_target_list_unref(List);
    if (!Set) {
      delete Owned;
      throw EClipboardException("The clipboard could not be set");
    }
  }

 private:
  static GdkAtom Atom(std::string_view Name) { return gdk_atom_intern(std::string(Name).c_str(), FALSE); }

  GtkClipboard* FClipboard;
};

}  // namespace

std::unique_ptr<TClipboard> CreateGtkClipboard() {
  return std::make_unique<TGtkClipboard>();
}

void InstallGtkClipboard() {
  static bool Installed = false;
  if (Installed || !gdk_display_get_default()) return;
  Installed = true;
  SetClipboard(CreateGtkClipboard());
}

}  // namespace iw
