// The default font of map texts: chosen by the language of the user's locale among the families
// fontconfig knows (asked through pango's font map), else the family fontconfig gives for
// "sans-serif".
#include "model/styles/IWStyleManager.h"

#include <cstdlib>

#include "foundation/PangoFonts.h"
#include "foundation/PangoLayouts.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Language and territory of "ll_TT.codeset@modifier" (or "ll-TT"), in lower and upper case.
void SplitLocaleName(std::string_view Name, std::string& Language, std::string& Territory) {
  const size_t End = Name.find_first_of(".@");
  if (End != std::string_view::npos) Name = Name.substr(0, End);
  const size_t Sep = Name.find_first_of("_-");
  Language = AsciiLowerCase(Name.substr(0, Sep));
  Territory = Sep == std::string_view::npos ? std::string() : AsciiUpperCase(Name.substr(Sep + 1));
}

std::vector<std::string_view> CandidateFamilies(std::string_view LocaleName) {
  std::string Language, Territory;
  SplitLocaleName(LocaleName, Language, Territory);
  if (Language == "zh") return {Territory == "TW" ? "Noto Sans CJK TC" : "Noto Sans CJK SC"};
  if (Language == "ja") return {"Noto Sans CJK JP"};
  if (Language == "ko") return {"Noto Sans CJK KR"};
  if (Language == "hi") return {"Noto Sans Devanagari"};
  // Liberation Sans has Arial's metrics, so maps made elsewhere keep their line breaks.
  return {"Liberation Sans", "DejaVu Sans"};
}

}  // namespace

std::string ChooseDefaultFontName(std::string_view LocaleName, const std::function<bool(std::string_view)>& IsInstalled,
                                  const std::function<std::string()>& DesktopSansSerif) {
  for (std::string_view Family : CandidateFamilies(LocaleName))
    if (IsInstalled && IsInstalled(Family)) return std::string(Family);
  std::string Desktop = DesktopSansSerif ? DesktopSansSerif() : std::string();
  return Desktop.empty() ? std::string("Sans") : Desktop;
}

std::string UserLocaleName() {
  for (const char* Variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* Value = std::getenv(Variable);
    if (!Value || !*Value) continue;
    std::string_view Name(Value);
    // LANGUAGE is a list of preferences: the first one counts.
    return std::string(Name.substr(0, Name.find(':')));
  }
  return "C";
}

std::string SystemDefaultFontName() {
  static const std::string Name = [] {
    const TPangoFontMap FontMap = TPangoFontMap::GetCairoDefault();
    std::vector<std::string> Families;
    for (const TPangoFontFamily& Family : FontMap.ListFamilies()) Families.push_back(Family.GetName());
    const auto IsInstalled = [&Families](std::string_view Family) {
      for (const std::string& F : Families)
        if (SameTextAscii(F, Family)) return true;
      return false;
    };
    const auto DesktopSansSerif = [&FontMap]() -> std::string {
      const TPangoContext Context = FontMap.CreateContext();
      const std::optional<TPangoFont> Font =
          FontMap.LoadFont(Context, TPangoFontDescription::CreateFromString("sans-serif"));
      return Font ? Font->Describe().GetFamily() : std::string();
    };
    return ChooseDefaultFontName(UserLocaleName(), IsInstalled, DesktopSansSerif);
  }();
  return Name;
}

}  // namespace iw
