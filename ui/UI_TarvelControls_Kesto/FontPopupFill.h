// Filling the font popups from the font manager: the generic device fonts,
// the document's missing and shared fonts, then the installed families,
// with separators between sections and between families of different
// scripts; every entry's id is a font key.
#pragma once

#include "FontManagement/FontManagerBase.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"

#include <vector>

class CSketchDoc;
class FontaroFontManager;

namespace nubraui::controls {
class UI_Popup;
}

namespace fontpopups {

// The family popup with previews; returns the number of entries.
int PopulateFamiliesTarvel(FontaroFontManager& manager, CSketchDoc* document, tarvel::KestoFontNamePreviewPopup& popup,
                           bool withShared, bool withMissing);
// Appends the families of one font set.
void PopulateFromFamilyList(FontaroFontManager& manager, tarvel::KestoPreviewPopup& popup, const FRFontSetRef& set);
// Appends one missing font: "(name) substitute-family substitute-style".
void RegisterMissingFont(FontaroFontManager& manager, tarvel::KestoPreviewPopup& popup, const CString& name,
                         uint32_t substituteKey);
// The style popup for the family chosen in the family popup (one empty,
// disabled entry for a generic, missing or shared font).
void AddStyleNames(FontaroFontManager& manager, tarvel::KestoPreviewPopup& familyPopup,
                   tarvel::KestoPreviewPopup& stylePopup, bool reset);
// The plain popup of font names (no ids, no separators).
void PopulatePIPopup(FontaroFontManager& manager, CSketchDoc* document, nubraui::controls::UI_Popup& popup,
                     bool withShared);
// The document's shared font names ("name*"), sorted.
int CollectSharedFonts(CSketchDoc* document, std::vector<CString>& names);

}  // namespace fontpopups
