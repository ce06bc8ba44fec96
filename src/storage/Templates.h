// Templates: native documents in the templates folder of the data folder from which new documents
// start. The manager writes the built-in templates that the program carries into that folder and
// keeps them current across program versions, lists what the template chooser offers (an empty
// map and a map of the clipboard's content in front), and adds and deletes the user's own
// templates. Template files open through their own provider.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ExternalProviders.h"

namespace iw {

// Stored names.
inline constexpr std::string_view TemplatesFolderName = "Templates";
// Built-in templates are written as this prefix + id + "_" + version + ".iwdx".
inline constexpr std::string_view SystemTemplatePrefix = ".system.";
inline constexpr std::string_view TemplatesProviderName = "#templates";
// In the Scratch folder: the document the clipboard's content makes.
inline constexpr std::string_view ClipboardTemplateFileName = "system.clipbrd.iwdx";

// One built-in template.
struct TTemplateDefinition {
  // FileName is made from Id and Version (empty for an empty id).
  TTemplateDefinition(std::string ResourceName, std::string Title, std::string_view Id, int Version);
  std::string FileName;
  std::string ResourceName;
  std::string Title;
  int Version = 0;
};

// One entry the chooser offers.
struct TTemplateInfo {
  std::string FileName;   // full path; empty for the blank map
  bool IsSystem = false;  // the blank map, the clipboard's map and the built-in templates
  double Date = 0;        // the file's date, days since 1899-12-30
  std::string Title;
  int Version = 0;  // parsed from a built-in template's name, else 0
};

// The provider through which template files are opened: no folder tree, no new documents.
class TTemplatesProvider : public TExternalProviderBase {
 public:
  TTemplatesProvider();
  void BuildFolderTree(TStorageFolder& Parent) override;
  std::string NewDocument(TMindMapStorage* Storage, const std::string& TemplateFile, std::string_view Name) override;
};

class TTemplatesManager {
 public:
  // Folder is the templates folder (with or without a trailing "/"); ScratchFolder holds the
  // clipboard's map. Writes the built-in templates (WriteBuiltInTemplates); its errors go to
  // HandleException, and the manager works with whatever the folder holds.
  TTemplatesManager(std::string Folder, std::string ScratchFolder);
  ~TTemplatesManager();
  TTemplatesManager(const TTemplatesManager&) = delete;
  TTemplatesManager& operator=(const TTemplatesManager&) = delete;

  // With a trailing "/".
  const std::string& TemplatesFolder() const noexcept { return FFolder; }

  // Makes the folder, deletes built-in template files of another version or of no built-in
  // template, and writes every built-in template whose file is missing (an existing one is never
  // overwritten). Raises the folder, resource and file errors.
  void WriteBuiltInTemplates();
  // Every "*.iwdx" file of the folder, in the file system's order.
  std::vector<TTemplateInfo> ListTemplateFiles() const;
  // The built-in template whose file name equals FileName's name ignoring case; nullptr when none.
  const TTemplateDefinition* FindDefinition(std::string_view FileName) const;
  // What the chooser offers, in order: the blank map, the clipboard's map when the clipboard makes
  // one, the built-in templates in table order with their translated titles, then the user's
  // templates by title ignoring case.
  std::vector<TTemplateInfo> GetTemplateFiles();
  // Copies a file into the folder under its own name, replacing a file of that name, which goes to
  // the desktop's trash (deleted for good only where the file system has no trash). A file of the
  // folder itself is left as it is. The replaced file goes only once the new one is written, so a
  // failed copy leaves it in place.
  void AddTemplateFile(const std::string& FileName);
  // Copies a document into the folder under a name made from Title (line breaks become blanks,
  // characters not allowed in names go, cut to 79 characters, trimmed of blanks and dots; "template"
  // when nothing is left), made unique. Returns the new file.
  std::string AddDocumentAsTemplate(const std::string& FileName, std::string_view Title);
  // Moves a user template's file to the desktop's trash (deletes it for good where the file system
  // has no trash); false for the entries of the system and when the file could not be removed.
  bool DeleteTemplate(const TTemplateInfo& Entry);
  TTemplatesProvider& GetTemplatesProvider();

 private:
  void DefineBuiltInTemplates();
  std::optional<TTemplateInfo> ClipboardTemplate();

  std::string FFolder;
  std::string FScratchFolder;
  std::vector<TTemplateDefinition> FDefinitions;
  std::unique_ptr<TTemplatesProvider> FProvider;
};

// The entry of the blank map.
TTemplateInfo BlankTemplateInfo();

// The program's manager on "<data folder>/Templates/", made on first use (the application object
// makes it while it starts); FreeTemplatesManager frees it.
TTemplatesManager& GetTemplatesManager();
void FreeTemplatesManager();

}  // namespace iw
